// The settings window's first group of sections: "Language" (with a notice when
// the chosen language has no font here), "Updates" and "Appearance". The rows
// edit UiApp::settings in place. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <string>

namespace marovela::ui {

void settings_general_sections(UiApp& app, HostServices& host);

// The language choice box; a pick replaces `edited` with the language's code.
void language_section(const UiApp& app, std::string& edited);
// Stores a changed choice and makes its language current at once (English when
// it needs a CJK face that the system lacks); then shows the notice under the
// card while the stored language cannot be shown.
void apply_language_choice(UiApp& app, const std::string& edited);
void updates_section(UiApp& app);
void appearance_section(UiApp& app);

// Three segments "Match system", "Dark", "Light"; a click on an unselected one
// stores its value.
void theme_selector(ThemeChoice& theme, const Palette& palette);

}  // namespace marovela::ui
