// The tray on Linux: a StatusNotifierItem on the session bus, registered with the
// desktop's tray host (org.kde.StatusNotifierWatcher), with its context menu
// served as com.canonical.dbusmenu. Without a watcher, or with one that has no
// host to show items, there is no tray and the launcher takes its path without
// one (a close ends the program, a hidden start shows the window).
//
// The bus objects are served by a thread of their own, so clicks arrive while
// the window's thread sleeps; the handler is called on that thread.
#include "platform/tray_icon.hpp"

#include "platform/icon_pixels.hpp"

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace marovela::platform {
namespace {

// The watcher's bus name is also the name of its interface, so the calls below pass this constant
// for both.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
// Hosts learn this path from the item's Menu property, which returns the same constant that the
// menu object is registered under.
constexpr const char* kMenuPath = "/MenuBar";
// The desktop theme's generic program icon, for an icon given no picture.
constexpr const char* kFallbackIconName = "application-x-executable";
// The sizes panels commonly draw tray icons at, largest first.
constexpr int kPanelSizes[] = {48, 32, 24, 22, 16};

// GDBus checks calls against this description before a handler sees them. Each property listed
// here needs a branch in on_item_property that returns a value of the same type.
constexpr const char* kItemXml = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
</node>)xml";

// The argument types are a contract with on_menu_call, whose format strings unpack exactly these
// signatures. A call with other arguments is turned away by GDBus, so the handler doesn't check
// types itself. A changed type here needs the matching format changed there.
constexpr const char* kMenuXml = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
   <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="u" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/>
  </method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup">
   <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
 </interface>
</node>)xml";

// Takes the message out of a GLib error and frees it. The pointer comes back null, as GLib
// requires before the same variable is handed to another call. The fallback serves where a call
// gave an answer but not the wanted one, so no error was set.
std::string error_text(GError*& error, const char* fallback) {
    std::string text = error != nullptr ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

// True when the watcher says no host shows its items; a watcher that does not
// answer the question counts as having one.
bool watcher_without_host(GDBusConnection* bus) {
    // The timeout is in milliseconds, so a silent watcher holds the caller for up to five seconds.
    // No error is collected, as each kind of failure leads to the same answer.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, nullptr);
    if (reply == nullptr)
        return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The type is tested before the value is read, because g_variant_get_boolean accepts nothing
    // but a boolean. A value of another type therefore counts as a host being there, like no
    // answer at all.
    const bool without = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value) == FALSE;
    g_variant_unref(value);
    g_variant_unref(reply);
    return without;
}

// Asks the bus itself whether anyone holds the name, so a desktop without a watcher still gives a
// plain answer. A failed call counts as no owner.
bool name_has_owner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, nullptr);
    if (reply == nullptr)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned == TRUE;
}

// One icon and the thread that serves it. start() connects and launches serve(), which exports the
// item and the menu, takes a bus name and reports through m_ready; only then does start() register
// that name with the watcher. From there the host's calls arrive in the static on_... callbacks on
// the serving thread, with the icon as their data pointer. set_tooltip and set_label change the
// shared options under m_mutex and send a signal that makes the host read again. The destructor
// has the serving thread take everything off the bus, then joins it.
class StatusNotifierIcon final : public TrayIcon {
public:
    explicit StatusNotifierIcon(TrayIconOptions options) : m_options(std::move(options)) {}

    ~StatusNotifierIcon() override {
        // The loop exists only if serving began, so a start that failed earlier skips this: its
        // thread, if there was one, is already joined. The destructor must not run on the serving
        // thread, for instance from within the event handler, since a thread can't join itself.
        if (m_loop != nullptr) {
            // leave_bus is queued for the serving thread rather than called here. If the loop has
            // not begun to run yet, the request waits in the context and is handled once it does,
            // so the quit can't come too early and be lost.
            g_main_context_invoke(
                m_context,
                [](gpointer self) -> gboolean {
                    static_cast<StatusNotifierIcon*>(self)->leave_bus();
                    return G_SOURCE_REMOVE;
                },
                this);
            m_thread.join();
        }
        if (m_context != nullptr)
            g_main_context_unref(m_context);
        if (m_bus != nullptr)
            g_object_unref(m_bus);
    }

