// The backend object: construction and the command dispatcher.
#include "native/backend/backend.hpp"

#include "native/account/device_identity.hpp"
#include "native/account/restore_sign_in.hpp"
#include "native/backend/account_jobs.hpp"
#include "native/backend/app_job.hpp"
#include "native/backend/bank_job.hpp"
#include "native/backend/download_targets.hpp"
#include "native/backend/feed_check_worker.hpp"
#include "native/backend/local_scan.hpp"
#include "native/backend/screenshot_cache.hpp"
#include "native/backend/self_update_worker.hpp"
#include "native/core/source_text.hpp"
#include "native/install/discovery.hpp"
#include "native/install/vst3_install.hpp"
#include "native/model/feed_source.hpp"
#include "native/net/download_files.hpp"
#include "native/net/log_targets.hpp"
#include "native/selfupdate/install_kind_detection.hpp"
#include "native/selfupdate/launcher_version.hpp"
#include "native/selfupdate/self_update_job.hpp"
#include "native/selfupdate/self_update_note.hpp"
#include "platform/detached_start.hpp"
#include "platform/folders.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"

#include <system_error>

namespace marovela {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a failed lookup from throwing: a missing path and one that can't
// be read both give false. Links are followed, so a link whose target is gone counts as missing
// too.
bool has_metadata(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status);
}

// Commands run on the UI thread and either finish there or hand the work to a worker. Workers get
// copies of the context or of the shared-state pointer, so what they use doesn't hang on this
// object's members. Results and refusals come back as events in the shared queue.
class Backend final : public BackendHandle {
public:
    explicit Backend(BackendStartup startup);

    void submit(BackendCommand command) override {
        // The overload of handle is picked by the command's type, so a new command type without
        // one fails to compile. The command lives only until submit returns; a handler must copy
        // what its worker needs.
        std::visit([this](auto& c) { handle(c); }, command);
    }
    // The namespace is spelled out because this member hides the free function of the same name;
    // wind_down does it for the same reason.
    std::vector<BackendEvent> take_events() override { return marovela::take_events(*m_context.shared); }
    Capabilities capabilities() const override;
    BackendPlatform platform() const override { return {m_context.platform.os, m_context.platform.arch}; }
    // A clock set before 1970 gives a negative number, which is raised to 0.
    std::int64_t now_secs() const override { return std::max<std::int64_t>(m_context.clock->unix_seconds(), 0); }
    bool wind_down(std::chrono::milliseconds limit) override { return marovela::wind_down(shared(), limit); }

    // Kept out of the constructor, so that the scan's worker starts only once every member is
    // filled. A Refresh command runs the scan without the flag passed here.
    void start() {
        publish_cached_feed(m_context);
        spawn_local_scan(m_context, true);
    }

private:
    BackendShared& shared() const { return *m_context.shared; }

    void handle(const commands::CheckFeed& c) { spawn_feed_check(m_context, c.asked_by_user); }
    void handle(const commands::Refresh&) { spawn_local_scan(m_context); }
    void handle(const commands::Install& c) { start_app_job(m_jobs, c.app_id, AppJobMode::Install); }
    void handle(const commands::InstallReplacing& c) { start_app_job(m_jobs, c.app_id, AppJobMode::InstallReplacing); }
    void handle(const commands::Uninstall& c) { start_app_job(m_jobs, c.app_id, AppJobMode::Uninstall); }
    void handle(const commands::Open& c);
    void handle(const commands::Reveal& c);
    void handle(const commands::Pause& c);
    void handle(const commands::Cancel& c);
    void handle(const commands::SelfUpdate&);
    void handle(const commands::FetchPictures& c);
    void handle(const commands::Configure& c);
    void handle(const commands::RequestCode& c) { submit_request_code(m_context.shared, m_account, c.email, c.lang); }
    void handle(const commands::VerifyCode& c) { submit_verify_code(m_context.shared, m_account, c.code); }
    void handle(const commands::LinkComputer& c) { submit_link_computer(m_context.shared, m_account, c.code); }
    void handle(const commands::SignOut&) { sign_out(m_context.shared, m_account); }

    // A refusal goes out as the same event that ends a job, so the UI hears of both in one way.
    void fail(std::string message, std::string app_id) {
        push_event(shared(), events::JobFailed{JobOutcome::failure(std::move(message)), std::move(app_id)});
    }

