// The tray on Windows: Shell_NotifyIcon with a popup menu, owned by a hidden
// window of the UI thread, added again when the taskbar restarts
// ("TaskbarCreated"). Notifications are shown as the icon's balloon, which
// Windows 10 and later turn into a toast under the program's name.
#include "platform/desktop.hpp"
#include "platform/tray_icon.hpp"

#include "platform/windows/icon_handle.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>
#include <shellapi.h>

#include <mutex>

namespace marovela::platform {
namespace {

// Shows the program's tray icon and turns clicks on it into calls of the caller's event function.
// create_tray_icon builds a Win32Tray, whose open makes the window, the menu and the icon in that
// order; Windows then sends messages to procedure, which finds the object through the window and
// passes them to handle. show_desktop_notification reaches the last opened tray through
// g_balloon_tray, guarded by g_balloon_mutex. The thread that creates the tray must run a message
// loop and also destroy it, because a window belongs to its thread.
constexpr UINT kTrayMessage = WM_APP + 2;
constexpr UINT kIconId = 1;
constexpr wchar_t kTrayClassName[] = L"MarovelaLauncherTray";

// Cuts the text to leave room for the null: a field of 128 units takes at most 127. The capacity
// must be at least 1.
void copy_text(wchar_t* out, std::size_t capacity, std::string_view text) {
    const std::wstring wide = windows::to_wide(text).value_or(L"");
    const std::size_t n = std::min(wide.size(), capacity - 1);
    wide.copy(out, n);
    out[n] = L'\0';
}

class Win32Tray;
std::mutex g_balloon_mutex;
Win32Tray* g_balloon_tray = nullptr;

class Win32Tray final : public TrayIcon {
public:
    // Leaves g_balloon_tray first, so no notification can reach a half-destroyed tray. The icon is
    // removed from the notification area while the window that identifies it still exists. Null
    // handles and false flags mark steps that open never reached, so this also cleans up after a
    // failed open.
    ~Win32Tray() override {
        {
            const std::scoped_lock lock(g_balloon_mutex);
            if (g_balloon_tray == this)
                g_balloon_tray = nullptr;
        }
        if (m_added)
            Shell_NotifyIconW(NIM_DELETE, &m_data);
        if (m_menu != nullptr)
            DestroyMenu(m_menu);
        if (m_window != nullptr)
            DestroyWindow(m_window);
        if (m_own_icon && m_data.hIcon != nullptr)
            DestroyIcon(m_data.hIcon);
    }

    std::expected<void, std::string> open(TrayIconOptions options) {
        m_on_event = std::move(options.on_event);
        m_taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Win32Tray::procedure;
        wc.hInstance = instance;
        wc.lpszClassName = kTrayClassName;
        // The result is ignored because registering the class a second time fails while the first
        // registration still serves. Another failure shows up as a missing window below.
        RegisterClassExW(&wc);
        // An ordinary top-level window that is never shown, since message-only windows don't
        // receive broadcasts such as TaskbarCreated.
        m_window = CreateWindowExW(0, kTrayClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
        if (m_window == nullptr)
            return std::unexpected(std::string("not on the main thread"));

        m_menu = CreatePopupMenu();
        if (m_menu == nullptr)
            return std::unexpected(std::string("the menu could not be made"));
        // Commands count from 1 because the popup menu returns 0 when nothing is chosen.
        // Separators take no number: open, separator, quit gives commands 1 and 2, stored at
        // m_items 0 and 1.
        UINT command = 1;
        for (const TrayMenuItem& item : options.menu) {
            if (item.id.empty()) {
                AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            const std::wstring label = windows::to_wide(item.label).value_or(L"");
            if (!AppendMenuW(m_menu, MF_STRING, command, label.c_str()))
                return std::unexpected(std::string("the menu could not be made"));
            m_items.push_back(item.id);
            ++command;
        }

        m_data.cbSize = sizeof(m_data);
        m_data.hWnd = m_window;
        m_data.uID = kIconId;
        m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        m_data.uCallbackMessage = kTrayMessage;
        // The notification area draws small icons: the picture at that size.
        m_data.hIcon = windows::icon_from_rgba(options.icon_rgba, options.icon_size, GetSystemMetrics(SM_CXSMICON));
        // The stock icon used as a fallback is shared by the system and must not be destroyed, so
        // ownership is noted before it is loaded.
        m_own_icon = m_data.hIcon != nullptr;
        if (m_data.hIcon == nullptr)
            m_data.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        copy_text(m_data.szTip, std::size(m_data.szTip), options.tooltip);
        if (!Shell_NotifyIconW(NIM_ADD, &m_data))
            return std::unexpected(std::string("the notification area refused the icon"));
        m_added = true;
        const std::scoped_lock lock(g_balloon_mutex);
        g_balloon_tray = this;
        return {};
    }

    // m_data keeps the new text too, so the icon returns with it after a taskbar restart.
    void set_tooltip(std::string_view text) override {
        copy_text(m_data.szTip, std::size(m_data.szTip), text);
        m_data.uFlags = NIF_TIP;
        Shell_NotifyIconW(NIM_MODIFY, &m_data);
    }

    void set_label(std::string_view id, std::string_view label) override {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] != id)
                continue;
            const std::wstring wide = windows::to_wide(label).value_or(L"");
            const auto command = static_cast<UINT>(i + 1);
            ModifyMenuW(m_menu, command, MF_BYCOMMAND | MF_STRING, command, wide.c_str());
        }
    }