    // Brings the icon up in order: connection, tray host, serving thread, registration. It may
    // block, as the bus calls wait up to five seconds each. After a failure at any step the object
    // can simply be destroyed; the destructor undoes what had been reached.
    std::expected<void, std::string> start() {
        GError* error = nullptr;
        // This is the process's shared session connection. Giving up the reference doesn't close
        // it, so objects and names have to be taken off it one by one.
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (m_bus == nullptr)
            return std::unexpected("no session bus (" + error_text(error, "unknown error") + ")");
        if (!name_has_owner(m_bus, kWatcherName) || watcher_without_host(m_bus))
            return std::unexpected(std::string("this desktop has no tray host"));

        // The process id and a running count keep the names apart between programs and between
        // icons of one program: process 4242 gets org.kde.StatusNotifierItem-4242-1 for its first
        // icon and ...-4242-2 for the next. It is set before the thread starts and never changed,
        // so both threads read it without the lock.
        m_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++s_count);
        m_context = g_main_context_new();
        m_thread = std::thread([this] { serve(); });
        {
            std::unique_lock lock(m_mutex);
            // The predicate covers a serving thread that was done before this wait began, as well
            // as spurious wakeups. Once it holds, m_loop and m_start_error are settled and visible
            // here.
            m_ready_signal.wait(lock, [this] { return m_ready; });
        }
        // With an error set, serve() has made no loop and is about to return, so the join is
        // short.
        if (!m_start_error.empty()) {
            m_thread.join();
            return std::unexpected(m_start_error);
        }

        // Registration comes last because the host may read the item's properties as soon as it
        // hears the name. The serving thread can answer those reads while this one still waits for
        // the reply.
        GVariant* reply = g_dbus_connection_call_sync(m_bus, kWatcherName, kWatcherPath, kWatcherName,
                                                      "RegisterStatusNotifierItem", g_variant_new("(s)", m_name.c_str()),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, &error);
        if (reply == nullptr)
            return std::unexpected("the tray host refused the icon (" + error_text(error, "no answer") + ")");
        g_variant_unref(reply);
        return {};
    }

    void set_tooltip(std::string_view text) override {
        {
            const std::scoped_lock lock(m_mutex);
            m_options.tooltip = std::string(text);
        }
        // The signal carries no text: the host reads the ToolTip property again, which ends in
        // tooltip() on the serving thread. It is sent after the lock is released.
        emit(kItemPath, "org.kde.StatusNotifierItem", "NewToolTip", nullptr);
    }

    // Relabels each row with this id. Rows with an empty id are separators and are passed over
    // even when the given id is empty. An unknown id or an unchanged label sends nothing, so
    // repeated calls cost the host no reload.
    void set_label(std::string_view id, std::string_view label) override {
        guint32 revision = 0;
        {
            const std::scoped_lock lock(m_mutex);
            bool changed = false;
            for (TrayMenuItem& item : m_options.menu) {
                if (!item.id.empty() && item.id == id && item.label != label) {
                    item.label = std::string(label);
                    changed = true;
                }
            }
            if (!changed)
                return;
            // The revision tells the host which layout it holds. It starts at 1, so the first real
            // change announces 2, and GetLayout then reports 2 with the new labels. Both change
            // under one lock, so a reader never gets new labels with an old revision.
            revision = ++m_revision;
        }
        // The 0 is the root's id: the host is told that everything below the root may have
        // changed.
        emit(kMenuPath, "com.canonical.dbusmenu", "LayoutUpdated", g_variant_new("(ui)", revision, 0));
    }

