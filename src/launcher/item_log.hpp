// The end-to-end tests' view of the window: after every drawn frame, the items
// that the widget kit reported (role, rectangle, label) are written to the file
// that MAROVELA_ITEM_LOG names (frames whose windows are still fitting themselves
// are left out), so that a script can find an item by its label
// and click it through the real input path. Without the variable nothing is
// hooked and nothing is written; builds without tests leave the hook out.
#pragma once

struct ImGuiContext;

namespace marovela {

inline constexpr const char* kItemLogVariable = "MAROVELA_ITEM_LOG";

void install_item_log(ImGuiContext* context);

}  // namespace marovela
