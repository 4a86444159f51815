// Queuing transient messages. The toast layer draws UiApp::toasts and drops the
// expired ones; these add to the list and keep it at most four long.
#pragma once

#include "ui/app/ui_app.hpp"

#include <string>
#include <string_view>

namespace marovela::ui {

inline constexpr double kToastSeconds = 4.5;
inline constexpr double kErrorToastSeconds = 8.0;

// A sentence from the backend, shown 8 s when it is an error and 4.5 s otherwise.
void push_toast(UiApp& app, double now, std::string text, bool error);
// One of the UI's own fixed English texts, shown 4.5 s.
void push_info_toast(UiApp& app, double now, std::string_view english);

// The toast's text in the current language.
std::string toast_text(const Toast& toast);

}  // namespace marovela::ui
