// The Linux tray icon on a private session bus, against a stand-in tray host
// (org.kde.StatusNotifierWatcher) that records the icon's registration and then
// acts as a desktop would: it reads the item and its menu, clicks the icon and
// the menu's rows. Runs only on the bus that ctest starts with dbus-run-session
// (MAROVELA_PRIVATE_BUS=1), never on a user's own bus.
#include "platform/tray_icon.hpp"

#include "support/patience.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace marovela::platform {
namespace {

// GDBus checks incoming calls against this description. A registration therefore reaches on_call
// with exactly one string, and with a single method and a single property neither callback has to
// look at the name it was called with.
constexpr const char* kWatcherXml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface></node>)";

// Unset or anything other than exactly "1" means no, and the tests ask this before they touch a
// bus.
bool tray_on_private_bus() {
    const char* flag = std::getenv("MAROVELA_PRIVATE_BUS");
    return flag != nullptr && std::string(flag) == "1";
}

// A connection of its own, so the host is a different bus client from the icon.
GDBusConnection* own_connection() {
    // g_bus_get would hand out one connection shared by the whole process, so the address is
    // looked up and opened directly instead.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // The message bus flag makes GDBus say hello to the bus and get a unique name; without it the
    // connection couldn't own a name or call other clients. The caller owns the result, and closes
    // and releases it.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    return bus;
}

// The tray host: owns the watcher's name on a thread of its own and records
// every registration; a desktop with a watcher but no host answers false.
class StandInWatcher {
public:
    // Returns only after serve() has asked for the watcher's name, so a test may create an icon on
    // the next line. The thread starts in the body, when all members already exist.
    explicit StandInWatcher(bool host_registered) : m_host_registered(host_registered) {
        m_thread = std::thread([this] { serve(); });
        std::unique_lock lock(m_mutex);
        // The condition also covers a thread that was ready before this wait began, whose
        // notification would otherwise be missed.
        m_signal.wait(lock, [this] { return m_ready; });
    }
    ~StandInWatcher() {
        // The quit runs as a callback inside the loop, not from this thread. serve() reports ready
        // just before g_main_loop_run, and a direct quit landing in that gap would be forgotten
        // when the loop starts, leaving the join below waiting for good.
        g_main_context_invoke(m_context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, m_loop);
        // serve() uses the members until its last line, so they may not be destroyed before it has
        // ended.
        m_thread.join();
    }

    // Gives a copy made under the lock, as the host's thread may append at any moment.
    std::vector<std::string> registered() {
        const std::scoped_lock lock(m_mutex);
        return m_registered;
    }

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
        const gchar* service = nullptr;
        // The & borrows the text from the parameters instead of copying it; emplace_back below
        // makes the copy that outlives this call.
        g_variant_get(parameters, "(&s)", &service);
        auto* watcher = static_cast<StandInWatcher*>(self);
        {
            const std::scoped_lock lock(watcher->m_mutex);
            watcher->m_registered.emplace_back(service);
        }
        // The record is made before the answer goes out, so a caller that waited for the answer
        // finds its registration in the list. A null value answers with an empty tuple.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                                 gpointer self) {
        return g_variant_new_boolean(static_cast<StandInWatcher*>(self)->m_host_registered);
    }

    void serve() {
        m_context = g_main_context_new();
        // GDBus delivers an object's calls to the context that is the thread's default when the
        // object is registered. This must therefore come before the registration below, or the
        // callbacks would go to the global context, which nothing here runs.
        g_main_context_push_thread_default(m_context);
        m_loop = g_main_loop_new(m_context, FALSE);
        GDBusConnection* bus = own_connection();
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
        static const GDBusInterfaceVTable vtable{&StandInWatcher::on_call, &StandInWatcher::on_property, nullptr, {}};
        // The object is in place before the name is requested, so whoever sees the name also finds
        // the watcher behind it.
        const guint object = g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0],
                                                               &vtable, this, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4U), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
        if (reply != nullptr)
            g_variant_unref(reply);
        {
            // m_context and m_loop were written before this point, so the constructor's wait on
            // the same mutex also makes them visible to the destructor.
            const std::scoped_lock lock(m_mutex);
            m_ready = true;
        }
        m_signal.notify_all();
        g_main_loop_run(m_loop);
        g_dbus_connection_unregister_object(bus, object);
        // The bus takes the name back when its owner's connection closes. That lets a later
        // StandInWatcher claim it again, as the panel restart below does.
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_dbus_node_info_unref(info);
        g_main_loop_unref(m_loop);
        // Has to happen on the thread that pushed the context, and before the last reference to it
        // goes.
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    // Fixed before the thread starts, so on_property reads it without the lock.
    const bool m_host_registered;
    std::thread m_thread;
    // Guards m_ready and m_registered, the two members that both threads use while the host runs.
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_ready = false;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::vector<std::string> m_registered;
};

