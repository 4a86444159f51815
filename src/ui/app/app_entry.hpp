// Small computations on one app of the list that every view shares, so that the
// filters, the sort order, cards, rows, the details drawer, the action button and
// the app menu agree: the status the list shows, whether the release holds a file
// this computer can install, the installed version as text, download size texts,
// and the Open action that counts launches. UI thread; nothing is cached.
#pragma once

#include "native/model/app_status.hpp"
#include "native/model/package_kind.hpp"
#include "ui/app/ui_app.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marovela::ui {

// The package kinds an app's files may have on each system, in the order tried.
std::vector<PackageKind> allowed_kinds(Os os);

// The kinds in which this app can be installed here: on Windows the kinds that the
// install engines accept for the app (a plug-in takes Msi or Vst3Zip, any other app
// Msi or PortableZip), narrowed to the one kind that updates a copy found on the
// computer (Msi for the Windows Installer, Vst3Zip for a VST3 folder); elsewhere
// the system's allowed kinds.
std::vector<PackageKind> installable_kinds(const AppEntry& entry, Os os);

// The app's id, then its former ids in catalogue order.
std::vector<std::string> name_stems(const AppEntry& entry);

// False while the system is unknown or the release is not a Release; otherwise
// whether the release holds a file for this app, system and processor in one of
// the kinds it can be installed in here.
bool has_installable_asset(const AppEntry& entry, std::optional<Os> os, Arch arch);

// The release side of the status.
ReleaseSummary release_view(const AppEntry& entry, const BackendPlatform& platform);

// Checking while the build installs apps and no InstallRecord has arrived yet;
// otherwise what app_status derives from the install and the release.
AppStatus entry_status(const UiApp& app, const AppEntry& entry);

// The installed version's text form; "Installed" (translated) when its version text
// did not read; none when not installed.
std::optional<std::string> installed_version_text(const AppEntry& entry);

// The parsed version of a release in text form.
std::string release_version_text(const Release& release);

// "1 KB" up to "1.2 GB": binary units, rounded half to even; unit names stay English.
std::string size_text(std::uint64_t bytes);
// " · 42%", or empty when the total is unknown (0).
std::string percent_suffix(std::uint64_t done, std::uint64_t total);
// "{done} of {total}" in the current language, or the size done alone when the
// total is unknown.
std::string transfer_size_text(std::uint64_t done, std::uint64_t total);

// Counts one more launch (stopping at the largest count) and submits Open.
void launch_app(UiApp& app, std::string_view app_id);

}  // namespace marovela::ui