private:
    // Sends to all listeners, as no destination is given. A freshly made parameters value is
    // floating and is consumed by the call, so callers don't free it; null stands for a signal
    // without arguments.
    void emit(const char* path, const char* interface, const char* signal, GVariant* parameters) {
        g_dbus_connection_emit_signal(m_bus, nullptr, path, interface, signal, parameters, nullptr);
    }

    // The serving thread's whole life. Each step runs only while failure is empty, so the first
    // error is the one reported, and the result is published exactly once whichever way it went.
    void serve() {
        // GDBus delivers calls and name notices in the context that is the thread's default at the
        // time of registering. Without this push before the registrations below, they would go to
        // the global default context instead of this loop.
        g_main_context_push_thread_default(m_context);
        std::string failure;
        GError* error = nullptr;
        m_item_info = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
        m_menu_info = g_dbus_node_info_new_for_xml(kMenuXml, nullptr);
        static const GDBusInterfaceVTable item_vtable{&StatusNotifierIcon::on_item_call, &StatusNotifierIcon::on_item_property,
                                                      nullptr, {}};
        static const GDBusInterfaceVTable menu_vtable{&StatusNotifierIcon::on_menu_call, &StatusNotifierIcon::on_menu_property,
                                                      nullptr, {}};
        // A returned id of 0 means that the registration failed; unregister() relies on the same
        // convention to know what there is to undo.
        m_item_id = g_dbus_connection_register_object(m_bus, kItemPath, m_item_info->interfaces[0], &item_vtable, this,
                                                      nullptr, &error);
        if (m_item_id == 0)
            failure = "couldn't offer the tray icon on the bus (" + error_text(error, "unknown error") + ")";
        if (failure.empty()) {
            m_menu_id = g_dbus_connection_register_object(m_bus, kMenuPath, m_menu_info->interfaces[0], &menu_vtable,
                                                          this, nullptr, &error);
            if (m_menu_id == 0)
                failure = "couldn't offer the tray menu on the bus (" + error_text(error, "unknown error") + ")";
        }
        if (failure.empty()) {
            GVariant* reply = g_dbus_connection_call_sync(
                m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", m_name.c_str(), 4U), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5'000,
                nullptr, &error);
            guint32 result = 0;
            if (reply != nullptr) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            // Only a result of 1 counts as holding the name. With any other result the call itself
            // succeeded and error is still null, so the message falls back to "already taken".
            if (reply == nullptr || result != 1)
                failure = "couldn't take the tray icon's bus name (" + error_text(error, "already taken") + ")";
        }
        if (failure.empty()) {
            // Set only on success, and before m_ready is published: the destructor and the end of
            // this method both take a loop that exists as the sign that serving began.
            m_loop = g_main_loop_new(m_context, FALSE);
            m_watch = g_bus_watch_name_on_connection(m_bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                     &StatusNotifierIcon::on_watcher_appeared, nullptr, this, nullptr);
        } else {
            // Undoes a partial setup. If the menu failed, only the item is registered; if the name
            // failed, both are.
            unregister();
        }
        {
            const std::scoped_lock lock(m_mutex);
            m_start_error = failure;
            m_ready = true;
        }
        m_ready_signal.notify_all();
        if (m_loop != nullptr) {
            // Blocks here, answering the host, until leave_bus() quits the loop.
            g_main_loop_run(m_loop);
            g_main_loop_unref(m_loop);
        }
        g_dbus_node_info_unref(m_item_info);
        g_dbus_node_info_unref(m_menu_info);
        g_main_context_pop_thread_default(m_context);
    }

    // Harmless for objects never registered and when called again, since the ids are zeroed
    // afterwards.
    void unregister() {
        if (m_item_id != 0)
            g_dbus_connection_unregister_object(m_bus, m_item_id);
        if (m_menu_id != 0)
            g_dbus_connection_unregister_object(m_bus, m_menu_id);
        m_item_id = m_menu_id = 0;
    }

    // A tray host that starts again (a restarted panel) forgets its items: the
    // icon registers anew with each later watcher. The first appearance is the
    // watcher that the start registered with.
    static void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<StatusNotifierIcon*>(data);
        // exchange gives back the old value: false on the first appearance, which returns here,
        // and true on later ones, which go on to register.
        if (!std::exchange(self->m_watcher_seen, true))
            return;
        // Sent without waiting for the answer, because this is the thread that must reply when the
        // new watcher or its host asks for the item's properties.
        g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", self->m_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5'000,
                               nullptr, nullptr, nullptr);
    }

    // On the serving thread: the icon leaves the bus, then the loop ends.
    void leave_bus() {
        // The watch goes first, so a watcher that appears during the shutdown can't make the icon
        // register again.
        if (m_watch != 0)
            g_bus_unwatch_name(m_watch);
        unregister();
        // The shared connection outlives the icon, so the name would stay taken without this. A
        // failed release is ignored and the loop still ends.
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ReleaseName",
                                                      g_variant_new("(s)", m_name.c_str()), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, nullptr);
        if (reply != nullptr)
            g_variant_unref(reply);
        g_main_loop_quit(m_loop);
    }

    // Runs the handler on the serving thread. Callers must not hold m_mutex: a handler that calls
    // set_label or set_tooltip would lock it a second time and hang.
    void post(std::string_view id) const {
        if (m_options.on_event)
            m_options.on_event(id);
    }

    bool has_pixmap() const { return is_square_rgba(m_options.icon_rgba, m_options.icon_size); }

    // The icon in the item's pixel format, ARGB, 32 bits in network byte order:
    // the picture as given and, for a host that draws it smaller, the picture
    // scaled down to the panel sizes below it, largest first.
    GVariant* icon_pixmap() const {
        GVariantBuilder pixmaps;
        g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
        const int size = m_options.icon_size;
        if (has_pixmap()) {
            auto add = [&](int side, std::span<const std::uint8_t> rgba) {
                const std::vector<std::uint8_t> argb = rgba_to_argb_network(rgba);
                // The bytes are copied into the value, so the converted vector may end with the
                // lambda.
                GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
                g_variant_builder_add(&pixmaps, "(ii@ay)", side, side, bytes);
            };
            add(size, m_options.icon_rgba);
            // Sizes at or above the given one are passed over, so the picture is never enlarged or
            // sent twice: a 32 pixel icon yields 32, 24, 22 and 16, while a 16 pixel one yields
            // just itself.
            for (const int side : kPanelSizes)
                if (side < size)
                    add(side, scale_square_rgba(m_options.icon_rgba, size, side));
        }
        return g_variant_builder_end(&pixmaps);
    }

    // Fills the four parts of the tooltip type: no icon name, no pictures, the text as the title
    // and an empty description. The lock keeps set_tooltip from changing the string while it is
    // copied.
    GVariant* tooltip() {
        const std::scoped_lock lock(m_mutex);
        GVariantBuilder none;
        g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
        return g_variant_new("(sa(iiay)ss)", "", &none, m_options.tooltip.c_str(), "");
    }

    static GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                      GError**, gpointer data) {
        auto* self = static_cast<StatusNotifierIcon*>(data);
        const std::string_view property(name);
        if (property == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (property == "Id")
            return g_variant_new_string("marovela-launcher");
        if (property == "Title")
            return g_variant_new_string("Marovela Launcher");
        if (property == "Status")
            return g_variant_new_string("Active");
        if (property == "WindowId")
            return g_variant_new_int32(0);
        // Exactly one of IconName and IconPixmap carries an icon: the name is empty when there is
        // a picture, and the picture array is empty when there is none.
        if (property == "IconName")
            return g_variant_new_string(self->has_pixmap() ? "" : kFallbackIconName);
        if (property == "IconPixmap")
            return self->icon_pixmap();
        if (property == "ToolTip")
            return self->tooltip();
        if (property == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (property == "Menu")
            return g_variant_new_object_path(kMenuPath);
        // GDBus asks only for properties named in the XML, and those all have a branch above. One
        // added there needs a branch here too.
        return nullptr;
    }

    static void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                             GDBusMethodInvocation* invocation, gpointer data) {
        // A left click activates the item; the menu opens from the host on a right
        // click by itself, and the other gestures do nothing here.
        if (std::string_view(method) == "Activate")
            static_cast<StatusNotifierIcon*>(data)->post(kTrayIconClicked);
        // Each method is answered, also those that do nothing, or the host would wait for its
        // timeout. The reply is empty because the XML declares no output values.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                      GError**, gpointer) {
        const std::string_view property(name);
        if (property == "Version")
            return g_variant_new_uint32(3);
        if (property == "TextDirection")
            return g_variant_new_string("ltr");
        if (property == "Status")
            return g_variant_new_string("normal");
        if (property == "IconThemePath")
            return g_variant_new_strv(nullptr, 0);
        return nullptr;
    }

    // Item ids: 0 the root, then 1, 2, ... for the menu's rows in order.
    GVariant* item_properties(int id) const {
        GVariantBuilder props;
        g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
        if (id == 0) {
            g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        } else {
            const TrayMenuItem& item = m_options.menu[static_cast<std::size_t>(id - 1)];
            if (item.id.empty()) {
                g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
            } else {
                g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(item.label.c_str()));
                g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
                g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
            }
        }
        return g_variant_builder_end(&props);
    }

    // Describes one node with its children. The menu is one level deep, so only the root has any:
    // with three rows, parent 0 gives children 1, 2 and 3, while parent 2 gives row 2 with an
    // empty list. Needs the lock and a valid id, like item_properties.
    GVariant* layout(int parent) const {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        if (parent == 0) {
            for (std::size_t i = 0; i < m_options.menu.size(); ++i) {
                const int id = static_cast<int>(i) + 1;
                GVariantBuilder none;
                g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
                g_variant_builder_add(&children, "v",
                                      g_variant_new("(i@a{sv}av)", id, item_properties(id), &none));
            }
        }
        return g_variant_new("(i@a{sv}av)", parent, item_properties(parent), &children);
    }

    // The upper bound is inclusive because rows count from 1: three rows make 0 to 3 valid. It may
    // be asked without the lock, since the number of rows never changes after construction.
    bool valid_id(int id) const { return id >= 0 && static_cast<std::size_t>(id) <= m_options.menu.size(); }

    // Acts on clicks alone; hover and open notices are dropped, as are the root and unknown ids.
    // The row's own id is copied under the lock and posted after its release, so the handler is
    // free to relabel the menu. A separator has an empty id and posts nothing.
    void menu_event(int id, std::string_view kind) {
        if (kind != "clicked" || id <= 0 || !valid_id(id))
            return;
        std::string clicked;
        {
            const std::scoped_lock lock(m_mutex);
            clicked = m_options.menu[static_cast<std::size_t>(id - 1)].id;
        }
        if (!clicked.empty())
            post(clicked);
    }

    static void on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<StatusNotifierIcon*>(data);
        const std::string_view name(method);
        if (name == "GetLayout") {
            gint32 parent = 0, depth = 0;
            // The requested depth and property names are not used: the reply holds the full
            // properties and every row, which a menu of one level keeps small.
            g_variant_get(parameters, "(ii^a&s)", &parent, &depth, nullptr);
            const std::scoped_lock lock(self->m_mutex);
            if (!self->valid_id(parent)) {
                g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.NoSuchItem",
                                                           "no such menu item");
                return;
            }
            // The lock is still held here, so the revision and the layout in the reply belong
            // together.
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(u@(ia{sv}av))", self->m_revision, self->layout(parent)));
        } else if (name == "GetGroupProperties") {
            GVariantIter* ids = nullptr;
            g_variant_get(parameters, "(ai^a&s)", &ids, nullptr);
            GVariantBuilder out;
            g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
            gint32 id = 0;
            {
                const std::scoped_lock lock(self->m_mutex);
                // Unknown ids are left out of the reply rather than failing the whole request, so
                // one stale id doesn't cost the host the other rows.
                while (g_variant_iter_next(ids, "i", &id))
                    if (self->valid_id(id))
                        g_variant_builder_add(&out, "(i@a{sv})", id, self->item_properties(id));
            }
            g_variant_iter_free(ids);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
        } else if (name == "GetProperty") {
            gint32 id = 0;
            const gchar* property = nullptr;
            g_variant_get(parameters, "(i&s)", &id, &property);
            GVariant* value = nullptr;
            {
                const std::scoped_lock lock(self->m_mutex);
                if (self->valid_id(id)) {
                    GVariant* props = self->item_properties(id);
                    // The lookup gives an owned reference to the value itself, out of its variant
                    // wrapper, so it outlives the property set released on the next line.
                    value = g_variant_lookup_value(props, property, nullptr);
                    // The set is floating and goes into no container here; sinking it first turns
                    // it into an ordinary reference that the unref can free.
                    g_variant_unref(g_variant_ref_sink(props));
                }
            }
            if (value == nullptr) {
                g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.NoSuchProperty",
                                                           "no such menu item property");
                return;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            g_variant_unref(value);
        } else if (name == "Event") {
            gint32 id = 0;
            const gchar* kind = nullptr;
            g_variant_get(parameters, "(i&svu)", &id, &kind, nullptr, nullptr);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            self->menu_event(id, kind);
        } else if (name == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            GVariantBuilder missing;
            g_variant_builder_init(&missing, G_VARIANT_TYPE("ai"));
            // Known events are kept, with copies of their kinds, until the reply has gone out, so
            // slow handlers don't hold up the host. Unknown ids are returned to it: with three
            // rows, events for 2, 9 and 3 report 9 as missing and then run 2 and 3 in that order.
            std::vector<std::pair<int, std::string>> taken;
            gint32 id = 0;
            const gchar* kind = nullptr;
            while (g_variant_iter_next(events, "(i&svu)", &id, &kind, nullptr, nullptr)) {
                if (self->valid_id(id))
                    taken.emplace_back(id, kind);
                else
                    g_variant_builder_add(&missing, "i", id);
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &missing));
            for (const auto& [event_id, event_kind] : taken)
                self->menu_event(event_id, event_kind);
        } else if (name == "AboutToShow") {
            // False tells the host that its copy of the menu needs no refresh before opening;
            // changes are announced by LayoutUpdated when they happen.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else if (name == "AboutToShowGroup") {
            GVariantBuilder none, errors;
            g_variant_builder_init(&none, G_VARIANT_TYPE("ai"));
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &none, &errors));
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       "unknown method");
        }
    }

    // Shared by all icons of the process and atomic, so icons started on different threads still
    // get different names.
    static inline std::atomic<int> s_count{0};

    TrayIconOptions m_options;  // the tooltip and the labels change under m_mutex
    // Guarded by m_mutex, like the labels whose version it counts.
    guint32 m_revision = 1;
    GDBusConnection* m_bus = nullptr;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusNodeInfo* m_item_info = nullptr;
    GDBusNodeInfo* m_menu_info = nullptr;
    guint m_item_id = 0;
    guint m_menu_id = 0;
    guint m_watch = 0;
    bool m_watcher_seen = false;  // serving thread only
    std::string m_name;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready_signal;
    bool m_ready = false;
    // Empty means that serving began. Written once by the serving thread before m_ready is set,
    // and read only after that.
    std::string m_start_error;
};

}  // namespace

std::expected<std::unique_ptr<TrayIcon>, std::string> create_tray_icon(TrayIconOptions options) {
    auto icon = std::make_unique<StatusNotifierIcon>(std::move(options));
    // On failure the half-started icon is destroyed on return. If the watcher refused the
    // registration, the serving thread is already running by then, and the destructor stops it and
    // takes the objects and the name off the bus.
    if (auto started = icon->start(); !started)
        return std::unexpected(started.error());
    return icon;
}

}  // namespace marovela::platform
