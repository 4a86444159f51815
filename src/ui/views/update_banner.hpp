// The offer of a newer launcher: the banner at the top of the central panel
// (while the offer stands, with the self-update's progress while it runs) and the
// body of the launcher-update dialog. UI thread only.
#pragma once

#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <string>

namespace marovela::ui {

// Where "Download" leads: the launcher's release file for this system, else the
// release page.
std::string launcher_download_link(const UiApp& app, const Release& release);

// The label and bar of a running self-update: the text, and the fraction when the
// bar is determinate.
struct SelfUpdateProgress {
    std::string text;
    std::optional<float> fraction;
};
SelfUpdateProgress self_update_progress(const JobProgress& job);

// The banner's content; the central panel draws its frame.
void update_banner(UiApp& app);

// The dialog body's width: 480, or the window's width minus 80 when that is less
// (at least 1).
float launcher_dialog_width();

// The dialog body; true when the dialog is to close.
bool launcher_update_dialog(UiApp& app, const Release& release);

// The banner's frame colours for the palette.
Rgba update_banner_fill(const Palette& palette);
Rgba update_banner_stroke(const Palette& palette);

}  // namespace marovela::ui