    BackendContext m_context;
    AccountServices m_account;
    // Each job holds its own reference, so the environment lives until the last job lets go of it.
    // It carries a copy of m_context, so a later change to m_context wouldn't reach the jobs.
    std::shared_ptr<const AppJobEnvironment> m_jobs;
    ChildStarter m_starter;
    SelfUpdateRun m_self_update;
    std::function<const AppDetails*(std::string_view)> m_details_for;
    std::string m_picture_base;
};

// The first match wins: a client handed in, then one over the HTTPS agents, then the disabled one.
// The result is never null, so callers needn't test it.
std::shared_ptr<const AccountClient> account_client_for(const BackendStartup& startup) {
    if (startup.account_client)
        return startup.account_client;
    if (startup.agents)
        return std::make_shared<HttpsAccountClient>(startup.agents->fetch_agent);
    return std::make_shared<DisabledAccountClient>();
}

// The order of the steps matters. The signed-in address is needed to build the shared state,
// run_bank_job must be filled before the context and the sign-in hook copy it, and m_context must
// be complete before m_jobs and the self-update are built from it. token_store and clock are used
// without a test and must not be null.
Backend::Backend(BackendStartup startup) {
    // The saved account counts only while the credential store still holds its token.
    const fs::path account_file = account_file_path(startup.dirs);
    std::optional<std::string> signed_in = restore_signed_in_address(account_file, *startup.token_store);

    auto shared = std::make_shared<BackendShared>(
        startup.waker, load_installed(installed_file_path(startup.dirs)),
        load_feed_throttle(feed_throttle_path(startup.dirs), *startup.clock), std::move(signed_in));

    std::shared_ptr<const AccountClient> client = account_client_for(startup);

    if (!startup.services.run_bank_job) {
        // One set of inputs for the backend's lifetime, so that a lasting failure is shown once.
        std::optional<Fetcher> fetcher;
        // Without HTTPS the fetcher stays empty, and the job's inputs are built all the same.
        if (startup.agents)
            fetcher.emplace(*startup.agents, *startup.clock);
        auto inputs = std::make_shared<const BankJobInputs>(download_host_bank_job_inputs(std::move(fetcher), startup.feed_address));
        // The HTTP clients passed by the caller are ignored, since the inputs already hold the
        // fetcher made from them. Capturing the shared pointer lets every copy of this function
        // use the same inputs.
        startup.services.run_bank_job = [inputs](const std::shared_ptr<BackendShared>& state,
                                                 const std::optional<HttpClients>&) { run_bank_job(state, *inputs); };
    }

    m_context = BackendContext{startup.dirs,     startup.feed_address, shared,        startup.agents,
                               startup.platform, startup.services,     startup.clock, startup.random};
    m_account = AccountServices{client,
                                startup.token_store,
                                account_file,
                                startup.device_id ? startup.device_id : compute_device_id,
                                startup.device_name ? startup.device_name : computer_name,
                                {}};
    // The hook is handed a plain reference, but the bank job wants the shared pointer, so the hook
    // captures that along with its own copies of the job and the agents.
    m_account.after_sign_in = [shared, bank = startup.services.run_bank_job, agents = startup.agents](BackendShared&) {
        bank(shared, agents);
    };
    m_jobs = std::make_shared<const AppJobEnvironment>(AppJobEnvironment{m_context, std::move(startup.engines)});
    m_starter = std::move(startup.starter);
    m_self_update = startup.self_update ? std::move(startup.self_update)
                                        : build_self_update_run(m_context);
    m_details_for = std::move(startup.details_for);
    // Only an absent value is replaced; an empty text that was set on purpose stays empty.
    m_picture_base = startup.picture_base.value_or(default_picture_base());
}

Capabilities Backend::capabilities() const {
    Capabilities capabilities;
    switch (m_context.platform.os) {
    case Os::Windows: capabilities.reveal_label = source_text("Show in Explorer"); break;
    case Os::MacOs: capabilities.reveal_label = source_text("Show in Finder"); break;
    default: capabilities.reveal_label = source_text("Show in Files"); break;
    }
    capabilities.installs_apps = true;
    const auto kind = shared().launcher_install_kind.copy();
    // The value has two layers: the outer is empty while no answer is stored, the inner when the
    // stored answer is that the kind wasn't recognised. Both must be filled. The shared value is
    // read afresh on each call, so the result can change while the program runs.
    capabilities.can_self_update = kind.has_value() && kind->has_value();
    return capabilities;
}

