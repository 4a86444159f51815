// How a job, or one step of it, ended: the kind that callers and the UI decide by,
// and the sentence shown for it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace marovela {

inline constexpr std::string_view kPausedText = "paused";
inline constexpr std::string_view kCancelledText = "cancelled";
inline constexpr std::string_view kInstallCancelledText = "install cancelled";

struct JobOutcome {
    enum class Kind : std::uint8_t {
        Succeeded,         // the message reports what was done
        Failed,            // the message says what went wrong
        Paused,            // a pause stopped it: the user's, or a download's own after attempts without progress
        Cancelled,         // the user cancelled it
        InstallCancelled,  // a package engine stopped on a cancel once the download was done
    };

    Kind kind = Kind::Failed;
    std::string message;

    static JobOutcome succeeded(std::string sentence) { return {Kind::Succeeded, std::move(sentence)}; }
    static JobOutcome failure(std::string sentence) { return {Kind::Failed, std::move(sentence)}; }
    static JobOutcome paused() { return {Kind::Paused, std::string(kPausedText)}; }
    static JobOutcome cancelled() { return {Kind::Cancelled, std::string(kCancelledText)}; }
    static JobOutcome install_cancelled() { return {Kind::InstallCancelled, std::string(kInstallCancelledText)}; }

    bool failed() const { return kind != Kind::Succeeded; }
    // A pause or a cancel: the job stopped because somebody (or the download itself) asked.
    bool is_stop() const { return kind == Kind::Paused || kind == Kind::Cancelled || kind == Kind::InstallCancelled; }

    friend bool operator==(const JobOutcome&, const JobOutcome&) = default;
};

// What a step of a job gives: its value, or the outcome that ended the step
// (never Succeeded).
template <typename T>
using JobResult = std::expected<T, JobOutcome>;

// A plain failure sentence as a step's error.
inline std::unexpected<JobOutcome> job_failure(std::string sentence) {
    return std::unexpected(JobOutcome::failure(std::move(sentence)));
}

// A step whose only failures are sentences, as a job step's result.
template <typename T>
JobResult<T> as_job_result(std::expected<T, std::string> result) {
    if (!result)
        return job_failure(std::move(result.error()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

}  // namespace marovela
