// The event queue, picture bookkeeping and worker threads of the backend.
#include "native/backend/backend_shared.hpp"

#include "platform/internal_error.hpp"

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

void spawn_worker(std::string what, std::function<void()> body) {
    std::thread([what = std::move(what), body = std::move(body)] {
        try {
            body();
        } catch (...) {
            platform::report_caught_failure(what);
        }
    }).detach();
}

}  // namespace marovela
