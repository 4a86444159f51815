// A UI Automation client in a process of its own, as a screen reader is: it finds
// a top-level window by its title, reads the window's tree through the system's
// node calls (uiautomationcore.dll, loaded at run time, since mingw-w64 has no
// import library for it) and prints one line of JSON per element, depth first:
//
//   {"depth":1,"type":50033,"name":"Main area","automation_id":"...","enabled":true,
//    "focusable":false,"focused":false,"offscreen":false}
//
// A property the system couldn't read is null. The end-to-end tests run it under
// wine beside the launcher and check what it prints.
//
// Usage: uia_client.exe TITLE [SECONDS [serve]]
// It waits up to SECONDS (10 by default) for the window. With "serve" it stays and
// reads the tree again for each line on its standard input, ending each read with
// a line "." (a test reads many times without starting a process each time).
// Exit status: 0 when the tree was read, 2 when no window has the title, 3 when the
// system's client calls are missing or refuse the window.
#include "platform/windows/uia_definitions.hpp"

#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

namespace uia = marovela::platform::windows::uia;

// A node of the system's client tree, as its calls hand it out.
using HUIANODE = struct UiaNode*;

// The client side of uiautomationcore's flat interface, with the values and
// layouts it documents (the mingw-w64 headers lack them).
enum class ConditionType : int { True = 0 };
struct Condition {
    ConditionType type;
};
enum class TreeScope : int { Element = 1 };
enum class ElementMode : int { Full = 1 };
struct CacheRequest {
    Condition* view_condition;
    TreeScope scope;
    PROPERTYID* properties;
    int property_count;
    PATTERNID* patterns;
    int pattern_count;
    ElementMode mode;
};

struct Calls {
    HRESULT(WINAPI* node_from_handle)(HWND, HUIANODE*) = nullptr;
    HRESULT(WINAPI* navigate)(HUIANODE, NavigateDirection, Condition*, CacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* get_property_value)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* node_from_variant)(VARIANT*, HUIANODE*) = nullptr;
    BOOL(WINAPI* node_release)(HUIANODE) = nullptr;
    bool complete() const {
        return node_from_handle && navigate && get_property_value && node_from_variant && node_release;
    }
};

template <typename Function>
Function load(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

Calls load_calls() {
    Calls calls;
    HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
    if (module == nullptr)
        return calls;
    calls.node_from_handle = load<decltype(calls.node_from_handle)>(module, "UiaNodeFromHandle");
    calls.navigate = load<decltype(calls.navigate)>(module, "UiaNavigate");
    calls.get_property_value = load<decltype(calls.get_property_value)>(module, "UiaGetPropertyValue");
    calls.node_from_variant = load<decltype(calls.node_from_variant)>(module, "UiaHUiaNodeFromVariant");
    calls.node_release = load<decltype(calls.node_release)>(module, "UiaNodeRelease");
    return calls;
}

std::string utf8(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const char* utf8_text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8_text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8_text, -1, out.data(), size);
    out.resize(out.size() - 1);  // the terminating null
    return out;
}

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A property as a JSON value: null where the system read nothing of its type.
std::string property(const Calls& calls, HUIANODE node, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(calls.get_property_value(node, id, &v)))
        return "null";
    std::string out = "null";
    if (v.vt == VT_BSTR && v.bstrVal != nullptr)
        out = json_text(utf8(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal))));
    else if (v.vt == VT_BSTR)
        out = "\"\"";
    else if (v.vt == VT_I4)
        out = std::to_string(v.lVal);
    else if (v.vt == VT_BOOL)
        out = v.boolVal != VARIANT_FALSE ? "true" : "false";
    VariantClear(&v);
    return out;
}

// Wine's own interface of a node, as its uiautomationcore hands nodes between
// processes: the first call gives the node's provider.
struct WineUiaNode : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_provider(int index, IUnknown** provider) = 0;
};
constexpr GUID kWineUiaNode = {0xbccb6799, 0xd831, 0x4057, {0xbd, 0x50, 0x64, 0x25, 0x82, 0x3f, 0xf1, 0xa3}};

bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under wine 8 each node call gets a provider from the window's process and lets
// it go at once; when the last provider there is let go, the process withdraws
// their interface from RPC and waits for its calls to end, and that wait can miss
// its wake-up (rpcrt4 reads the count of calls and sets its event under no common
// lock), which leaves the window's process unable to hand out any object again.
// A loaded machine makes that likely within a few thousand calls. Holding one
// provider of the window for the client's life keeps the interface in place, so
// it is never withdrawn. Answers the held node and provider, or nulls; nothing to
// do outside wine.
std::pair<IUnknown*, IUnknown*> hold_a_provider(HWND window) {
    if (!under_wine())
        return {};
    using FromLresult = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);
    const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    const auto from_lresult = oleacc != nullptr ? load<FromLresult>(oleacc, "ObjectFromLresult") : nullptr;
    DWORD_PTR answer = 0;
    if (from_lresult == nullptr ||
        !SendMessageTimeoutW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId), SMTO_ABORTIFHUNG,
                             30000, &answer) ||
        answer == 0)
        return {};
    WineUiaNode* node = nullptr;
    if (FAILED(from_lresult(static_cast<LRESULT>(answer), kWineUiaNode, 0, reinterpret_cast<void**>(&node))))
        return {};
    IUnknown* provider = nullptr;
    if (FAILED(node->get_provider(0, &provider)) || provider == nullptr) {
        node->Release();
        return {};
    }
    return {node, provider};
}

