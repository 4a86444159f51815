// The entries of an app's menu and their actions.
#include "ui/list/app_menu_entries.hpp"

#include "build_config.hpp"
#include "ui/app/app_actions.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/list/action_row.hpp"
#include "ui/text/display_texts.hpp"

namespace marovela::ui {
namespace {

using i18n::t;

// Gives the translated name that add_downloads puts in front of a download's size. The switch has
// no default, so a compiler that checks enum switches can point out a kind added without a label
// here.
std::string_view kind_label(PackageKind kind) {
    switch (kind) {
    case PackageKind::Msi: return t("Installer (.msi)");
    case PackageKind::PortableZip: return t("Portable (.zip)");
    case PackageKind::Dmg: return t("Disk image (.dmg)");
    case PackageKind::AppImage: return t("AppImage");
    case PackageKind::Deb: return t("Debian package (.deb)");
    case PackageKind::Rpm: return t("RPM package (.rpm)");
    case PackageKind::ArchPkg: return t("Arch package (.pkg.tar.zst)");
    case PackageKind::Flatpak: return t("Flatpak bundle");
    case PackageKind::TarGz: return t("Tarball (.tar.gz)");
    case PackageKind::Vst3Zip: return t("VST3 plugin (.zip)");
    case PackageKind::Setup: return t("Installer (.exe)");
    }
    return t("Installer (.msi)");  // unreachable: every kind is handled above
}

// Leaves danger false and link empty; callers that need either set it on the returned entry before
// pushing it.
MenuEntry plain(MenuAction action, std::string_view label, bool separator_before = false) {
    MenuEntry entry;
    entry.action = action;
    entry.label = label;
    entry.separator_before = separator_before;
    return entry;
}

// Appends one entry for each package kind that has a matching file, in the order of allowed_kinds.
// Adds nothing while the platform's system is unset or the entry holds no release.
void add_downloads(std::vector<MenuEntry>& entries, const UiApp& app, const AppEntry& entry) {
    if (!app.platform.os || entry.release.as_release() == nullptr)
        return;
    bool first = true;
    for (PackageKind kind : allowed_kinds(*app.platform.os)) {
        // The one-element span limits the lookup to this kind, so each kind gets its own answer.
        // It points at the loop variable and is valid for this pass of the loop only.
        const std::optional<MatchedAsset> asset = download_for_here(app, entry, std::span(&kind, 1));
        if (!asset)
            continue;
        // The separator goes above the first entry actually added: first is cleared after a push,
        // so a kind skipped for lack of a file doesn't use it up.
        MenuEntry item = plain(MenuAction::OpenDownload,
                               std::string(kind_label(kind)) + " \u00B7 " + size_text(asset->asset.size_bytes), first);
        item.link = asset->asset.download_url;
        entries.push_back(std::move(item));
        first = false;
    }
}

}  // namespace

// The order of the pushes is the order on screen. Builds that install apps get the install, open
// and uninstall entries, the others get direct downloads instead. Hide or Unhide always closes the
// list, so it is never empty.
std::vector<MenuEntry> app_menu_entries(const UiApp& app, const AppEntry& entry, AppStatus status,
                                        bool with_website_item) {
    const bool installs = app.capabilities.installs_apps;
    const bool installed = is_installed_status(status);
    std::vector<MenuEntry> entries;
    if (entry.release.kind == UiReleaseState::Kind::Release)
        entries.push_back(plain(MenuAction::ReleaseNotes, t("Release notes")));
    // Needs a finished download that isn't marked as kept, and one of these two statuses; an
    // up-to-date app gets Reinstall below instead.
    if (installs && entry.download_ready && !entry.kept_download &&
        (status == AppStatus::Available || status == AppStatus::UpdateAvailable))
        entries.push_back(plain(MenuAction::DownloadAgain, t("Download again")));
    if (installs && installed) {
        // An entry with a plugin_name gets no Open, but still has Reveal and Uninstall.
        if (!entry.catalogue->plugin_name)
            entries.push_back(plain(MenuAction::Open, t("Open")));
        entries.push_back(plain(MenuAction::Reveal, t(app.capabilities.reveal_label)));
        if (status == AppStatus::UpToDate)
            entries.push_back(plain(MenuAction::Reinstall, t("Reinstall")));
        MenuEntry uninstall = plain(MenuAction::Uninstall, t("Uninstall…"), /*separator_before=*/true);
        uninstall.danger = true;
        entries.push_back(std::move(uninstall));
    }
    if (!installs)
        add_downloads(entries, app, entry);
    if (with_website_item) {
        MenuEntry website = plain(MenuAction::Website, t("Website"), /*separator_before=*/true);
        // The same address for every app, taken from the build configuration.
        website.link = build::kWebsiteRoot;
        entries.push_back(std::move(website));
    }
    if (app.settings.hidden.contains(std::string(entry.id())))
        entries.push_back(plain(MenuAction::Unhide, t("Unhide App"), /*separator_before=*/true));
    else
        entries.push_back(plain(MenuAction::Hide, t("Hide App"), /*separator_before=*/true));
    return entries;
}

std::optional<std::string> choose_menu_entry(UiApp& app, std::string_view app_id, const MenuEntry& entry) {
    // An owned copy, so the steps below don't depend on the caller's view staying valid while they
    // change app.
    const std::string id(app_id);
    switch (entry.action) {
    case MenuAction::ReleaseNotes:
        app.dialog = dialogs::Notes{id};
        return std::nullopt;
    case MenuAction::DownloadAgain:
        // With no job running, Cancel deletes the kept download, so the install
        // that follows fetches the file anew.
        app.backend->submit(commands::Cancel{id});
        // Has to follow the Cancel: in the other order the Cancel would be submitted after this
        // install was requested.
        request_install(app, id);
        return std::nullopt;
    case MenuAction::Open:
        launch_app(app, id);
        return std::nullopt;
    case MenuAction::Reveal:
        app.backend->submit(commands::Reveal{id});
        return std::nullopt;
    case MenuAction::Reinstall:
        // The same request as for DownloadAgain, but without the Cancel before it.
        request_install(app, id);
        return std::nullopt;
    case MenuAction::Uninstall:
        // Only opens the dialog; nothing is uninstalled at this point.
        app.dialog = dialogs::Uninstall{id};
        return std::nullopt;
    case MenuAction::OpenDownload:
    case MenuAction::Website:
        return entry.link;
    case MenuAction::Hide:
        set_app_hidden(app.settings, id, true);
        return std::nullopt;
    case MenuAction::Unhide:
        set_app_hidden(app.settings, id, false);
        return std::nullopt;
    }
    return std::nullopt;
}

void set_app_hidden(Settings& settings, std::string_view app_id, bool hidden) {
    // Hiding returns early and never touches the filter. Hiding an app twice, or unhiding one that
    // isn't hidden, leaves the set as it was.
    if (hidden) {
        settings.hidden.insert(std::string(app_id));
        return;
    }
    settings.hidden.erase(std::string(app_id));
    // Tested after the erase, so that removing the last member counts. Without the switch to All,
    // the Hidden filter would stay on with nothing left to show.
    if (settings.hidden.empty() && settings.filter == Filter::Hidden)
        settings.filter = Filter::All;
}

}  // namespace marovela::ui
