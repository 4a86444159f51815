// The one door between the UI and the backend. The UI owns a BackendHandle for the
// life of the process and calls it on the UI thread only: it submits commands, which
// start jobs on worker threads or are refused later with a JobFailed event, and each
// pass it takes the events that the workers queued since the last pass.
#pragma once

#include "native/backend/backend_events.hpp"
#include "native/backend/backend_prefs.hpp"
#include "native/model/platform.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace marovela {

// What this build can do.
struct Capabilities {
    std::string reveal_label = "Show in Explorer";  // English; translated when shown
    bool installs_apps = true;     // installs, updates and removes apps itself
    bool can_self_update = false;  // has a known way to replace itself, and is not blocked
    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// This computer as the backend sees it; the operating system is none when unknown.
struct BackendPlatform {
    std::optional<Os> os;
    Arch arch = Arch::X64;
    friend bool operator==(const BackendPlatform&, const BackendPlatform&) = default;
};

namespace commands {

struct CheckFeed {
    bool asked_by_user = false;
};
struct Refresh {};
struct Install {
    std::string app_id;
};
struct InstallReplacing {
    std::string app_id;
};
struct Uninstall {
    std::string app_id;
};
struct Open {
    std::string app_id;
};
struct Reveal {
    std::string app_id;
};
struct Pause {
    std::string app_id;
};
struct Cancel {
    std::string app_id;
};
struct SelfUpdate {};
struct FetchPictures {
    std::string app_id;
};
struct Configure {
    BackendPrefs prefs;
};
struct RequestCode {
    std::string email;
    std::optional<std::string> lang;  // code of the current UI language
};
struct VerifyCode {
    std::string code;
};
struct LinkComputer {
    std::string code;
};
struct SignOut {};

}  // namespace commands

// The 16 variants, in this order.
using BackendCommand =
    std::variant<commands::CheckFeed, commands::Refresh, commands::Install, commands::InstallReplacing,
                 commands::Uninstall, commands::Open, commands::Reveal, commands::Pause, commands::Cancel,
                 commands::SelfUpdate, commands::FetchPictures, commands::Configure, commands::RequestCode,
                 commands::VerifyCode, commands::LinkComputer, commands::SignOut>;

class BackendHandle {
public:
    virtual ~BackendHandle() = default;

    // Starts the command's job, or queues its refusal as a JobFailed event. UI thread.
    virtual void submit(BackendCommand command) = 0;
    // Every queued event, oldest first; the queue is left empty. UI thread.
    virtual std::vector<BackendEvent> take_events() = 0;
    virtual Capabilities capabilities() const = 0;
    virtual BackendPlatform platform() const = 0;
    // The current time in Unix seconds.
    virtual std::int64_t now_secs() const = 0;
    // Asks every job to stop and waits, at most `limit`, until no install or
    // uninstall is placing files: a transaction that has begun to move files
    // finishes or rolls back first, while downloads stop at once (they resume on
    // the next start). Within the same limit it then waits for every worker
    // thread to end; feed checks and picture fetches give up their requests.
    // True when nothing was still placing files at the end. From then on no new
    // job or worker starts. Called once, when the program quits; any thread.
    virtual bool wind_down(std::chrono::milliseconds limit) = 0;
};

}  // namespace marovela
