// Removes one app's installed copy the way its origin requires, or refuses to.
// Runs on the job's worker thread and takes no lock; the job removes the record.
#pragma once

#include "native/backend/install_engines.hpp"
#include "native/install/install_origin.hpp"

#include <expected>
#include <optional>
#include <string>

namespace marovela {

// The removal's failure sentence, or the Windows Installer's cancel.
JobResult<void> uninstall_app(const CatalogueEntry& entry, const DetectedInstall& detected,
                              const std::optional<Record>& record, const JobControl& control,
                              const ProgressSink& progress, const InstallEngines& engines);

}  // namespace marovela
