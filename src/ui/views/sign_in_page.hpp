// The account section of the settings window: signing in to the shop account by
// an e-mailed code or by a link code from the shop's account page, who is signed
// in, and signing out. It never waits for the network: a frame yields at most one
// account command, which the settings window submits after drawing the card; the
// backend answers with Account events that the tick stores in UiApp. UI thread only.
#pragma once

#include "native/backend/backend_handle.hpp"
#include "ui/app/ui_app.hpp"

#include <optional>
#include <string>

namespace marovela::ui {

// Draws the section's rows from UiApp::account and the page's own fields; a
// submit writes RequestCode, VerifyCode, LinkComputer or SignOut into `command`,
// replacing what was there. The texts are sent as typed: the backend checks them.
void account_section(UiApp& app, std::optional<BackendCommand>& command);

// The shop's web host name, as the page shows it ("shop.example.com").
std::string shop_host_name();

}  // namespace marovela::ui
