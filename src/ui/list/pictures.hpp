// The screenshot state behind the details drawer's gallery and lightbox: which
// pictures to ask the backend for when the drawer opens an app, the two lookups
// over UiApp::pictures, and the navigation between pictures, which never leaves
// the list even after it shrank. UI thread; nothing here draws.
#pragma once

#include "native/model/catalogue.hpp"
#include "ui/app/ui_app.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

// Resets the picture index and the lightbox for a newly opened app, marks every
// picture of its details that is missing or failed as Loading, and submits one
// FetchPictures when it marked any. `details` may be null (no pictures).
void request_pictures(UiApp& app, std::string_view app_id, const AppDetails* details);

struct LoadedPicture {
    std::string address;  // "bytes://screenshots/{app}/{name}.jpg", the decoded picture's key
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// Only for a Loaded entry: its address and a new reference to its bytes.
std::optional<LoadedPicture> loaded_picture(const UiApp& app, std::string_view app_id, std::string_view name);
// Only for a Failed entry: a copy of the backend's error.
std::optional<std::string> picture_error(const UiApp& app, std::string_view app_id, std::string_view name);

// The current picture of a list of `count`: the index, lowered to the last one
// when the list shrank under it; 0 for an empty list.
std::size_t current_picture(std::uint64_t index, std::size_t count);
// One step forward or back from the current picture, wrapping at both ends; 0 for
// an empty list.
std::uint64_t next_picture(std::uint64_t index, std::size_t count);
std::uint64_t previous_picture(std::uint64_t index, std::size_t count);

// The width of each of `count` thumbnails sharing `width` with 8 points between
// them: max(floor((width − 8 (count − 1)) / count), 1).
float thumbnail_width(float width, std::size_t count);

}  // namespace marovela::ui
