// The backend behind BackendHandle: built once by the program's start-up and then
// owned by the UI. make_backend fills the shared state from the saved files,
// publishes the saved feed and starts the first local scan; submit carries each
// command out on the UI thread and starts a worker for anything that takes time.
#pragma once

#include "native/account/account_client.hpp"
#include "native/account/token_store.hpp"
#include "native/backend/backend_context.hpp"
#include "native/backend/backend_handle.hpp"
#include "native/backend/install_engines.hpp"
#include "native/backend/open_reveal.hpp"
#include "native/model/catalogue.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace marovela {

// The launcher's own update once the asset kind is known: success once the
// hand-over runs, or the sentence of the failure.
using SelfUpdateRun = std::function<JobResult<void>(
    const LauncherInstallKind& kind, const Release& release, const JobControl& control, const ProgressSink& progress)>;

// Everything the backend is built from. system_backend_startup gives this
// computer's; tests replace parts.
struct BackendStartup {
    UiWaker waker;
    DataDirs dirs;
    std::string feed_address;
    std::optional<HttpClients> agents;  // none when HTTPS couldn't be set up
    Platform platform{Os::Windows, Arch::X64};
    std::shared_ptr<TokenStore> token_store;
    // None: the shop's client over the agents, or the offline one without them.
    std::shared_ptr<const AccountClient> account_client;
    std::function<std::optional<std::string>()> device_id;
    std::function<std::optional<std::string>()> device_name;
    // The neighbours of the feed check and the local scan. An empty run_bank_job
    // is filled with the sound-bank job over the download host.
    BackendServices services;
    InstallEngines engines;
    ChildStarter starter;
    // None: run_self_update with the download, the gate and the hand-over of this build.
    SelfUpdateRun self_update;
    std::function<const AppDetails*(std::string_view app_id)> details_for = app_details_for;
    std::optional<std::string> picture_base;  // none: the download host's pictures
    const platform::Clock* clock = &platform::system_clock();
    platform::RandomSource* random = &platform::system_random();
};

// This computer's folders (the temporary folder when there are none), agents,
// feed address, platform, credential store and system services.
BackendStartup system_backend_startup(UiWaker waker);

// Builds the backend in order: saved account, shared state, account client, saved
// feed, first local scan.
std::unique_ptr<BackendHandle> make_backend(BackendStartup startup);

// make_backend(system_backend_startup(waker)): the program's start-up call.
std::unique_ptr<BackendHandle> make_backend(UiWaker waker);

}  // namespace marovela
