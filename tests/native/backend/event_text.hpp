// Short texts of backend events, so that tests compare whole event sequences.
#pragma once

#include "native/backend/backend_shared.hpp"

#include <string>
#include <vector>

namespace marovela::testing {

// Turns each backend event into one short line, so a test can compare a whole run with a list of
// strings. std::visit hands the event to the matching overload of Describe, and event_texts does
// this for a sequence and keeps its order. The visit has to accept each type the variant can hold,
// so a new event type needs an overload here before the tests compile. The texts drop some fields,
// such as the numbers in a progress event, and a test that needs those must read the event itself.
inline std::string event_text(const BackendEvent& event) {
    struct Describe {
        std::string operator()(const events::AppRelease& e) const {
            switch (e.state.kind) {
            // The release is read only for this kind, so an event of this kind must carry one.
            case ReleaseState::Kind::Release: return "AppRelease " + e.app_id + " " + e.state.release->tag;
            case ReleaseState::Kind::NoRelease: return "AppRelease " + e.app_id + " none";
            case ReleaseState::Kind::CheckFailed: return "AppRelease " + e.app_id + " failed: " + e.state.message;
            }
            // Reached only when the kind holds none of the three values above.
            return "?";
        }
        std::string operator()(const events::LauncherRelease& e) const { return "LauncherRelease " + e.release.tag; }
        std::string operator()(const events::QuitForSelfUpdate&) const { return "QuitForSelfUpdate"; }
        std::string operator()(const events::FeedLoaded& e) const {
            // Notices come first and alerts second, so one announcement without alerts reads
            // FeedLoaded 1/0.
            return "FeedLoaded " + std::to_string(e.notices.size()) + "/" + std::to_string(e.alerts.size());
        }
        std::string operator()(const events::InstallRecord& e) const {
            if (!e.install)
                return "InstallRecord " + e.app_id + " none";
            // An install whose version isn't known ends in a question mark, which keeps it apart
            // from no install at all.
            return "InstallRecord " + e.app_id + " " + std::string(install_origin_label(e.install->origin)) + " " +
                   (e.install->version ? to_string(*e.install->version) : "?");
        }
        std::string operator()(const events::Progress& e) const { return "Progress " + e.app_id; }
        std::string operator()(const events::KeptDownload& e) const {
            if (!e.partial)
                return "KeptDownload " + e.app_id + " none";
            // The bytes on disk come first and the full size second, as in 4/10.
            return "KeptDownload " + e.app_id + " " + std::to_string(e.partial->first) + "/" +
                   std::to_string(e.partial->second);
        }
        std::string operator()(const events::DownloadFlag& e) const {
            return "DownloadFlag " + e.app_id + (e.complete ? " complete" : " missing");
        }
        std::string operator()(const events::ConfirmReplace& e) const { return "ConfirmReplace " + e.app_id; }
        // Shows only the message, so two outcomes of different kinds with the same message look
        // alike here.
        std::string operator()(const events::JobFailed& e) const { return "JobFailed " + e.app_id + ": " + e.outcome.message; }
        std::string operator()(const events::Picture& e) const {
            // A string result is printed as it is. Otherwise the first alternative is taken and
            // only its size is shown.
            if (const auto* text = std::get_if<std::string>(&e.result))
                return "Picture " + e.name + ": " + *text;
            return "Picture " + e.name + " " + std::to_string(std::get<0>(e.result).size()) + " bytes";
        }
        std::string operator()(const events::Account& e) const {
            return "Account " + e.snapshot.signed_in.value_or("-");
        }
        std::string operator()(const events::FeedCheckStarted&) const { return "FeedCheckStarted"; }
        std::string operator()(const events::FeedCheckFinished& e) const {
            // Each outcome other than Fetched reads as Unreachable.
            return std::string("FeedCheckFinished ") +
                   (e.outcome == FeedCheckOutcome::Fetched ? "Fetched" : "Unreachable");
        }
    };
    return std::visit(Describe{}, event);
}

inline std::vector<std::string> event_texts(const std::vector<BackendEvent>& events) {
    std::vector<std::string> texts;
    for (const BackendEvent& event : events)
        texts.push_back(event_text(event));
    return texts;
}

}  // namespace marovela::testing
