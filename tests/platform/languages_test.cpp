// The system's preferred UI languages: the locale variables on POSIX hosts, the
// user's language list on Windows.
#include "platform/languages.hpp"

#include "platform/environment.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace marovela::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

#ifdef _WIN32
// The list depends on the machine the test runs on, so only its shape can be checked: at least one
// entry, and none of them empty.
TEST(PreferredUiLanguages, TheSystemListHasNamedEntries) {
    const std::vector<std::string> names = preferred_ui_languages();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) EXPECT_FALSE(name.empty());
}
#else
// Sets the four locale variables for one scope and restores them afterwards.
class LocaleVariables {
public:
    // The arguments follow the order of kNames, and std::nullopt stands for a variable that is not
    // set. Every variable is written, even the ones a test does not care about, so that the host's
    // own locale can't leak into the result.
    LocaleVariables(std::optional<std::string> language, std::optional<std::string> all,
                    std::optional<std::string> messages, std::optional<std::string> lang) {
        // The old values must be read before the first write, or the destructor would put the
        // test's values back instead of the host's.
        for (std::size_t i = 0; i < kNames.size(); ++i) m_saved[i] = environment_variable(kNames[i]);
        set_environment_variable("LANGUAGE", language);
        set_environment_variable("LC_ALL", all);
        set_environment_variable("LC_MESSAGES", messages);
        set_environment_variable("LANG", lang);
    }
    // The environment belongs to the whole process, so each test block ends its object before the
    // next block makes one. That way each object saves the host's values and not those of another
    // case.
    ~LocaleVariables() {
        for (std::size_t i = 0; i < kNames.size(); ++i) set_environment_variable(kNames[i], m_saved[i]);
    }
    // A copy would restore the same variables a second time, possibly over values set later.
    LocaleVariables(const LocaleVariables&) = delete;
    LocaleVariables& operator=(const LocaleVariables&) = delete;

private:
    // The index ties each name to its saved value in m_saved, so both arrays keep the same order
    // and length.
    static constexpr std::array<const char*, 4> kNames = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::optional<std::string>, 4> m_saved;
};

// Each of the first three blocks adds a stronger variable while the weaker ones stay set:
// LC_MESSAGES beats LANG, and LC_ALL beats both. The losers do not appear in the list at all.
TEST(PreferredUiLanguages, MessagesLocaleByPrecedence) {
    {
        LocaleVariables vars(std::nullopt, std::nullopt, std::nullopt, "de_DE.UTF-8");
        EXPECT_THAT(preferred_ui_languages(), ElementsAre("de_DE.UTF-8"));
    }
    {
        LocaleVariables vars(std::nullopt, std::nullopt, "fr_FR.UTF-8", "de_DE.UTF-8");
        EXPECT_THAT(preferred_ui_languages(), ElementsAre("fr_FR.UTF-8"));
    }
    {
        LocaleVariables vars(std::nullopt, "pl_PL.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8");
        EXPECT_THAT(preferred_ui_languages(), ElementsAre("pl_PL.UTF-8"));
    }
    {
        LocaleVariables vars(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        EXPECT_THAT(preferred_ui_languages(), IsEmpty());
    }
}

// LANGUAGE is split at the colons and the empty entry in "nl:de::ja_JP" is dropped; the locale
// itself follows as the last choice. With the locale C, or with no locale set, LANGUAGE is
// ignored.
TEST(PreferredUiLanguages, LanguageListComesFirstUnlessTheLocaleIsC) {
    {
        LocaleVariables vars("nl:de::ja_JP", std::nullopt, std::nullopt, "en_US.UTF-8");
        EXPECT_THAT(preferred_ui_languages(), ElementsAre("nl", "de", "ja_JP", "en_US.UTF-8"));
    }
    {
        LocaleVariables vars("de", std::nullopt, std::nullopt, "C");
        EXPECT_THAT(preferred_ui_languages(), ElementsAre("C"));
    }
    {
        LocaleVariables vars("de", std::nullopt, std::nullopt, std::nullopt);
        EXPECT_THAT(preferred_ui_languages(), IsEmpty());
    }
}
#endif

}  // namespace
}  // namespace marovela::platform
