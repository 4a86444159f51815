// What the kit tells accessibility clients about each control beyond its role
// and label, and what they ask of it. Every record (ui/kit/widget_core.hpp)
// carries its control's identity, the area of the window it lies in, the part of
// it that is seen and whether something drawn over it stops a click; a client's
// request names a control by that identity and acts, in the pass after it came,
// exactly as a click, typing or opening the list would. UI thread only; the
// shell takes the clients' requests from the frame and queues them here.
//
// Identities come from where a control is, never from the words it shows: a
// widget's own comes from its ID scope (its card, row, dialog or area) and its
// kind, and where a scope holds several of a kind, from its place among them
// (`place_id`). So a progress bar whose label counts the bytes, or a status text
// that says "Checked just now" and then "Checked 1 min ago", stays the same
// control for clients while it stands.
#pragma once

#include "platform/access_tree.hpp"
#include "ui/kit/widget_core.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela::ui {

// Tells that the toolkit window being drawn, with its child areas, is that part
// of the window. Records made in a window marked nowhere lie in the main area,
// except in a modal popup (the open dialog) or another popup (a menu or a
// drop-down list), which are known by the toolkit's own flags. `covers_window`:
// the window lies over a backdrop that stops every click behind it, so that a
// point on the backdrop belongs to this area. Call after the window's Begin, in
// every frame.
void mark_access_area(AccessArea area, bool covers_window = false);
// Tells that the toolkit window being drawn is a backdrop over the whole window
// that stops every click on what was drawn below it (the details sheet's scrim,
// the picture lightbox). Call after the window's Begin, in every frame it shows.
void mark_access_backdrop();

// Whether the control with that identity, in the window part whose root window
// has the identity `root_window`, lay covered as the last frame ended: behind an
// open dialog, under an open menu or drop-down list (but for the drop-down whose
// list it is), or below a backdrop (the details sheet's scrim, the lightbox).
// The one rule for what a click can't reach: the records say so to clients, a
// client's request doesn't act on it, and the keyboard takes no such control.
// With `control` 0, whether the window part as a whole lay covered.
bool covered_as_frame_ended(ImGuiID root_window, ImGuiID control);

// The identity of the next widget of `kind` in the current ID scope, from its
// place among the widgets of that kind drawn there so far in this frame: the
// same controls drawn in the same order keep theirs from frame to frame,
// whatever their words say.
ImGuiID place_id(std::string_view kind);

// Reports a text field with the text it holds.
void report_text_field(std::string_view label, const Response& response, std::string_view value);
// Reports a progress indicator with the share done, none while it is unknown.
void report_progress(std::string_view label, const Response& response, std::optional<float> share);
// The text just reported is the label of a control beside it that carries the
// same words (a field's caption, the words beside the refresh button): clients
// meet the words once, as that control's name.
void mark_last_text_as_control_label();

// The toolkit's own widget just drawn as a response: its rectangle, identity
// and keyboard focus (the toolkit draws its own focus ring).
Response toolkit_item_response();

// The toolkit's combo box `id_label` at the layout cursor (as wide as the next
// item's width), reported as a drop-down named `caption` whose value is `preview`, with whether its list
// is open; a client's Expand or Collapse opens or closes the list in this pass,
// and Invoke acts as the click on it. Answers the toolkit's BeginCombo: while
// true the list is open, the caller draws its items and calls ImGui::EndCombo.
bool begin_reported_combo(const char* id_label, std::string_view caption, std::string_view preview,
                          ImGuiComboFlags flags);

// Queues the controls that accessibility clients invoked, by the identities of
// their records, for the next frame; what that frame does not draw is dropped.
void queue_access_invocations(std::span<const std::uint64_t> ids);
// Queues what accessibility clients asked of controls for the next frame.
void queue_access_invocations(std::span<const platform::AccessInvocation> requests);
// Whether the control with that identity was invoked for this frame; true once,
// and never for a control that a click could not reach either (disabled, or
// covered by an open dialog, the details sheet, the lightbox or a menu). A
// control that acts on it asks for the next frame, which shows what the
// invocation changed. Called where the control senses its clicks.
bool take_access_invocation(ImGuiID id);
// The most bytes a one-line text field of the kit holds: what a client may put
// into one (a path as long as the systems take, an e-mail address, a search).
inline constexpr std::size_t kTextFieldLimit = 4095;

// When a client put text into the field with that identity for this frame,
// replaces `text` with it as typing would and answers true, once: the controls
// no key types (C0 and C1 controls, DEL, bidirectional embeddings, overrides and
// isolates) dropped, a broken UTF-8 sequence read as U+FFFD, and the text cut
// after its last whole character within `limit`, the field's own limit in
// bytes. A field a click could not reach keeps its text. Call just before the
// toolkit draws the field: a field being edited is let go first and takes the
// text in the next frame, so that it shows the new text.
bool take_access_text(ImGuiID id, std::string& text, std::size_t limit);

}  // namespace marovela::ui
