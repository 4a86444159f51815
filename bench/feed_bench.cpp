// Reading and converting a release feed at the 4 MiB size limit, against a plain
// JSON parse of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "native/model/parse_feed.hpp"

namespace {

using marovela::parse_feed;

constexpr std::size_t kFeedLimit = 4 * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

const char* const kPlatforms[] = {"windows-x64", "windows-arm64", "macos-arm64", "macos-x64", "linux-x64",
                                  "linux-arm64"};
const char* const kSuffixes[] = {".msi", "-portable.zip", "-vst3.zip", ".dmg", ".AppImage", ".deb", ".tar.gz"};

// Builds 64 lower-case hex characters, the length of a SHA-256 digest, without hashing anything.
// Modulo 16 the two multipliers act as 1 and 7, so digit i is (seed + 7 * i) % 16: seed 1 gives
// "18f6...". The same seed always gives the same text, which keeps the feed identical between
// runs.
std::string hex_digest(std::size_t seed) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < 64; ++i)
        hex.push_back(digits[(seed * 2654435761u + i * 40503u) % 16]);
    return hex;
}

// Release notes as the maker writes them: headings, lists, escapes and accents.
std::string release_notes(std::size_t app, std::size_t lines) {
    std::string notes = "## What\\u2019s new\\n\\n";
    for (std::size_t i = 0; i < lines; ++i) {
        notes += "- Improved the \\\"sound engine\\\" for preset " + std::to_string(app * 100 + i) +
                 ": lower latency, caf\\u00e9-style warmth and fewer clicks when switching banks.\\n";
    }
    return notes;
}

// Appends one "id":{...} member with no comma around it; make_feed places the separators. Index 5
// gives version 2.5.3 and, being a multiple of 5, a prerelease.
void append_app(std::string& out, std::size_t index) {
    const std::string id = "marovela-app-" + std::to_string(index);
    const std::string version = std::to_string(1 + index % 4) + "." + std::to_string(index % 10) + ".3";
    out += "\"" + id + "\":{\"latest_release\":{\"tag\":\"" + version + "\",\"name\":\"App " +
           std::to_string(index) + " " + version + "\",\"published_at\":\"2025-03-14T09:30:00Z\"," +
           "\"html_url\":\"https://downloads.example/releases/" + id + "/" + version +
           "\",\"prerelease\":" + (index % 5 == 0 ? "true" : "false") + ",\"notes_markdown\":\"" +
           release_notes(index, 60) + "\",\"assets\":[";
    // Runs from 1 to 168 inside the asset text (6 platforms * 7 suffixes * 4 builds), because the
    // comma test increments it first. The first asset is therefore 1048576 + 4099 = 1052675 bytes.
    // Staying below 1000 keeps the seeds index * 1000 + count distinct between apps.
    std::size_t count = 0;
    for (const char* platform : kPlatforms) {
        for (const char* suffix : kSuffixes) {
            for (std::size_t build = 0; build < 4; ++build) {
                if (count++ != 0)
                    out += ",";
                const std::string name = id + "-" + version + "-" + platform + "-b" + std::to_string(build) + suffix;
                out += "{\"name\":\"" + name + "\",\"size_bytes\":" + std::to_string(1048576 + count * 4099) +
                       ",\"download_url\":\"https://downloads.example/" + id + "/" + version + "/" + name +
                       "\",\"sha256\":\"" + hex_digest(index * 1000 + count) + "\"}";
            }
        }
    }
    // Closes the assets array, the latest_release object and the app's own object, in that order.
    out += "]}}";
}

// Appends one complete object; the caller writes the comma between neighbours.
void append_notice(std::string& out, std::size_t index) {
    out += "{\"title\":\"Notice " + std::to_string(index) + ": new sound banks \\u2014 ready\",\"body\":\"";
    for (int i = 0; i < 6; ++i)
        out += "Two new piano sound banks are ready to download from the launcher. ";
    out += "\",\"maybe_web_link\":\"https://downloads.example/news/" + std::to_string(index) +
           "\",\"created_at\":\"2025-03-01T08:00:00Z\"}";
}

