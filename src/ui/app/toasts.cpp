// The toast queue.
#include "ui/app/toasts.hpp"

#include "ui/i18n/lookup.hpp"

namespace marovela::ui {
namespace {

void append(UiApp& app, Toast toast) {
    app.toasts.push_back(std::move(toast));
    // One removal is enough because each call adds one toast. A fifth toast pushes out the oldest,
    // even if its time is not up.
    if (app.toasts.size() > kMaxToasts)
        app.toasts.erase(app.toasts.begin());
}

}  // namespace

// now must come from the UI clock: an error pushed at 10.0 expires at 18.0, other messages at
// 14.5.
void push_toast(UiApp& app, double now, std::string text, bool error) {
    append(app, {std::move(text), now + (error ? kErrorToastSeconds : kToastSeconds), error, Toast::Source::Message});
}

void push_info_toast(UiApp& app, double now, std::string_view english) {
    append(app, {std::string(english), now + kToastSeconds, false, Toast::Source::Label});
}

std::string toast_text(const Toast& toast) {
    switch (toast.source) {
    case Toast::Source::Message:
        return i18n::message(toast.text);
    case Toast::Source::Label:
        return std::string(i18n::t(toast.text));
    }
    // Reached only for a value outside the enum; the text is then shown untranslated.
    return toast.text;
}

}  // namespace marovela::ui