// What the icon handed its handler, from the icon's own thread.
class Handled {
public:
    // The returned function keeps a pointer to this object, so a Handled must outlive the icons
    // that use it; the tests declare it before them.
    std::function<void(std::string_view)> handler() {
        return [this](std::string_view id) {
            const std::scoped_lock lock(m_mutex);
            m_ids.emplace_back(id);
            m_signal.notify_all();
        };
    }
    // Waits until `count` ids arrived (or a while has passed) and answers them all.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(m_mutex);
        // When time runs out the ids so far are still returned, so a missing click shows up as a
        // failed comparison and not as a hang. Surplus ids that are already there are returned
        // too.
        m_signal.wait_for(lock, testing::kPatience, [&] { return m_ids.size() >= count; });
        return m_ids;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<std::string> m_ids;
};

// The desktop's side of the conversation.
class Desktop {
public:
    // Speaks to the icon through the bus as a separate client, under the service name the icon
    // registered.
    explicit Desktop(std::string service) : m_bus(own_connection()), m_service(std::move(service)) {}
    ~Desktop() {
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }

    // The caller owns the reply and must release it. A call that fails or takes longer than five
    // seconds marks the test as failed and gives null, so each user checks for null before
    // reading.
    GVariant* call(const char* path, const char* interface, const char* method, GVariant* parameters) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, m_service.c_str(), path, interface, method, parameters,
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, &error);
        if (reply == nullptr) {
            ADD_FAILURE() << method << ": " << (error != nullptr ? error->message : "no answer");
            g_clear_error(&error);
        }
        return reply;
    }

    GVariant* item_property(const char* name) {
        GVariant* reply = call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (reply == nullptr)
            return nullptr;
        GVariant* value = nullptr;
        // Properties.Get wraps its answer in a variant. Unpacking it gives a reference of its own,
        // so the reply can go while the value is passed on for the caller to release.
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    // The menu's rows as "label" or "-" for a separator, and the layout's revision.
    std::pair<std::vector<std::string>, guint32> menu() {
        const char* none[] = {nullptr};
        // Asks for everything below the root, at any depth. The array holds only its terminator,
        // so no property names are given and the answer isn't narrowed to some of them.
        GVariant* reply = call("/MenuBar", "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii^as)", 0, -1, none));
        std::vector<std::string> rows;
        guint32 revision = 0;
        if (reply == nullptr)
            return {rows, revision};
        GVariant* root = nullptr;
        // The root stays packed as a node of id, properties and children, which is why child 2
        // below is the list of rows.
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            // Rows travel as an array of variants, so each is unboxed before its properties, child
            // 1 of the node, can be read.
            GVariant* child = g_variant_get_variant(boxed);
            GVariant* props = g_variant_get_child_value(child, 1);
            const gchar* text = nullptr;
            // The type is looked at before the label, so a separator reads as "-" whatever else it
            // carries. A row with neither becomes "?", which keeps its place and fails the
            // comparison visibly. The text is borrowed from props and is copied into rows before
            // props is released.
            if (g_variant_lookup(props, "type", "&s", &text) && std::string(text) == "separator")
                rows.emplace_back("-");
            else if (g_variant_lookup(props, "label", "&s", &text))
                rows.emplace_back(text);
            else
                rows.emplace_back("?");
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(reply);
        return {rows, revision};
    }

    void click_row(int id) {
        if (GVariant* reply = call("/MenuBar", "com.canonical.dbusmenu", "Event",
                                   g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0U)))
            g_variant_unref(reply);
    }

    void activate() {
        if (GVariant* reply =
                call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 5, 5)))
            g_variant_unref(reply);
    }

    bool service_on_bus() {
        // The question goes to the bus itself, so it can be asked after the icon has gone. It
        // bypasses call(), which would count a missing answer as a test failure; here that reads
        // as not owned.
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner",
                                                      g_variant_new("(s)", m_service.c_str()), G_VARIANT_TYPE("(b)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned == TRUE;
    }

private:
    GDBusConnection* m_bus;
    std::string m_service;
};

