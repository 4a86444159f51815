// Choosing the proxy from the environment and from the Internet Settings values.
#include "native/net/system_proxy.hpp"

#include "native/net/log_targets.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <map>

namespace marovela {
namespace {

using platform::HttpProxy;
using platform::MemoryRegistry;
using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

const RegistryKey kSettings{RegistryRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"};

TEST(ProxyServer, ParsesTheValueForms) {
    const std::vector<std::pair<std::string, std::optional<ProxyAddress>>> cases = {
        {"proxy:8080", ProxyAddress{"proxy", 8080}},
        {"http=a:1;https=b:2", ProxyAddress{"b", 2}},
        {"http=a:1;ftp=c:3", ProxyAddress{"a", 1}},
        {" HTTPS=b:2 ;http=a:1", ProxyAddress{"b", 2}},
        {"HTTPS = b:2;http=a:1", ProxyAddress{"a", 1}},  // blanks split the pieces too
        {"ftp=c:3;socks=d:4", std::nullopt},
        {"https=;http=a:1", std::nullopt},  // the https piece decides, though empty
        {"https=/;http=a:1", std::nullopt},
        {"http://proxy:3128/", ProxyAddress{"proxy", 3128}},
        {"HTTP://proxy:3128", ProxyAddress{"proxy", 3128}},
        {"https://proxy:3128", std::nullopt},
        {"socks://proxy:1080", std::nullopt},
        {"bare-host", ProxyAddress{"bare-host", std::nullopt}},
        {":8080", std::nullopt},
        {"a:1:2", std::nullopt},
        {"proxy:65536", std::nullopt},
        {"proxy:65535", ProxyAddress{"proxy", 65535}},
        {"user@proxy:1", std::nullopt},
        {"proxy:1/path", std::nullopt},
        {"[::1]:8888", ProxyAddress{"[::1]", 8888}},
        {"[::1]", ProxyAddress{"[::1]", std::nullopt}},
        {"[::1:8888", std::nullopt},
        {"[::1]x", std::nullopt},
        {"first:1 second:2", ProxyAddress{"first", 1}},
        {" ; ", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(parse_proxy_server(value), expected) << "'" << value << "'";
}

class RegistryProxy : public ::testing::Test {
protected:
    std::vector<std::string> logs() const {
        std::vector<std::string> lines;
        for (const auto& record : m_capture.records()) {
            EXPECT_EQ(record.target, kProxyLogTarget);
            lines.push_back((record.level == platform::LogLevel::Info ? "info: " : "warn: ") + record.message);
        }
        return lines;
    }
    void set(std::string_view name, const RegistryValue& value) { ASSERT_TRUE(registry.write(kSettings, name, value)); }

    MemoryRegistry registry;

private:
    testing::LogCapture m_capture;
};

TEST_F(RegistryProxy, BuildsAnHttpProxyWithTheLoopbackBypassList) {
    set("ProxyEnable", RegistryValue::dword(1));
    set("ProxyServer", RegistryValue::string("proxy:8080"));
    auto proxy = proxy_from_registry(registry);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->scheme, "http");
    EXPECT_EQ(proxy->host, "proxy");
    EXPECT_EQ(proxy->port, 8080);
    EXPECT_EQ(proxy->bypass, (std::vector<std::string>{"localhost", "127.0.0.1", "[::1]"}));
    EXPECT_EQ(logs(), std::vector<std::string>{"info: HTTP proxy: HTTP proxy:8080 (from Windows proxy settings)"});
}

TEST_F(RegistryProxy, AddsTheOverridesAfterTheLoopbackNames) {
    set("ProxyEnable", RegistryValue::dword(1));
    set("ProxyServer", RegistryValue::string("proxy"));
    set("ProxyOverride", RegistryValue::string("<local>;*.intranet; 10.*;<LOCAL>"));
    auto proxy = proxy_from_registry(registry);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->port, 80);
    EXPECT_EQ(proxy->bypass, (std::vector<std::string>{"localhost", "127.0.0.1", "[::1]", "*.intranet", "10.*"}));
}

TEST_F(RegistryProxy, NeedsAnEnabledDoubleWord) {
    struct Case {
        std::optional<RegistryValue> enable;
        bool used;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {RegistryValue::dword(0), false},
        {RegistryValue::string("1"), false},
        {RegistryValue{RegistryType::Dword, {1, 0}}, false},
        {RegistryValue{RegistryType::Qword, {1, 0, 0, 0, 0, 0, 0, 0}}, false},
        {RegistryValue{RegistryType::DwordBigEndian, {0, 0, 0, 1}}, true},
        {RegistryValue::dword(7), true},
    };
    for (const auto& c : cases) {
        MemoryRegistry fresh;
        ASSERT_TRUE(fresh.write(kSettings, "ProxyServer", RegistryValue::string("proxy:1")));
        if (c.enable) {
            ASSERT_TRUE(fresh.write(kSettings, "ProxyEnable", *c.enable));
        }
        EXPECT_EQ(proxy_from_registry(fresh).has_value(), c.used);
    }
}

TEST_F(RegistryProxy, GivesNoneWithoutAUsableServerValue) {
    set("ProxyEnable", RegistryValue::dword(1));
    EXPECT_FALSE(proxy_from_registry(registry).has_value());
    set("ProxyServer", RegistryValue::dword(5));
    EXPECT_FALSE(proxy_from_registry(registry).has_value());
    set("ProxyServer", RegistryValue::string("socks=d:4"));
    EXPECT_FALSE(proxy_from_registry(registry).has_value());
    EXPECT_TRUE(logs().empty());
}

struct FakeEnvironment {
    std::map<std::string, std::string, std::less<>> values;
    EnvironmentReader reader() const {
        return [this](std::string_view name) -> std::optional<std::string> {
            auto found = values.find(name);
            if (found == values.end())
                return std::nullopt;
            return found->second;
        };
    }
};

TEST(EnvironmentProxy, TakesTheFirstUsableVariableInOrder) {
    FakeEnvironment env;
    env.values = {{"http_proxy", "http://low:1"}, {"HTTPS_PROXY", "not a proxy address"}, {"https_proxy", "secure:3128"}};
    auto proxy = proxy_from_environment(env.reader());
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, "secure");
    EXPECT_EQ(proxy->port, 3128);
    EXPECT_EQ(proxy->scheme, "http");

    env.values["ALL_PROXY"] = "http://[::1]/";
    proxy = proxy_from_environment(env.reader());
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, "[::1]");
    EXPECT_EQ(proxy->port, 80);
}

TEST(EnvironmentProxy, ParsesAddressesWithTheirSchemesAndDefaultPorts) {
    struct Case {
        std::string text;
        std::optional<HttpProxy> expected;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"socks5h://[::1]", HttpProxy{"socks5h", "[::1]", 1080, {}}, "SOCKS5h"},
        {"SOCKS4A://p:9", HttpProxy{"socks4a", "p", 9, {}}, "SOCKS4a"},
        {"https://p.example", HttpProxy{"https", "p.example", 443, {}}, "HTTPS"},
        {"p.example:3128", HttpProxy{"http", "p.example", 3128, {}}, "HTTP"},
        {"not a proxy address", std::nullopt, ""},
        {"http://p/path", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto proxy = parse_proxy_address(c.text);
        ASSERT_EQ(proxy.has_value(), c.expected.has_value()) << c.text;
        if (!proxy)
            continue;
        EXPECT_EQ(proxy->scheme, c.expected->scheme);
        EXPECT_EQ(proxy->host, c.expected->host);
        EXPECT_EQ(proxy->port, c.expected->port);
        EXPECT_EQ(proxy_protocol_label(proxy->scheme), c.label);
    }
}

TEST(EnvironmentProxy, ReadsTheBypassListFromNoProxyFirst) {
    FakeEnvironment env;
    env.values = {{"HTTP_PROXY", "http://p.example"}, {"no_proxy", "lower.example"}};
    auto proxy = proxy_from_environment(env.reader());
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->port, 80);
    EXPECT_EQ(proxy->bypass, std::vector<std::string>{"lower.example"});

