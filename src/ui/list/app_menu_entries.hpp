// The entries of an app's "…" menu, decided apart from drawing, and what choosing
// one does. The menu body draws the list that app_menu_entries gives for this
// pass and hands the chosen entry to choose_menu_entry. UI thread.
#pragma once

#include "native/model/app_status.hpp"
#include "ui/app/ui_app.hpp"

#include <optional>
#include <string>
#include <vector>

namespace marovela::ui {

enum class MenuAction : std::uint8_t {
    ReleaseNotes,
    DownloadAgain,
    Open,
    Reveal,
    Reinstall,
    Uninstall,
    OpenDownload,  // a file of the release, for a build that doesn't install apps
    Website,
    Hide,
    Unhide,
};

struct MenuEntry {
    MenuAction action = MenuAction::ReleaseNotes;
    std::string label;              // translated
    bool separator_before = false;  // a separator is drawn above it
    bool danger = false;            // drawn in the palette's red
    std::string link;               // OpenDownload and Website: the address to open
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The entries, top to bottom, for the app in `status` (as the action button got it).
std::vector<MenuEntry> app_menu_entries(const UiApp& app, const AppEntry& entry, AppStatus status,
                                        bool with_website_item);

// Carries out the chosen entry for the app: submits commands, opens a dialog or
// changes the hidden set. Returns the address to open in the browser for the
// link entries, which the caller hands to the toolkit.
std::optional<std::string> choose_menu_entry(UiApp& app, std::string_view app_id, const MenuEntry& entry);

// Hides or unhides the app in the list; unhiding the last hidden app while the
// Hidden filter is in force returns the list to All.
void set_app_hidden(Settings& settings, std::string_view app_id, bool hidden);

}  // namespace marovela::ui
