// Reads the top level of a release-feed document through the JSON reader's event
// interface: the top-level shape is checked as the events arrive, the three known
// fields are built into generic values and every other member is only checked for
// well-formedness, so a document is read in one pass without building what is
// thrown away.
#include "native/model/feed_document_reader.hpp"

#include "native/model/json_reading.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace marovela {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 3> kFieldKeys = {"release_info", "app_renames", "important_notices"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A byte iterator that publishes how far the JSON reader has read, so that the
// event handler can say where a failure happened.
class TrackingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    TrackingIterator(const char* at, const char** published) : m_at(at), m_published(published) {}

    reference operator*() const { return *m_at; }
    TrackingIterator& operator++() {
        ++m_at;
        *m_published = m_at;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const TrackingIterator& a, const TrackingIterator& b) { return a.m_at == b.m_at; }

private:
    const char* m_at = nullptr;
    const char** m_published = nullptr;
};

// Line (1-based) and column (bytes read on that line) of a byte offset.
ReadError error_at(std::string message, std::string_view bytes, std::size_t offset) {
    const std::string_view read = bytes.substr(0, std::min(offset, bytes.size()));
    const std::size_t lines = static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
    const std::size_t line_start = read.rfind('\n') == std::string_view::npos ? 0 : read.rfind('\n') + 1;
    return ReadError{std::move(message), lines + 1, read.size() - line_start};
}

// The JSON reader's own messages start with an internal tag such as
// "[json.exception.parse_error.101] "; the rest describes the fault.
std::string reader_description(const char* what) {
    const std::string_view text = what;
    const std::size_t tag_end = text.starts_with('[') ? text.find("] ") : std::string_view::npos;
    return std::string(tag_end == std::string_view::npos ? text : text.substr(tag_end + 2));
}

class TopLevelHandler {
public:
    TopLevelHandler(std::string_view bytes, const char* const* read_up_to)
        : m_bytes(bytes), m_read_up_to(read_up_to) {}

    bool null() { return scalar(json(nullptr), "null"); }
    bool boolean(bool value) { return scalar(json(value), "boolean"); }
    bool number_integer(json::number_integer_t value) { return scalar(json(value), "integer"); }
    bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value), "integer"); }
    bool number_float(json::number_float_t value, const std::string&) { return scalar(json(value), "number"); }
    bool string(json::string_t& value) { return scalar(json(std::move(value)), "string"); }
    bool binary(json::binary_t&) { return fail("binary values are not JSON text"); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& key) {
        if (m_depth == 1)
            return choose_top_level_member(key);
        if (m_target != kSkip)
            m_member_slot = &m_stack.back()->get_ref<json::object_t&>()[std::move(key)];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        return fail(reader_description(error.what()));
    }

    FeedFieldValues take_fields() { return std::move(m_fields); }
    ReadError take_error() { return std::move(m_error); }

private:
    static constexpr std::size_t kSkip = kFieldKeys.size();

    bool scalar(json value, const char* kind) {
        if (m_depth == 0)
            return fail(std::string("invalid type: ") + kind + ", expected struct RawResponse");
        if (m_depth == 1 && m_top_is_array && !next_top_level_element())
            return false;
        if (m_target != kSkip)
            place(std::move(value));
        return true;
    }

    bool open(json::value_t kind) {
        if (m_depth == 0) {
            m_top_is_array = kind == json::value_t::array;
            m_depth = 1;
            return true;
        }
        if (m_depth >= kMaxJsonNesting)
            return fail("recursion limit exceeded");
        if (m_depth == 1 && m_top_is_array && !next_top_level_element())
            return false;
        ++m_depth;
        if (m_target != kSkip)
            m_stack.push_back(place(json(kind)));
        return true;
    }

    bool close() {
        --m_depth;
        if (m_depth >= 1 && m_target != kSkip)
            m_stack.pop_back();
        return true;
    }

    bool choose_top_level_member(std::string_view key) {
        const auto known = std::find(kFieldKeys.begin(), kFieldKeys.end(), key);
        m_target = static_cast<std::size_t>(known - kFieldKeys.begin());
        if (m_target == kSkip)
            return true;
        if (m_seen[m_target])
            return fail("duplicate field `" + std::string(key) + "`");
        m_seen[m_target] = true;
        return true;
    }

    bool next_top_level_element() {
        if (m_elements == kFieldKeys.size())
            return fail("invalid length 4, expected struct RawResponse with at most 3 elements");
        m_target = m_elements++;
        return true;
    }

    // Stores a value where the JSON text puts it: as a field's whole value, as
    // the next array element, or under the key just read (a later occurrence of
    // a key replaces an earlier one).
    json* place(json value) {
        if (m_stack.empty()) {
            m_fields[m_target] = std::move(value);
            return &m_fields[m_target];
        }
        if (auto* array = m_stack.back()->get_ptr<json::array_t*>()) {
            array->push_back(std::move(value));
            return &array->back();
        }
        *m_member_slot = std::move(value);
        return m_member_slot;
    }

    bool fail(std::string message) {
        const auto offset = static_cast<std::size_t>(*m_read_up_to - m_bytes.data());
        m_error = error_at(std::move(message), m_bytes, offset);
        return false;
    }

    std::string_view m_bytes;
    const char* const* m_read_up_to;
    FeedFieldValues m_fields;
    ReadError m_error;
    std::size_t m_depth = 0;  // containers open at the current point
    bool m_top_is_array = false;
    std::size_t m_elements = 0;  // top-level array elements met so far
    std::size_t m_target = kSkip;  // the field being built, or kSkip
    std::array<bool, kFieldKeys.size()> m_seen{};
    std::vector<json*> m_stack;  // the open containers of the field being built
    json* m_member_slot = nullptr;
};

}  // namespace

std::expected<FeedFieldValues, ReadError> read_feed_fields(std::string_view bytes) {
    // The JSON reader would skip a byte-order mark silently; the feed is plain
    // JSON text, which has none.
    if (bytes.starts_with(kByteOrderMark))
        return std::unexpected(ReadError{"expected value, found a byte-order mark", 1, 1});
    // The JSON reader takes a NUL byte for the end of the input and would accept
    // whatever follows one after the document. JSON text has no raw NUL anywhere
    // (inside strings it must be escaped), so its first one ends the reading.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        return std::unexpected(error_at("unexpected NUL byte", bytes, nul + 1));

    const char* read_up_to = bytes.data();
    TopLevelHandler handler(bytes, &read_up_to);
    const TrackingIterator first(bytes.data(), &read_up_to);
    const TrackingIterator last(bytes.data() + bytes.size(), &read_up_to);
    if (!json::sax_parse(first, last, &handler, json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false))
        return std::unexpected(handler.take_error());
    return handler.take_fields();
}

}  // namespace marovela
