// A list of several apps in different states, for the card grid's tests and the
// list gallery: the real catalogue holds one app, which shows the range view.
#pragma once

#include "native/model/catalogue.hpp"
#include "ui/app/ui_app.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {

inline Release list_release(std::string_view version, std::vector<std::string> assets,
                            std::optional<std::int64_t> published_at = 1'764'547'200) {
    Release release;
    release.version = *parse_version_lenient(version);
    release.tag = "v" + std::string(version);
    release.name = release.tag;
    release.published_at = published_at;
    for (const std::string& name : assets)
        release.assets.push_back({name, "https://downloads.example/" + name, std::string(64, 'a'), 84 * 1024 * 1024});
    return release;
}

// Puts the app with this catalogue id at the end of the list, its install record
// read, and returns it.
inline ui::AppEntry& add_list_app(ui::UiApp& app, std::string_view id) {
    ui::AppEntry entry;
    entry.catalogue = catalogue_entry_for(id);
    entry.local_known = true;
    app.apps.push_back(entry);
    return app.apps.back();
}

inline void offer_release(ui::AppEntry& entry, std::string_view version) {
    const std::string id(entry.id());
    const std::string file = entry.catalogue->plugin_name ? id + "-" + std::string(version) + "-windows-x64.msi"
                                                          : id + "-" + std::string(version) + "-windows-x64-portable.zip";
    ReleaseState state;
    state.kind = ReleaseState::Kind::Release;
    state.release = list_release(version, {file});
    entry.release = ui::UiReleaseState::from(state);
}

inline void install_version(ui::AppEntry& entry, std::string_view version) {
    DetectedInstall install;
    install.location = "C:\\Apps\\" + std::string(entry.id());
    install.version = parse_version_lenient(version);
    entry.installed = install;
}

// Replaces the list with eight apps on Windows x64, in display order: three
// installed (up to date, an update waiting, a plug-in), then one to install, one
// downloading, one whose check failed, one still pending and one without a release.
inline void use_list_catalogue(ui::UiApp& app) {
    app.platform = {Os::Windows, Arch::X64};
    app.capabilities.installs_apps = true;
    app.apps.clear();
    app.apps.reserve(8);
    ui::AppEntry& piano = add_list_app(app, "marovela-piano");
    offer_release(piano, "2.0.0");
    install_version(piano, "2.0.0");
    ui::AppEntry& zelt = add_list_app(app, "qiv-zelt");
    offer_release(zelt, "1.3.0");
    install_version(zelt, "1.2.0");
    ui::AppEntry& rack = add_list_app(app, "qiv-rack");
    offer_release(rack, "3.1.0");
    install_version(rack, "3.1.0");
    offer_release(add_list_app(app, "trackloom"), "1.4.0");
    ui::AppEntry& brass = add_list_app(app, "qiv-brass");
    offer_release(brass, "0.9.2");
    brass.job = JobProgress::downloading(36 * 1024 * 1024, 84 * 1024 * 1024);
    ui::AppEntry& scope = add_list_app(app, "qiv-scope");
    scope.release.kind = ui::UiReleaseState::Kind::CheckFailed;
    scope.release.message = "The update server could not be reached.";
    add_list_app(app, "qiv-organ");
    add_list_app(app, "qiv-beat-box").release.kind = ui::UiReleaseState::Kind::NoRelease;
}

}  // namespace marovela::testing
