// SHA-256 through OpenSSL's EVP interface, which uses the processor's SHA extensions.
#include "platform/sha256.hpp"

#include <openssl/evp.h>

namespace marovela::platform {

// Computes a SHA-256 digest piece by piece: construction sets up the context, updates feed it, and
// finish reads the digest once. A failure on the way is only remembered, so callers learn of it
// from finish.
struct Sha256::Impl {
    EVP_MD_CTX* context = nullptr;
    bool failed = false;
    bool finished = false;
    ~Impl() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_impl(std::make_unique<Impl>()) {
    m_impl->context = EVP_MD_CTX_new();
    if (m_impl->context == nullptr || EVP_DigestInit_ex(m_impl->context, EVP_sha256(), nullptr) != 1)
        m_impl->failed = true;
}

// Defined here because destroying the Impl needs its full type.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::byte> bytes) {
    // Bytes that come after finish or after a failure are dropped without notice.
    if (m_impl->failed || m_impl->finished || bytes.empty())
        return;
    if (EVP_DigestUpdate(m_impl->context, bytes.data(), bytes.size()) != 1)
        m_impl->failed = true;
}

std::expected<Sha256Digest, std::string> Sha256::finish() {
    if (m_impl->finished)
        return std::unexpected(std::string("the digest was already read"));
    // Set before the result is known, so a failed finish can't be repeated either.
    m_impl->finished = true;
    Sha256Digest digest{};
    unsigned int length = 0;
    if (m_impl->failed || EVP_DigestFinal_ex(m_impl->context, digest.data(), &length) != 1 || length != digest.size())
        return std::unexpected(std::string("the SHA-256 service failed"));
    return digest;
}

}  // namespace marovela::platform
