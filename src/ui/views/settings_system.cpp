// Account, install folder, package kinds, background and community sections.
#include "ui/views/settings_system.hpp"

#include "build_config.hpp"
#include "ui/app/toasts.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/install_folder_row.hpp"
#include "ui/views/settings_controls.hpp"
#include "ui/views/settings_sheet.hpp"
#include "ui/views/sign_in_page.hpp"

#include <imgui.h>

#include <optional>
#include <string>

namespace marovela::ui {
namespace {

using i18n::t;

// A package-kind choice box in a settings row; `current` is none for "System
// package (recommended)". Returns the kind after the user's pick.
std::optional<PackageKind> kind_row(std::string_view id, std::optional<PackageKind> current,
                                    std::span<const std::optional<PackageKind>> items) {
    // One function labels both the closed box and the rows of its list, so the two can't differ
    // for the same kind. An empty optional is a choice of its own here, not an error.
    const auto label_of = [](std::optional<PackageKind> kind) {
        return kind ? t(package_kind_label(*kind)) : t("System package (recommended)");
    };
    const std::string_view caption = t("Install new apps as");
    setting_row(caption, 210, [&] {
        // While the list is closed the lambda leaves here, so `current` keeps its value and
        // end_choice is not called: it pairs only with a begin_choice that returned true.
        if (!begin_choice(id, caption, label_of(current), 210)) return;
        // The pick is held apart until the loop ends because each row compares itself with
        // `current`. With Rpm current and Deb clicked, writing `current` at once would draw the
        // later Rpm row as unselected in that same frame.
        std::optional<PackageKind> picked = current;
        for (const std::optional<PackageKind>& item : items) {
            // Two empty optionals compare equal, so the row without a kind is the selected one
            // when no kind is set.
            const bool selected = item == current;
            if (choice_item(label_of(item), selected) && !selected) picked = item;
        }
        end_choice();
        current = picked;
    });
    // The lambda captured `current` by reference, so this is the new pick, or the value passed in
    // when nothing was picked.
    return current;
}

}  // namespace

std::string_view package_kind_label(PackageKind kind) {
    switch (kind) {
    case PackageKind::Msi: return source_text("Installer (.msi)");
    case PackageKind::PortableZip: return source_text("Portable (.zip)");
    case PackageKind::Dmg: return source_text("Disk image (.dmg)");
    case PackageKind::AppImage: return source_text("AppImage");
    case PackageKind::Deb: return source_text("Debian package (.deb)");
    case PackageKind::Rpm: return source_text("RPM package (.rpm)");
    case PackageKind::ArchPkg: return source_text("Arch package (.pkg.tar.zst)");
    case PackageKind::Flatpak: return source_text("Flatpak bundle");
    case PackageKind::TarGz: return source_text("Tarball (.tar.gz)");
    case PackageKind::Vst3Zip: return source_text("VST3 plugin (.zip)");
    case PackageKind::Setup: return source_text("Installer (.exe)");
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, which
    // lets a compiler with switch warnings on point out a newly added kind that lacks a label.
    return source_text("Installer (.exe)");
}

void install_folder_section(UiApp& app, HostServices& host) {
    const std::optional<Os> os = app.platform.os;
    // An empty `os` differs from each of the three values, so an unknown system also gets the
    // plain text and its stored root stays untouched.
    if (os != Os::Windows && os != Os::MacOs && os != Os::Linux) {
        plain_text(t("The system manages install locations here."), effective_palette().text);
        return;
    }
    std::optional<std::string>& root = app.settings.install_locations.root;
    // The row edits a plain string, while the setting tells "no folder" by an empty optional. None
    // becomes "" for the row, and "" becomes none again below, so drawing the card without an edit
    // doesn't turn an unset root into an empty path.
    std::string text = root.value_or(std::string());
    install_folder_row(app, text, std::nullopt, host);
    // Not checked here: the install engine checks the folder when an install starts.
    if (text.empty())
        root.reset();
    else
        root = std::move(text);
    hint(t("New installs use this folder. Updates stay in their current location."));
    if (os == Os::Linux) hint(t("On Linux, custom folders use AppImage format."));
}

void windows_kind_section(UiApp& app) {
    std::vector<PackageKind>& kinds = app.settings.preferred_kinds;
    PackageKind current = PackageKind::Msi;
    // Only the first entry counts: {PortableZip, Msi} shows PortableZip, while {Deb, Msi} falls
    // back to the Msi default although Msi is in the list. The test for an empty list has to come
    // first, since front() needs an element.
    if (!kinds.empty() && (kinds.front() == PackageKind::Msi || kinds.front() == PackageKind::PortableZip))
        current = kinds.front();
    static constexpr std::optional<PackageKind> kItems[] = {PackageKind::Msi, PackageKind::PortableZip};
    // The dereference holds because `current` is set and both items have a kind, so kind_row can't
    // return none. Adding an empty item to this list would break that.
    current = *kind_row("settings-windows-kind", current, kItems);
    // Rewritten in every frame the card is drawn, on purpose: opening the settings
    // on Windows turns an empty list, or a kind from another system, into the one
    // the picker shows, so what the user sees is what new installs use.
    kinds = {current};
    hint(t("Updates always use the format an app was installed with."));
}

void linux_kind_section(UiApp& app) {
    std::vector<PackageKind>& kinds = app.settings.preferred_kinds;
    // Any first entry is taken over, without the filter the Windows card has. An empty list stands
    // for the system package, the item without a kind.
    const std::optional<PackageKind> current = kinds.empty() ? std::nullopt : std::optional(kinds.front());
    static constexpr std::optional<PackageKind> kItems[] = {
        std::nullopt,          PackageKind::Deb,      PackageKind::Rpm,   PackageKind::ArchPkg,
        PackageKind::Flatpak,  PackageKind::AppImage, PackageKind::TarGz,
    };
    const std::optional<PackageKind> chosen = kind_row("settings-linux-kind", current, kItems);
    // Rewritten in every frame as on Windows: at most the one kind shown.
    if (chosen)
        kinds = {*chosen};
    else
        kinds.clear();
    hint(t("Updates always use the format an app was installed with."));
}

bool has_background_rows(HostServices& host) {
    // These are the same three conditions under which background_section draws its rows. A row
    // added there needs its condition here too, or the card stays hidden on a host that has only
    // that row. A login item that is off still counts: the optional then holds false.
    return host.has_tray() || host.can_show_on_current_desktop() || host.login_item_enabled().has_value();
}

void background_section(UiApp& app, HostServices& host, double now) {
    Settings& settings = app.settings;
    if (host.has_tray()) check_box(t("Keep running in the tray when the window is closed"), settings.close_to_tray);
    if (host.can_show_on_current_desktop()) {
        check_box(t("Show the window on the current desktop"), settings.show_on_current_desktop);
        // Asks about the item drawn last, so it must directly follow the check box it explains.
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", std::string(t("When on, opening the launcher from the menu bar brings its window "
                                                  "to the desktop you're on. When off, macOS switches you to the "
                                                  "desktop the window was on."))
                                        .c_str());
    }
    // None means the host offers no login item, so there is no row; false means an unticked box.
    const std::optional<bool> login = host.login_item_enabled();
    if (!login) return;
    // The check box flips this local copy, because the login item's state belongs to the host and
    // not to Settings. It is asked for again in each frame, so after a failed change the box
    // follows what the host reports, not the click.
    bool shown = *login;
    if (!check_box(t("Start Marovela Launcher when I log in"), shown)) return;
    if (std::expected<void, std::string> changed = host.set_login_item(shown); !changed)
        push_toast(app, now, i18n::fill_placeholders(t("Couldn't change the login item: {e}"), {{"e", changed.error()}}),
                   /*error=*/true);
}

