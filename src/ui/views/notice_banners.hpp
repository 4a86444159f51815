// The feed's announcements and rename notices as banners at the top of the
// central panel (at most three, until each is dismissed for good), and the body
// of the modal alert dialog. UI thread only.
#pragma once

#include "native/model/feed.hpp"
#include "native/settings/settings.hpp"
#include "ui/app/ui_app.hpp"

#include <string_view>
#include <vector>

namespace marovela::ui {

inline constexpr std::size_t kMaxNoticeBanners = 3;

// Remembers the notice as dismissed; nothing when it already is.
void dismiss_notice(Settings& settings, std::string_view id);

// The notices to show, in feed order: the first three not dismissed.
std::vector<const Notice*> banner_notices(const UiApp& app);

// The first alert not yet acknowledged, if any.
const Notice* pending_alert(const UiApp& app);

void notice_banners(UiApp& app);

// The alert body: title, scrolling body, "Open link" (when the link is safe) and
// "OK"; true when OK was clicked.
bool alert_dialog(const Notice& alert);

}  // namespace marovela::ui