    env.values["NO_PROXY"] = "a.example, .b.example,,*";
    proxy = proxy_from_environment(env.reader());
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->bypass, (std::vector<std::string>{"a.example", ".b.example", "*"}));
}

TEST(EnvironmentProxy, RefusesAddressesWithCredentialsOrUnknownSchemes) {
    FakeEnvironment env;
    env.values = {{"ALL_PROXY", "http://user:secret@p:1"}, {"HTTPS_PROXY", "ftp://p:21"}};
    EXPECT_FALSE(proxy_from_environment(env.reader()).has_value());
}

}  // namespace
}  // namespace marovela

namespace marovela {
namespace {

TEST(SystemRegistryProxy, ReadsTheInternetSettingsOfThisSystem) {
    auto& registry = platform::system_registry();
    const auto saved_enable = registry.read(kSettings, "ProxyEnable");
    const auto saved_server = registry.read(kSettings, "ProxyServer");
    ASSERT_TRUE(registry.write(kSettings, "ProxyEnable", RegistryValue::dword(1)));
    ASSERT_TRUE(registry.write(kSettings, "ProxyServer", RegistryValue::string("http=a:1;https=b:2")));
    auto proxy = proxy_from_registry(registry);
    auto restore = [&](std::string_view name, const std::optional<RegistryValue>& value) {
        if (value)
            (void)registry.write(kSettings, name, *value);
        else
            (void)registry.remove(kSettings, name);
    };
    restore("ProxyEnable", saved_enable);
    restore("ProxyServer", saved_server);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, "b");
    EXPECT_EQ(proxy->port, 2);
}

}  // namespace
}  // namespace marovela

