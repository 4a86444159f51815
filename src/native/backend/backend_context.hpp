// What the backend's workers need besides the shared state, fixed when the backend
// is built: the folders, the feed address, the HTTP agents, the platform, the
// clock and randomness, and the services of neighbouring parts that the workers
// call. The start-up reads the feed address's environment variable and the
// registry once and passes the results in; no worker reads them again.
//
// Workers get a copy of the context; the clock and the random source must outlive
// every worker (the system ones live for the whole process).
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/install/install_origin.hpp"
#include "native/install/portable_version_check.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/data_dirs.hpp"
#include "native/model/platform.hpp"
#include "native/model/release.hpp"
#include "native/model/version.hpp"
#include "native/net/http_clients.hpp"
#include "native/selfupdate/launcher_install_kind.hpp"
#include "platform/clock.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace marovela {

// The neighbours' services that the feed check and the local scan call. An empty
// function stands for "nothing found": no installed copy elsewhere, no bank job,
// no known running version, no recent self-update, no recognised install kind.
struct BackendServices {
    // A copy of the app installed by other means (the system search).
    std::function<std::optional<DetectedInstall>(const CatalogueEntry&)> find_system_install;
    // The product version of an installed portable program; the start-up scan
    // brings a portable record into line with it.
    ExeVersionReader read_exe_version;
    // The piano app's sound-bank job, run on the scan's thread after the scan.
    std::function<void(const std::shared_ptr<BackendShared>&, const std::optional<HttpClients>&)> run_bank_job;
    // The launcher's own version.
    std::function<std::optional<Version>()> running_launcher_version;
    // Whether the self-update already tried this release within a day.
    std::function<bool(const std::filesystem::path& data_folder, const Release&)> self_update_recently_tried;
    // How this launcher copy was installed; none when not recognised.
    std::function<std::optional<LauncherInstallKind>()> detect_launcher_install_kind;
};

struct BackendContext {
    DataDirs dirs;
    std::string feed_address;
    std::shared_ptr<BackendShared> shared;
    std::optional<HttpClients> agents;  // none when HTTPS couldn't be set up
    Platform platform;
    BackendServices services;
    const platform::Clock* clock = &platform::system_clock();
    platform::RandomSource* random = &platform::system_random();
};

// The apps the backend lists, checks and installs: the catalogue entries whose id
// is "marovela-piano", in catalogue order.
std::vector<const CatalogueEntry*> listed_apps();

// The feed with mirror_base set to the address up to and including the last '/'
// of its path when the address is a local mirror, so that the mirror's asset
// links are trusted; otherwise the feed unchanged.
Feed with_mirror_base(Feed feed, std::string_view feed_address);

}  // namespace marovela