// The node a step away, counted (the caller releases it); null where the walk ends.
HUIANODE step(const Calls& calls, HUIANODE from, NavigateDirection direction) {
    Condition everything{ConditionType::True};
    CacheRequest request{&everything, TreeScope::Element, nullptr, 0, nullptr, 0, ElementMode::Full};
    SAFEARRAY* found = nullptr;
    BSTR structure = nullptr;
    if (FAILED(calls.navigate(from, direction, &everything, &request, &found, &structure)) || found == nullptr) {
        SysFreeString(structure);
        return nullptr;
    }
    // The answer holds the node first, then the properties asked for (none here).
    HUIANODE node = nullptr;
    LONG first[2] = {0, 0};
    LONG lower = 0;
    const UINT dimensions = SafeArrayGetDim(found);
    for (UINT d = 0; d < dimensions && d < 2; ++d) {
        SafeArrayGetLBound(found, d + 1, &lower);
        first[d] = lower;
    }
    VARIANT held;
    VariantInit(&held);
    if (dimensions >= 1 && dimensions <= 2 && SUCCEEDED(SafeArrayGetElement(found, first, &held)))
        if (FAILED(calls.node_from_variant(&held, &node)))
            node = nullptr;
    VariantClear(&held);
    SafeArrayDestroy(found);
    SysFreeString(structure);
    return node;
}

// Prints the node and, depth first, what lies under it; `budget` bounds the walk
// so that a tree that loops can't keep the client going.
void print_tree(const Calls& calls, HUIANODE node, int depth, int& budget) {
    if (budget-- <= 0)
        return;
    std::printf("{\"depth\":%d,\"type\":%s,\"name\":%s,\"automation_id\":%s,\"enabled\":%s,\"focusable\":%s,"
                "\"focused\":%s,\"offscreen\":%s}\n",
                depth, property(calls, node, uia::kControlTypeProperty).c_str(),
                property(calls, node, uia::kNameProperty).c_str(),
                property(calls, node, uia::kAutomationIdProperty).c_str(),
                property(calls, node, uia::kIsEnabledProperty).c_str(),
                property(calls, node, uia::kIsKeyboardFocusableProperty).c_str(),
                property(calls, node, uia::kHasKeyboardFocusProperty).c_str(),
                property(calls, node, uia::kIsOffscreenProperty).c_str());
    if (depth >= 8)
        return;
    for (HUIANODE child = step(calls, node, NavigateDirection_FirstChild); child != nullptr;) {
        print_tree(calls, child, depth + 1, budget);
        HUIANODE next = budget > 0 ? step(calls, child, NavigateDirection_NextSibling) : nullptr;
        calls.node_release(child);
        child = next;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: uia_client TITLE [SECONDS]\n");
        return 1;
    }
    const std::wstring title = wide(argv[1]);
    const double seconds = argc > 2 ? std::strtod(argv[2], nullptr) : 10.0;
    HWND window = nullptr;
    for (DWORD start = GetTickCount(); (window = FindWindowW(nullptr, title.c_str())) == nullptr;) {
        if (GetTickCount() - start > static_cast<DWORD>(seconds * 1000)) {
            std::fprintf(stderr, "uia_client: no window has the title\n");
            return 2;
        }
        Sleep(100);
    }
    const Calls calls = load_calls();
    if (!calls.complete()) {
        std::fprintf(stderr, "uia_client: uiautomationcore.dll lacks the node calls\n");
        return 3;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HUIANODE root = nullptr;
    const HRESULT result = calls.node_from_handle(window, &root);
    if (FAILED(result) || root == nullptr) {
        std::fprintf(stderr, "uia_client: the window gave no node (0x%08lx)\n", static_cast<unsigned long>(result));
        return 3;
    }
    const auto [held_node, held_provider] = hold_a_provider(window);
    if (held_provider == nullptr && under_wine())
        std::fprintf(stderr, "uia_client: holds no provider of the window; on a loaded machine a call may hang\n");
    const bool serve = argc > 3 && std::string(argv[3]) == "serve";
    char line[64];
    do {
        int budget = 5000;
        print_tree(calls, root, 0, budget);
        if (serve)
            std::printf(".\n");
        std::fflush(stdout);
    } while (serve && std::fgets(line, sizeof line, stdin) != nullptr);
    calls.node_release(root);
    if (held_provider != nullptr)
        held_provider->Release();
    if (held_node != nullptr)
        held_node->Release();
    CoUninitialize();
    return 0;
}
