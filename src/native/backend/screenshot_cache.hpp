// The screenshots of the details drawer: each picture of an app is served from
// the cache folder when a good copy is there, otherwise fetched once from the
// download host, checked as a JPEG and kept. Cached pictures never expire.
//
// picture_worker runs on a thread of its own, one per app at a time (the
// dispatcher admits it through picture_requests), and touches the shared state
// only through send_picture_result and forget_picture_request.
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/model/catalogue.hpp"
#include "native/net/http_clients.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::uint64_t kPictureSizeCap = 2'097'152;
inline constexpr std::string_view kPictureNotPublished = "this picture isn't published";
inline constexpr std::string_view kPictureNotJpeg = "the answer isn't a JPEG picture";
inline constexpr std::string_view kPicturesWithoutHttps = "HTTPS isn't available";

// "launcher/pictures" on the download host.
std::string default_picture_base();

struct PictureJob {
    std::filesystem::path cache_folder;
    std::shared_ptr<BackendShared> shared;
    const AppDetails* details = nullptr;  // a row of the built-in table
    std::optional<HttpClients> agents;
    std::string base_address = default_picture_base();
};

// cache / "screenshots" / "v1" / app id / "{name}.jpg".
std::filesystem::path picture_cache_path(const std::filesystem::path& cache_folder, std::string_view app_id,
                                         std::string_view name);

// The cached picture when the file is at most 2 MiB and begins like a JPEG; a
// file that isn't is left in place.
std::optional<ByteBuffer> read_cached_picture(const std::filesystem::path& path);

struct PictureFailure {
    std::string text;
    bool transport = false;  // the request itself failed: later pictures would fail alike
};

// The picture from the download address, kept at the cache path when it is a JPEG.
// A request given up because `stop` left Run fails like a transport failure.
std::expected<ByteBuffer, PictureFailure> fetch_picture(const HttpClients& agents, std::string_view address,
                                                        const std::filesystem::path& cache_path,
                                                        const JobControl& stop);

// One pass over the app's pictures, a Picture event each, in list order; forgets
// the app's request on every way out. Once `stop` leaves Run, the request under
// way gives up within 100 ms and the pictures not in the cache fail with it.
void picture_worker(PictureJob job, const JobControl& stop);

}  // namespace marovela
