#!/usr/bin/env python3
"""The batch check (cmake/Batches.cmake) on a small sample target
(tests/cmake/batch_check): two sources that each compile alone but can't share a
batch fail the build with the compiler's message, which names both files; a
clash that an edited header brings is caught by the next build; sources that
can share a batch, and a source compiled alone, pass.

  batch_check_test.py [--generator NAME]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'batch_check')
HEADER = '''
    #pragma once
    #include <ostream>
    namespace sample {
    struct Point { int x = 0; };
    }  // namespace sample
    '''

# Each case: what clashes, the first source, the second source, and the sources
# the failure must name (both, unless one source can share no batch at all).
CLASHES = [
    ('static functions', '''
        static int helper() { return 1; }
        int first() { return helper(); }
        ''', '''
        static int helper() { return 2; }
        int second() { return helper(); }
        '''),
    ('anonymous-namespace types', '''
        namespace { enum class Place { Grid }; }
        int first() { return static_cast<int>(Place::Grid); }
        ''', '''
        namespace { struct Place { int row; }; }
        int second() { return Place{2}.row; }
        '''),
    ('the same TEST name', '''
        #include <gtest/gtest.h>
        namespace { TEST(Sample, Works) { EXPECT_EQ(1, 1); } }
        ''', '''
        #include <gtest/gtest.h>
        namespace { TEST(Sample, Works) { EXPECT_EQ(2, 2); } }
        '''),
    ('gmock MATCHER', '''
        #include <gmock/gmock.h>
        namespace { MATCHER(IsEven, "") { return arg % 2 == 0; } }
        bool first() { return testing::Matches(IsEven())(2); }
        ''', '''
        #include <gmock/gmock.h>
        namespace { MATCHER(IsEven, "") { return (arg & 1) == 0; } }
        bool second() { return testing::Matches(IsEven())(4); }
        '''),
    ('an inline function with two bodies', '''
        inline int scale() { return 2; }
        int first() { return scale(); }
        ''', '''
        inline int scale() { return 3; }
        int second() { return scale(); }
        '''),
    ('a namespace-scope const std::string', '''
        #include <string>
        const std::string kTitle = "first";
        std::size_t first() { return kTitle.size(); }
        ''', '''
        #include <string>
        const std::string kTitle = "second";
        std::size_t second() { return kTitle.size(); }
        '''),
    ('a file-local function made by a macro', '''
        #define LOCAL_READER(name) static int name() { return 1; }
        LOCAL_READER(read_count)
        #undef LOCAL_READER
        int first() { return read_count(); }
        ''', '''
        #define COUNTER_OF(name) static int name() { return 2; }
        COUNTER_OF(read_count)
        #undef COUNTER_OF
        int second() { return read_count(); }
        '''),
    ('namespace aliases to two namespaces', '''
        namespace one { inline int value() { return 1; } }
        namespace pk = one;
        int first() { return pk::value(); }
        ''', '''
        namespace two { inline int number() { return 2; } }
        namespace pk = two;
        int second() { return pk::number(); }
        '''),
    ('operator<< in two anonymous namespaces', '''
        #include "shared.hpp"
        namespace sample { namespace {
        std::ostream& operator<<(std::ostream& out, const Point& point) { return out << point.x; }
        }
        void first(std::ostream& out) { out << Point{}; }
        }
        ''', '''
        #include "shared.hpp"
        namespace sample { namespace {
        std::ostream& operator<<(std::ostream& out, const Point& point) { return out << "x" << point.x; }
        }
        void second(std::ostream& out) { out << Point{}; }
        }
        '''),
    ('unnamed struct variables', '''
        namespace { struct { int count; } state; }
        int first() { return state.count; }
        ''', '''
        namespace { struct { bool open; } state; }
        bool second() { return state.open; }
        '''),
    ('typedef struct', '''
        typedef struct { int a; int b; } Pair;
        int first() { return Pair{1, 2}.b; }
        ''', '''
        typedef struct { double a; } Pair;
        double second() { return Pair{1.5}.a; }
        '''),
    ('__attribute__((unused)) static', '''
        __attribute__((unused)) static int spare() { return 1; }
        ''', '''
        __attribute__((unused)) static int spare() { return 2; }
        '''),
    ('a concept', '''
        #include <type_traits>
        template <class T> concept Small = sizeof(T) < 4;
        static_assert(Small<char>);
        ''', '''
        #include <type_traits>
        template <class T> concept Small = std::is_integral_v<T>;
        static_assert(Small<long>);
        '''),
    ('a function template at namespace scope', '''
        namespace { template <class T> T twice(T value) { return value + value; } }
        int first() { return twice(1); }
        ''', '''
        namespace { template <class T> T twice(T value) { return 2 * value; } }
        int second() { return twice(2); }
        '''),
    ('static decltype(auto)', '''
        static decltype(auto) value() { return 1; }
        int first() { return value(); }
        ''', '''
        static decltype(auto) value() { return 2L; }
        long second() { return value(); }
        '''),
    ('inline constexpr variables', '''
        inline constexpr int kLimit = 10;
        int first() { return kLimit; }
        ''', '''
        inline constexpr int kLimit = 20;
        int second() { return kLimit; }
        '''),
    ('a #define before namespace {', '''
        #define AREA(w, h) (w * h * kScale)
        namespace { constexpr int kScale = 2; }
        int first() { return AREA(2, 3); }
        #undef AREA
        ''', '''
        namespace { constexpr int kScale = 3; }
        int second() { return kScale; }
        '''),
    ('a macro left defined and defined again', '''
        #define GAP 4
        int first() { return GAP; }
        ''', '''
        #define GAP 8
        int second() { return GAP; }
        '''),
    ('a macro left defined and used as a name', '''
        #define width 640
        int first() { return width; }
        ''', '''
        struct Size { int width; };
        int second() { return Size{2}.width; }
        '''),
    ('a using-directive at namespace scope', '''
        #include <string>
        using namespace std;
        std::size_t first() { return string("a").size(); }
        ''', '''
        namespace { struct string { int n; }; }
        int second() { return string{1}.n; }
        '''),
    ('a class with a field of a file-local type', '''
        namespace { struct Counter { int n; }; }
        struct Holder { Counter counter; };
        int first() { return Holder{}.counter.n; }
        ''', '''
        int second() { return 2; }
        ''', ['first.cpp']),
]

# Sources that may share a batch: the same names in different named namespaces,
# members, locals, and a macro each undefines.
SHARING = ('''
    #include "shared.hpp"
    namespace sample::first { namespace { int helper() { return 1; } } }
    #define LOCAL_ONE 1
    struct First { int helper() const { return LOCAL_ONE; } };
    #undef LOCAL_ONE
    int first() { int count = sample::first::helper(); return count + First{}.helper(); }
    ''', '''
    #include "shared.hpp"
    namespace sample::second { namespace { int helper() { return 2; } } }
    #define LOCAL_ONE 2
    struct Second { int helper() const { return LOCAL_ONE; } };
    #undef LOCAL_ONE
    int second() { int count = sample::second::helper(); return count + Second{}.helper(); }
    ''')

# A clash that an edited header brings: the second source's own cell_space, and
# one the header then declares for all, which the first source includes.
HEADER_CLASH = ('''
    #include "shared.hpp"
    int first() { return sample::Point{}.x; }
    ''', '''
    namespace sample {
    namespace { float cell_space(float points) { return points * 2; } }
    float second() { return cell_space(4); }
    }  // namespace sample
    ''', '''
    void cell_space(double points);
    ''')

ALONE = '''
    static int helper() { return 3; }
    int alone() { return helper(); }
    '''


class Sample:
    def __init__(self, work, generator):
        self.sources = os.path.join(work, 'sources')
        self.build = os.path.join(work, 'build')
        os.makedirs(self.sources)
        self.write(*SHARING)
        self.run('cmake', '-S', SAMPLE, '-B', self.build, '-G', generator, f'-DSAMPLE_SOURCES={self.sources}')

    def write(self, first, second, header=HEADER, alone=ALONE):
        for name, text in (('first.cpp', first), ('second.cpp', second), ('shared.hpp', header), ('alone.cpp', alone)):
            path = os.path.join(self.sources, name)
            text = textwrap.dedent(text).lstrip()
            old = open(path).read() if os.path.exists(path) else None
            if text != old:
                with open(path, 'w') as out:
                    out.write(text)

    def run(self, *command):
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return done.returncode, done.stdout

    def build_target(self, target):
        return self.run('cmake', '--build', self.build, '--target', target)


def names(output, file):
    """Whether the compiler's message names the sample's source at a line."""
    return re.search(rf'/sources/{re.escape(file)}:\d+', output) is not None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--generator', default='Ninja')
    options = parser.parse_args()
    faults = []
    work = tempfile.mkdtemp(prefix='batch-check-')
    try:
        sample = Sample(work, options.generator)

        def expect_pass(case):
            status, output = sample.build_target('sample')
            if status != 0:
                faults.append(f'{case}: the sources alone do not compile:\n{output}')
                return False
            status, output = sample.build_target('sample_batch_check')
            if status != 0:
                faults.append(f'{case}: the check failed:\n{output}')
                return False
            return True

        def expect_clash(case, files):
            status, output = sample.build_target('sample')
            if status != 0:
                faults.append(f'{case}: the sources alone do not compile:\n{output}')
                return
            status, output = sample.build_target('sample_batch_check')
            if status == 0:
                faults.append(f'{case}: the check passed')
            elif not all(names(output, file) for file in files):
                faults.append(f'{case}: the check does not name {" and ".join(files)}:\n{output}')

        expect_pass('sources that can share a batch')
        sample.write(SHARING[0] + 'static int helper() { return 1; }\n', SHARING[1])
        expect_pass('a clash of a source compiled alone')
        for case in CLASHES:
            what, first, second = case[:3]
            sample.write(first, second)
            expect_clash(what, case[3] if len(case) > 3 else ['first.cpp', 'second.cpp'])

        first, second, declaration = HEADER_CLASH
        sample.write(first, second)
        if expect_pass('before the header declares a clashing name'):
            sample.write(first, second, header=HEADER.replace('}  // namespace sample', declaration + '}'))
            expect_clash('a name an edited header declares', ['second.cpp', 'shared.hpp'])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for fault in faults:
        print(f'FAIL: {fault}')
    if faults:
        return 1
    print('batch check: every planted clash failed the check, naming its files; '
          'sources that can share a batch pass')
    return 0


if __name__ == '__main__':
    sys.exit(main())
