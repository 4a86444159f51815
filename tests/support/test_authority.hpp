// The certificates of the TLS tests and the HTTPS server that presents them.
// ctest's "test_authority" step makes the certificates with the openssl command
// (tests/platform/make_test_authority.cmake) and names their folder in the
// environment variable MAROVELA_TEST_AUTHORITY: "ca.pem", the authority the tests
// trust, with "server.pem" and "server.key" issued by it; "stranger.pem" and
// "stranger.key" come from another authority that nothing trusts. The server is
// `openssl s_server` on the Linux host, also when the tests run under wine.
// One half per OS: how agents come to trust the authority, and how a command
// reaches the host.
#pragma once

#include "platform/http.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {

// The folder of the test certificates as this process names it; none when the
// tests were not started by ctest.
std::optional<std::filesystem::path> test_authority_folder();

// While it lives, agents trust the authority "ca.pem" of the folder: on Linux as
// their extra trust anchor, on Windows through the current user's root store,
// which it takes the authority out of again at the end.
class TestAuthorityTrust {
public:
    explicit TestAuthorityTrust(const std::filesystem::path& folder);
    ~TestAuthorityTrust();
    TestAuthorityTrust(const TestAuthorityTrust&) = delete;
    TestAuthorityTrust& operator=(const TestAuthorityTrust&) = delete;

    // Empty when the trust is in place, else why not.
    const std::string& error() const { return m_error; }
    void apply(platform::HttpAgentOptions& options) const;

private:
    std::string m_pem;
    std::vector<unsigned char> m_added;  // the certificate put into a system store, if any
    std::string m_error;
};

// Starts a shell command on the Linux host without waiting for it; false when it
// could not be started. The command holds no double quote.
bool start_host_command(const std::string& command);

// Whether this Windows program runs under wine; false on Linux.
bool running_under_wine();

// The path as the host's shell names it.
std::string host_path(const std::filesystem::path& path);

// `openssl s_server -HTTP` on 127.0.0.1 and a free port, presenting the
// certificate `name` ("server" or "stranger") of the test authority's folder.
// It answers "GET /file" with the bytes of `file` in its own folder taken as a
// whole HTTP answer, and stops when this object ends.
class HostTlsServer {
public:
    HostTlsServer(const std::filesystem::path& authority, std::string_view name);
    ~HostTlsServer();
    HostTlsServer(const HostTlsServer&) = delete;
    HostTlsServer& operator=(const HostTlsServer&) = delete;

    // Empty when the server listens, else why not.
    const std::string& error() const { return m_error; }
    std::uint16_t port() const { return m_port; }
    // "https://127.0.0.1:{port}/" followed by the file's name.
    std::string url(std::string_view file) const;
    void publish(std::string_view file, std::string_view answer) const;

private:
    std::filesystem::path m_folder;
    std::uint16_t m_port = 0;
    std::string m_pid;
    std::string m_error;
};

}  // namespace marovela::testing
