// The Windows window: a Win32 window, per-monitor DPI aware, drawn by Dear ImGui's
// Direct3D 11 renderer on the adapter that choose_graphics_adapter picks among
// DXGI's adapters. The toolkit works in physical pixels here.
#include "platform/window_frame.hpp"

#include "platform/graphics_adapter.hpp"
#include "platform/icon_pixels.hpp"
#include "platform/os_error.hpp"
#include "platform/stand_in_atlas.hpp"
#include "platform/windows/icon_handle.hpp"
#include "platform/windows/uia_provider.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <imgui.h>
#include <imgui_impl_dx11.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace marovela::platform {
namespace {

constexpr UINT kWakeMessage = WM_APP + 1;
// How often a window that can't be seen looks whether it is seen again.
constexpr std::chrono::milliseconds kLookInterval{250};
constexpr UINT kSystemTimer = 0x0118;  // the system's own timers, such as the caret's
constexpr wchar_t kClassName[] = L"MarovelaLauncherWindow";
constexpr unsigned kAllButtons = 0b111;
// The rim of a window without the system's decorations that resizes it, in
// logical pixels: its edges, and how far along them each corner reaches.
constexpr int kEdgeWidth = 5, kCornerLength = 15;

struct WakeState {
    std::mutex mutex;
    HWND window = nullptr;
};

template <typename T>
void release(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Per-monitor awareness where the system has it (Windows 10 1703 and later).
// Once per process: the system keeps the first setting.
void become_dpi_aware() {
    static std::once_flag once;
    std::call_once(once, [] {
        using SetContext = BOOL(WINAPI*)(HANDLE);
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            if (auto set = reinterpret_cast<SetContext>(
                    reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))) {
                if (set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))))  // per monitor, version 2
                    return;
            }
        }
        SetProcessDPIAware();
    });
}

UINT dpi_of(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
        if (auto get = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))) {
            const UINT dpi = get(window);
            if (dpi != 0)
                return dpi;
        }
    }
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// A system metric at the DPI given (Windows 10 1607 and later), or the
// system-DPI metric scaled to it.
int metric_for_dpi(int index, UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
        if (auto get = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(GetProcAddress(user, "GetSystemMetricsForDpi"))))
            return get(index, dpi);
    }
    HDC dc = GetDC(nullptr);
    const int system_dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), system_dpi > 0 ? system_dpi : 96);
}

bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

FrameModifiers current_modifiers() {
    return {held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU), held(VK_LWIN) || held(VK_RWIN)};
}

// The modifiers after a pointer message: Ctrl and Shift as the message itself
// gives them (the key state may be older or newer than the message), Alt and the
// Windows key, which it doesn't give, from the key state.
FrameModifiers pointer_modifiers(WPARAM wparam) {
    const WORD keys = GET_KEYSTATE_WPARAM(wparam);
    return {(keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0, held(VK_MENU), held(VK_LWIN) || held(VK_RWIN)};
}

// The modifiers after a key message. The thread's key state already counts the
// keyboard's message being handled, but not one that was posted, so a modifier
// key's own message sets its modifier itself: down after a press, and after a
// release down only while the same key on the other side of the keyboard is held.
FrameModifiers key_modifiers(WPARAM vk, LPARAM lparam, bool down) {
    FrameModifiers modifiers = current_modifiers();
    const bool right = (HIWORD(lparam) & KF_EXTENDED) != 0;
    switch (vk) {
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
        modifiers.ctrl = down || held(right ? VK_LCONTROL : VK_RCONTROL);
        break;
    case VK_MENU: case VK_LMENU: case VK_RMENU:
        modifiers.alt = down || held(right ? VK_LMENU : VK_RMENU);
        break;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: {
        // Both Shift keys are plain keys; only their scan codes tell them apart.
        const UINT side = MapVirtualKeyW((HIWORD(lparam) & 0xFF), MAPVK_VSC_TO_VK_EX);
        modifiers.shift = down || held(side == VK_RSHIFT ? VK_LSHIFT : VK_RSHIFT);
        break;
    }
    case VK_LWIN: modifiers.super = down || held(VK_RWIN); break;
    case VK_RWIN: modifiers.super = down || held(VK_LWIN); break;
    default: break;
    }
    return modifiers;
}

// The named keys and their virtual keys. Enter's extended twin, the keypad's,
// shares its virtual key; a modifier's generic virtual key comes first.
struct NamedKey {
    WPARAM vk;
    int key;
};
constexpr NamedKey kNamedKeys[] = {
    {VK_TAB, frame_key::Tab},         {VK_LEFT, frame_key::Left},        {VK_RIGHT, frame_key::Right},
    {VK_UP, frame_key::Up},           {VK_DOWN, frame_key::Down},        {VK_PRIOR, frame_key::PageUp},
    {VK_NEXT, frame_key::PageDown},   {VK_HOME, frame_key::Home},        {VK_END, frame_key::End},
    {VK_INSERT, frame_key::Insert},   {VK_DELETE, frame_key::Delete},    {VK_BACK, frame_key::Backspace},
    {VK_SPACE, frame_key::Space},     {VK_RETURN, frame_key::Enter},     {VK_RETURN, frame_key::KeypadEnter},
    {VK_ESCAPE, frame_key::Escape},   {VK_CONTROL, frame_key::Ctrl},     {VK_LCONTROL, frame_key::Ctrl},
    {VK_RCONTROL, frame_key::Ctrl},   {VK_SHIFT, frame_key::Shift},      {VK_LSHIFT, frame_key::Shift},
    {VK_RSHIFT, frame_key::Shift},    {VK_MENU, frame_key::Alt},         {VK_LMENU, frame_key::Alt},
    {VK_RMENU, frame_key::Alt},       {VK_LWIN, frame_key::Super},       {VK_RWIN, frame_key::Super},
    {VK_OEM_PLUS, frame_key::Equals},  // the "=" key, "+" with Shift
    {VK_ADD, frame_key::Plus},        {VK_OEM_MINUS, frame_key::Minus},  {VK_SUBTRACT, frame_key::Minus},
};

int key_of(WPARAM vk, LPARAM lparam) {
    if (vk == VK_RETURN)
        return (HIWORD(lparam) & KF_EXTENDED) != 0 ? frame_key::KeypadEnter : frame_key::Enter;
    for (const NamedKey& named : kNamedKeys)
        if (named.vk == vk)
            return named.key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return static_cast<int>(vk);
    if (vk >= VK_F1 && vk <= VK_F12)
        return frame_key::F1 + static_cast<int>(vk - VK_F1);
    return 0;
}

// Whether the thread's key state holds a frame key down: any of the virtual
// keys that give it.
bool key_held(int key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return held(key);
    if (key >= frame_key::F1 && key < frame_key::F1 + 12)
        return held(VK_F1 + (key - frame_key::F1));
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key && held(static_cast<int>(named.vk)))
            return true;
    return false;
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcWork;
        reinterpret_cast<std::vector<WindowPlacement>*>(data)->push_back(
            {r.left, r.top, r.right - r.left, r.bottom - r.top, false});
    }
    return TRUE;
}

