// What the UI-state tests share: a UiApp over a fake backend and a fake host, the
// backend's submissions in readable form, and small builders for releases and
// installs.
#pragma once

#include "native/model/catalogue.hpp"
#include "support/fake_backend.hpp"
#include "ui/app/host_services.hpp"
#include "ui/app/tick.hpp"
#include "ui/app/ui_app.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace marovela::testing {

class FakeHost final : public ui::HostServices {
public:
    ui::DesktopKind desktop_kind() const override { return ui::DesktopKind::Windows; }
    void notify(std::string_view title, std::string_view body) override {
        notifications.emplace_back(std::string(title), std::string(body));
    }
    bool reduced_motion() override { return false; }
    ui::FolderPick pick_folder(std::optional<std::string_view>) override { return std::nullopt; }
    std::string_view discord_link() const override { return {}; }
    void request_quit() override { ++quit_requests; }

    std::vector<std::pair<std::string, std::string>> notifications;
    int quit_requests = 0;
};

// One command as a short text, so that tests compare whole sequences at a glance.
inline std::string describe(const BackendCommand& command) {
    using namespace commands;
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CheckFeed>)
                return c.asked_by_user ? "CheckFeed(user)" : "CheckFeed(auto)";
            else if constexpr (std::is_same_v<T, Refresh>)
                return "Refresh";
            else if constexpr (std::is_same_v<T, Install>)
                return "Install " + c.app_id;
            else if constexpr (std::is_same_v<T, InstallReplacing>)
                return "InstallReplacing " + c.app_id;
            else if constexpr (std::is_same_v<T, Open>)
                return "Open " + c.app_id;
            else if constexpr (std::is_same_v<T, SelfUpdate>)
                return "SelfUpdate";
            else if constexpr (std::is_same_v<T, Configure>)
                return "Configure";
            else
                return "other";
        },
        command);
}

inline Release release_of(std::string_view version, std::vector<std::string> asset_names = {},
                          std::optional<std::int64_t> published_at = std::nullopt) {
    Release release;
    release.version = *parse_version_lenient(version);
    release.tag = "v" + std::string(version);
    release.published_at = published_at;
    for (std::string& name : asset_names)
        release.assets.push_back({std::move(name), "https://downloads.example/x", std::string(64, 'a'), 1000});
    return release;
}

inline ReleaseState release_state(Release release) {
    ReleaseState state;
    state.kind = ReleaseState::Kind::Release;
    state.release = std::move(release);
    return state;
}

inline DetectedInstall installed_at(std::optional<std::string_view> version,
                                    InstallOrigin origin = InstallOrigin::Launcher) {
    DetectedInstall install;
    install.location = "C:\\Apps\\app.exe";
    if (version)
        install.version = parse_version_lenient(*version);
    install.origin = origin;
    return install;
}

class UiAppTest : public ::testing::Test {
protected:
    UiAppTest() : state(std::make_shared<FakeBackendState>()) {}

    // The settings are copied, not moved: GCC 12 at -O2 takes the moved-from
    // default argument's map for uninitialized when it is destroyed.
    ui::UiApp& make(const Settings& settings = {}) {
        app = std::make_unique<ui::UiApp>(ui::make_ui_app(settings, std::make_unique<FakeBackend>(state)));
        return *app;
    }

    // Adds the catalogue rows with these ids to the list, after the piano app, in
    // catalogue order, so that tests can sort and group several apps.
    void add_apps(std::initializer_list<std::string_view> ids) {
        for (const CatalogueEntry& row : catalogue())
            for (std::string_view id : ids)
                if (row.id == id) {
                    ui::AppEntry entry;
                    entry.catalogue = &row;
                    app->apps.push_back(entry);
                }
    }

    ui::AppEntry& entry(std::string_view id) {
        ui::AppEntry* found = app->find_app(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    // Runs one pass with these events queued.
    void pass(std::vector<BackendEvent> events = {}, std::optional<bool> focused = true) {
        for (BackendEvent& event : events)
            state->queued.push_back(std::move(event));
        ui::PassContext context;
        context.ui_time = ui_time;
        context.focused = focused;
        ui::tick(*app, context, host);
        last_repaint_after = context.repaint_after;
    }

    std::vector<std::string> submitted() {
        std::vector<std::string> texts;
        for (const BackendCommand& command : state->submitted)
            texts.push_back(describe(command));
        state->submitted.clear();
        return texts;
    }

    std::shared_ptr<FakeBackendState> state;
    std::unique_ptr<ui::UiApp> app;
    FakeHost host;
    double ui_time = 100.0;
    std::optional<double> last_repaint_after;
};

}  // namespace marovela::testing