TrayIconOptions launcher_options(Handled& handled) {
    TrayIconOptions options;
    // 2 x 2 pixels: red, green, blue, and half-transparent white.
    options.icon_rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    options.icon_size = 2;
    options.tooltip = "Marovela Launcher";
    // An empty entry is a separator. Separators take up a row id like any other entry, so quit,
    // the sixth entry, has id 6.
    options.menu = {{"show", "Show Marovela Launcher"}, {"check", "Check for Updates"}, {},
                    {"website", "Visit the Marovela website"}, {}, {"quit", "Quit Marovela Launcher"}};
    options.on_event = handled.handler();
    return options;
}

TEST(StatusNotifierTray, WithoutATrayHostThereIsNoIcon) {
    if (!tray_on_private_bus())
        GTEST_SKIP() << "needs the private session bus of dbus-run-session";
    Handled handled;
    // Nobody owns the watcher's name on the bus at this point, which is the first of the two ways
    // to have no tray.
    const auto no_watcher = create_tray_icon(launcher_options(handled));
    ASSERT_FALSE(no_watcher.has_value());
    EXPECT_EQ(no_watcher.error(), "this desktop has no tray host");

    StandInWatcher watcher(false);
    const auto no_host = create_tray_icon(launcher_options(handled));
    ASSERT_FALSE(no_host.has_value()) << "a watcher that shows nothing is no tray";
    EXPECT_EQ(no_host.error(), "this desktop has no tray host");
    // The icon has to ask for a host before it registers; a registration followed by a refusal
    // would leave an entry here.
    EXPECT_TRUE(watcher.registered().empty());
}

