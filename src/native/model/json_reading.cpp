// Whole-document JSON reading that refuses repeated members and deep nesting.
#include "native/model/json_reading.hpp"

#include <limits>
#include <utility>
#include <vector>

namespace marovela {
namespace {

using nlohmann::json;

// Builds the document from the JSON reader's events. Any event may stop the
// reading at once: a repeated member where that is not allowed, or a container
// that would open deeper than kMaxJsonNesting, ends it before another byte is read.
class DocumentBuilder {
public:
    explicit DocumentBuilder(const RepeatsAllowed& repeats_allowed) : m_repeats_allowed(repeats_allowed) {}

    bool null() { return place(json(nullptr)) != nullptr; }
    bool boolean(bool value) { return place(json(value)) != nullptr; }
    bool number_integer(json::number_integer_t value) { return place(json(value)) != nullptr; }
    bool number_unsigned(json::number_unsigned_t value) { return place(json(value)) != nullptr; }
    bool number_float(json::number_float_t value, const std::string&) { return place(json(value)) != nullptr; }
    bool string(json::string_t& value) { return place(json(std::move(value))) != nullptr; }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        OpenContainer& object = m_open.back();
        auto [member, added] = object.value->get_ref<json::object_t&>().try_emplace(std::move(name));
        // A repeat that is allowed keeps its place; the later value replaces the earlier.
        if (!added && !object.repeats_allowed)
            return false;
        m_member = &member->second;
        m_member_name = &member->first;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    json take_document() { return std::move(m_document); }

private:
    struct OpenContainer {
        json* value = nullptr;
        bool repeats_allowed = false;
    };

    // Puts a value where the text has it: as the document, as the next element of
    // the open array, or under the member name just read.
    json* place(json value) {
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        if (auto* array = m_open.back().value->get_ptr<json::array_t*>()) {
            array->push_back(std::move(value));
            return &array->back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    bool open(json::value_t kind) {
        if (m_open.size() == kMaxJsonNesting)
            return false;
        // The member names that lead to this container, outermost first; an array
        // element adds an empty name.
        if (!m_open.empty())
            m_path.push_back(m_open.back().value->is_object() ? *m_member_name : std::string());
        OpenContainer container{place(json(kind))};
        if (kind == json::value_t::object && m_repeats_allowed)
            container.repeats_allowed = m_repeats_allowed(m_path);
        m_open.push_back(container);
        return true;
    }

    bool close() {
        m_open.pop_back();
        if (!m_path.empty() && m_open.size() == m_path.size())
            m_path.pop_back();
        return true;
    }

    const RepeatsAllowed& m_repeats_allowed;
    json m_document;
    std::vector<OpenContainer> m_open;
    std::vector<std::string> m_path;
    json* m_member = nullptr;
    const std::string* m_member_name = nullptr;
};

}  // namespace

std::optional<nlohmann::json> parse_json_document(std::string_view text, const RepeatsAllowed& repeats_allowed) {
    // The JSON reader takes a NUL byte for the end of the input and would accept
    // whatever follows one. JSON text holds no raw NUL anywhere, so any NUL refuses
    // the document.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    DocumentBuilder builder(repeats_allowed);
    if (!json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false))
        return std::nullopt;
    return builder.take_document();
}

std::optional<std::int64_t> json_int64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::uint32_t> json_uint32(const nlohmann::json& value) {
    if (!value.is_number_unsigned())
        return std::nullopt;
    const auto number = value.get<std::uint64_t>();
    if (number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

}  // namespace marovela
