// The credential store as generic credentials of the Windows Credential Manager.
#include "platform/credentials.hpp"

#include "platform/os_error.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>
#include <wincred.h>

namespace marovela::platform {
namespace {

// "{service}/{user}": the generic credential's target name, unique per entry.
std::optional<std::wstring> target_name(const CredentialEntry& entry) {
    return windows::to_wide(entry.service + "/" + entry.user);
}

class WindowsCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> read(const CredentialEntry& entry) const override {
        const auto target = target_name(entry);
        if (!target)
            return std::nullopt;
        PCREDENTIALW credential = nullptr;
        if (!CredReadW(target->c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return std::nullopt;
        std::string secret;
        if (credential->CredentialBlob != nullptr)
            secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
        CredFree(credential);
        return secret;
    }

    std::expected<void, std::string> write(const CredentialEntry& entry, std::string_view secret) override {
        const auto target = target_name(entry);
        const auto user = windows::to_wide(entry.user);
        if (!target || !user)
            return std::unexpected(std::string("the entry's name isn't valid Unicode"));
        if (secret.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE)
            return std::unexpected(std::string("the secret is too long for the credential store"));
        std::string blob(secret);
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = const_cast<LPWSTR>(target->c_str());
        credential.UserName = const_cast<LPWSTR>(user->c_str());
        credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const bool written = CredWriteW(&credential, 0) != 0;
        const DWORD error = written ? 0 : GetLastError();
        SecureZeroMemory(blob.data(), blob.size());
        if (!written)
            return std::unexpected(os_error_text(error));
        return {};
    }

    void remove(const CredentialEntry& entry) override {
        if (const auto target = target_name(entry))
            CredDeleteW(target->c_str(), CRED_TYPE_GENERIC, 0);
    }
};

}  // namespace

CredentialStore& system_credential_store() {
    static WindowsCredentialStore store;
    return store;
}

}  // namespace marovela::platform