TEST(StatusNotifierTray, RegistersWithTheHostAndAnswersItsClicks) {
    if (!tray_on_private_bus())
        GTEST_SKIP() << "needs the private session bus of dbus-run-session";
    // Optional, so that the host can be destroyed and built anew in the middle of the test.
    std::optional<StandInWatcher> watcher(std::in_place, true);
    Handled handled;
    auto icon = create_tray_icon(launcher_options(handled));
    ASSERT_TRUE(icon.has_value()) << icon.error();
    const std::vector<std::string> registered = watcher->registered();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].rfind("org.kde.StatusNotifierItem-", 0), 0u) << registered[0];

    Desktop desktop(registered[0]);
    GVariant* menu_path = desktop.item_property("Menu");
    ASSERT_NE(menu_path, nullptr);
    EXPECT_STREQ(g_variant_get_string(menu_path, nullptr), "/MenuBar");
    g_variant_unref(menu_path);

    GVariant* pixmaps = desktop.item_property("IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
    gint32 width = 0, height = 0;
    GVariant* bytes = nullptr;
    g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
    gsize size = 0;
    // The pointer leads into bytes, which is therefore released only after the comparison.
    const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // Alpha moves from last to first in each pixel: the half-transparent white 255, 255, 255, 128
    // becomes 128, 255, 255, 255, and red 255, 0, 0, 255 becomes 255, 255, 0, 0.
    EXPECT_EQ(std::vector<guint8>(argb, argb + size),
              (std::vector<guint8>{255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255}))
        << "ARGB in network byte order";
    g_variant_unref(bytes);
    g_variant_unref(pixmaps);

    auto [rows, revision] = desktop.menu();
    EXPECT_EQ(rows, (std::vector<std::string>{"Show Marovela Launcher", "Check for Updates", "-",
                                              "Visit the Marovela website", "-", "Quit Marovela Launcher"}));

    // A left click on the icon, then the rows: Show, a separator (nothing), an
    // id beyond the menu (nothing), the website and Quit.
    desktop.activate();
    // Ids count from 1 in menu order. The two clicks that should do nothing come before the
    // website's, so an id they wrongly produced would stand among the four compared below.
    desktop.click_row(1);
    desktop.click_row(3);
    desktop.click_row(42);
    desktop.click_row(4);
    desktop.click_row(6);
    EXPECT_EQ(handled.wait_for(4), (std::vector<std::string>{std::string(kTrayIconClicked), "show", "website", "quit"}));

    (*icon)->set_label("quit", "Beenden");
    (*icon)->set_label("check", "Check for Updates");
    auto [relabelled, later] = desktop.menu();
    EXPECT_EQ(relabelled.back(), "Beenden");
    EXPECT_EQ(relabelled[1], "Check for Updates");
    // Two labels were set above, but "check" got the text it already had, so the revision rises by
    // one and not by two.
    EXPECT_EQ(later, revision + 1) << "only a changed label is a new layout";

    (*icon)->set_tooltip("Marovela Launcher · 2 updates available");
    GVariant* tooltip = desktop.item_property("ToolTip");
    ASSERT_NE(tooltip, nullptr);
    const gchar* title = nullptr;
    // The null pointers skip the icon name, the pictures and the last text; the title is borrowed
    // from tooltip and compared before that is released.
    g_variant_get(tooltip, "(&sa(iiay)&ss)", nullptr, nullptr, &title, nullptr);
    EXPECT_STREQ(title, "Marovela Launcher · 2 updates available");
    g_variant_unref(tooltip);

    GVariant* named = desktop.item_property("IconName");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(g_variant_get_string(named, nullptr), "") << "the picture is the icon";
    g_variant_unref(named);

    // The panel restarts: its new watcher learns of the icon again.
    watcher.reset();
    watcher.emplace(true);
    // The icon registers again by itself, with no call of the test's to wait for, so the list is
    // polled until it fills or patience runs out. In the second case the comparison below fails.
    for (auto start = std::chrono::steady_clock::now();
         watcher->registered().empty() && std::chrono::steady_clock::now() - start < testing::kPatience;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(watcher->registered(), std::vector<std::string>{registered[0]});

    icon->reset();
    // Asked once and without waiting, so the name must already be off the bus when the handle's
    // reset returns.
    EXPECT_FALSE(desktop.service_on_bus()) << "the icon leaves the tray with its handle";

    // Without a picture the desktop's generic program icon stands in.
    TrayIconOptions bare = launcher_options(handled);
    bare.icon_rgba.clear();
    auto plain = create_tray_icon(std::move(bare));
    ASSERT_TRUE(plain.has_value()) << plain.error();
    // The restarted host has now recorded two registrations, the first icon's and this one's; the
    // last is the new icon.
    Desktop second(watcher->registered().back());
    GVariant* fallback = second.item_property("IconName");
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(g_variant_get_string(fallback, nullptr), "application-x-executable");
    g_variant_unref(fallback);
    GVariant* none = second.item_property("IconPixmap");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(g_variant_n_children(none), 0u);
    g_variant_unref(none);
}

TEST(StatusNotifierTray, OffersThePictureAtThePanelSizesBelowIt) {
    if (!tray_on_private_bus())
        GTEST_SKIP() << "needs the private session bus of dbus-run-session";
    StandInWatcher watcher(true);
    Handled handled;
    // 64 x 64: opaque green with a transparent left half.
    TrayIconOptions options = launcher_options(handled);
    options.icon_size = 64;
    options.icon_rgba.clear();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            options.icon_rgba.insert(options.icon_rgba.end(), {0, 200, 0, static_cast<std::uint8_t>(x < 32 ? 0 : 255)});
    auto icon = create_tray_icon(std::move(options));
    ASSERT_TRUE(icon.has_value()) << icon.error();
    Desktop desktop(watcher.registered().at(0));
    GVariant* pixmaps = desktop.item_property("IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    std::vector<int> sides;
    for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
        gint32 width = 0, height = 0;
        GVariant* bytes = nullptr;
        g_variant_get_child(pixmaps, i, "(ii@ay)", &width, &height, &bytes);
        gsize size = 0;
        const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
        EXPECT_EQ(width, height);
        // Four bytes a pixel, so 16 x 16 must give 1024. This has to hold before the offsets below
        // are read, hence an assertion that ends the test.
        ASSERT_EQ(size, static_cast<gsize>(width) * height * 4) << width;
        // Each row: the transparent half, then opaque green, as A, R, G, B.
        const gsize last = static_cast<gsize>(width - 1) * 4;
        // Only alpha is checked on the first pixel, since the colour of a fully transparent one
        // can't be seen. The last pixel of the row must be pure green, so scaling may not blend
        // the transparent half into it; at width 16 it starts at byte 60.
        EXPECT_EQ(std::vector<guint8>(argb, argb + 1), std::vector<guint8>{0}) << width;
        EXPECT_EQ(std::vector<guint8>(argb + last, argb + last + 4), (std::vector<guint8>{255, 0, 200, 0})) << width;
        sides.push_back(width);
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);
    // The picture's own size leads the list, and nothing larger than the source is offered.
    EXPECT_EQ(sides, (std::vector<int>{64, 48, 32, 24, 22, 16})) << "largest first";
}

}  // namespace
}  // namespace marovela::platform