namespace marovela {
namespace {

// A registry that counts how often it is read.
class CountingRegistry final : public platform::Registry {
public:
    std::optional<RegistryValue> read(const RegistryKey& key, std::string_view name) const override {
        ++reads;
        return inner.read(key, name);
    }
    std::vector<std::string> subkeys(const RegistryKey& key) const override { return inner.subkeys(key); }
    std::expected<void, std::string> write(const RegistryKey& key, std::string_view name,
                                           const RegistryValue& value) override {
        return inner.write(key, name, value);
    }
    std::expected<void, std::string> remove(const RegistryKey& key, std::string_view name) override {
        return inner.remove(key, name);
    }

    MemoryRegistry inner;
    mutable int reads = 0;
};

TEST(SystemProxy, PrefersTheEnvironmentAndThenLeavesTheRegistryUnread) {
    CountingRegistry registry;
    ASSERT_TRUE(registry.write(kSettings, "ProxyEnable", RegistryValue::dword(1)));
    ASSERT_TRUE(registry.write(kSettings, "ProxyServer", RegistryValue::string("windows-proxy:8080")));
    FakeEnvironment env;
    env.values = {{"HTTPS_PROXY", "http://env-proxy:3128"}, {"NO_PROXY", "intranet.example"}};

    testing::LogCapture logs;
    auto proxy = system_proxy(env.reader(), registry);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, "env-proxy");
    EXPECT_EQ(proxy->port, 3128);
    EXPECT_EQ(proxy->bypass, std::vector<std::string>{"intranet.example"});
    EXPECT_EQ(registry.reads, 0);
    const auto records = logs.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::LogLevel::Info);
    EXPECT_EQ(records[0].target, kProxyLogTarget);
    EXPECT_EQ(records[0].message, "HTTP proxy: HTTP env-proxy:3128 (from environment variables)");
}

TEST(SystemProxy, FallsBackToTheWindowsSettingsAndElseConnectsDirectly) {
    CountingRegistry registry;
    FakeEnvironment env;
    env.values = {{"HTTP_PROXY", "user:secret@env-proxy:1"}};  // refused, so the registry decides
    EXPECT_FALSE(system_proxy(env.reader(), registry).has_value());
    EXPECT_GT(registry.reads, 0);

    ASSERT_TRUE(registry.write(kSettings, "ProxyEnable", RegistryValue::dword(1)));
    ASSERT_TRUE(registry.write(kSettings, "ProxyServer", RegistryValue::string("windows-proxy:8080")));
    auto proxy = system_proxy(env.reader(), registry);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, "windows-proxy");
    EXPECT_EQ(proxy->port, 8080);
}

}  // namespace
}  // namespace marovela
