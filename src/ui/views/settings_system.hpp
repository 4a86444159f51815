// The settings window's second group of sections: the account, the default
// install folder, the package kind for new installs on Windows or Linux, running
// in the background, and the community links. They edit UiApp::settings in place
// or call the host; the tick forwards the install preferences to the backend.
// UI thread only.
#pragma once

#include "native/model/package_kind.hpp"
#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"

#include <string_view>

namespace marovela::ui {

void settings_system_sections(UiApp& app, HostServices& host);

void install_folder_section(UiApp& app, HostServices& host);
void windows_kind_section(UiApp& app);
void linux_kind_section(UiApp& app);
// Whether the background card has a row to show on this host.
bool has_background_rows(HostServices& host);
void background_section(UiApp& app, HostServices& host, double now);
void community_section(const UiApp& app);

// The English label of a package kind ("Installer (.msi)", ...), to translate with t.
std::string_view package_kind_label(PackageKind kind);

}  // namespace marovela::ui