void community_section(const UiApp& app) {
    const Palette& palette = effective_palette();
    plain_text(t("Questions, ideas and news from the Marovela team"), palette.text_muted);
    ImGui::Dummy(ImVec2(0, 6));
    const std::string_view website = build::kShopRoot;
    begin_wrapping_row(kRowHeight);
    // Without a community link the row holds the website button alone.
    if (!app.community_link.empty()) {
        const Response discord = styled_button(t("Join the Discord"), ButtonStyle::Primary, 0);
        tooltip_on_hover(discord, app.community_link);
        if (discord.clicked) open_link(app.community_link);
    }
    const Response site = styled_button(t("Website"), ButtonStyle::Secondary, 0);
    tooltip_on_hover(site, website);
    if (site.clicked) open_link(website);
    end_row();
}

void settings_system_sections(UiApp& app, HostServices& host) {
    const Palette& palette = effective_palette();
    const bool installs = app.capabilities.installs_apps;
    if (installs) {
        // The account card only fills this in; the command goes to the backend once the card is
        // drawn, at most one per frame.
        std::optional<BackendCommand> command;
        section_card(t("Account"), palette, [&] { account_section(app, command); });
        if (command) app.backend->submit(std::move(*command));
        section_card(t("Default install folder"), palette, [&] { install_folder_section(app, host); });
    }
    // These cards depend on the system alone, not on `installs`. On other systems neither is
    // drawn.
    if (app.platform.os == Os::Windows)
        section_card(t("Installing on Windows"), palette, [&] { windows_kind_section(app); });
    else if (app.platform.os == Os::Linux)
        section_card(t("Installing on Linux"), palette, [&] { linux_kind_section(app); });
    // The host is asked before the card is opened, so that no card appears with a title and no
    // rows.
    if (installs && has_background_rows(host))
        section_card(t("Running in the background"), palette,
                     [&] { background_section(app, host, ImGui::GetTime()); });
    section_card(t("Community"), palette, [&] { community_section(app); });
}

}  // namespace marovela::ui
