// What the kit tells accessibility clients about each control beyond its role
// and label, and what they ask of it. Every record (ui/kit/widget_core.hpp)
// carries its control's identity and the area of the window it lies in; a
// client's invocation names a control by that identity and acts, in the pass
// after it came, exactly as a click on the control would. UI thread only; the
// shell takes the clients' invocations from the frame and queues them here.
#pragma once

#include "platform/access_tree.hpp"
#include "ui/kit/widget_core.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace marovela::ui {

// Tells that the toolkit window being drawn, with its child areas, is that part
// of the window. Records made in a window marked nowhere lie in the main area,
// except in a modal popup (the open dialog) or another popup (a menu or a
// drop-down list), which are known by the toolkit's own flags. Call after the
// window's Begin, in every frame.
void mark_access_area(AccessArea area);

// Reports a text field with the text it holds.
void report_text_field(std::string_view label, const Response& response, std::string_view value);
// Reports a progress indicator with the share done, none while it is unknown.
void report_progress(std::string_view label, const Response& response, std::optional<float> share);

// The toolkit's own widget just drawn as a response: its rectangle, identity
// and keyboard focus (the toolkit draws its own focus ring).
Response toolkit_item_response();

// Queues the controls that accessibility clients invoked, by the identities of
// their records, for the next frame; what that frame does not draw is dropped.
void queue_access_invocations(std::span<const std::uint64_t> ids);
// Queues what accessibility clients asked of controls for the next frame.
void queue_access_invocations(std::span<const platform::AccessInvocation> requests);
// Whether the control with that identity was invoked for this frame; true once,
// and never for a control that a click could not reach either (disabled, or
// behind an open dialog). A control that acts on it asks for the next frame,
// which shows what the invocation changed. Called where the control senses
// its clicks.
bool take_access_invocation(ImGuiID id);

}  // namespace marovela::ui
