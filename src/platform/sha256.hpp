// Streaming SHA-256 (FIPS 180-4) over the operating system's own implementation,
// so that large files are hashed piece by piece with the processor's extensions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace marovela::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// One digest computation. Feed it with update() and read the result once with
// finish(). Not thread-safe; one object per thread. A failure of the system's
// hashing service is kept and reported by finish().
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::byte> bytes);
    void update(std::string_view bytes) { update(std::as_bytes(std::span(bytes.data(), bytes.size()))); }

    // The digest of everything fed so far; the object cannot be fed afterwards.
    std::expected<Sha256Digest, std::string> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// 64 lower-case hexadecimal digits, two per byte, most significant nibble first.
std::string to_hex(const Sha256Digest& digest);

// The hexadecimal digest of a whole buffer.
std::expected<std::string, std::string> sha256_hex(std::string_view bytes);

}  // namespace marovela::platform