    bool balloon(std::string_view title, std::string_view body) {
        // Works on a copy, so the balloon's text and flags don't stay in m_data.
        NOTIFYICONDATAW data = m_data;
        data.uFlags = NIF_INFO;
        data.dwInfoFlags = NIIF_NONE;
        copy_text(data.szInfoTitle, std::size(data.szInfoTitle), title);
        copy_text(data.szInfo, std::size(data.szInfo), body);
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    }

private:
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == kTrayMessage) {
            const UINT event = LOWORD(lparam);
            if (event == WM_LBUTTONUP && m_on_event) {
                m_on_event(kTrayIconClicked);
            } else if (event == WM_RBUTTONUP || event == WM_CONTEXTMENU) {
                POINT at;
                GetCursorPos(&at);
                // Without this the menu stays open when the user clicks elsewhere.
                SetForegroundWindow(m_window);
                // TPM_RETURNCMD makes the call wait until the menu closes and return the chosen
                // command, or 0 when it was dismissed.
                const UINT command = static_cast<UINT>(TrackPopupMenu(
                    m_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, m_window, nullptr));
                // An empty message right after the menu makes it close properly, so that the next
                // one doesn't vanish at once.
                PostMessageW(m_window, WM_NULL, 0, 0);
                if (command >= 1 && command <= m_items.size() && m_on_event)
                    m_on_event(m_items[command - 1]);
            }
            return 0;
        }
        if (message == m_taskbar_created && m_taskbar_created != 0) {
            NOTIFYICONDATAW data = m_data;
            // The flags are set anew because set_tooltip leaves only NIF_TIP in m_data, and adding
            // with that alone would bring back an icon without a picture or clicks.
            data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
            m_added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
            return 0;
        }
        return DefWindowProcW(m_window, message, wparam, lparam);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // CreateWindowExW sends messages before it returns, so the object and its window handle
        // are linked here. Messages before this one find no object and get the default treatment.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            reinterpret_cast<Win32Tray*>(create->lpCreateParams)->m_window = window;
        }
        auto* tray = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (tray == nullptr)
            return DefWindowProcW(window, message, wparam, lparam);
        return tray->handle(message, wparam, lparam);
    }

    std::function<void(std::string_view)> m_on_event;
    UINT m_taskbar_created = 0;
    HWND m_window = nullptr;
    HMENU m_menu = nullptr;
    NOTIFYICONDATAW m_data{};
    bool m_added = false;
    bool m_own_icon = false;
    std::vector<std::string> m_items;  // the text id of each command, from 1
};

}  // namespace

std::expected<std::unique_ptr<TrayIcon>, std::string> create_tray_icon(TrayIconOptions options) {
    auto tray = std::make_unique<Win32Tray>();
    if (auto opened = tray->open(std::move(options)); !opened)
        return std::unexpected(opened.error());
    return tray;
}

std::expected<void, std::string> show_desktop_notification(std::string_view, std::string_view title,
                                                           std::string_view body) {
    // Held until the balloon call returns, so the tray can't be destroyed in the middle of it.
    const std::scoped_lock lock(g_balloon_mutex);
    if (g_balloon_tray == nullptr)
        return std::unexpected(std::string("there is no tray icon to show it on"));
    if (!g_balloon_tray->balloon(title, body))
        return std::unexpected(std::string("the notification area refused it"));
    return {};
}

}  // namespace marovela::platform
