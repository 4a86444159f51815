// The install job's way of storing its app's record.
#include "native/backend/install_recorder.hpp"

namespace marovela {

std::expected<void, std::string> InstallRecorder::record(const Record& record) const {
    return m_store.with([&](InstalledApps& apps) { return record_install(apps, m_app_id, m_dirs, record); });
}

}  // namespace marovela