class Win32Frame final : public WindowFrame {
public:
    // The device goes whole before its window: every texture and view still
    // made of it, the renderer's objects, the state bound to the context, then
    // the swap chain and the device itself. Under wine the device is an OpenGL
    // context current on a thread of wine's own; a view left behind would keep
    // the device, that thread and its current context alive until the process
    // ends, when OpenGL's dispatch layer may already be torn down as the thread
    // is killed, and the process dies in its exit.
    ~Win32Frame() override {
        {
            const std::scoped_lock lock(m_wake->mutex);
            m_wake->window = nullptr;
        }
        if (m_renderer)
            ImGui_ImplDX11_Shutdown();
        for (ID3D11ShaderResourceView* texture : m_textures)
            texture->Release();
        m_textures.clear();
        release(m_target);
        if (m_context != nullptr) {
            m_context->ClearState();
            m_context->Flush();
        }
        release(m_swap_chain);
        release(m_context);
        release(m_device);
        if (m_window != nullptr)
            DestroyWindow(m_window);
        // The class goes with its window, whether or not the window was made,
        // so that the next frame registers it afresh.
        if (m_class_registered)
            UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        release_icons();
        if (m_zoom_in_pointer != nullptr)
            DestroyCursor(m_zoom_in_pointer);
    }

