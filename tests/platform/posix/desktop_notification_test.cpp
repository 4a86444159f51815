// Desktop notifications over the session bus, against a stand-in notification
// service that records each call. Runs only on the private bus that ctest starts
// with dbus-run-session (MAROVELA_PRIVATE_BUS=1), never on a user's own bus.
#include "platform/desktop.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marovela::platform {
namespace {

// GDBus checks incoming arguments against this description before it calls the handler, so on_call
// can unpack them without testing their types. The argument types here, the format string in
// on_call and the "(u)" of the reply must change together.
constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method></interface></node>)";

// Owns the notification service's name on a thread of its own and records calls.
class StandInNotifications {
public:
    // Returns only once serve() has asked for the name, so a test can send right after
    // construction. The predicate covers a thread that is ready before the wait begins, as well as
    // spurious wakeups.
    StandInNotifications() {
        m_thread = std::thread([this] { serve(); });
        std::unique_lock lock(m_mutex);
        m_ready_signal.wait(lock, [this] { return m_ready; });
    }
    // Quitting makes g_main_loop_run return in serve(), which then releases its objects. The join
    // must finish before the members are destroyed, because the thread uses them until it ends.
    ~StandInNotifications() {
        g_main_loop_quit(m_loop);
        m_thread.join();
    }

    // Returns a copy made under the lock, as on_call appends from the service's thread.
    std::vector<std::string> calls() {
        const std::scoped_lock lock(m_mutex);
        return m_calls;
    }

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        gint32 timeout = 0;
        // The & forms borrow strings owned by parameters, which is why they are copied into the
        // record below. The actions and hints are passed over by giving nullptr for them.
        g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr,
                      &timeout);
        auto* server = static_cast<StandInNotifications*>(self);
        {
            // The call is recorded before the reply goes out, so a sender that has its answer will
            // find the call in calls().
            const std::scoped_lock lock(server->m_mutex);
            // The icon comes after the body here, unlike in the call itself. An empty icon and a
            // timeout of -1 therefore end the record with "||-1".
            server->m_calls.push_back(std::string(app) + "|" + summary + "|" + body + "|" + icon + "|" +
                                      std::to_string(timeout));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7U));
    }

    void serve() {
        GMainContext* context = g_main_context_new();
        // GDBus runs the handlers of a registered object in the context that was the thread's
        // default at registration. Pushing this one first is what brings on_call to the loop
        // below.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        static const GDBusInterfaceVTable vtable{&StandInNotifications::on_call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        // The object is registered before the name is requested, so a caller that can see the name
        // also finds the Notify method behind it.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4U), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
        if (reply != nullptr)
            g_variant_unref(reply);
        {
            // Set under the mutex so that the constructor can't miss the signal between its check
            // and its wait. The lock also makes m_loop, written earlier, visible to the thread
            // that later quits it.
            const std::scoped_lock lock(m_mutex);
            m_ready = true;
        }
        m_ready_signal.notify_all();
        g_main_loop_run(m_loop);
        g_dbus_node_info_unref(info);
        g_object_unref(bus);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready_signal;
    bool m_ready = false;
    GMainLoop* m_loop = nullptr;
    std::vector<std::string> m_calls;
};

// Only the exact value "1" counts. The null check comes first because a std::string can't be built
// from a null pointer.
bool on_private_bus() {
    const char* flag = std::getenv("MAROVELA_PRIVATE_BUS");
    return flag != nullptr && std::string(flag) == "1";
}

TEST(DesktopNotification, ReachesTheServiceWithTheAppNameAndNothingElseSet) {
    if (!on_private_bus())
        GTEST_SKIP() << "needs the private session bus of dbus-run-session";
    {
        const auto missing = show_desktop_notification("Marovela Launcher", "title", "body");
        ASSERT_FALSE(missing.has_value()) << "no service on the bus yet";
        EXPECT_NE(missing.error().find("org.freedesktop.Notifications"), std::string::npos) << missing.error();
    }
    StandInNotifications server;
    ASSERT_TRUE(show_desktop_notification("Marovela Launcher", "Update ready", "Piano 2.0 is available").has_value());
    // Empty texts must still arrive as a call of their own, recorded as four bars between the app
    // name and -1.
    ASSERT_TRUE(show_desktop_notification("Marovela Launcher", "", "").has_value());
    EXPECT_EQ(server.calls(), (std::vector<std::string>{"Marovela Launcher|Update ready|Piano 2.0 is available||-1",
                                                       "Marovela Launcher||||-1"}));
}

}  // namespace
}  // namespace marovela::platform
