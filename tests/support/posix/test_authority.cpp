// The Linux half of the TLS tests' helpers: agents carry the test authority as
// their extra trust anchor, and host commands go to the shell directly.
#include "support/test_authority.hpp"

#include "support/scratch_folder.hpp"

#include <cstdlib>

namespace marovela::testing {

std::optional<std::filesystem::path> test_authority_folder() {
    const char* folder = std::getenv("MAROVELA_TEST_AUTHORITY");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    return std::filesystem::path(folder);
}

TestAuthorityTrust::TestAuthorityTrust(const std::filesystem::path& folder)
    : m_pem(read_test_file(folder / "ca.pem")) {
    if (m_pem.empty())
        m_error = "the test authority " + (folder / "ca.pem").string() + " can't be read";
}

TestAuthorityTrust::~TestAuthorityTrust() = default;

void TestAuthorityTrust::apply(platform::HttpAgentOptions& options) const { options.extra_trust_anchor_pem = m_pem; }

bool start_host_command(const std::string& command) {
    return std::system(("( " + command + " ) >/dev/null 2>&1 &").c_str()) == 0;
}

bool running_under_wine() { return false; }

std::string host_path(const std::filesystem::path& path) { return path.string(); }

}  // namespace marovela::testing
