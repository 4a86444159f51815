// The Linux window: SDL2 with an OpenGL 3 context, drawn by Dear ImGui's OpenGL 3
// renderer. SDL's input becomes the frame's plain events; the toolkit is fed by
// the shell.
#include "platform/window_frame.hpp"

#include "platform/stand_in_atlas.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <mutex>

namespace marovela::platform {
namespace {

// What the waker shares with the frame: it pushes a user event while the frame is
// open and does nothing after.
struct WakeState {
    std::mutex mutex;
    bool open = false;
    Uint32 event_type = 0;
};

FrameModifiers modifiers_of(Uint16 mod) {
    return {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0};
}

int key_of(SDL_Keycode key) {
    switch (key) {
    case SDLK_TAB: return frame_key::Tab;
    case SDLK_LEFT: return frame_key::Left;
    case SDLK_RIGHT: return frame_key::Right;
    case SDLK_UP: return frame_key::Up;
    case SDLK_DOWN: return frame_key::Down;
    case SDLK_PAGEUP: return frame_key::PageUp;
    case SDLK_PAGEDOWN: return frame_key::PageDown;
    case SDLK_HOME: return frame_key::Home;
    case SDLK_END: return frame_key::End;
    case SDLK_INSERT: return frame_key::Insert;
    case SDLK_DELETE: return frame_key::Delete;
    case SDLK_BACKSPACE: return frame_key::Backspace;
    case SDLK_SPACE: return frame_key::Space;
    case SDLK_RETURN: return frame_key::Enter;
    case SDLK_ESCAPE: return frame_key::Escape;
    case SDLK_KP_ENTER: return frame_key::KeypadEnter;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return frame_key::Ctrl;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return frame_key::Shift;
    case SDLK_LALT:
    case SDLK_RALT: return frame_key::Alt;
    case SDLK_LGUI:
    case SDLK_RGUI: return frame_key::Super;
    default: break;
    }
    if (key == SDLK_EQUALS || key == SDLK_PLUS || key == SDLK_MINUS)
        return static_cast<int>(key);
    if (key == SDLK_KP_PLUS)
        return frame_key::Plus;
    if (key == SDLK_KP_MINUS)
        return frame_key::Minus;
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return frame_key::F1 + (key - SDLK_F1);
    return 0;
}

SDL_SystemCursor system_cursor(PointerShape shape) {
    switch (shape) {
    case PointerShape::TextBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case PointerShape::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case PointerShape::ResizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case PointerShape::ResizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case PointerShape::ResizeEW: return SDL_SYSTEM_CURSOR_SIZEWE;
    case PointerShape::ResizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case PointerShape::ResizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case PointerShape::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The zoom-in glass's size in pixels: the usual pointer's 32 on a plain screen,
// more on a dense one.
int zoom_in_size(float scale) { return std::clamp(static_cast<int>(std::lround(32.0f * scale)), 32, 128); }

constexpr std::size_t kShapes = static_cast<std::size_t>(PointerShape::ZoomIn) + 1;

class SdlFrame final : public WindowFrame {
public:
    ~SdlFrame() override {
        {
            const std::scoped_lock lock(m_wake->mutex);
            m_wake->open = false;
        }
        if (m_renderer)
            ImGui_ImplOpenGL3_Shutdown();
        for (SDL_Cursor* cursor : m_cursors)
            if (cursor != nullptr)
                SDL_FreeCursor(cursor);
        // The context, current on this thread since it was made, is let go
        // here and deleted before its window: one left current would be let go
        // again by OpenGL's dispatch layer when the thread or the process ends.
        if (m_gl != nullptr) {
            SDL_GL_MakeCurrent(m_window, nullptr);
            SDL_GL_DeleteContext(m_gl);
        }
        if (m_window != nullptr)
            SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    std::expected<void, std::string> open(const FrameOptions& options) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return std::unexpected("couldn't start the windowing system: " + std::string(SDL_GetError()));
        m_wake->event_type = SDL_RegisterEvents(1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!options.visible)
            flags |= SDL_WINDOW_HIDDEN;
        if (!options.system_decorations)
            flags |= SDL_WINDOW_BORDERLESS;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = options.width, h = options.height;
        bool maximised = false;
        if (options.placement) {
            const WindowPlacement place = clamp_placement(*options.placement, monitors());
            x = place.x;
            y = place.y;
            w = std::max(place.width, options.min_width);
            h = std::max(place.height, options.min_height);
            maximised = place.maximised;
        }
        m_modifiers = modifiers_of(static_cast<Uint16>(SDL_GetModState()));
        m_window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
        if (m_window == nullptr)
            return std::unexpected("couldn't create the window: " + std::string(SDL_GetError()));
        SDL_SetWindowMinimumSize(m_window, options.min_width, options.min_height);
        if (maximised)
            SDL_MaximizeWindow(m_window);
        if (!options.icon_rgba.empty() && options.icon_size > 0 &&
            options.icon_rgba.size() == static_cast<std::size_t>(options.icon_size) * options.icon_size * 4) {
            SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint8_t*>(options.icon_rgba.data()), options.icon_size, options.icon_size, 32,
                options.icon_size * 4, SDL_PIXELFORMAT_RGBA32);
            if (icon != nullptr) {
                SDL_SetWindowIcon(m_window, icon);
                SDL_FreeSurface(icon);
            }
        }
        m_gl = SDL_GL_CreateContext(m_window);
        if (m_gl == nullptr)
            return std::unexpected("couldn't create the OpenGL context: " + std::string(SDL_GetError()));
        SDL_GL_MakeCurrent(m_window, m_gl);
        SDL_GL_SetSwapInterval(1);
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        m_swizzle = major > 3 || (major == 3 && minor >= 3) || SDL_GL_ExtensionSupported("GL_ARB_texture_swizzle");
        const std::scoped_lock lock(m_wake->mutex);
        m_wake->open = true;
        return {};
    }

    std::expected<void, std::string> start_renderer() override {
        if (!ImGui_ImplOpenGL3_Init("#version 150"))
            return std::unexpected(std::string("couldn't set up the OpenGL renderer"));
        m_renderer = true;
        const bool set_up = with_stand_in_atlas([] {
            const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            return made;
        });
        if (!set_up)
            return std::unexpected(std::string("couldn't set up the OpenGL renderer"));
        return {};
    }

    std::vector<FrameEvent> wait_events(std::optional<double> timeout_seconds) override {
        std::vector<FrameEvent> events;
        SDL_Event event;
        bool got = false;
        if (!timeout_seconds) {
            got = SDL_WaitEvent(&event) == 1;
        } else if (*timeout_seconds > 0) {
            const double ms = std::ceil(*timeout_seconds * 1000.0);
            got = SDL_WaitEventTimeout(&event, ms > 1e9 ? 1'000'000'000 : static_cast<int>(ms)) == 1;
        } else {
            got = SDL_PollEvent(&event) == 1;
        }
        while (got) {
            translate(event, events);
            got = SDL_PollEvent(&event) == 1;
        }
        return events;
    }

    std::function<void()> waker() override {
        return [wake = m_wake] {
            const std::scoped_lock lock(wake->mutex);
            if (!wake->open)
                return;
            SDL_Event event{};
            event.type = wake->event_type;
            SDL_PushEvent(&event);
        };
    }

    // A minimised window has nothing to draw on: its area is empty, which tells
    // the loop to draw nothing until it is restored. A hidden window keeps its
    // size: SDL marks a window hidden for a moment while X maps it, and a pass
    // that then drew nothing would leave the shown window empty; the loop knows
    // itself when it hid the window.
    DrawArea draw_area() const override {
        if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0)
            return {0, 0, 1, 1};
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        SDL_GL_GetDrawableSize(m_window, &pw, &ph);
        const float scale = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
        const float used = scale > 0 ? scale : 1.0f;
        return {static_cast<float>(w), static_cast<float>(h), used, used};
    }

    void begin_frame() override { ImGui_ImplOpenGL3_NewFrame(); }

    void end_frame(const float clear_rgba[4]) override {
        int pw = 0, ph = 0;
        SDL_GL_GetDrawableSize(m_window, &pw, &ph);
        glViewport(0, 0, pw, ph);
        glClearColor(clear_rgba[0], clear_rgba[1], clear_rgba[2], clear_rgba[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(m_window);
    }

    void* create_texture(std::span<const std::uint8_t> rgba, int width, int height) override {
        if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
            return nullptr;
        return upload(GL_RGBA, GL_RGBA, 4, nullptr, rgba.data(), width, height);
    }

    // One red channel read as the alpha of white: a quarter of the memory of the
    // same coverage in RGBA, on every driver with texture swizzles (OpenGL 3.3).
    void* create_coverage_texture(std::span<const std::uint8_t> alpha, int width, int height) override {
        if (!m_swizzle)
            return WindowFrame::create_coverage_texture(alpha, width, height);
        if (width <= 0 || height <= 0 || alpha.size() != static_cast<std::size_t>(width) * height)
            return nullptr;
        static constexpr GLint kWhiteWithRedAsAlpha[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        return upload(GL_R8, GL_RED, 1, kWhiteWithRedAsAlpha, alpha.data(), width, height);
    }

    void destroy_texture(void* texture) override {
        const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
        if (name != 0)
            glDeleteTextures(1, &name);
    }

    // Each shape's cursor is made the first time it is asked for and kept for
    // the frame's life; the system's cursor changes only when the shape does.
    void set_pointer_shape(PointerShape shape) override {
        if (m_shape && *m_shape == shape)
            return;
        if (shape == PointerShape::None) {
            SDL_ShowCursor(SDL_DISABLE);
            m_shape = shape;
            return;
        }
        SDL_Cursor* cursor = cursor_for(shape);
        if (cursor == nullptr && shape != PointerShape::Arrow)
            cursor = cursor_for(PointerShape::Arrow);
        if (cursor != nullptr)
            SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
        m_shape = shape;
    }

    void set_visible(bool visible) override {
        if (visible)
            SDL_ShowWindow(m_window);
        else
            SDL_HideWindow(m_window);
    }
    void restore() override {
        if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0)
            SDL_RestoreWindow(m_window);
    }
    void focus() override { SDL_RaiseWindow(m_window); }

    WindowPlacement placement() const override {
        WindowPlacement place;
        SDL_GetWindowPosition(m_window, &place.x, &place.y);
        SDL_GetWindowSize(m_window, &place.width, &place.height);
        place.maximised = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
        return place;
    }

    // This window keeps the system's frame, whose caption moves and resizes it.
    void start_move() override {}
    void begin_resize(FrameEdge) override {}
    void set_maximised(bool maximised) override {
        if (maximised)
            SDL_MaximizeWindow(m_window);
        else
            SDL_RestoreWindow(m_window);
    }
    void minimise() override { SDL_MinimizeWindow(m_window); }
    bool maximised() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0; }

private:
    // A linearly filtered, edge-clamped texture of tightly packed rows; the
    // swizzle, if any, maps its channels onto what the shader reads.
    static void* upload(GLint internal_format, GLenum format, GLint row_alignment, const GLint* swizzle,
                        const void* pixels, int width, int height) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        if (texture == 0)
            return nullptr;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (swizzle != nullptr)
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, row_alignment);
        glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture));
    }

