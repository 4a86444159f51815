// The host's TLS server for the TLS tests; the OS halves are in posix/ and windows/.
#include "support/test_authority.hpp"

#include "support/scratch_folder.hpp"
#include "support/test_socket.hpp"

#include <chrono>
#include <random>
#include <thread>

namespace marovela::testing {
namespace {

using namespace std::chrono_literals;

// A fresh folder of its own under the system's temporary folder, since the
// server may outlive a test that fails.
std::filesystem::path server_folder() {
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() / ("marovela-tls-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

bool accepts_connections(std::uint16_t port) {
    const auto probe = connect_to_loopback(port);
    if (probe == kNoSocket)
        return false;
    close_socket(probe);
    return true;
}

}  // namespace

HostTlsServer::HostTlsServer(const std::filesystem::path& authority, std::string_view name)
    : m_folder(server_folder()) {
    // A port the system just handed out and let go is free for the server.
    close_socket(listen_on_loopback(m_port));
    const std::string certificate = host_path(authority / (std::string(name) + ".pem"));
    const std::string key = host_path(authority / (std::string(name) + ".key"));
    const std::string folder = host_path(m_folder);
    if (!start_host_command("cd '" + folder + "' && { openssl s_server -quiet -HTTP -accept 127.0.0.1:" +
                            std::to_string(m_port) + " -cert '" + certificate + "' -key '" + key +
                            "' </dev/null >/dev/null 2>&1 & echo $! > server.pid; }")) {
        m_error = "the host's shell couldn't be started";
        return;
    }
    for (int i = 0; i < 500 && m_pid.empty(); ++i) {
        if (accepts_connections(m_port))
            m_pid = read_test_file(m_folder / "server.pid");
        if (m_pid.empty())
            std::this_thread::sleep_for(20ms);
    }
    if (m_pid.empty())
        m_error = "openssl s_server didn't start listening on port " + std::to_string(m_port);
}

HostTlsServer::~HostTlsServer() {
    if (!m_pid.empty())
        start_host_command("kill " + m_pid.substr(0, m_pid.find('\n')));
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string HostTlsServer::url(std::string_view file) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + "/" + std::string(file);
}

void HostTlsServer::publish(std::string_view file, std::string_view answer) const {
    write_test_file(m_folder / file, answer);
}

}  // namespace marovela::testing
