// The uninstall dispatcher.
#include "native/backend/uninstall_dispatcher.hpp"

#include "native/install/install_path_safety.hpp"
#include "platform/path_text.hpp"

namespace marovela {
namespace {

// Chooses how an app is removed from the origin of its detected copy. uninstall_app first refuses
// if the app is running, then hands over to the Windows Installer engine, the portable removal or
// remove_bundle. The remaining cases end in a failure sentence, and nothing is removed for them.
JobResult<void> cant_remove(std::string_view label) {
    return job_failure(std::string(label) + " can't be removed from here");
}

JobResult<void> remove_bundle(const CatalogueEntry& entry, const DetectedInstall& detected,
                              const InstallEngines& engines) {
    // The engine may be unset, and calling an empty std::function would throw.
    if (!engines.uninstall_vst3)
        return job_failure(std::string(entry.name) + " can't be removed on this system");
    const std::optional<std::filesystem::path> bundle = platform::path_from_utf8(detected.location);
    if (!bundle)
        return job_failure(detected.location + " isn't a usable path");
    return as_job_result(engines.uninstall_vst3(entry, *bundle));
}

}  // namespace

JobResult<void> uninstall_app(const CatalogueEntry& entry, const DetectedInstall& detected,
                              const std::optional<Record>& record, const JobControl& control,
                              const ProgressSink& progress, const InstallEngines& engines) {
    const std::string name(entry.name);
    // Both conditions are needed: the origin must be one that refuses a running app, and the
    // engines must be able to tell.
    if (refused_while_running_for_uninstall(detected.origin) && engines.is_app_running) {
        if (const std::optional<std::filesystem::path> location = platform::path_from_utf8(detected.location);
            location && engines.is_app_running(*location))
            return job_failure(name + " is running. Quit it, then try again.");
    }
    // An entry with a plugin name is removed as a VST3 bundle under the two origins that test
    // this.
    const bool plugin = entry.plugin_name.has_value();
    switch (detected.origin) {
    case InstallOrigin::WindowsInstaller:
        if (!engines.uninstall_windows_product)
            return job_failure(name + " can't be removed on this system");
        // Only this branch passes `control` and `progress` on, so the other removals neither
        // report progress nor stop for a pause or cancel from here.
        return engines.uninstall_windows_product(entry, control, progress);
    case InstallOrigin::Launcher:
        // Tested before `plugin`, so an entry recorded as a portable ZIP is removed by its record
        // even if it has a plugin name.
        if (record && record->kind == PackageKind::PortableZip)
            return as_job_result(remove_portable_install(entry, *record));
        if (plugin)
            return remove_bundle(entry, detected, engines);
        return cant_remove("Marovela Launcher");
    case InstallOrigin::Vst3Folder:
        if (plugin)
            return remove_bundle(entry, detected, engines);
        return cant_remove("VST3 folder");
    case InstallOrigin::SystemBinary:
        return job_failure(name + " was installed outside the launcher. Update or remove it the way it was installed.");
    // Covers origins without a case of their own; the label turns into "<label> can't be removed
    // from here".
    default: return cant_remove(install_origin_label(detected.origin));
    }
}

}  // namespace marovela
