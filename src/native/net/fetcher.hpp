// The two network operations handed to the sound-bank installer, over its own
// copy of the HTTP agents: small files into memory and verified file downloads.
// Bank files come from links that expire, so a download the server refuses (401
// or 403) ends at once and the installer asks for a fresh link.
#pragma once

#include "native/net/http_clients.hpp"
#include "native/net/verified_download.hpp"

namespace marovela {

inline constexpr std::uint64_t kFetcherByteCap = 32 * 1024 * 1024;

class Fetcher {
public:
    // `clock` paces the download's waits between attempts and must outlive the fetcher.
    explicit Fetcher(HttpClients clients, const platform::Clock& clock = platform::system_clock())
        : m_clients(std::move(clients)), m_clock(&clock) {}

    // At most 32 MiB; no buffer when the server answered 404.
    std::expected<std::optional<ByteBuffer>, std::string> get_bytes(std::string_view url) const {
        return get_bytes_capped(m_clients, url, kFetcherByteCap);
    }

    JobResult<void> download(std::string_view url, const std::filesystem::path& destination, std::uint64_t size,
                             std::string_view sha256, const JobControl& control,
                             const DownloadProgressCallback& progress) const {
        return download_verified(m_clients, url, destination, size, sha256, control, progress, *m_clock,
                                 DownloadOptions{.stop_when_refused = true});
    }

private:
    HttpClients m_clients;
    const platform::Clock* m_clock;
};

}  // namespace marovela
