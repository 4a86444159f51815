// Picture requests, lookups and navigation.
#include "ui/list/pictures.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

// Tracks each picture's request state in UiApp::pictures, keyed by app id and picture name.
// request_pictures creates entries or resets failed ones to Loading and submits the fetch;
// loaded_picture and picture_error read them through one lookup and answer only for their own
// state, so a missing entry and a Loading one look the same to both. The index and width functions
// are plain arithmetic without state.
const PictureState* find_picture(const UiApp& app, std::string_view app_id, std::string_view name) {
    const auto it = app.pictures.find({std::string(app_id), std::string(name)});
    return it == app.pictures.end() ? nullptr : &it->second;
}

}  // namespace

void request_pictures(UiApp& app, std::string_view app_id, const AppDetails* details) {
    app.picture_index = 0;
    app.lightbox_open = false;
    if (details == nullptr || details->pictures.empty()) return;
    bool needed = false;
    for (const std::string_view name : details->pictures) {
        // An existing entry is left as it is, so a Loaded picture keeps its bytes and one still
        // Loading causes no second fetch.
        auto [it, inserted] =
            app.pictures.try_emplace({std::string(app_id), std::string(name)}, pictures::Loading{});
        if (inserted || std::holds_alternative<pictures::Failed>(it->second)) {
            it->second = pictures::Loading{};
            needed = true;
        }
    }
    if (needed && app.backend) app.backend->submit(commands::FetchPictures{std::string(app_id)});
}

std::optional<LoadedPicture> loaded_picture(const UiApp& app, std::string_view app_id, std::string_view name) {
    const PictureState* state = find_picture(app, app_id, name);
    const auto* loaded = state ? std::get_if<pictures::Loaded>(state) : nullptr;
    if (loaded == nullptr) return std::nullopt;
    return LoadedPicture{"bytes://screenshots/" + std::string(app_id) + "/" + std::string(name) + ".jpg",
                         loaded->bytes};
}

std::optional<std::string> picture_error(const UiApp& app, std::string_view app_id, std::string_view name) {
    const PictureState* state = find_picture(app, app_id, name);
    const auto* failed = state ? std::get_if<pictures::Failed>(state) : nullptr;
    if (failed == nullptr) return std::nullopt;
    return failed->error;
}

std::size_t current_picture(std::uint64_t index, std::size_t count) {
    if (count == 0) return 0;
    // The early return for 0 matters, since count - 1 would wrap around. Comparing in 64 bits
    // keeps a large index from being truncated first.
    return static_cast<std::size_t>(std::min<std::uint64_t>(index, count - 1));
}

std::uint64_t next_picture(std::uint64_t index, std::size_t count) {
    if (count == 0) return 0;
    // Lowering the index comes first: index 9 in a list of 4 counts as 3, so the next one is 0.
    return (current_picture(index, count) + 1) % count;
}

std::uint64_t previous_picture(std::uint64_t index, std::size_t count) {
    if (count == 0) return 0;
    // Adding count before subtracting keeps the unsigned value from wrapping below zero: index 0
    // of 4 gives (0 + 4 - 1) % 4 = 3.
    return (current_picture(index, count) + count - 1) % count;
}

float thumbnail_width(float width, std::size_t count) {
    if (count == 0) return 1;
    const float n = static_cast<float>(count);
    // Three thumbnails in 500 points share 500 - 16 = 484, which gives 161 each.
    const float w = std::floor((width - 8 * (n - 1)) / n);
    // NaN needs its own test because std::max(w, 1.0f) would return it unchanged.
    return std::isnan(w) ? 1 : std::max(w, 1.0f);
}

}  // namespace marovela::ui
