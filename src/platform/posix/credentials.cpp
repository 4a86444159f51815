// The credential store as items of the Secret Service (the desktop's keyring),
// reached through libsecret on the session bus.
#include "platform/credentials.hpp"

#include <libsecret/secret.h>

namespace marovela::platform {
namespace {

// Items are found by their "service" and "user" attributes under this schema.
const SecretSchema* schema() {
    // Static because callers keep only a pointer to it. With SECRET_SCHEMA_NONE the schema's name
    // takes part in matching, so changing the name or the attributes would leave items already
    // stored unfindable. The null entry ends the attribute list.
    static const SecretSchema kSchema = {
        "org.marovela.Launcher.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &kSchema;
}

// Frees a GError on every way out.
struct ErrorSlot {
    // Owned here once libsecret has filled it in; each call uses a fresh slot.
    GError* error = nullptr;
    ~ErrorSlot() {
        if (error != nullptr)
            g_error_free(error);
    }
    std::string text() const {
        return error != nullptr && error->message != nullptr ? std::string(error->message)
                                                             : std::string("the Secret Service refused");
    }
};

// Holds no state of its own: each operation is one synchronous libsecret call that blocks until
// the service has answered.
class SecretServiceStore final : public CredentialStore {
public:
    std::optional<std::string> read(const CredentialEntry& entry) const override {
        ErrorSlot slot;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &slot.error, "service", entry.service.c_str(),
                                                    "user", entry.user.c_str(), nullptr);
        // Null stands both for no such item and for a failed lookup; the caller gets none in
        // either case and the error text is dropped.
        if (secret == nullptr)
            return std::nullopt;
        std::string text(secret);
        secret_password_free(secret);
        return text;
    }

    std::expected<void, std::string> write(const CredentialEntry& entry, std::string_view secret) override {
        // libsecret takes the secret as a C string, so "ab", a zero byte and "cd" would be stored
        // as just "ab".
        if (secret.find('\0') != std::string_view::npos)
            return std::unexpected(std::string("the secret holds a zero byte"));
        // The label is only for people looking at their keyring; lookups go by the two attributes.
        const std::string label = entry.service + " (" + entry.user + ")";
        // A string_view need not end in a NUL, which the C call relies on.
        const std::string copy(secret);
        ErrorSlot slot;
        const gboolean stored =
            secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), copy.c_str(), nullptr,
                                       &slot.error, "service", entry.service.c_str(), "user", entry.user.c_str(),
                                       nullptr);
        if (!stored)
            return std::unexpected(slot.text());
        return {};
    }

    void remove(const CredentialEntry& entry) override {
        // Removal reports nothing; the slot is there to free an error.
        ErrorSlot slot;
        secret_password_clear_sync(schema(), nullptr, &slot.error, "service", entry.service.c_str(), "user",
                                   entry.user.c_str(), nullptr);
    }
};

}  // namespace

CredentialStore& system_credential_store() {
    static SecretServiceStore store;
    return store;
}

}  // namespace marovela::platform
