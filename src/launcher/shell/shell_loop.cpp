// The window loop over the frame, and how the frame's events reach the toolkit.
#include "launcher/shell/shell_loop.hpp"

#include "launcher/shell/access_snapshot.hpp"
#include "launcher/shell/input_batch.hpp"
#include "launcher/shell/next_pass.hpp"
#include "launcher/shell/save_points.hpp"
#include "launcher/shell/shell_host.hpp"
#include "launcher/shell/shell_quit.hpp"
#include "native/settings/settings_text.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/text/ascii.hpp"
#include "ui/app/raw_input.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/pointer_shape.hpp"
#include "ui/kit/textures.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/window/update_ui.hpp"

#include <imgui.h>

#include <cmath>
#include <chrono>
#include <deque>
#include <sstream>

namespace marovela {
namespace {

constexpr std::string_view kImguiKey = "imgui";
constexpr std::string_view kWindowKey = "window";
// How long one wait for the system's messages lasts while the quit waits.
constexpr double kQuitAnswerSeconds = 0.1;
// How long input pauses before the fonts frames asked for are baked: a bake
// takes a while, and a run of input (the wheel's notches, held keys) goes on
// meanwhile with the nearest fonts drawn scaled.
constexpr double kBakeAfterInputSeconds = 0.25;

// The renderer's textures for the UI's pictures.
class FrameTextures final : public ui::TextureMaker {
public:
    explicit FrameTextures(platform::WindowFrame& frame) : m_frame(frame) {}
    ImTextureID create(std::span<const std::uint8_t> rgba, int width, int height) override {
        return m_frame.create_texture(rgba, width, height);
    }
    ImTextureID create_coverage(std::span<const std::uint8_t> alpha, int width, int height) override {
        return m_frame.create_coverage_texture(alpha, width, height);
    }
    void destroy(ImTextureID texture) override { m_frame.destroy_texture(texture); }

private:
    platform::WindowFrame& m_frame;
};

class FrameWindow final : public WindowCommands {
public:
    explicit FrameWindow(platform::WindowFrame& frame) : m_frame(frame) {}
    void set_visible(bool visible) override { m_frame.set_visible(visible); }
    void restore() override { m_frame.restore(); }
    void focus() override { m_frame.focus(); }
    void start_move() override { m_frame.start_move(); }
    void begin_resize(platform::FrameEdge edge) override { m_frame.begin_resize(edge); }
    void set_maximised(bool maximised) override { m_frame.set_maximised(maximised); }
    void minimise() override { m_frame.minimise(); }

private:
    platform::WindowFrame& m_frame;
};

}  // namespace

void map_toolkit_keys(ImGuiIO& io) {
    namespace k = platform::frame_key;
    io.KeyMap[ImGuiKey_Tab] = k::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = k::Left;
    io.KeyMap[ImGuiKey_RightArrow] = k::Right;
    io.KeyMap[ImGuiKey_UpArrow] = k::Up;
    io.KeyMap[ImGuiKey_DownArrow] = k::Down;
    io.KeyMap[ImGuiKey_PageUp] = k::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = k::PageDown;
    io.KeyMap[ImGuiKey_Home] = k::Home;
    io.KeyMap[ImGuiKey_End] = k::End;
    io.KeyMap[ImGuiKey_Insert] = k::Insert;
    io.KeyMap[ImGuiKey_Delete] = k::Delete;
    io.KeyMap[ImGuiKey_Backspace] = k::Backspace;
    io.KeyMap[ImGuiKey_Space] = k::Space;
    io.KeyMap[ImGuiKey_Enter] = k::Enter;
    io.KeyMap[ImGuiKey_Escape] = k::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = k::KeypadEnter;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
}

namespace {

bool dark_visuals() {
    const ImVec4 fill = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    return 0.299f * fill.x + 0.587f * fill.y + 0.114f * fill.z < 0.5f;
}

}  // namespace

float toolkit_scale(const platform::DrawArea& area, float zoom) {
    const float frame = area.framebuffer_scale > 0 ? area.dpi_scale / area.framebuffer_scale : 1.0f;
    const float scale = zoom * frame;
    return std::isnormal(scale) && scale > 0 ? scale : 1.0f;
}

void scale_draw_data(ImDrawData& data, float scale) {
    if (scale == 1.0f)
        return;
    for (int i = 0; i < data.CmdListsCount; ++i)
        for (ImDrawVert& vertex : data.CmdLists[i]->VtxBuffer) {
            vertex.pos.x *= scale;
            vertex.pos.y *= scale;
        }
    data.ScaleClipRects(ImVec2(scale, scale));
    data.DisplayPos = ImVec2(data.DisplayPos.x * scale, data.DisplayPos.y * scale);
    data.DisplaySize = ImVec2(data.DisplaySize.x * scale, data.DisplaySize.y * scale);
}

std::string encode_placement(const platform::WindowPlacement& p) {
    std::ostringstream out;
    out << p.x << ' ' << p.y << ' ' << p.width << ' ' << p.height << ' ' << (p.maximised ? 1 : 0);
    return out.str();
}

std::optional<platform::WindowPlacement> decode_placement(std::string_view text) {
    std::istringstream in{std::string(text)};
    platform::WindowPlacement p;
    int maximised = 0;
    if (!(in >> p.x >> p.y >> p.width >> p.height >> maximised) || p.width <= 0 || p.height <= 0 ||
        (maximised != 0 && maximised != 1))
        return std::nullopt;
    std::string rest;
    if (in >> rest)
        return std::nullopt;
    p.maximised = maximised == 1;
    return p;
}

std::expected<void, std::string> run_shell_window(ShellState& shell, const std::shared_ptr<UiSlot>& slot, bool hidden,
                                                  ShellWindowOptions options) {
    // Until the window is open, the fonts may still be baking on a helper thread:
    // nothing here touches the toolkit before `toolkit_ready` has returned.
    std::optional<SettingsStore> store;
    if (options.store_file) {
        store = SettingsStore::open(*options.store_file);
        if (auto placement = store->get(kWindowKey))
            options.frame.placement = decode_placement(*placement);
        slot->save_settings = [file = *options.store_file](const std::string& text) {
            SettingsStore copy = SettingsStore::open(file);
            copy.set(kSettingsKey, text);
            if (auto saved = copy.save(); !saved)
                platform::log(platform::LogLevel::Warn, "marovela_launcher", "couldn't save the settings: " + saved.error());
        };
    }
    options.frame.visible = !hidden;

    auto opened = platform::open_window_frame(options.frame);
    if (options.toolkit_ready)
        options.toolkit_ready();
    if (!opened)
        return std::unexpected(opened.error());
    platform::WindowFrame& frame = **opened;

    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The arrows, Space, Enter and Escape move the focus between controls and
    // activate them, so that the keyboard alone reaches every control.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    map_toolkit_keys(io);
    if (store) {
        if (auto memory = store->get(kImguiKey))
            ImGui::LoadIniSettingsFromMemory(memory->data(), memory->size());
    }
    if (auto started = frame.start_renderer(); !started)
        return std::unexpected(started.error());
    FrameWindow window(frame);
    FrameTextures textures(frame);
    ui::set_texture_maker(&textures);
    ui::upload_font_atlas();

    WindowCreation creation;
    creation.repaint = frame.waker();
    creation.store = store ? &*store : nullptr;
    creation.tray_hooks = std::move(options.tray_hooks);
    creation.tray_icon_rgba = std::move(options.tray_icon_rgba);
    creation.tray_icon_size = options.tray_icon_size;
    ShellApp app = create_shell_app(shell, slot, hidden, std::move(creation), window);
    ShellHost host(shell.host);
    ui::set_link_opener([open = shell.open_target](std::string_view url) { open_ui_link(url, open); });

    auto save = [&] {
        if (!store)
            return;
        store_settings(*store, shell.ui.settings);
        std::size_t size = 0;
        const char* memory = ImGui::SaveIniSettingsToMemory(&size);
        store->set(kImguiKey, std::string(memory, size));
        store->set(kWindowKey, encode_placement(frame.placement()));
        if (auto saved = store->save(); !saved)
            platform::log(platform::LogLevel::Warn, "marovela_launcher", "couldn't save the settings: " + saved.error());
    };

    const platform::Clock& clock = platform::system_clock();
    const auto start = clock.steady_now();
    auto seconds = [&] { return std::chrono::duration<double>(clock.steady_now() - start).count(); };
    SavePoints save_points(clock, save);
    std::optional<double> next_pass = 0.0;  // seconds of the loop's clock; the first pass runs at once
    bool focused = true;
    bool first_frame_shown = false;
    std::optional<Settings> kept;
    ui::InputScales scales;
    std::deque<platform::FrameEvent> pending;
    LayoutWatch layout_watch;
    ToolkitFeed feed;
    bool caption_closed = false;
    ui::WindowControl& control = ui::window_control();
    namespace k = platform::frame_key;
    control.keys = {'M', '0', k::Plus, k::Equals, k::Minus};
    control.bakes_fonts_between_frames = true;
    double last_input = -kBakeAfterInputSeconds;
    // While the quit waits for the backend, the hidden window still handles what
    // the system sends it; its events no longer matter.
    const SystemAnswer answer{[&frame] { (void)frame.wait_events(kQuitAnswerSeconds); }, frame.waker()};

    while (true) {
        // The next save point bounds every sleep; a wait that ends without input
        // or a wake runs the pass that was due.
        const double next_save = std::chrono::duration<double>(save_points.next() - start).count();
        const double wake_at = next_pass ? std::min(*next_pass, next_save) : next_save;
        const std::optional<double> timeout =
            !pending.empty() ? std::optional<double>(0.0) : std::max(0.0, wake_at - seconds());
        for (platform::FrameEvent& event : frame.wait_events(timeout))
            pending.push_back(std::move(event));
        const double now = seconds();

        const platform::DrawArea area = frame.draw_area();
        const float scale = toolkit_scale(area, control.zoom_factor);
        InputBatch batch = take_input_batch(pending, scale);
        batch.close_requested = batch.close_requested || std::exchange(caption_closed, false);
        if (batch.focus)
            focused = *batch.focus;
        batch.raw.screen = ui::ScreenRect{0, area.height / scale};
        ui::raw_input_hook(shell.ui, scales, batch.raw);
        scales.last_screen = batch.raw.screen;
        const bool fed_input = feed_toolkit(io, batch, scales.points_per_line, feed);
        if (fed_input)
            last_input = now;

        io.DisplaySize = ImVec2(area.width / scale, area.height / scale);
        io.DisplayFramebufferScale = ImVec2(area.framebuffer_scale, area.framebuffer_scale);
        // The toolkit's clock runs only in drawn passes; each frame's step brings
        // it to the loop's, so that what the views time by it (toasts set from a
        // view, double clicks, motion) agrees with the pass's time after a spell
        // without frames.
        io.DeltaTime = static_cast<float>(std::max(now - ImGui::GetTime(), 1e-4));

        ui::PassContext pass;
        pass.ui_time = now;
        pass.focused = focused;
        const bool shown_before = app.visible;
        const std::vector<WindowRequest> requests = tray_sync(shell, pass, host);
        apply_window_requests(app, requests, window);
        // A window the tray has just shown reports its drawing area only from the
        // pass after; that pass runs at once.
        const bool just_shown = app.visible && !shown_before;
        if (window_closes(app, batch.close_requested, window)) {
            finish_window(app, window, save, answer);
            break;
        }
        bool fonts_rebuilt = false;
        // A minimised or hidden window (0 x 0) draws nothing: its frame would
        // show nothing, and its windows could never settle on a size.
        const bool draws = pass_draws(app.visible, area.width, area.height);
        // What accessibility clients invoked acts in this pass's frame; a pass
        // that draws none drops it.
        const std::vector<platform::AccessInvocation> invoked = frame.take_access_invocations();
        if (draws) {
            control.maximised = frame.maximised();
            // A new face, or the fonts for the screen's pixel density (the window
            // moved to another monitor), go in between frames; the kit uploads
            // the rebuilt atlas.
            fonts_rebuilt = ui::set_font_density(area.dpi_scale);
            fonts_rebuilt = ui::install_language_fonts(shell.ui) || fonts_rebuilt;
            // The fonts are baked for the zoom this frame is laid out and drawn
            // at; what the frames before it asked for is baked here, before the
            // frame, once input has paused. A bake never takes input, so every
            // event goes to the toolkit in the pass it arrives in.
            ui::set_font_zoom(control.zoom_factor);
            if (now - last_input >= kBakeAfterInputSeconds)
                fonts_rebuilt = ui::bake_wanted_fonts() || fonts_rebuilt;
            ui::queue_access_invocations(invoked);
            frame.begin_frame();
            ImGui::NewFrame();
            ui::update_ui(shell.ui, pass, host);
            ImGui::Render();
            // Fonts the frame stood in for are baked once input has paused.
            if (ui::fonts_wanted())
                pass.request_repaint_after(std::max(0.0, last_input + kBakeAfterInputSeconds - now));
            frame.set_pointer_shape(ui::take_frame_pointer_shape());
            scale_draw_data(*ImGui::GetDrawData(), scale);
            // The close button is answered as the system's close is, by the
            // close-to-tray rule of the pass that follows at once.
            caption_closed = apply_caption_requests(control.take_requests(), window);
            const std::array<float, 4> clear = shell_clear_colour(dark_visuals());
            frame.end_frame(clear.data());
            frame.publish_access(access_snapshot(ui::access_records(), scale * area.framebuffer_scale));
            if (!first_frame_shown) {
                first_frame_shown = true;
                platform::log(platform::LogLevel::Debug, "marovela_launcher", "first frame shown");
            }
        }
        if (!kept || *kept != shell.ui.settings) {
            kept = shell.ui.settings;
            if (auto text = encode_settings(shell.ui.settings))
                keep_settings_text(*slot, std::move(*text));
        }
        save_points.reach();
        PassEnd end;
        end.drawn = draws;
        end.events_waiting = !pending.empty() || caption_closed || just_shown;
        end.fed_input = fed_input;
        // A window that drew nothing lays nothing out, so only a drawn pass can
        // leave a layout to settle.
        if (draws) {
            const PassLayout layout{area.width, area.height, area.framebuffer_scale, area.dpi_scale, scale};
            end.layout_changed = layout_unsettled(layout_watch, layout, fonts_rebuilt);
        }
        end.repaint_after = pass.repaint_after;
        const std::optional<double> wait = next_pass_wait(end);
        next_pass = wait ? std::optional<double>(now + *wait) : std::nullopt;
    }
    ui::set_link_opener({});
    ui::set_texture_maker(nullptr);
    return {};
}

}  // namespace marovela
