// Refusing hostile nesting: 32 MiB documents of nothing but nested arrays or
// objects, handed to each reader of outside or stored JSON. Prints the slowest
// refusal of each reader and the memory the refusals took beyond the documents
// (goal: well under a second, and a few MiB at most).
#include "native/account/account_answers.hpp"
#include "native/banks/bank_list.hpp"
#include "native/model/installed.hpp"
#include "native/model/json_reading.hpp"
#include "native/model/raw_feed.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace marovela;

constexpr std::size_t kDocumentBytes = 32 * 1024 * 1024;
constexpr int kRounds = 20;

struct Document {
    const char* name;
    std::string text;
};

struct Reader {
    const char* name;
    std::function<bool(const std::string&)> refuses;
};

// The documents: opening brackets only; arrays closed again; objects nested
// through one member each, left open.
std::vector<Document> make_documents() {
    std::vector<Document> documents;
    documents.push_back({"open arrays", std::string(kDocumentBytes, '[')});
    documents.push_back({"closed arrays", std::string(kDocumentBytes / 2, '[') + std::string(kDocumentBytes / 2, ']')});
    std::string objects;
    objects.reserve(kDocumentBytes);
    while (objects.size() + 5 <= kDocumentBytes)
        objects += R"({"k":)";
    documents.push_back({"open objects", std::move(objects)});
    return documents;
}

std::vector<Reader> make_readers() {
    return {
        {"generic document", [](const std::string& text) { return !parse_json_document(text); }},
        {"release feed", [](const std::string& text) { return !read_raw_response(text); }},
        {"bank list", [](const std::string& text) { return !read_bank_list(text, kPianoAppId, "1.5.0"); }},
        {"installed.json", [](const std::string& text) { return !parse_installed(text); }},
        {"account answer", [](const std::string& text) { return !read_session_answer(200, text); }},
    };
}

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main() {
    const std::vector<Document> documents = make_documents();
    const std::vector<Reader> readers = make_readers();
    const double before = peak_mib();

    bool all_refused = true;
    double slowest = 0;
    for (const Reader& reader : readers) {
        for (const Document& document : documents) {
            double worst = 0;
            for (int round = 0; round < kRounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                const bool refused = reader.refuses(document.text);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                worst = std::max(worst, seconds);
                all_refused = all_refused && refused;
            }
            slowest = std::max(slowest, worst);
            std::printf("%-17s %-14s slowest of %d: %9.3f ms\n", reader.name, document.name, kRounds, worst * 1000.0);
        }
    }
    const double after = peak_mib();
    std::printf("documents: %zu bytes each; peak memory %.1f MiB with the documents alone, %.1f MiB after the "
                "refusals (%.1f MiB more)\n",
                kDocumentBytes, before, after, after - before);
    std::printf("slowest refusal: %.3f ms\n", slowest * 1000.0);
    if (!all_refused) {
        std::printf("a reader accepted a hostile document\n");
        return 1;
    }
    return 0;
}
