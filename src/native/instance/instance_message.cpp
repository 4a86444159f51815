// Reading the single-instance messages.
#include "native/instance/instance_message.hpp"

#include "platform/text/unicode.hpp"

namespace marovela {
namespace {

// Builds the handshake texts and turns received bytes into a decision for each side. Both readers
// cut the bytes to the limit first, then want the right prefix and valid UTF-8, and compare the
// version text after it with their own. Nothing is kept between calls.
std::string_view at_most_limit(std::string_view bytes) { return bytes.substr(0, kInstanceMessageLimit); }

}  // namespace

std::string hello_message(std::string_view version_text) {
    return std::string(kHelloPrefix) + std::string(version_text);
}

std::string running_message(std::string_view version_text) {
    return std::string(kRunningPrefix) + std::string(version_text);
}

OwnerReply read_greeting(std::string_view bytes, const Version& own) {
    bytes = at_most_limit(bytes);
    if (bytes == kShowMessage)
        return {.request = InstanceRequest::Show, .answer = false};
    if (!bytes.starts_with(kHelloPrefix) || !text::is_valid_utf8(bytes))
        return {};
    auto version = parse_version_lenient(bytes.substr(kHelloPrefix.size()));
    // A version that doesn't read is not newer: after a good prefix it still gives Show, with an
    // answer.
    bool newer = version && version_newer_than(*version, own);
    return {.request = newer ? InstanceRequest::NewerWaiting : InstanceRequest::Show, .answer = true};
}

GreeterDecision read_answer(std::string_view bytes, const Version& own) {
    bytes = at_most_limit(bytes);
    if (!bytes.starts_with(kRunningPrefix) || !text::is_valid_utf8(bytes))
        return GreeterDecision::Exit;
    auto version = parse_version_lenient(bytes.substr(kRunningPrefix.size()));
    // Strictly newer only: own 1.2.0 takes over from 1.1.0 but exits for 1.2.0.
    if (version && version_newer_than(own, *version))
        return GreeterDecision::TakeOver;
    return GreeterDecision::Exit;
}

}  // namespace marovela