    std::expected<void, std::string> open(const FrameOptions& options) {
        become_dpi_aware();
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &Win32Frame::procedure;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        wc.lpszClassName = kClassName;
        // Another frame still open has the class already.
        if (RegisterClassExW(&wc) != 0)
            m_class_registered = true;
        else if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return std::unexpected("couldn't register the window's class (" + last_os_error_text() + ")");

        const std::wstring title = windows::to_wide(options.title).value_or(L"Marovela Launcher");
        DWORD style = options.system_decorations ? WS_OVERLAPPEDWINDOW : (WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU);
        m_system_decorations = options.system_decorations;
        m_min_width = options.min_width;
        m_min_height = options.min_height;
        SetLastError(ERROR_SUCCESS);
        m_window = CreateWindowExW(0, kClassName, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, options.width,
                                   options.height, nullptr, nullptr, instance, this);
        if (m_window == nullptr) {
            if (GetLastError() == ERROR_SUCCESS)
                return std::unexpected(std::string("couldn't create the window (the system gave no reason)"));
            return std::unexpected("couldn't create the window (" + last_os_error_text() + ")");
        }
        m_dpi = dpi_of(m_window);
        m_icon_rgba = options.icon_rgba;
        m_icon_side = options.icon_size;
        set_icons();

        // Logical size to physical, then the placement the store remembers.
        RECT rect{0, 0, scaled(options.width), scaled(options.height)};
        if (m_system_decorations)
            AdjustWindowRectEx(&rect, style, FALSE, 0);
        SetWindowPos(m_window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        int show = options.visible ? SW_SHOWNORMAL : SW_HIDE;
        if (options.placement) {
            const WindowPlacement place = clamp_placement(*options.placement, monitors());
            SetWindowPos(m_window, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
            if (place.maximised && options.visible)
                show = SW_SHOWMAXIMIZED;
        }

        if (auto device = create_device(options.prefer_low_power); !device)
            return device;
        {
            const std::scoped_lock lock(m_wake->mutex);
            m_wake->window = m_window;
        }
        m_access = std::make_unique<windows::AccessProvider>(m_window, waker());
        ShowWindow(m_window, show);
        if (options.visible)
            UpdateWindow(m_window);
        return {};
    }

    std::expected<void, std::string> start_renderer() override {
        if (!ImGui_ImplDX11_Init(m_device, m_context))
            return std::unexpected(std::string("couldn't set up the Direct3D 11 renderer"));
        m_renderer = true;
        if (!with_stand_in_atlas([] { return ImGui_ImplDX11_CreateDeviceObjects(); }))
            return std::unexpected(std::string("couldn't set up the Direct3D 11 renderer"));
        return {};
    }

    // The system wakes the thread for messages that change nothing the UI
    // shows: wine's tracking of the pointer's leaving asks the window where the
    // pointer is every 400 ms while it rests inside, and a move to the same
    // place is dropped. Such a wake sleeps on until the timeout, so that the
    // loop, which draws after every wait, rests. A wake that reached the window
    // with anything else, or that it never saw, returns at once.
    //
    // A window that can't be seen rests: only input ends its wait at once. It
    // looks whether it is seen again every kLookInterval, and at once when the
    // window was sent anything; seen again, the wait ends so that the loop draws
    // the current state. Its deadline and the wakes from other threads end the
    // wait only at a look, so that a loop that would draw back to back (something
    // on the window moves) runs a pass per look. A minimised window is seen
    // again only once restored, which the system tells it with messages of its
    // own; so it looks only when one comes or something is due (its deadline, a
    // wake), and otherwise sleeps: four looks a second cost a loaded machine
    // more than its 2 % of a core at rest under wine.
    std::vector<FrameEvent> wait_events(std::optional<double> timeout_seconds) override {
        using Clock = std::chrono::steady_clock;
        const std::optional<double> seconds = timeout_seconds;
        // A plain time point: an optional one trips a false uninitialised-use
        // warning of GCC 12.
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds.value_or(0), 1.0e6)));
        const auto milliseconds_until = [](Clock::time_point end) {
            const double left = std::chrono::duration<double>(end - Clock::now()).count();
            return left <= 0 ? DWORD{0} : static_cast<DWORD>(std::min(std::ceil(left * 1000.0), 4.0e9));
        };
        bool woken = false;
        while (true) {
            DWORD wait = INFINITE;
            if (m_unseen) {
                if (woken || !IsIconic(m_window))
                    wait = milliseconds_until(m_next_look);
                else if (seconds)
                    wait = milliseconds_until(std::max(m_next_look, deadline));
            } else if (seconds)
                wait = milliseconds_until(deadline);
            const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            m_stirred = m_quiet = m_woken = false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (m_unseen) {
                woken = woken || m_woken;
                if (!m_events.empty())
                    break;
                const Clock::time_point now = Clock::now();
                const bool due = now >= m_next_look;
                if (due)
                    m_next_look = now + kLookInterval;
                // A hidden window draws nothing anyway, and needs no looks.
                if ((due || m_stirred) && (!IsWindowVisible(m_window) ||
                                           m_swap_chain->Present(0, DXGI_PRESENT_TEST) != DXGI_STATUS_OCCLUDED)) {
                    m_unseen = false;
                    break;
                }
                const bool overdue = seconds && now >= deadline;
                if (due && (woken || overdue))
                    break;
                continue;
            }
            if (woke == WAIT_TIMEOUT || wait == 0 || !m_events.empty() || m_stirred || m_woken || !m_quiet)
                break;
        }
        return std::exchange(m_events, {});
    }

    std::function<void()> waker() override {
        return [wake = m_wake] {
            const std::scoped_lock lock(wake->mutex);
            if (wake->window != nullptr)
                PostMessageW(wake->window, kWakeMessage, 0, 0);
        };
    }

    // A minimised window has nothing to draw into, whatever size the system
    // gives its client area meanwhile.
    DrawArea draw_area() const override {
        RECT rect{};
        if (!IsIconic(m_window))
            GetClientRect(m_window, &rect);
        return {static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top), 1.0f,
                static_cast<float>(m_dpi) / 96.0f};
    }

    void begin_frame() override {
        if (m_resize_width != 0 && m_resize_height != 0) {
            release(m_target);
            m_swap_chain->ResizeBuffers(0, m_resize_width, m_resize_height, DXGI_FORMAT_UNKNOWN, 0);
            m_resize_width = m_resize_height = 0;
            create_target();
        }
        ImGui_ImplDX11_NewFrame();
    }

    // A window that can't be seen (hidden, or minimised or wholly covered,
    // which the swap chain reports as occluded) shows nothing: its presents
    // would return at once instead of waiting for the screen, and a loop that
    // draws would spin. Once occluded, the window rests until a look in the
    // wait finds it seen again.
    void end_frame(const float clear_rgba[4]) override {
        if (m_unseen || !IsWindowVisible(m_window))
            return;
        m_context->OMSetRenderTargets(1, &m_target, nullptr);
        m_context->ClearRenderTargetView(m_target, clear_rgba);
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
        if (m_swap_chain->Present(1, 0) == DXGI_STATUS_OCCLUDED) {
            m_unseen = true;
            m_next_look = std::chrono::steady_clock::now() + kLookInterval;
        }
    }

    void* create_texture(std::span<const std::uint8_t> rgba, int width, int height) override {
        if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
            return nullptr;
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = static_cast<UINT>(width);
        desc.Height = static_cast<UINT>(height);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        D3D11_SUBRESOURCE_DATA data{rgba.data(), static_cast<UINT>(width) * 4, 0};
        ID3D11Texture2D* texture = nullptr;
        if (FAILED(m_device->CreateTexture2D(&desc, &data, &texture)))
            return nullptr;
        D3D11_SHADER_RESOURCE_VIEW_DESC view_desc{};
        view_desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        view_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        view_desc.Texture2D.MipLevels = 1;
        ID3D11ShaderResourceView* view = nullptr;
        const HRESULT made = m_device->CreateShaderResourceView(texture, &view_desc, &view);
        texture->Release();
        if (FAILED(made))
            return nullptr;
        m_textures.insert(view);
        return view;
    }

    void destroy_texture(void* texture) override {
        auto* view = static_cast<ID3D11ShaderResourceView*>(texture);
        if (m_textures.erase(view) != 0)
            view->Release();
    }

    // The system asks for the pointer's shape whenever it moves; a change while
    // the pointer already rests over the drawing area shows at once.
    void set_pointer_shape(PointerShape shape) override {
        if (shape == m_pointer_shape)
            return;
        m_pointer_shape = shape;
        if (pointer_over_client())
            SetCursor(pointer_for(shape));
    }

    // What accessibility clients are told of and what they invoked (uia_provider.hpp).
    void publish_access(AccessSnapshot snapshot) override {
        if (m_access)
            m_access->publish(std::move(snapshot));
    }
    std::vector<AccessInvocation> take_access_invocations() override {
        return m_access ? m_access->take_invocations() : std::vector<AccessInvocation>{};
    }

    void set_visible(bool visible) override { ShowWindow(m_window, visible ? SW_SHOW : SW_HIDE); }
    void restore() override {
        if (IsIconic(m_window))
            ShowWindow(m_window, SW_RESTORE);
    }
    void focus() override { SetForegroundWindow(m_window); }

    WindowPlacement placement() const override {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof(wp);
        GetWindowPlacement(m_window, &wp);
        const RECT& r = wp.rcNormalPosition;
        return {r.left, r.top, r.right - r.left, r.bottom - r.top, wp.showCmd == SW_SHOWMAXIMIZED};
    }

    // The drawn caption hands the pointer's drag to the system's own move and
    // size loops, as a press on a caption or an edge of the system's frame would.
    void start_move() override { system_drag(HTCAPTION); }
    void begin_resize(FrameEdge edge) override {
        WPARAM hit = HTBOTTOMRIGHT;
        switch (edge) {
        case FrameEdge::North: hit = HTTOP; break;
        case FrameEdge::South: hit = HTBOTTOM; break;
        case FrameEdge::West: hit = HTLEFT; break;
        case FrameEdge::East: hit = HTRIGHT; break;
        case FrameEdge::NorthWest: hit = HTTOPLEFT; break;
        case FrameEdge::NorthEast: hit = HTTOPRIGHT; break;
        case FrameEdge::SouthWest: hit = HTBOTTOMLEFT; break;
        case FrameEdge::SouthEast: hit = HTBOTTOMRIGHT; break;
        }
        system_drag(hit);
    }
    void set_maximised(bool maximised) override { ShowWindow(m_window, maximised ? SW_MAXIMIZE : SW_RESTORE); }
    void minimise() override { ShowWindow(m_window, SW_MINIMIZE); }
    bool maximised() const override { return IsZoomed(m_window) != FALSE; }

