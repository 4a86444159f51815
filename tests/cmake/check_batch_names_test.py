#!/usr/bin/env python3
"""The batch check (cmake/check_batch_names.py) against small planted sources: it
names both files and the name of every clash, and leaves alone what can share a
batch.

  check_batch_names_test.py <path of check_batch_names.py>
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = None

# Each case: its sources (name -> text; a name ending in .hpp is a header, the
# rest are the target's sources, in this order), the faults the check names, one
# line each without the leading "batch names: ", and options.
# Two sources whose file-local names depend on the platform they are read for.
CONDITIONAL_SOURCES = {
    'a.cpp': '''
        namespace m {
        namespace {
        #ifdef _WIN32
        constexpr wchar_t kClassName[] = L"Tray";
        #else
        constexpr char kDisplay[] = "tray";
        #endif
        }
        }
        ''',
    'b.cpp': '''
        namespace m {
        namespace {
        #if defined(_WIN32) && !defined(SOMETHING_ELSE)
        constexpr wchar_t kClassName[] = L"Window";
        #elif defined(__linux__)
        constexpr char kDisplay[] = "window";
        #endif
        }
        }
        ''',
}

CASES = [
    ('types, constants and functions of anonymous namespaces', {
        'a.cpp': '''
            namespace m::ui {
            namespace {
            enum class Place { Grid, Table };
            const ImVec2 kSmall(900, 560);
            float space(float points) { return points; }
            }  // namespace
            }  // namespace m::ui
            ''',
        'b.cpp': '''
            namespace m::ui {
            namespace {
            enum class Place { Settings, List };
            const ImVec2 kSmall(900, 560);
            }  // namespace
            void draw() { space(2); }
            }  // namespace m::ui
            ''',
        'c.cpp': '''
            namespace m {
            namespace ui {
            namespace {
            void space(int points) {}
            }
            }
            }
            ''',
    }, [
        'a.cpp:4 and b.cpp:4 both define the file-local name m::ui::Place',
        'a.cpp:5 and b.cpp:5 both define the file-local name m::ui::kSmall',
        'a.cpp:6 and c.cpp:5 both define the file-local name m::ui::space',
    ]),
    ('static and const names at namespace scope, aliases and enumerators', {
        'a.cpp': '''
            namespace m {
            static int helper(int value) { return value; }
            constexpr std::string_view kTarget = "launcher";
            using Kind = AccountError::Kind;
            enum { kTopBar = 1, kMain = 2 };
            struct Collector : Receiver {};
            }
            ''',
        'b.cpp': '''
            namespace m {
            static void helper();
            const std::string kTarget = "launcher";
            using Kind = AttemptOutcome::Kind;
            constexpr std::uint64_t kSettings = 11, kMain = 21;
            struct Collector final : Receiver {
                int received = 0;
            };
            }
            ''',
    }, [
        'a.cpp:3 and b.cpp:3 both define the file-local name m::helper',
        'a.cpp:4 and b.cpp:4 both define the file-local name m::kTarget',
        'a.cpp:5 and b.cpp:5 both define the file-local name m::Kind',
        'a.cpp:6 and b.cpp:6 both define the file-local name m::kMain',
        'a.cpp:7 and b.cpp:7 both define the file-local name m::Collector',
    ]),
    ('names that can share a batch', {
        'a.cpp': '''
            #include <vector>
            #define LOCAL_MACRO 1
            namespace m::ui {
            namespace {
            constexpr int kTarget = 1;
            using Strings = std::vector<std::string>;
            using i18n::t;
            struct Sized { int size = 0; void grow(); };
            int twice(int value);
            int twice(double value);
            int twice(int value) { return value * 2; }
            Point origin(Rect r = {0, 0, 10, 10}) { return {r.x, r.y}; }
            }  // namespace
            Widget::Widget(int a) : m_a{a}, m_b(2) { int count = 3; }
            std::string_view package_kind_name(PackageKind kind) { return "msi"; }
            TEST(Suite, Name) { int count = 1; }
            }  // namespace m::ui
            #undef LOCAL_MACRO
            using namespace std::chrono_literals;
            ''',
        'b.cpp': '''
            namespace m::net {
            namespace {
            constexpr int kTarget = 2;
            }
            }
            namespace m::ui {
            namespace {
            using Strings = std::vector<std::string>;
            using i18n::t;
            struct Other { int size = 0; void grow(); };
            #if 0
            int twice(int value) { return value; }
            #endif
            }  // namespace
            std::string_view package_kind_name(InstallKind kind) { return "portable"; }
            void Other::grow() { int count = 2; ++size; }
            TEST(Suite, Other) { int count = 1; }
            }  // namespace m::ui
            #define OTHER_MACRO 2
            ''',
    }, []),
    ('a macro left defined and a using-directive reach the sources after them', {
        'a.cpp': '''
            #define FFFD "\\xEF\\xBF\\xBD"
            namespace m {
            using namespace m::testing;
            }
            ''',
        'b.cpp': '''
            namespace m {
            const char* replacement() { return FFFD; }
            }
            ''',
    }, [
        'a.cpp:2 defines the macro FFFD and leaves it defined, and b.cpp uses that name',
        'a.cpp:4 has `using namespace m::testing;` at namespace scope, which reaches the sources after it in a batch',
    ]),
    ('a class that other sources may see, derived from a file-local one', {
        'a.cpp': '''
            namespace m::windows {
            namespace {
            template <typename... Interfaces>
            class Counted : public Interfaces... {};
            struct Helper {};
            }  // namespace
            namespace detail {
            class AccessRoot final : public Counted<IRawElementProviderSimple> {};
            }
            namespace {
            class Inner : public Counted<IUnknown> {};
            }
            struct Plain : Base { Helper helper; };
            }
            ''',
    }, [
        'a.cpp:9 derives AccessRoot, a class outside the anonymous namespace, from the file-local Counted, which '
        'GCC refuses once the source is one of a batch (-Wsubobject-linkage)',
    ]),
    ('a file-local name that another source gets from a header or defines for all', {
        'text.hpp': '''
            namespace m::text {
            std::string_view trim(std::string_view text, std::string_view blanks = " ");
            }
            ''',
        'status.hpp': '''
            #pragma once
            namespace m::ui {
            void status_line(const Status& status);
            }
            ''',
        'nested.hpp': '''
            #include "status.hpp"
            ''',
        'a.cpp': '''
            namespace m::text {
            namespace {
            std::string_view trim(std::string_view text) { return text; }
            }
            }
            ''',
        'b.cpp': '''
            #include "text.hpp"
            #include "nested.hpp"
            namespace m {
            std::string_view package_kind_label(PackageKind kind) { return "msi"; }
            }
            ''',
        'c.cpp': '''
            namespace m::ui {
            namespace {
            void status_line(float height) {}
            }
            }
            namespace m {
            static std::string_view package_kind_label(PackageKind kind) { return "zip"; }
            }
            ''',
        'd.cpp': '''
            #include "status.hpp"
            namespace m::ui {
            namespace {
            void status_line(int height) {}
            }
            }
            ''',
    }, [
        'a.cpp:4 defines the file-local name m::text::trim, which text.hpp:3 (included by b.cpp) declares for all',
        'c.cpp:4 defines the file-local name m::ui::status_line, which status.hpp:4 (included by b.cpp) declares '
        'for all',
        'c.cpp:8 defines the file-local name m::package_kind_label, which b.cpp:5 declares for all',
        'c.cpp:4 and d.cpp:5 both define the file-local name m::ui::status_line',
    ]),
    ('a using-declaration, and the names after a default argument in braces', {
        'socket.hpp': 'namespace m { class Connection {}; }\n',
        'a.cpp': '#include "socket.hpp"\n',
        'b.cpp': '''
            namespace m {
            namespace {
            using testing::Connection;
            Point origin(Rect r = {0, 0, 10, 10}) { return {r.x, r.y}; }
            constexpr int kSettings = 11;
            }
            }
            ''',
        'c.cpp': '''
            namespace m {
            enum : int { kSettings = 1 };
            }
            ''',
    }, [
        'b.cpp:4 defines the file-local name m::Connection, which socket.hpp:1 (included by a.cpp) declares for all',
        'b.cpp:6 and c.cpp:3 both define the file-local name m::kSettings',
    ]),
    ('Windows sources and #if branches are read as the Windows compiler reads them', CONDITIONAL_SOURCES,
     ['a.cpp:5 and b.cpp:5 both define the file-local name m::kClassName'], {'windows': True}),
    ('the same sources on Linux', CONDITIONAL_SOURCES,
     ['a.cpp:7 and b.cpp:7 both define the file-local name m::kDisplay']),
    ('a source compiled on its own is not checked', {
        'a.cpp': 'namespace m { namespace { int k0[] = {1}; } }\n',
        'b.cpp': 'namespace m { namespace { int k0[] = {2}; } }\n',
    }, [], {'alone': ['b.cpp']}),
    ('names in comments, strings and raw strings are no names', {
        'a.cpp': '''
            // static int helper();
            namespace m {
            const char* kText = R"(namespace { int helper(); })";
            const char* kQuoted = "static int helper();";
            /* namespace { int helper(); } */
            }
            ''',
        'b.cpp': '''
            namespace m {
            namespace {
            int helper() { return '}'; }
            }
            }
            ''',
    }, []),
]


def run_check(folder, sources, options):
    listing = os.path.join(folder, 'target.txt')
    alone = options.get('alone', [])
    with open(listing, 'w', encoding='utf-8') as out:
        out.write(f'[target] planted\n[base] {folder}\n[includes]\n{folder}\n[sources]\n')
        out.write(''.join(f'{name}\n' for name in sources if name not in alone))
        out.write('[alone]\n' + ''.join(f'{name}\n' for name in alone))
    stamp = os.path.join(folder, 'checked')
    command = [sys.executable, '-B', CHECK, '--list', listing, '--root', folder, '--stamp', stamp]
    if options.get('windows'):
        command.append('--windows')
    ran = subprocess.run(command, capture_output=True, text=True, check=False)
    return ran, os.path.exists(stamp)


class CheckBatchNames(unittest.TestCase):
    def test_cases(self):
        for case in CASES:
            title, files, expected = case[:3]
            options = case[3] if len(case) > 3 else {}
            with self.subTest(title), tempfile.TemporaryDirectory() as folder:
                for name, text in files.items():
                    with open(os.path.join(folder, name), 'w', encoding='utf-8') as out:
                        out.write(textwrap.dedent(text))
                sources = [name for name in files if not name.endswith('.hpp')]
                ran, stamped = run_check(folder, sources, options)
                faults = [line.removeprefix('batch names: ').removesuffix('.')
                          for line in ran.stderr.splitlines() if 'fault(s) in the sources of' not in line]
                self.assertEqual(sorted(faults), sorted(expected), ran.stderr)
                if expected:
                    self.assertEqual(ran.returncode, 1)
                    self.assertIn(f'{len(expected)} fault(s) in the sources of planted', ran.stderr)
                    self.assertFalse(stamped, 'a failed check leaves no stamp, so that the build runs it again')
                else:
                    self.assertEqual(ran.returncode, 0, ran.stderr)
                    self.assertTrue(stamped)


if __name__ == '__main__':
    CHECK = sys.argv.pop(1)
    unittest.main()