// An unknown id is dropped silently, while a known app without an install record gets a sentence.
// The record is a copy, so a worker that changes the shared one meanwhile doesn't disturb the
// opening.
void Backend::handle(const commands::Open& c) {
    const CatalogueEntry* entry = catalogue_entry_for(c.app_id);
    if (entry == nullptr)
        return;
    const std::optional<DetectedInstall> installed = installed_record_for(shared(), entry->id);
    if (!installed)
        return fail(std::string(entry->name) + " isn't installed", c.app_id);
    if (auto opened = open_app(*entry, *installed, m_starter); !opened)
        fail(opened.error(), c.app_id);
}

void Backend::handle(const commands::Reveal& c) {
    const std::optional<DetectedInstall> installed = installed_record_for(shared(), c.app_id);
    if (!installed)
        return;
    std::expected<void, std::string> shown;
    const std::optional<fs::path> location = platform::path_from_utf8(installed->location);
    // The conversion is tested first, because the location may be dereferenced only when it
    // succeeded. A recorded folder that has since been deleted ends here with a sentence instead
    // of reaching the file manager.
    if (!location || !has_metadata(*location))
        shown = std::unexpected(std::string(kNotAFileHere));
    else
        shown = reveal_in_explorer(*location, m_starter);
    if (!shown)
        fail("Couldn't show it: " + shown.error(), c.app_id);
}

// Only a running job can be paused; without one the command does nothing and queues no event.
void Backend::handle(const commands::Pause& c) {
    shared().jobs.with([&](JobMap& jobs) {
        if (const auto found = jobs.find(c.app_id); found != jobs.end())
            request_pause(*found->second);
    });
}

void Backend::handle(const commands::Cancel& c) {
    // The pointer is copied out of the map, so the control stays alive even if the worker removes
    // its job right after the lookup.
    const std::shared_ptr<JobControl> control = shared().jobs.with([&](const JobMap& jobs) -> std::shared_ptr<JobControl> {
        const auto found = jobs.find(c.app_id);
        return found == jobs.end() ? nullptr : found->second;
    });
    if (control) {
        request_cancel(*control);
        // A running job still owns its download, so the files are left to it, and its finish
        // sequence reports the outcome.
        return;
    }
    if (const CatalogueEntry* entry = catalogue_entry_for(c.app_id)) {
        const BackendPrefs prefs = shared().prefs.copy();
        // With no job running, a paused or finished download may still lie on disk. Finding it
        // takes the same preferences that chose it; when no target can be worked out, nothing is
        // deleted.
        if (const auto target = download_target(*entry, shared(), m_context.dirs.cache, m_context.platform, prefs))
            discard_download(target->path, target->size);
    }
    // Both events go out even if nothing was deleted, so the UI drops both a partly loaded and a
    // complete download.
    push_event(shared(), events::KeptDownload{std::nullopt, c.app_id});
    push_event(shared(), events::DownloadFlag{c.app_id, false});
}

void Backend::handle(const commands::SelfUpdate&) {
    const auto kind = shared().launcher_install_kind.copy();
    // Either empty layer means there is no known way to replace this copy. The refusal carries the
    // launcher's own job id, as no app is concerned.
    if (!kind || !*kind)
        return fail(std::string(kCantSelfUpdate), std::string(kLauncherJobId));
    const std::optional<Release> release = shared().launcher_release.copy();
    if (!release)
        return;
    // Both layers were tested above, so the double dereference is valid. Kind and release are
    // local copies and can't change between test and use.
    start_self_update(m_context, **kind, *release, m_self_update);
}

void Backend::handle(const commands::FetchPictures& c) {
    // Calling an empty std::function throws, so a missing lookup is treated like an app without
    // details.
    const AppDetails* details = m_details_for ? m_details_for(c.app_id) : nullptr;
    if (details == nullptr)
        return;
    // insert reports true only for an id that wasn't in the set yet, so a repeated request for the
    // same app starts no second worker.
    const bool added =
        shared().picture_requests.with([&](std::set<std::string>& requests) { return requests.insert(c.app_id).second; });
    if (!added)
        return;
    // The details travel as a plain pointer, so they must outlive the worker.
    PictureJob job{m_context.dirs.cache, m_context.shared, details, m_context.agents, m_picture_base};
    const auto started = spawn_worker(shared(), "the picture fetch",
                                      [job](const JobControl& stop) mutable { picture_worker(std::move(job), stop); });
    if (!started) {
        // Without this the id would stay in the set, and every later request for the app would be
        // dropped as a repeat.
        forget_picture_request(shared(), c.app_id);
        platform::log(platform::LogLevel::Warn, kBackendLogTarget, "couldn't fetch the pictures: " + started.error());
    }
}

