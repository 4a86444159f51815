// The desktop around the whole program in the tray test:
//   tray_host_standin serve FILE   owns org.kde.StatusNotifierWatcher on the
//                                  session bus, with a host that shows items, and
//                                  appends each registered item's bus name to FILE;
//   tray_host_standin close WINDOW asks the X window to close, as a window
//                                  manager's close button does (WM_DELETE_WINDOW).
#include <X11/Xlib.h>
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Plays one of two desktop roles per run: a status notifier watcher on the session bus, or the
// sender of a single close request to an X window. main picks the role by the first argument. When
// serving, the file name is stored in a global, the object is registered and the bus name
// requested, and then the main loop hands calls to on_call and on_property. An unreachable bus or
// display ends the run with code 2, as wrong usage does.
constexpr const char* kWatcherXml = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface></node>)xml";

// Set by serve before the object is registered, as on_call reads it. It points into argv, which
// lasts as long as the process.
const char* g_file = nullptr;

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
    const gchar* service = nullptr;
    // "&s" lends the text out of parameters: it must not be freed and is valid only as long as
    // they are. The tuple is known to be (s), since GDBus checks calls against the interface
    // description.
    g_variant_get(parameters, "(&s)", &service);
    // Opened and closed for each item, so that a reader finds the line in the file while this
    // process still runs.
    if (FILE* out = std::fopen(g_file, "a")) {
        std::fprintf(out, "%s\n", service);
        std::fclose(out);
    }
    // This answers the caller and also gives up the invocation, which must not be used afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer) {
    // The interface has a single property, so its name needn't be looked at. True tells items that
    // a host is there to show them.
    return g_variant_new_boolean(TRUE);
}

int serve(const char* file) {
    g_file = file;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr)
        return 2;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    // There is no setter, as the one property is read-only.
    static const GDBusInterfaceVTable vtable{&on_call, &on_property, nullptr, {}};
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, nullptr, nullptr,
                                      nullptr);
    // Requested only after the object is registered, so that a client that sees the name appear
    // finds the object behind it.
    g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                 nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Nothing here quits the loop, so serving lasts until the process is ended from outside.
    g_main_loop_run(loop);
    return 0;
}

int close_window(const char* id) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    // Base 0 takes the window's number in decimal or, with 0x in front, in hexadecimal.
    const Window window = std::strtoul(id, nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server sends the event to the client that created the window,
    // whatever events it has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "serve")
        return serve(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "close")
        return close_window(argv[2]);
    std::fprintf(stderr, "usage: tray_host_standin serve FILE | close WINDOW\n");
    return 2;
}
