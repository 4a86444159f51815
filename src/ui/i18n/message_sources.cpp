// The sentences that reach `message`; see message_sources.hpp.
#include "ui/i18n/message_sources.hpp"


namespace marovela::i18n {
namespace {

constexpr std::string_view kSources[] = {
    // Results and refusals of the install engines, shown in toasts.
    "Couldn't open {name}: {e}",
    "{name} updated to {version}",
    "{name} installed: {version}",
    "{name} updated to {version} (this release publishes no checksum, so only its size was checked)",
    "{name} installed: {version} (this release publishes no checksum, so only its size was checked)",
    "{name} was removed",
    "{name} is running. Quit it, then try again.",
    "{name} was installed from the {repo} repository or the AUR ({pkg}). Update it with {cmd} or sudo pacman -Syu",
    "{name} was installed from the {repo} repository or the AUR ({pkg}). Update it with your AUR helper (for "
    "example: yay -S {pkg}) or sudo pacman -Syu",
    "{name} was installed from the AUR ({pkg}). Update it with {cmd}",
    "{name} was installed from the AUR ({pkg}). Update it with your AUR helper (for example: yay -S {pkg})",
    "couldn't use install folder {path}: {reason}",
    "{path} already exists and wasn't installed by Marovela Launcher",
    "couldn't move {path} to Trash ({reason}). Remove it in Finder instead.",
    "Download cancelled",
    "this release has no AppImage for a custom install folder",
    "custom install folders aren't supported on this system",
    // The folder picker of the install folder rows, when it can't be shown.
    "Couldn't open the folder picker: {e}",
    // The account errors of the sign-in page: the shop's answers...
    "Disposable e-mail addresses aren't accepted. Use your usual address.",
    "No account uses this address. Create your account on {host}, then sign in here.",
    "The code is wrong or has expired. Ask for a new one.",
    "Too many attempts. Wait a few minutes, then try again.",
    // ...and the checks of what was typed.
    "Enter your e-mail address",
    "This doesn't look like an e-mail address",
    "Enter the 6-digit code from the e-mail",
    "Enter the activation code shown in My account on {host}",
};

}  // namespace

std::span<const std::string_view> message_sources() { return kSources; }

}  // namespace marovela::i18n
