// The window-state store: a map of text keys to text values kept in one file in
// the roaming application data folder, where the user's Settings live as one text
// under the key "settings". Owned and used by the UI thread; not thread-safe.
#pragma once

#include "native/settings/settings.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kSettingsKey = "settings";
// Where a settings text that no longer reads is kept, so that the next save does
// not destroy it.
inline constexpr std::string_view kUnreadableSettingsKey = "settings.unreadable";

// The store file: "window-state.txt" in "com.wendamarovela.launcher", then "data",
// in the roaming application data folder; the error is the system's text.
std::expected<std::filesystem::path, std::string> settings_store_path();

// The file's text: "{", one CRLF-ended line per entry (four blanks, the quoted key,
// ": ", the quoted value, ","), then "}" without a line break; "{}" when empty.
std::string encode_store(const std::map<std::string, std::string>& entries);

// The entries of a store file; white space between tokens is free and the comma
// after the last entry optional.
std::expected<std::map<std::string, std::string>, std::string> decode_store(std::string_view text);

// How a store writes its file: write_atomically, unless a test stands in for it.
using StoreWriter = std::function<std::expected<void, std::string>(const std::filesystem::path&, std::string_view)>;

class SettingsStore {
public:
    // An empty store that saves to `file` through `write` (write_atomically when
    // none is given).
    explicit SettingsStore(std::filesystem::path file, StoreWriter write = {});

    // The store in `file`. A missing file gives an empty store; a file that does
    // not read is moved aside to its name with ".unreadable" added, with a warning,
    // and the store starts empty.
    static SettingsStore open(std::filesystem::path file, StoreWriter write = {});

    std::optional<std::string> get(std::string_view key) const;
    void set(std::string_view key, std::string value);
    const std::map<std::string, std::string>& entries() const { return m_entries; }
    const std::filesystem::path& file() const { return m_file; }

    // Writes every entry to the file through the store's writer, unless the file
    // already holds them: it is read whole and compared with the text the entries
    // make (the file is small), so that whatever the grain of the file system's
    // clock, a file that someone else changed or removed meanwhile is written
    // again and after a save the file holds the store's entries, while a store
    // with nothing new leaves the file as it is. A failed write is tried again by
    // the next save, since the file does not hold the entries then.
    std::expected<void, std::string> save();

private:
    std::filesystem::path m_file;
    StoreWriter m_write;
    std::map<std::string, std::string> m_entries;
};

// Encodes the record and sets it under "settings"; should encoding fail, logs the
// error and leaves the store as it was.
void store_settings(SettingsStore& store, const Settings& settings);

// The record stored under "settings", or none when the key is absent or its text
// does not decode. A text that does not decode is copied to "settings.unreadable"
// with a warning before the defaults take over, so that it survives the next save.
std::optional<Settings> restore_settings(SettingsStore& store);

}  // namespace marovela
