// The callback through which an install job stores its app's record in the
// installed-apps store and its file.
#pragma once

#include "native/model/data_dirs.hpp"
#include "native/model/installed.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace marovela {

// Keeps its own copy of the app id, since a job may outlive the text it
// was given; the store and the folders belong to the backend and outlive every job.
class InstallRecorder {
public:
    InstallRecorder(InstalledStore& store, std::string_view app_id, const DataDirs& dirs)
        : m_store(store), m_app_id(app_id), m_dirs(dirs) {}

    // Any thread; takes the store's lock for the copy, the save and the swap.
    std::expected<void, std::string> record(const Record& record) const;

    const std::string& app_id() const { return m_app_id; }

private:
    InstalledStore& m_store;
    std::string m_app_id;
    const DataDirs& m_dirs;
};

}  // namespace marovela