// A feed of just under 4 MiB: many apps with full asset lists and long notes,
// renames, announcements and alerts.
std::string make_feed() {
    std::string renames = "\"app_renames\":[";
    for (std::size_t i = 0; i < 50; ++i) {
        // The comma goes before each element except the first, since JSON allows none after the
        // last.
        renames += (i ? "," : "");
        renames += "{\"old_name\":\"Wenda App " + std::to_string(i) + "\",\"old_name_lower\":\"wenda app " +
                   std::to_string(i) + "\",\"new_name\":\"Marovela \\u03A3ynth " + std::to_string(i) +
                   "\",\"new_name_lower\":\"marovela \\u03C3ynth " + std::to_string(i) +
                   "\",\"description\":\"Same app, new name.\",\"renamed_at\":\"2025-01-20T12:00:00Z\"}";
    }
    renames += "]";
    std::string notices = "\"important_notices\":{\"announcements\":[";
    for (std::size_t i = 0; i < 400; ++i) {
        notices += (i ? "," : "");
        append_notice(notices, i);
    }
    notices += "],\"alerts\":[";
    for (std::size_t i = 0; i < 100; ++i) {
        notices += (i ? "," : "");
        // Starting at 1000 keeps alert titles and links apart from the announcements, which use 0
        // to 399.
        append_notice(notices, 1000 + i);
    }
    notices += "]}";

    const std::string head = "{\"release_info\":{\"last_fetched\":\"2025-03-14T10:00:00Z\",\"apps\":{";
    // The two braces close apps and release_info, which head left open; the last one closes the
    // root object.
    const std::string tail = "}}," + renames + "," + notices + "}";
    std::string apps;
    std::string next;
    // Has no count of its own: each app adds bytes, so the size check below must end the loop.
    for (std::size_t index = 0;; ++index) {
        next.clear();
        append_app(next, index);
        // The 1 stands for the comma. It is counted for the first app too, which needs none, so
        // the result can only come out shorter than the limit. An app that doesn't fit is dropped
        // whole, which keeps the JSON complete.
        if (head.size() + apps.size() + 1 + next.size() + tail.size() > kFeedLimit)
            break;
        if (index != 0)
            apps += ",";
        apps += next;
    }
    return head + apps + tail;
}

// Built and checked on the first call, then shared by both benchmarks, so they read the same
// bytes. main calls it before running them, which keeps the building out of the timings.
const std::string& feed_document() {
    static const std::string document = [] {
        std::string made = make_feed();
        // With exceptions turned off, a failed parse gives a discarded value instead of throwing.
        // Stopping here prevents timing a quick refusal as if it were a full read.
        if (!parse_feed(made) || nlohmann::json::parse(made, nullptr, false).is_discarded()) {
            std::fprintf(stderr, "the generated feed does not read\n");
            std::abort();
        }
        return made;
    }();
    return document;
}

void read_and_convert(benchmark::State& state) {
    const std::string& document = feed_document();
    for (auto _ : state) {
        auto feed = parse_feed(document);
        // Keeps the compiler from dropping a result nobody uses. The feed is also destroyed inside
        // the loop, so freeing it counts towards the time.
        benchmark::DoNotOptimize(feed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void plain_json_parse(benchmark::State& state) {
    const std::string& document = feed_document();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(document);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

// Keeps the mean real time of each benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // OO_None turns off colour and tabular counters in the console output.
    SummaryReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Skips aggregate rows such as mean or median, which appear when repetitions are asked
            // for; the last plain run of a name wins. The adjusted time is per iteration in the
            // run's own unit, so 12.5 ms is divided by 1000 and stored as 0.0125 s.
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("parse_feed", read_and_convert)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nlohmann::json::parse", plain_json_parse)->Unit(benchmark::kMillisecond);
    // Removes the library's own flags from argv, so whatever remains is reported as unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const double mib = static_cast<double>(feed_document().size()) / kMiB;
    std::printf("feed document: %.2f MiB\n", mib);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The keys must match the names registered above.
    const auto feed = reporter.m_seconds.find("parse_feed");
    const auto plain = reporter.m_seconds.find("nlohmann::json::parse");
    // A benchmark filter can leave either one out; there is then nothing to compare, and that
    // isn't an error.
    if (feed == reporter.m_seconds.end() || plain == reporter.m_seconds.end())
        return 0;
    // Seconds per document become milliseconds per MiB: 0.04 s for 4 MiB is 10 ms.
    std::printf("parse_feed:            %.2f ms per MiB\n", feed->second * 1000.0 / mib);
    std::printf("nlohmann::json::parse: %.2f ms per MiB\n", plain->second * 1000.0 / mib);
    std::printf("ratio:                 %.2f\n", feed->second / plain->second);
    return 0;
}
