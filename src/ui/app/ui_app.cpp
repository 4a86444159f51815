// Building the UI state at start.
#include "ui/app/ui_app.hpp"

#include "platform/free_memory.hpp"
#include "platform/thread_name.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/fonts.hpp"

namespace marovela::ui {

inline constexpr std::string_view kListedAppId = "marovela-piano";

UiReleaseState UiReleaseState::from(const ReleaseState& state) {
    switch (state.kind) {
    case ReleaseState::Kind::Release:
        return {Kind::Release, state.release, {}};
    case ReleaseState::Kind::NoRelease:
        return {Kind::NoRelease, std::nullopt, {}};
    case ReleaseState::Kind::CheckFailed:
        return {Kind::CheckFailed, std::nullopt, state.message};
    }
    return {};
}

AppEntry* UiApp::find_app(std::string_view app_id) {
    for (AppEntry& entry : apps)
        if (entry.id() == app_id)
            return &entry;
    return nullptr;
}

const AppEntry* UiApp::find_app(std::string_view app_id) const {
    return const_cast<UiApp*>(this)->find_app(app_id);
}

UiApp make_ui_app(Settings settings, std::unique_ptr<BackendHandle> backend) {
    UiApp app;
    app.capabilities = backend->capabilities();
    app.platform = backend->platform();
    app.backend = std::move(backend);
    // A list filtered by status would look empty at start, before any status is
    // known; only the choice to show hidden apps survives a restart.
    if (settings.filter != Filter::All && settings.filter != Filter::Hidden)
        settings.filter = Filter::All;
    app.settings = std::move(settings);
    for (const CatalogueEntry& row : catalogue()) {
        if (row.id != kListedAppId)
            continue;
        // Made in place: moving a fresh entry (its empty release included) is a
        // needless copy of every field.
        app.apps.emplace_back().catalogue = &row;
    }
    return app;
}

const i18n::Language* install_start_fonts(const Settings& settings, ImGuiContext* context) {
    const i18n::Language& language = i18n::effective_language(settings.language);
    const i18n::Language* cjk = nullptr;
    if (language.cjk_script != i18n::CjkScript::None && load_cjk_font(language))
        cjk = &language;
    install_fonts(context, cjk);
    return cjk;
}

std::future<const i18n::Language*> bake_start_fonts(Settings settings, ImGuiContext* context) {
    return std::async(std::launch::async, [settings = std::move(settings), context] {
        platform::name_current_thread("fonts");
        const i18n::Language* cjk = install_start_fonts(settings, context);
        // The baking's working set (the rasteriser's buffers) is freed by now,
        // but its pool would keep the pages.
        platform::release_free_memory();
        return cjk;
    });
}

UiApp new_ui_app(Settings settings, ImGuiContext* context, std::unique_ptr<BackendHandle> backend) {
    const i18n::Language* cjk = install_start_fonts(settings, context);
    UiApp app = make_ui_app(std::move(settings), std::move(backend));
    app.cjk_language = cjk;
    return app;
}

}  // namespace marovela::ui
