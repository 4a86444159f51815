// The Windows half of the TLS tests' helpers: the test authority goes into the
// current user's root store, which WinHTTP's certificate check consults, and host
// commands reach the Linux host through wine, which starts a Unix program when
// asked to start one.
#include "support/test_authority.hpp"

#include "support/scratch_folder.hpp"

#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>

namespace marovela::testing {
namespace {

using UnixNameOf = char*(CDECL*)(const wchar_t*);
using DosNameOf = wchar_t*(CDECL*)(const char*);

template <typename Function>
Function wine_function(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::optional<std::filesystem::path> dos_path(const std::string& unix_path) {
    const auto convert = wine_function<DosNameOf>("wine_get_dos_file_name");
    if (convert == nullptr)
        return std::nullopt;
    wchar_t* converted = convert(unix_path.c_str());
    if (converted == nullptr)
        return std::nullopt;
    std::filesystem::path path(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

std::wstring widen(const std::string& text) { return std::filesystem::path(text).wstring(); }

struct RootStore {
    HCERTSTORE handle = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    RootStore() = default;
    RootStore(const RootStore&) = delete;
    RootStore& operator=(const RootStore&) = delete;
    ~RootStore() {
        if (handle != nullptr)
            CertCloseStore(handle, 0);
    }
};

}  // namespace

std::optional<std::filesystem::path> test_authority_folder() {
    const char* folder = std::getenv("MAROVELA_TEST_AUTHORITY");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    return dos_path(folder);
}

TestAuthorityTrust::TestAuthorityTrust(const std::filesystem::path& folder)
    : m_pem(read_test_file(folder / "ca.pem")) {
    DWORD size = 0;
    if (m_pem.empty() || !CryptStringToBinaryA(m_pem.data(), static_cast<DWORD>(m_pem.size()),
                                               CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        m_error = "the test authority " + (folder / "ca.pem").string() + " can't be read";
        return;
    }
    std::vector<unsigned char> der(size);
    CryptStringToBinaryA(m_pem.data(), static_cast<DWORD>(m_pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                         &size, nullptr, nullptr);
    der.resize(size);
    RootStore root;
    if (root.handle == nullptr || !CertAddEncodedCertificateToStore(root.handle, X509_ASN_ENCODING, der.data(), size,
                                                                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
        m_error = "the test authority couldn't be added to the root store (os error " +
                  std::to_string(GetLastError()) + ")";
        return;
    }
    m_added = std::move(der);
}

TestAuthorityTrust::~TestAuthorityTrust() {
    if (m_added.empty())
        return;
    PCCERT_CONTEXT added = CertCreateCertificateContext(X509_ASN_ENCODING, m_added.data(),
                                                        static_cast<DWORD>(m_added.size()));
    RootStore root;
    if (added != nullptr && root.handle != nullptr) {
        // Deleting frees the found context.
        if (PCCERT_CONTEXT found =
                CertFindCertificateInStore(root.handle, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, added, nullptr))
            CertDeleteCertificateFromStore(found);
    }
    if (added == nullptr)
        return;
    // Wine's root store is a collection that doesn't pass the deletion on to its
    // registry part, so the entry, named by the certificate's SHA-1 hash, goes
    // from the registry as well.
    unsigned char hash[20];
    DWORD hash_size = sizeof hash;
    if (CertGetCertificateContextProperty(added, CERT_SHA1_HASH_PROP_ID, hash, &hash_size)) {
        std::wstring key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
        static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
        for (DWORD i = 0; i < hash_size; ++i) {
            key += kHex[hash[i] >> 4];
            key += kHex[hash[i] & 0xf];
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
    CertFreeCertificateContext(added);
}

void TestAuthorityTrust::apply(platform::HttpAgentOptions&) const {}

bool start_host_command(const std::string& command) {
    const auto shell = dos_path("/bin/sh");
    if (!shell || command.find('"') != std::string::npos)
        return false;
    // Wine hands a Unix program the Windows environment, whose PATH means nothing there.
    std::wstring line = L"/bin/sh -c \"PATH=/usr/local/bin:/usr/bin:/bin; " + widen(command) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(shell->c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // A Unix program has no Windows process to hold on to; wine hands back no handles for it.
    if (process.hProcess != nullptr)
        CloseHandle(process.hProcess);
    if (process.hThread != nullptr)
        CloseHandle(process.hThread);
    return true;
}

bool running_under_wine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string host_path(const std::filesystem::path& path) {
    const auto convert = wine_function<UnixNameOf>("wine_get_unix_file_name");
    if (convert == nullptr)
        return path.string();
    char* converted = convert(path.c_str());
    if (converted == nullptr)
        return path.string();
    std::string unix_path(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return unix_path;
}

}  // namespace marovela::testing
