// The window-state store and the settings text inside it.
#include "launcher/settings_store.hpp"

#include "native/settings/settings_text.hpp"
#include "native/settings/struct_notation.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"

namespace marovela {
namespace {

constexpr std::string_view kLogTarget = "marovela_launcher::settings_store";

}  // namespace

// This only builds the path; no folder or file is created here.
std::expected<std::filesystem::path, std::string> settings_store_path() {
    std::expected<std::filesystem::path, std::string> roaming = platform::roaming_app_data_folder();
    if (!roaming)
        return std::unexpected(roaming.error());
    return *roaming / "com.wendamarovela.launcher" / "data" / "window-state.txt";
}

std::string encode_store(const std::map<std::string, std::string>& entries) {
    if (entries.empty())
        return "{}";
    std::string out = "{\r\n";
    // std::map walks its keys in sorted order, so equal entries give the same text whatever order
    // they were set in. The comparison in save depends on that.
    for (const auto& [key, value] : entries)
        out += "    " + notation::quote_text(key) + ": " + notation::quote_text(value) + ",\r\n";
    out += "}";
    return out;
}

std::expected<std::map<std::string, std::string>, std::string> decode_store(std::string_view text) {
    return notation::decode_text_map(text);
}

SettingsStore::SettingsStore(std::filesystem::path file, StoreWriter write)
    : m_file(std::move(file)), m_write(std::move(write)) {
    // save calls m_write without checking it, and calling an empty std::function throws, so a
    // default writer is put in place here.
    if (!m_write)
        m_write = [](const std::filesystem::path& target, std::string_view bytes) {
            return platform::write_atomically(target, bytes);
        };
}

SettingsStore SettingsStore::open(std::filesystem::path file, StoreWriter write) {
    SettingsStore store(std::move(file), std::move(write));
    // The path is read from the store because the file parameter has already been moved from.
    std::expected<std::string, platform::FileError> bytes = platform::read_file(store.m_file);
    // A missing file is the ordinary first start, so it returns an empty store without a warning;
    // other read errors and text that does not decode go on to the shared path below.
    if (!bytes && bytes.error().not_found)
        return store;
    std::string problem;
    if (!bytes) {
        problem = bytes.error().text;
    } else if (std::expected<std::map<std::string, std::string>, std::string> entries = decode_store(*bytes)) {
        store.m_entries = std::move(*entries);
        return store;
    } else {
        problem = entries.error();
    }
    // The file is moved aside before the empty store is handed out, since the next save writes to
    // the same path. If the move fails, its error takes the place of the new name in the warning.
    std::expected<std::filesystem::path, std::string> kept = platform::keep_unreadable_file(store.m_file);
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "couldn't read " + platform::path_display(store.m_file) + " (" + problem + "); " +
                      (kept ? "kept it as " + platform::path_display(*kept) + " and started from the defaults"
                            : kept.error()));
    return store;
}

// The caller gets a copy, so a later set on the same key does not change it; restore_settings can
// therefore move the text on into another entry.
std::optional<std::string> SettingsStore::get(std::string_view key) const {
    const auto found = m_entries.find(std::string(key));
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

// This changes the entries in memory only; the file follows at the next save.
void SettingsStore::set(std::string_view key, std::string value) {
    m_entries.insert_or_assign(std::string(key), std::move(value));
}

std::expected<void, std::string> SettingsStore::save() {
    std::string text = encode_store(m_entries);
    // What the file holds decides, not its size and time: another writer's text
    // of the same size, written within the grain of the file's time as the program
    // reads it (a whole second for the Windows program under wine), leaves both as
    // they were. The file is small, so reading it whole costs little.
    if (std::expected<std::string, platform::FileError> held = platform::read_file(m_file); held && *held == text)
        return {};
    // Any failed read also ends up here, a missing file included, so the writer runs unless the
    // file was read and matched exactly.
    return m_write(m_file, text);
}

void store_settings(SettingsStore& store, const Settings& settings) {
    std::expected<std::string, std::string> text = encode_settings(settings);
    if (!text) {
        platform::log(platform::LogLevel::Error, kLogTarget, "couldn't write the settings: " + text.error());
        return;
    }
    store.set(kSettingsKey, std::move(*text));
}

std::optional<Settings> restore_settings(SettingsStore& store) {
    std::optional<std::string> text = store.get(kSettingsKey);
    if (!text)
        return std::nullopt;
    // Only the text under the settings key is at stake here: the store file itself was decoded
    // earlier, so its other entries stay usable when this one fails.
    std::expected<Settings, std::string> settings = decode_settings(*text);
    if (settings)
        return std::move(*settings);
    platform::log(platform::LogLevel::Debug, kLogTarget, "couldn't read the stored settings: " + settings.error());
    // The text is moved only after decoding has finished with it. An older text under this key is
    // replaced, and the copy reaches the file only when save is called.
    store.set(kUnreadableSettingsKey, std::move(*text));
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "the stored settings couldn't be read (" + settings.error() +
                      "); kept them under \"settings.unreadable\" and started from the defaults");
    return std::nullopt;
}

}  // namespace marovela
