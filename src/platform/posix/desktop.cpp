// Desktop services on Linux: xdg-open for addresses and folders, freedesktop
// notifications over the session bus, zenity as the folder picker.
#include "platform/desktop.hpp"

#include "platform/process.hpp"

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace marovela::platform {

// Serves the desktop requests through outside programs and GLib, without state shared between
// calls. Opening a target only starts xdg-open, so success means that it was started, not that
// anything opened. A notification is one blocking D-Bus call, and the folder picker waits for
// zenity to exit. In the picker's result an error means that zenity couldn't be started or failed,
// while an empty optional means that no folder was chosen.
std::expected<void, std::string> open_with_system(std::string_view target) {
    ChildCommand command;
    command.program = "xdg-open";
    command.arguments = {std::string(target)};
    return spawn_detached(std::move(command));
}

std::expected<void, std::string> show_desktop_notification(std::string_view app_name, std::string_view title,
                                                           std::string_view body) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::string text = error != nullptr ? error->message : "no session bus";
        g_clear_error(&error);
        return std::unexpected(std::move(text));
    }
    // Copies, because g_variant_new needs NUL-terminated strings and the views may lack the
    // terminator.
    const std::string name(app_name), summary(title), text(body);
    // Both builders stay empty: no buttons and no hints. g_variant_new consumes them, so they need
    // no clearing afterwards.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Waits at most 10 seconds. In the arguments, 0U replaces no earlier notification and -1
    // leaves the display time to the service. The call takes over the floating argument variant,
    // so only the reply is released below.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "Notify",
        g_variant_new("(susssasa{sv}i)", name.c_str(), 0U, "", summary.c_str(), text.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        std::string message = error != nullptr ? error->message : "the notification service did not answer";
        g_clear_error(&error);
        return std::unexpected(std::move(message));
    }
    g_variant_unref(reply);
    return {};
}

std::expected<std::optional<std::string>, std::string> pick_folder_dialog(std::optional<std::string_view> start) {
    ChildCommand command;
    command.program = "zenity";
    command.arguments = {"--file-selection", "--directory"};
    if (start) {
        std::error_code error;
        const std::filesystem::path folder{std::string(*start)};
        // A start folder that is missing or can't be examined is left out without an error.
        // Joining with "" adds a closing slash, "/home/a" to "/home/a/", so that the dialog opens
        // inside the folder and not beside it.
        if (std::filesystem::is_directory(folder, error))
            command.arguments.push_back("--filename=" + (folder / "").string());
    }
    // The user may keep the dialog open as long as they like.
    auto output = run_process(std::move(command), std::chrono::hours(24));
    if (!output) {
        if (output.error().kind == RunFailure::Kind::NotStarted)
            return std::unexpected("couldn't start zenity (" + output.error().detail + ")");
        return std::nullopt;  // open for a whole day: taken as cancelled
    }
    // zenity answers 1 when the user cancels or closes the dialog.
    if (output->exit_code == 1)
        return std::nullopt;
    if (output->exit_code != 0)
        return std::unexpected("zenity failed (exit code: " + std::to_string(output->exit_code) + ")");
    std::string path = output->standard_output;
    // zenity ends the path it prints with a line break, which is not part of the name.
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    if (path.empty() || !g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
        return std::nullopt;
    return path;
}

bool desktop_reduced_motion() {
    // GNOME's "enable-animations" switch, when its schema is installed.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return false;
    // Looked up first because GSettings aborts the program when asked for a schema that isn't
    // installed; the key is tested below for the same reason. TRUE also searches the parent
    // sources.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (schema == nullptr)
        return false;
    bool reduced = false;
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        // The sense is turned round: animations switched off means reduced motion.
        reduced = g_settings_get_boolean(settings, "enable-animations") == FALSE;
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return reduced;
}

}  // namespace marovela::platform
