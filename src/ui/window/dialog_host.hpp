// The dialog host: draws the open Dialog of UiApp as a modal in the middle of the
// window over a dimmed backdrop, or, while none is open, the first feed alert the
// user has not acknowledged. Escape and a click on the backdrop close a dialog
// (only the topmost modal, and only while no popup is open); a press on the
// window's own caption or resize edges, which the backdrop covers, is no click on
// it. An alert closes only with its "OK". The frame drawing calls it once per frame, after the main views
// and before the toasts. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"

namespace marovela::ui {

// Sets UiApp::modal_showing for the frame: true while the host shows a modal, so
// that the views under it leave keys alone.
void dialog_host(UiApp& app, HostServices& host);

}  // namespace marovela::ui
