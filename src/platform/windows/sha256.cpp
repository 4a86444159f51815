// SHA-256 through Windows' Cryptography API: Next Generation (BCrypt).
#include "platform/sha256.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace marovela::platform {
namespace {

// The algorithm provider is opened once and shared; BCrypt allows that from any thread.
BCRYPT_ALG_HANDLE sha256_provider() {
    // Runs on the first call only, even with several threads. A failed open is remembered as null,
    // so every later hash fails too. Negative status codes mean failure.
    static BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
            return static_cast<BCRYPT_ALG_HANDLE>(nullptr);
        return handle;
    }();
    return provider;
}

}  // namespace

// failed stays set once a step fails, and finished is set by the first finish; either one makes
// update do nothing.
struct Sha256::Impl {
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool failed = false;
    bool finished = false;
    ~Impl() {
        if (hash != nullptr)
            BCryptDestroyHash(hash);
    }
};

Sha256::Sha256() : m_impl(std::make_unique<Impl>()) {
    BCRYPT_ALG_HANDLE provider = sha256_provider();
    // A constructor has no result to return, so the failure waits in the state until finish
    // reports it.
    if (provider == nullptr || BCryptCreateHash(provider, &m_impl->hash, nullptr, 0, nullptr, 0, 0) < 0)
        m_impl->failed = true;
}

// Defaulted here because destroying and moving m_impl need the complete Impl.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::byte> bytes) {
    if (m_impl->failed || m_impl->finished)
        return;
    // BCryptHashData takes a 32-bit length, so feed very large spans in slices.
    while (!bytes.empty()) {
        // A span of 2.5 GiB goes in as slices of 1, 1 and 0.5 GiB.
        const ULONG slice = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
        auto* data = reinterpret_cast<PUCHAR>(const_cast<std::byte*>(bytes.data()));
        if (BCryptHashData(m_impl->hash, data, slice, 0) < 0) {
            m_impl->failed = true;
            return;
        }
        bytes = bytes.subspan(slice);
    }
}

std::expected<Sha256Digest, std::string> Sha256::finish() {
    if (m_impl->finished)
        return std::unexpected(std::string("the digest was already read"));
    // Set before the outcome is known, so a failed finish can't be repeated either.
    m_impl->finished = true;
    Sha256Digest digest{};
    if (m_impl->failed || BCryptFinishHash(m_impl->hash, digest.data(), static_cast<ULONG>(digest.size()), 0) < 0)
        return std::unexpected(std::string("the SHA-256 service failed"));
    return digest;
}

}  // namespace marovela::platform