    SDL_Cursor* cursor_for(PointerShape shape) {
        SDL_Cursor*& cursor = m_cursors[static_cast<std::size_t>(shape)];
        if (cursor != nullptr)
            return cursor;
        if (shape != PointerShape::ZoomIn) {
            cursor = SDL_CreateSystemCursor(system_cursor(shape));
            return cursor;
        }
        // No system has a zoom-in pointer, so the frame draws its own.
        const int size = zoom_in_size(draw_area().framebuffer_scale);
        std::vector<std::uint8_t> rgba = zoom_in_pointer_rgba(size);
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr)
            return nullptr;
        cursor = SDL_CreateColorCursor(surface, zoom_in_hot_spot(size), zoom_in_hot_spot(size));
        SDL_FreeSurface(surface);
        return cursor;
    }

    static std::vector<WindowPlacement> monitors() {
        std::vector<WindowPlacement> out;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0)
                out.push_back({r.x, r.y, r.w, r.h, false});
        }
        return out;
    }

    // The wheel and the buttons carry the modifiers of the last key event before
    // them in the queue: SDL_GetModState answers for the end of the queue, so a
    // notch with Ctrl held, read after Ctrl's release was queued, would lose it.
    void translate(const SDL_Event& event, std::vector<FrameEvent>& events) {
        switch (event.type) {
        case SDL_QUIT:
            events.emplace_back(frame_event::CloseRequested{});
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                events.emplace_back(frame_event::CloseRequested{});
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                events.emplace_back(frame_event::Focus{true});
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // SDL has already released the keys (their releases came
                // first) but not the buttons: a button held now is released
                // where the press can no longer act, away from the window.
                m_modifiers = {};
                cancel_held_buttons(events);
                events.emplace_back(frame_event::Focus{false});
            }
            else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                events.emplace_back(frame_event::PointerLeft{});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m_modifiers = modifiers_of(event.key.keysym.mod);
            if (const int key = key_of(event.key.keysym.sym); key != 0)
                events.emplace_back(frame_event::Key{key, event.type == SDL_KEYDOWN, modifiers_of(event.key.keysym.mod)});
            break;
        case SDL_TEXTINPUT:
            events.emplace_back(frame_event::Text{event.text.text});
            break;
        case SDL_MOUSEMOTION:
            events.emplace_back(frame_event::PointerMoved{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = -1;
            if (event.button.button == SDL_BUTTON_LEFT) button = 0;
            if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
            if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
            if (button < 0)
                break;
            const unsigned bit = 1u << button;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A release whose press the UI no longer holds (the focus loss
            // cancelled it) is dropped, as SDL still reports it.
            if (!down && (m_buttons_held & bit) == 0)
                break;
            m_buttons_held = down ? m_buttons_held | bit : m_buttons_held & ~bit;
            events.emplace_back(frame_event::PointerButton{button, down, m_modifiers});
            break;
        }
        case SDL_MOUSEWHEEL: {
            // SDL counts a tilt to the right as positive x; the frame's x, like the
            // toolkit's, is positive towards the left.
            events.emplace_back(frame_event::Wheel{-event.wheel.preciseX, event.wheel.preciseY, m_modifiers});
            break;
        }
        default:
            break;
        }
    }

    // The frames' way of telling that a press ended without acting: the pointer
    // leaves, then the buttons held come up.
    void cancel_held_buttons(std::vector<FrameEvent>& events) {
        if (m_buttons_held == 0)
            return;
        events.emplace_back(frame_event::PointerLeft{});
        for (int button = 0; button < 3; ++button)
            if ((m_buttons_held & (1u << button)) != 0)
                events.emplace_back(frame_event::PointerButton{button, false, m_modifiers});
        m_buttons_held = 0;
    }

    std::shared_ptr<WakeState> m_wake = std::make_shared<WakeState>();
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_gl = nullptr;
    bool m_renderer = false;
    bool m_swizzle = false;  // the driver can read one channel as alpha
    std::array<SDL_Cursor*, kShapes> m_cursors{};
    std::optional<PointerShape> m_shape;  // the shape shown; none before the first call
    FrameModifiers m_modifiers;           // as of the last event translated
    unsigned m_buttons_held = 0;          // bit per button, as the UI was told
};

}  // namespace

// SDL tells a dense screen's scale only once the window is open.
float expected_display_scale() { return 1.0f; }

std::expected<std::unique_ptr<WindowFrame>, std::string> open_window_frame(const FrameOptions& options) {
    auto frame = std::make_unique<SdlFrame>();
    if (auto opened = frame->open(options); !opened)
        return std::unexpected(opened.error());
    return frame;
}

}  // namespace marovela::platform
