// The program's entry: logging, the command line, the single running copy, the
// log file, the backend and the UI state, then the window until it closes.
// Exit codes: 0 (version printed, another copy answered, the window closed),
// 1 (the window could not be opened or its loop failed), 101 (an internal failure).
#include "build_config.hpp"
#include "launcher/command_line.hpp"
#include "launcher/item_log.hpp"
#include "launcher/logging/logging.hpp"
#include "launcher/shell/launcher_icon.hpp"
#include "launcher/shell/shell_host.hpp"
#include "launcher/shell/shell_loop.hpp"
#include "launcher/startup_backend.hpp"
#include "native/backend/discord_probe.hpp"
#include "native/instance/single_instance.hpp"
#include "platform/console.hpp"
#include "platform/desktop.hpp"
#include "platform/environment.hpp"
#include "platform/graphics_adapter.hpp"
#include "platform/internal_error.hpp"
#include "platform/log.hpp"
#include "platform/window_frame.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/kit/fonts.hpp"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace marovela;

int run(int argc, char** argv) {
    std::shared_ptr<LogState> log_state = init_logging();
    install_internal_error_hook();
    i18n::spawn_locale_probe();
    spawn_discord_probe();

    std::vector<std::string_view> args(argv, argv + argc);
    const CommandLine line = read_command_line(args);
    if (line.print_version) {
        // The Windows program is a GUI program: started from a terminal, it
        // answers in that terminal.
        platform::use_parent_console();
        const std::string_view text = version_text();
        std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
        return 0;
    }

    auto waker_cell = std::make_shared<RepaintSlot>();
    InstanceClaimOptions claim_options;
    claim_options.version_text = std::string(build::kVersion);
    std::optional<InstanceReceiver> requests = claim_single_instance(waker_cell, claim_options);
    if (!requests)
        return 0;

    if (log_state) {
        open_log_file(*log_state);
        log_state.reset();
    }

    auto slot = std::make_shared<UiSlot>();
    waker_cell->fill(make_ui_waker(slot));

    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    install_item_log(context);
    // The fonts bake on a helper thread while the window opens, at the pixel
    // density the window will likely have; the shell waits for them before its
    // first toolkit call.
    ui::set_font_density(platform::expected_display_scale());
    std::future<const i18n::Language*> fonts = ui::bake_start_fonts(Settings{}, context);
    ShellState shell{ui::make_ui_app(Settings{}, start_backend(make_ui_waker(slot))), std::move(*requests)};
    shell.open_target = platform::open_with_system;

    ShellWindowOptions options;
    options.frame.title = "Marovela Launcher";
    // Windows draws the launcher's own caption; Linux keeps the desktop's frame.
    options.frame.system_decorations = kSystemFrame;
    const std::optional<std::string> power = platform::environment_variable("MAROVELA_POWER_PREFERENCE");
    options.frame.prefer_low_power = power && platform::prefer_low_power_from(*power);
    if (auto file = settings_store_path())
        options.store_file = *file;
    // The brand mark as the window's icon and the tray's picture; a picture that
    // does not decode leaves that icon to the system.
    if (auto icon = launcher_icon(kWindowIconSide)) {
        options.frame.icon_rgba = std::move(icon->rgba);
        options.frame.icon_size = kWindowIconSide;
    }
    if (auto icon = launcher_icon(kTrayIconSide)) {
        options.tray_icon_rgba = std::move(icon->rgba);
        options.tray_icon_size = kTrayIconSide;
    }
    options.tray_hooks.arm_watchdog = [](std::shared_ptr<UiSlot> watched) {
        std::thread([watched = std::move(watched)] {
            try {
                quit_watchdog(watched, std::chrono::seconds(2), [](int code) { std::_Exit(code); });
            } catch (...) {
                platform::report_caught_failure("quit watchdog");
            }
        }).detach();
    };

    options.toolkit_ready = [&] { shell.ui.cjk_language = fonts.get(); };

    auto ran = run_shell_window(shell, slot, line.hidden, std::move(options));
    if (fonts.valid())
        fonts.wait();
    set_ui_context(*slot, {});
    // Every way out of the window lets the backend's file moves end first (once).
    finish_quit(*slot);
    int code = 0;
    if (!ran) {
        platform::log(platform::LogLevel::Error, "marovela_launcher", ran.error());
        code = 1;
    }
    ImGui::DestroyContext(context);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (...) {
        platform::report_caught_failure("main");
        return 101;
    }
}
