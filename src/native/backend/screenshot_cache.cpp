// The screenshot cache and its worker.
#include "native/backend/screenshot_cache.hpp"

#include "build_config.hpp"
#include "native/net/log_targets.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"

#include <system_error>

namespace marovela {

namespace {

// Serves an app's pictures from disk or from the download host. picture_worker walks the app's
// list and tries read_cached_picture for each name before fetch_picture; every name ends in one
// send_picture_result, with either bytes or a failure sentence. Disk and network bytes pass the
// same JPEG test and size cap, so a damaged cache file counts as absent and is fetched again. A
// transport failure is remembered for the rest of the pass.
bool looks_like_jpeg(std::string_view bytes) {
    // The size test comes first so that the three reads stay in range. Without the casts, a signed
    // char holding 0xFF would compare as -1 and never match.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The view borrows the buffer's bytes, so it holds only while the buffer lives and isn't resized.
std::string_view as_text(const ByteBuffer& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void warn(const std::string& message) { platform::log(platform::LogLevel::Warn, kScreenshotsLogTarget, message); }

}  // namespace

std::string default_picture_base() { return std::string(build::kDownloadRoot) + "launcher/pictures"; }

std::filesystem::path picture_cache_path(const std::filesystem::path& cache_folder, std::string_view app_id,
                                         std::string_view name) {
    // The extension is appended as text, so a dot in the name survives: "a.b" becomes "a.b.jpg".
    return cache_folder / "screenshots" / "v1" / std::string(app_id) / (std::string(name) + ".jpg");
}

std::optional<ByteBuffer> read_cached_picture(const std::filesystem::path& path) {
    std::error_code error;
    // With the error_code overload a missing file sets `error` instead of throwing, and an
    // oversized file is turned away before it is read.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kPictureSizeCap)
        return std::nullopt;
    std::expected<std::string, platform::FileError> bytes = platform::read_file(path);
    // The size is tested again because the file can grow between the two calls. Exactly 2,097,152
    // bytes still pass.
    if (!bytes || bytes->size() > kPictureSizeCap || !looks_like_jpeg(*bytes))
        return std::nullopt;
    return ByteBuffer(bytes->begin(), bytes->end());
}

std::expected<ByteBuffer, PictureFailure> fetch_picture(const HttpClients& agents, std::string_view address,
                                                        const std::filesystem::path& cache_path,
                                                        const JobControl& stop) {
    // Two layers: the outer error means that the request failed, an empty optional inside a
    // success that there is no such picture.
    std::expected<std::optional<ByteBuffer>, std::string> answer =
        get_bytes_capped(agents, address, kPictureSizeCap, &stop);
    if (!answer)
        return std::unexpected(PictureFailure{std::move(answer.error()), /*transport=*/true});
    if (!*answer)
        return std::unexpected(PictureFailure{std::string(kPictureNotPublished), false});
    ByteBuffer& body = **answer;
    if (!looks_like_jpeg(as_text(body)))
        return std::unexpected(PictureFailure{std::string(kPictureNotJpeg), false});
    // A failed write loses only the cached copy. The picture is still returned, and a later pass
    // fetches it again.
    if (std::expected<void, std::string> kept = platform::write_atomically(cache_path, as_text(body)); !kept)
        warn("couldn't keep " + platform::path_display(cache_path) + ": " + kept.error());
    // `body` is a reference into `answer`, so without the move the bytes would be copied.
    return std::move(body);
}

void picture_worker(PictureJob job, const JobControl& stop) {
    BackendShared& shared = *job.shared;
    // Declared before `forget`, which refers to it: locals are destroyed in reverse order, so the
    // text still exists when the destructor runs.
    const std::string app_id(job.details->id);
    // The request is forgotten however the pass ends, so that a later one runs again.
    struct ForgetOnExit {
        BackendShared& shared;
        const std::string& app_id;
        ~ForgetOnExit() { forget_picture_request(shared, app_id); }
    } forget{shared, app_id};

    // Once set, it replaces further requests. If picture 1 fails in transport, 2 is cached and 3
    // isn't, then 2 is still served and 3 gets the text of 1 at once.
    std::optional<std::string> transport_failure;
    for (std::string_view name : job.details->pictures) {
        const std::filesystem::path cache_path = picture_cache_path(job.cache_folder, app_id, name);
        if (std::optional<ByteBuffer> cached = read_cached_picture(cache_path)) {
            send_picture_result(shared, app_id, name, std::move(*cached));
            continue;
        }
        if (transport_failure) {
            send_picture_result(shared, app_id, name, *transport_failure);
            continue;
        }
        const std::string address = job.base_address + "/v1/" + app_id + "/" + std::string(name) + ".jpg";
        // Missing agents count as a transport failure, so the warning is logged once and later
        // uncached pictures reuse its text.
        std::expected<ByteBuffer, PictureFailure> fetched =
            job.agents ? fetch_picture(*job.agents, address, cache_path, stop)
                       : std::unexpected(PictureFailure{std::string(kPicturesWithoutHttps), /*transport=*/true});
        if (fetched) {
            send_picture_result(shared, app_id, name, std::move(*fetched));
            continue;
        }
        warn("picture " + app_id + "/" + std::string(name) + " unavailable: " + fetched.error().text);
        // Copied, not moved, because the send below still needs the text.
        if (fetched.error().transport)
            transport_failure = fetched.error().text;
        send_picture_result(shared, app_id, name, std::move(fetched.error().text));
    }
}

}  // namespace marovela
