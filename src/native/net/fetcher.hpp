// The two network operations handed to the sound-bank installer, over its own
// copy of the HTTP agents: small files into memory and verified file downloads.
#pragma once

#include "native/net/http_clients.hpp"
#include "native/net/verified_download.hpp"

namespace marovela {

inline constexpr std::uint64_t kFetcherByteCap = 32 * 1024 * 1024;

class Fetcher {
public:
    explicit Fetcher(HttpClients clients) : m_clients(std::move(clients)) {}

    // At most 32 MiB; no buffer when the server answered 404.
    std::expected<std::optional<ByteBuffer>, std::string> get_bytes(std::string_view url) const {
        return get_bytes_capped(m_clients, url, kFetcherByteCap);
    }

    std::expected<void, std::string> download(std::string_view url, const std::filesystem::path& destination,
                                              std::uint64_t size, std::string_view sha256, const JobControl& control,
                                              const DownloadProgressCallback& progress) const {
        return download_verified(m_clients, url, destination, size, sha256, control, progress);
    }

private:
    HttpClients m_clients;
};

}  // namespace marovela
