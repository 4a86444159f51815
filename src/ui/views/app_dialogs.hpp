// The three dialogs that confirm a change to the disk: choosing the folder of a
// first install, replacing what is already at the destination, and uninstalling.
// Each draws one frame of its body inside the dialog frame, sends at most one
// command and then sets `close`. An app that left the list closes its dialog at
// once, drawing nothing. The replace and uninstall dialogs show the app's icon
// in their header: the caller hands over its texture (null draws none), since
// the icons belong to the app list, above these views. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"

#include <imgui.h>

#include <string>
#include <string_view>

namespace marovela::ui {

void install_dialog(bool& close, UiApp& app, std::string_view app_id, std::string& folder, HostServices& host);
void replace_dialog(bool& close, UiApp& app, std::string_view app_id, std::string_view path, ImTextureID icon);
void uninstall_dialog(bool& close, UiApp& app, std::string_view app_id, ImTextureID icon);

// The sentence, translated, that says how an install of that origin is removed.
std::string_view uninstall_sentence(const std::optional<DetectedInstall>& installed);

}  // namespace marovela::ui
