// The event queue, picture bookkeeping and worker threads of the backend.
#include "native/backend/backend_shared.hpp"

#include "platform/internal_error.hpp"
#include "platform/os_error.hpp"

#include <system_error>
#include <thread>

namespace marovela {

void push_event(BackendShared& shared, BackendEvent event) {
    shared.events.with([&](std::vector<BackendEvent>& queue) { queue.push_back(std::move(event)); });
    if (shared.waker)
        shared.waker();
}

std::vector<BackendEvent> take_events(BackendShared& shared) { return shared.events.take(); }

void send_picture_result(BackendShared& shared, std::string_view app_id, std::string_view name,
                         std::variant<std::vector<std::uint8_t>, std::string> result) {
    push_event(shared, events::Picture{std::move(result), std::string(app_id), std::string(name)});
}

void forget_picture_request(BackendShared& shared, std::string_view app_id) {
    shared.picture_requests.with([&](std::set<std::string>& requests) { requests.erase(std::string(app_id)); });
}

std::shared_ptr<JobControl> register_job(BackendShared& shared, std::string_view app_id) {
    auto control = make_job_control();
    const bool added = shared.jobs.with([&](JobMap& jobs) {
        return !shared.placing.is_closed() && jobs.try_emplace(std::string(app_id), control).second;
    });
    return added ? control : nullptr;
}

std::pair<JobAdmission, std::shared_ptr<JobControl>> admit_job(BackendShared& shared, std::string_view app_id) {
    auto control = make_job_control();
    const JobAdmission admission = shared.jobs.with([&](JobMap& jobs) {
        if (jobs.contains(app_id))
            return JobAdmission::Busy;
        if (shared.restarting_for_update.load() != 0)
            return JobAdmission::Restarting;
        if (shared.placing.is_closed())
            return JobAdmission::Quitting;
        jobs.emplace(std::string(app_id), control);
        return JobAdmission::Admitted;
    });
    return {admission, admission == JobAdmission::Admitted ? std::move(control) : nullptr};
}

std::optional<DetectedInstall> installed_record_for(BackendShared& shared, std::string_view app_id) {
    return shared.installs.with([&](const InstalledCopies& installs) -> std::optional<DetectedInstall> {
        const auto found = installs.copies.find(app_id);
        return found == installs.copies.end() ? std::nullopt : std::optional(found->second);
    });
}

void unregister_job(BackendShared& shared, std::string_view app_id, const std::shared_ptr<JobControl>& control) {
    shared.jobs.with([&](JobMap& jobs) {
        const auto entry = jobs.find(app_id);
        if (entry != jobs.end() && entry->second == control)
            jobs.erase(entry);
    });
}

bool wind_down(BackendShared& shared, std::chrono::milliseconds limit) {
    // Closed first: a job whose download ends during the sweep below finds the gate
    // shut instead of starting to place files.
    shared.placing.close();
    shared.jobs.with([](JobMap& jobs) {
        for (auto& [id, control] : jobs)
            request_pause(*control);
    });
    return shared.placing.wait_until_left(limit);
}

std::expected<void, std::string> spawn_worker(std::string what, std::function<void()> body) {
    try {
        std::thread([what = std::move(what), body = std::move(body)] {
            try {
                body();
            } catch (...) {
                platform::report_caught_failure(what);
            }
        }).detach();
    } catch (const std::system_error& error) {
        return std::unexpected("couldn't start a worker thread (" + platform::error_code_text(error.code()) + ")");
    }
    return {};
}

}  // namespace marovela