void Backend::handle(const commands::Configure& c) {
    // The old flag is read and the new preferences are stored in one access, so no other change
    // can slip in between.
    const bool old_prereleases = shared().prefs.with([&](BackendPrefs& prefs) {
        const bool old = prefs.prereleases;
        prefs = c.prefs;
        return old;
    });
    const BackendPrefs prefs = shared().prefs.copy();
    // Which download belongs to an app depends on the preferences, so each listed app's state is
    // worked out again.
    for (const CatalogueEntry* entry : listed_apps())
        publish_download_state(*entry, shared(), m_context.dirs.cache, m_context.platform, prefs);
    // Only a changed prerelease setting calls for a new check: going from false to true starts
    // one, while true to true with some other preference changed doesn't. It runs as if the user
    // had asked.
    if (prefs.prereleases != old_prereleases)
        spawn_feed_check(m_context, true);
}

}  // namespace

// A part that can't be set up is logged and replaced or left out, so the launcher still starts.
// The account client, the device functions, the bank job and the self-update stay empty here; the
// Backend constructor fills them.
BackendStartup system_backend_startup(UiWaker waker) {
    BackendStartup startup;
    startup.waker = std::move(waker);
    if (auto dirs = data_dirs()) {
        startup.dirs = std::move(*dirs);
    } else {
        platform::log(platform::LogLevel::Error, kBackendLogTarget, dirs.error() + "; keeping files in the temporary folder");
        // The temporary folder made private to this user; when another user holds
        // that name, a folder of this process's own.
        std::expected<DataDirs, std::string> fallback = temporary_data_dirs();
        if (!fallback)
            platform::log(platform::LogLevel::Error, kBackendLogTarget, fallback.error());
        // The last resort carries the process id: process 4312 gets marovela-launcher-4312. A
        // later start under another id won't find what was saved there.
        startup.dirs = fallback ? std::move(*fallback)
                                : data_dirs_under(platform::temporary_folder() /
                                                  ("marovela-launcher-" + std::to_string(platform::current_process_id())));
    }
    if (auto agents = build_http_clients())
        startup.agents = std::move(*agents);
    else
        platform::log(platform::LogLevel::Error, kBackendLogTarget, "HTTPS unavailable: " + agents.error());
    startup.token_store = std::make_shared<CredentialTokenStore>();
    startup.feed_address = feed_url();
    startup.platform = detect_arm64_host();

    // The sources are gathered once and copied into the function below, so each search uses the
    // same set.
    const DiscoverySources sources{platform::system_registry(), program_files_folders(), find_vst3_bundle};
    startup.services.find_system_install = [sources](const CatalogueEntry& entry) {
        return find_system_install(entry, sources);
    };
    startup.services.read_exe_version = read_exe_product_version;
    startup.services.running_launcher_version = []() -> std::optional<Version> { return running_launcher_version(); };
    // The pointer is copied because startup is a local that goes away; the function must not refer
    // to it. A clock put into the startup afterwards isn't seen here.
    const platform::Clock* clock = startup.clock;
    startup.services.self_update_recently_tried = [clock](const fs::path& data_folder, const Release& release) {
        return self_update_recently_tried(DataDirs{data_folder, {}}, release, clock->unix_seconds());
    };
    // The probe is made inside the function, so its cost falls on the thread that asks and not on
    // the start-up.
    startup.services.detect_launcher_install_kind = [] { return detect_install_kind(system_install_probe()); };
    startup.engines = system_install_engines();
    startup.starter = system_child_starter();
    return startup;
}

std::unique_ptr<BackendHandle> make_backend(BackendStartup startup) {
    // The concrete type is kept until start has run, since BackendHandle doesn't offer that call.
    auto backend = std::make_unique<Backend>(std::move(startup));
    backend->start();
    return backend;
}

std::unique_ptr<BackendHandle> make_backend(UiWaker waker) { return make_backend(system_backend_startup(std::move(waker))); }

}  // namespace marovela