private:
    // Runs the system's move or size loop until the button comes up. The loop
    // takes that release itself, so the UI is told of it here, as a press
    // cancelled: the press that asked for the move or the resize is no click.
    void system_drag(WPARAM hit) {
        const bool left_held = (m_buttons_held & 1u) != 0;
        cancel_buttons(kAllButtons);
        SendMessageW(m_window, WM_NCLBUTTONDOWN, hit, 0);
        if (!left_held)
            push(frame_event::PointerButton{0, false, current_modifiers()});
    }

    // The buttons of `which` that the UI was told are down come up as a
    // cancelled press: the window lost the pointer's capture (another window
    // took it, or the system cancelled it), the keyboard's focus, or the
    // releases to a modal loop of the system's. The pointer leaves first, so
    // that no control under it takes the release as a click and a drag ends;
    // its next move is news again. The next press takes the capture again.
    void cancel_buttons(unsigned which) {
        const unsigned gone = m_buttons_held & which;
        m_buttons_held &= ~which;
        if (gone != 0) {
            m_pointer_at.reset();
            push(frame_event::PointerLeft{});
            for (int button = 0; button < 3; ++button)
                if ((gone & (1u << button)) != 0)
                    push(frame_event::PointerButton{button, false, current_modifiers()});
        }
        if (m_buttons_held == 0 && GetCapture() == m_window)
            ReleaseCapture();
    }

    // The keys the UI was told are down, of those `gone` picks, come up: all of
    // them when the focus goes, as their releases will reach another window.
    // The other keys first, then the modifiers, each event carrying the
    // modifiers still held after it.
    template <typename Gone>
    void release_keys(Gone gone) {
        const auto reported = [this] {
            return FrameModifiers{m_keys_held[frame_key::Ctrl], m_keys_held[frame_key::Shift],
                                  m_keys_held[frame_key::Alt], m_keys_held[frame_key::Super]};
        };
        const auto release = [&](int key) {
            if (m_keys_held[key] && gone(key)) {
                m_keys_held[key] = false;
                push(frame_event::Key{key, false, reported()});
            }
        };
        for (int key = 0; key < frame_key::kLimit; ++key)
            if (key < frame_key::Ctrl || key > frame_key::Super)
                release(key);
        for (int key = frame_key::Ctrl; key <= frame_key::Super; ++key)
            release(key);
    }

    // A modal loop of the system's (its menu, a move or a resize) takes the
    // messages of the keys and buttons that come up while it runs; when it
    // ends, those the system no longer holds come up here.
    void release_swallowed() {
        constexpr int kButtonKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        unsigned gone = 0;
        for (int button = 0; button < 3; ++button)
            if (!held(kButtonKeys[button]))
                gone |= 1u << button;
        cancel_buttons(gone);
        release_keys([](int key) { return !key_held(key); });
    }

    // Without the system's decorations the window's rim is still its own: a
    // press there resizes the window through the system, as on a system frame,
    // and never reaches the UI. A maximised window has no rim.
    LRESULT edge_hit(LPARAM lparam) const {
        if (m_system_decorations || IsZoomed(m_window))
            return HTNOWHERE;
        RECT rect{};
        GetWindowRect(m_window, &rect);
        const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
        if (x < rect.left || y < rect.top || x >= rect.right || y >= rect.bottom)
            return HTNOWHERE;
        const int edge = scaled(kEdgeWidth), corner = scaled(kCornerLength);
        const int left = x - rect.left, top = y - rect.top, right = rect.right - 1 - x, bottom = rect.bottom - 1 - y;
        const bool west = left < edge, east = right < edge, north = top < edge, south = bottom < edge;
        const bool west_end = left < corner, east_end = right < corner;
        const bool north_end = top < corner, south_end = bottom < corner;
        if ((north && west_end) || (west && north_end)) return HTTOPLEFT;
        if ((north && east_end) || (east && north_end)) return HTTOPRIGHT;
        if ((south && west_end) || (west && south_end)) return HTBOTTOMLEFT;
        if ((south && east_end) || (east && south_end)) return HTBOTTOMRIGHT;
        if (north) return HTTOP;
        if (south) return HTBOTTOM;
        if (west) return HTLEFT;
        if (east) return HTRIGHT;
        return HTNOWHERE;
    }

    bool pointer_over_client() const {
        POINT at{};
        if (!GetCursorPos(&at) || WindowFromPoint(at) != m_window)
            return false;
        return SendMessageW(m_window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTCLIENT;
    }

    // The system's pointer for each shape; the zoom-in glass, which no system
    // has, is made from its picture the first time it is asked for.
    HCURSOR pointer_for(PointerShape shape) {
        WORD id = 32512;  // IDC_ARROW
        switch (shape) {
        case PointerShape::Arrow: break;
        case PointerShape::None: return nullptr;
        case PointerShape::TextBeam: id = 32513; break;     // IDC_IBEAM
        case PointerShape::Hand: id = 32649; break;         // IDC_HAND
        case PointerShape::ResizeAll: id = 32646; break;    // IDC_SIZEALL
        case PointerShape::ResizeNS: id = 32645; break;     // IDC_SIZENS
        case PointerShape::ResizeEW: id = 32644; break;     // IDC_SIZEWE
        case PointerShape::ResizeNESW: id = 32643; break;   // IDC_SIZENESW
        case PointerShape::ResizeNWSE: id = 32642; break;   // IDC_SIZENWSE
        case PointerShape::NotAllowed: id = 32648; break;   // IDC_NO
        case PointerShape::ZoomIn:
            if (m_zoom_in_pointer == nullptr && !m_zoom_in_tried) {
                m_zoom_in_tried = true;
                const int side = metric_for_dpi(SM_CXCURSOR, m_dpi);
                const int hot = zoom_in_hot_spot(side);
                m_zoom_in_pointer = windows::cursor_from_rgba(zoom_in_pointer_rgba(side), side, hot, hot);
            }
            if (m_zoom_in_pointer != nullptr)
                return m_zoom_in_pointer;
            break;
        }
        return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
    }

    // The window's icons from its picture at the sizes the window's monitor asks:
    // the small one for the caption and the taskbar button, the big one for the
    // task switcher. Without a picture the class's icon stays.
    void set_icons() {
        if (!is_square_rgba(m_icon_rgba, m_icon_side))
            return;
        HICON small_icon = windows::icon_from_rgba(m_icon_rgba, m_icon_side, metric_for_dpi(SM_CXSMICON, m_dpi));
        HICON big_icon = windows::icon_from_rgba(m_icon_rgba, m_icon_side, metric_for_dpi(SM_CXICON, m_dpi));
        replace_icon(ICON_SMALL, small_icon, m_small_icon);
        replace_icon(ICON_BIG, big_icon, m_big_icon);
    }

    // Hands the window a new icon and frees the one it replaces; a null icon
    // leaves the old one in place.
    void replace_icon(WPARAM kind, HICON icon, HICON& held) {
        if (icon == nullptr)
            return;
        SendMessageW(m_window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
        if (held != nullptr)
            DestroyIcon(held);
        held = icon;
    }

    void release_icons() {
        if (m_small_icon != nullptr)
            DestroyIcon(std::exchange(m_small_icon, nullptr));
        if (m_big_icon != nullptr)
            DestroyIcon(std::exchange(m_big_icon, nullptr));
    }

    int scaled(int logical) const { return MulDiv(logical, static_cast<int>(m_dpi), 96); }

    static std::vector<WindowPlacement> monitors() {
        std::vector<WindowPlacement> out;
        EnumDisplayMonitors(nullptr, nullptr, &add_monitor, reinterpret_cast<LPARAM>(&out));
        return out;
    }

    std::expected<void, std::string> create_device(bool prefer_low_power) {
        IDXGIFactory1* factory = nullptr;
        if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory))))
            return std::unexpected(std::string(kNoAdapterError));
        std::vector<IDXGIAdapter1*> adapters;
        std::vector<GraphicsAdapter> infos;
        IDXGIAdapter1* adapter = nullptr;
        for (UINT i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
            DXGI_ADAPTER_DESC1 desc{};
            adapter->GetDesc1(&desc);
            GraphicsAdapter info{GpuBackend::Direct3D, GpuDeviceType::Other, true};
            if ((desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0)
                info.type = GpuDeviceType::Cpu;
            else if (desc.DedicatedVideoMemory >= 512ull * 1024 * 1024)
                info.type = GpuDeviceType::DiscreteGpu;
            else if (desc.DedicatedVideoMemory > 0 || desc.SharedSystemMemory > 0)
                info.type = GpuDeviceType::IntegratedGpu;
            adapters.push_back(adapter);
            infos.push_back(info);
        }
        release(factory);

        DXGI_SWAP_CHAIN_DESC sd{};
        sd.BufferCount = 2;
        sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        sd.OutputWindow = m_window;
        sd.SampleDesc.Count = 1;
        sd.Windowed = TRUE;
        sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
        D3D_FEATURE_LEVEL got{};

        // The chosen adapter first; should it refuse a device, the others in rank
        // order would hide the reason, so a refusal ends the start with its text.
        HRESULT result = E_FAIL;
        if (const auto chosen = choose_graphics_adapter(infos, false, prefer_low_power)) {
            result = D3D11CreateDeviceAndSwapChain(adapters[*chosen], D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, levels, 2,
                                                   D3D11_SDK_VERSION, &sd, &m_swap_chain, &m_device, &got, &m_context);
        } else {
            // DXGI listed nothing: the software rasteriser, as the CPU device.
            result = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2,
                                                   D3D11_SDK_VERSION, &sd, &m_swap_chain, &m_device, &got, &m_context);
        }
        for (IDXGIAdapter1*& a : adapters)
            release(a);
        if (FAILED(result))
            return std::unexpected("couldn't create the Direct3D 11 device (" +
                                   os_error_text(static_cast<std::uint32_t>(result)) + ")");
        create_target();
        return {};
    }

    void create_target() {
        ID3D11Texture2D* back = nullptr;
        if (SUCCEEDED(m_swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back)))) {
            m_device->CreateRenderTargetView(back, nullptr, &m_target);
            back->Release();
        }
    }

    // Each kind is placed directly in the list (moving a whole variant trips a
    // false uninitialised-use warning of GCC 12 here).
    template <typename Event>
    void push(Event event) {
        m_events.emplace_back(std::in_place_type<Event>, std::move(event));
    }

    // Messages that change nothing the UI shows, unless they make an event.
    static bool quiet_message(UINT message) {
        switch (message) {
        case WM_NULL: case WM_NCHITTEST: case WM_SETCURSOR: case WM_MOUSEMOVE: case WM_TIMER: case kSystemTimer:
        case WM_GETICON: case WM_GETTEXT: case WM_GETTEXTLENGTH: case WM_GETOBJECT:
            return true;
        default:
            return false;
        }
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        (message == kWakeMessage ? m_woken : quiet_message(message) ? m_quiet : m_stirred) = true;
        switch (message) {
        case kWakeMessage:
            return 0;
        case WM_GETOBJECT:
            if (m_access)
                if (const auto answer = m_access->answer_get_object(wparam, lparam))
                    return *answer;
            break;
        case WM_DESTROY:
            if (m_access)
                m_access->window_ending();
            break;
        case WM_CLOSE:
            push(frame_event::CloseRequested{});
            return 0;
        case WM_SIZE:
            if (wparam != SIZE_MINIMIZED) {
                m_resize_width = LOWORD(lparam);
                m_resize_height = HIWORD(lparam);
            }
            return 0;
        case WM_NCCALCSIZE:
            // Without the system's decorations the client area is the whole
            // window; a maximised window keeps inside the monitor's work area.
            if (!m_system_decorations && wparam == TRUE) {
                if (IsZoomed(m_window)) {
                    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                    MONITORINFO info{};
                    info.cbSize = sizeof(info);
                    if (GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &info))
                        params->rgrc[0] = info.rcWork;
                }
                return 0;
            }
            break;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            RECT rect{0, 0, scaled(m_min_width), scaled(m_min_height)};
            if (m_system_decorations)
                AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)), FALSE, 0);
            info->ptMinTrackSize.x = rect.right - rect.left;
            info->ptMinTrackSize.y = rect.bottom - rect.top;
            return 0;
        }
        case WM_DPICHANGED: {
            m_dpi = HIWORD(wparam);
            set_icons();
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETFOCUS:
            push(frame_event::Focus{true});
            return 0;
        case WM_KILLFOCUS:
            cancel_buttons(kAllButtons);
            release_keys([](int) { return true; });
            push(frame_event::Focus{false});
            return 0;
        case WM_CAPTURECHANGED:
            // Our own release comes after the last button is up and finds none
            // held; any other end of the capture cancels what is held.
            if (reinterpret_cast<HWND>(lparam) != m_window)
                cancel_buttons(kAllButtons);
            return 0;
        case WM_CANCELMODE:
            cancel_buttons(kAllButtons);
            break;
        case WM_ACTIVATE:
            // Another window became the active one; the focus goes next.
            if (LOWORD(wparam) == WA_INACTIVE)
                cancel_buttons(kAllButtons);
            break;
        case WM_UNINITMENUPOPUP:
            // The system menu, the only menu this window has, closed (Escape, a
            // click elsewhere): the menu mode it leaves behind, unseen without
            // a menu bar, would swallow the keys that follow and keep the window
            // from drawing until a second Escape.
            EndMenu();
            break;
        case WM_EXITMENULOOP: case WM_EXITSIZEMOVE:
            release_swallowed();
            break;
        case WM_NCHITTEST:
            if (const LRESULT edge = edge_hit(lparam); edge != HTNOWHERE)
                return edge;
            break;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wparam) == m_window && LOWORD(lparam) == HTCLIENT) {
                SetCursor(pointer_for(m_pointer_shape));
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE: {
            if (!m_tracking) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_window, 0};
                TrackMouseEvent(&track);
                m_tracking = true;
            }
            // The system repeats a move at the same place (after a pointer
            // change, a window change under the pointer, a timer of its own); the
            // UI hears only of real moves, or it would never rest.
            const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            if (m_pointer_at && m_pointer_at->x == at.x && m_pointer_at->y == at.y)
                return 0;
            m_pointer_at = at;
            push(frame_event::PointerMoved{static_cast<float>(at.x), static_cast<float>(at.y)});
            return 0;
        }
        case WM_MOUSELEAVE:
            m_tracking = false;
            m_pointer_at.reset();
            push(frame_event::PointerLeft{});
            return 0;
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: {
            // A double click's message is its second press. The capture follows
            // the buttons held, whatever came before: a press always has it.
            const int button = (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) ? 0
                               : (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) ? 1 : 2;
            m_buttons_held |= 1u << button;
            if (GetCapture() != m_window)
                SetCapture(m_window);
            push(frame_event::PointerButton{button, true, pointer_modifiers(wparam)});
            return 0;
        }
        case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
            // A release whose press the UI never heard of (pressed elsewhere, or
            // already released when the capture or the focus went) is dropped.
            const int button = message == WM_LBUTTONUP ? 0 : message == WM_RBUTTONUP ? 1 : 2;
            if ((m_buttons_held & (1u << button)) == 0)
                return 0;
            m_buttons_held &= ~(1u << button);
            push(frame_event::PointerButton{button, false, pointer_modifiers(wparam)});
            if (m_buttons_held == 0 && GetCapture() == m_window)
                ReleaseCapture();
            return 0;
        }
        case WM_MOUSEWHEEL:
            push(frame_event::Wheel{0, static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA,
                                    pointer_modifiers(wparam)});
            return 0;
        case WM_MOUSEHWHEEL:
            push(frame_event::Wheel{-static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA, 0,
                                    pointer_modifiers(wparam)});
            return 0;
        case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (const int key = key_of(wparam, lparam); key != 0) {
                m_keys_held[static_cast<std::size_t>(key)] = down;
                push(frame_event::Key{key, down, key_modifiers(wparam, lparam, down)});
            }
            // The system's own combinations (Alt+F4, Alt+Space) still reach it,
            // but not Alt alone nor F10: their releases would put this window,
            // which has no menu bar, into an unseen menu mode that swallows the
            // next keys.
            if (wparam == VK_MENU || wparam == VK_LMENU || wparam == VK_RMENU || wparam == VK_F10)
                return 0;
            break;
        }
        case WM_CHAR: {
            const auto unit = static_cast<wchar_t>(wparam);
            if (unit >= 0xD800 && unit < 0xDC00) {
                m_high_surrogate = unit;
                return 0;
            }
            std::wstring text;
            if (unit >= 0xDC00 && unit < 0xE000 && m_high_surrogate != 0)
                text.push_back(m_high_surrogate);
            m_high_surrogate = 0;
            text.push_back(unit);
            if (unit >= 0x20 && unit != 0x7F)
                if (auto utf8 = windows::to_utf8(text))
                    push(frame_event::Text{std::move(*utf8)});
            return 0;
        }
        default:
            break;
        }
        return DefWindowProcW(m_window, message, wparam, lparam);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            reinterpret_cast<Win32Frame*>(create->lpCreateParams)->m_window = window;
        }
        auto* frame = reinterpret_cast<Win32Frame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (frame == nullptr)
            return DefWindowProcW(window, message, wparam, lparam);
        return frame->handle(message, wparam, lparam);
    }

    std::shared_ptr<WakeState> m_wake = std::make_shared<WakeState>();
    std::vector<FrameEvent> m_events;
    HWND m_window = nullptr;
    UINT m_dpi = 96;
    std::vector<std::uint8_t> m_icon_rgba;
    int m_icon_side = 0;
    HICON m_small_icon = nullptr, m_big_icon = nullptr;
    int m_min_width = 0, m_min_height = 0;
    bool m_system_decorations = true;
    UINT m_resize_width = 0, m_resize_height = 0;
    unsigned m_buttons_held = 0;  // bit per button, as the UI was told
    std::bitset<frame_key::kLimit> m_keys_held;  // as the UI was told
    bool m_tracking = false;
    std::optional<POINT> m_pointer_at;  // the last move the UI was told of
    PointerShape m_pointer_shape = PointerShape::Arrow;
    HCURSOR m_zoom_in_pointer = nullptr;
    bool m_zoom_in_tried = false;
    bool m_unseen = false;  // the last present found the window occluded
    std::chrono::steady_clock::time_point m_next_look;  // while unseen
    bool m_stirred = false, m_quiet = false, m_woken = false;  // what the messages of one wake were
    wchar_t m_high_surrogate = 0;
    ID3D11Device* m_device = nullptr;
    ID3D11DeviceContext* m_context = nullptr;
    IDXGISwapChain* m_swap_chain = nullptr;
    ID3D11RenderTargetView* m_target = nullptr;
    // The toolkit's textures not yet destroyed: the frame destroys those left
    // when it closes, as the UI's caches drop theirs without a word.
    std::unordered_set<ID3D11ShaderResourceView*> m_textures;
    bool m_renderer = false;
    bool m_class_registered = false;
    std::unique_ptr<windows::AccessProvider> m_access;  // from the window's creation on
};

}  // namespace

float expected_display_scale() {
    become_dpi_aware();
    HDC dc = GetDC(nullptr);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc != nullptr)
        ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

std::expected<std::unique_ptr<WindowFrame>, std::string> open_window_frame(const FrameOptions& options) {
    auto frame = std::make_unique<Win32Frame>();
    if (auto opened = frame->open(options); !opened)
        return std::unexpected(opened.error());
    return frame;
}

}  // namespace marovela::platform
