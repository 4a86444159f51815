// Whole-document JSON reading that refuses repeated members.
#include "native/model/json_reading.hpp"

#include <limits>
#include <set>

namespace marovela {
namespace {

struct Frame {
    bool is_object = false;
    bool repeats_allowed = false;
    std::set<std::string> keys;
    std::string last_key;
};

}  // namespace

std::optional<nlohmann::json> parse_json_document(std::string_view text, const RepeatsAllowed& repeats_allowed) {
    using nlohmann::json;
    // The JSON reader takes a NUL byte for the end of the input and would accept
    // whatever follows one. JSON text holds no raw NUL anywhere, so any NUL refuses
    // the document.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<Frame> frames;
    std::vector<std::string> object_path;
    bool repeated = false;

    const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start: {
            Frame frame;
            frame.is_object = event == json::parse_event_t::object_start;
            object_path.push_back(!frames.empty() && frames.back().is_object ? frames.back().last_key : std::string());
            // The path is lent, not copied, so that deep nesting costs no more than its length.
            if (frame.is_object && repeats_allowed)
                frame.repeats_allowed = repeats_allowed(std::span<const std::string>(object_path).subspan(1));
            frames.push_back(std::move(frame));
            break;
        }
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!frames.empty()) {
                frames.pop_back();
                object_path.pop_back();
            }
            break;
        case json::parse_event_t::key:
            if (!frames.empty() && parsed.is_string()) {
                Frame& frame = frames.back();
                frame.last_key = parsed.get<std::string>();
                if (!frame.keys.insert(frame.last_key).second && !frame.repeats_allowed)
                    repeated = true;
            }
            break;
        case json::parse_event_t::value:
            break;
        }
        return true;
    };

    json document = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (document.is_discarded() || repeated)
        return std::nullopt;
    return document;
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
