// The event queue, picture bookkeeping and worker threads of the backend.
#include "native/backend/backend_shared.hpp"

#include "native/net/log_targets.hpp"
#include "platform/log.hpp"

namespace marovela {

// Carries worker results to the UI through one event queue and keeps the map of running app jobs.
// An event is queued under the lock and the waker runs after its release, so the woken window can
// take the queue at once. A job enters the map through register_job or admit_job and leaves it
// through unregister_job with the same control byte. wind_down shuts the placing gate and the
// worker runner before it pauses the registered jobs.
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
    // The gate is tested under the jobs lock, and wind_down closes it before taking that lock. A
    // job is therefore either in the map when the sweep pauses it, or refused here.
    const bool added = shared.jobs.with([&](JobMap& jobs) {
        return !shared.placing.is_closed() && jobs.try_emplace(std::string(app_id), control).second;
    });
    return added ? control : nullptr;
}

std::pair<JobAdmission, std::shared_ptr<JobControl>> admit_job(BackendShared& shared, std::string_view app_id) {
    auto control = make_job_control();
    const JobAdmission admission = shared.jobs.with([&](JobMap& jobs) {
        // The order of the tests picks the answer: an app with a running job gets Busy even during
        // a restart or a quit.
        if (jobs.contains(app_id))
            return JobAdmission::Busy;
        if (shared.restarting_for_update.load() != 0)
            return JobAdmission::Restarting;
        if (shared.placing.is_closed())
            return JobAdmission::Quitting;
        // The map keeps a copy of the pointer, so the caller and wind_down act on the same control
        // byte.
        jobs.emplace(std::string(app_id), control);
        return JobAdmission::Admitted;
    });
    return {admission, admission == JobAdmission::Admitted ? std::move(control) : nullptr};
}

std::optional<DetectedInstall> installed_record_for(BackendShared& shared, std::string_view app_id) {
    // Returns a copy made under the lock, which stays valid when a scan or job replaces the entry.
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
    // Taken before the first wait so that both share one limit: of 5000 ms, a gate wait of 3000
    // leaves the workers about 2000.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Closed first: a job whose download ends during the sweep below finds the gate
    // shut instead of starting to place files.
    shared.placing.close();
    shared.workers.close();
    shared.jobs.with([](JobMap& jobs) {
        for (auto& [id, control] : jobs)
            request_pause(*control);
    });
    const bool settled = shared.placing.wait_until_left(limit);
    const std::vector<std::string> still_running = shared.workers.join_until(deadline);
    if (!still_running.empty()) {
        std::string names;
        for (const std::string& what : still_running)
            names += (names.empty() ? "" : ", ") + what;
        platform::log(platform::LogLevel::Warn, kBackendLogTarget, "quit while still running: " + names);
    }
    return settled;
}

std::expected<void, std::string> spawn_worker(BackendShared& shared, std::string what, TaskRunner::Body body) {
    std::expected<TaskId, std::string> started = shared.workers.start(std::move(what), std::move(body));
    if (!started)
        return std::unexpected(std::move(started.error()));
    return {};
}

std::expected<void, std::string> spawn_worker(BackendShared& shared, std::string what, std::function<void()> body) {
    // The lambda needs a JobControl argument, so it fits only the other overload and the call
    // doesn't recurse.
    return spawn_worker(shared, std::move(what), [body = std::move(body)](const JobControl&) { body(); });
}

}  // namespace marovela
