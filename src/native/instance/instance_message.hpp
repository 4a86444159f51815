// The messages of the single-instance handshake and how each side reads the bytes
// it received. Pure functions of their arguments, safe on any thread; they read
// any bytes at all without failing.
//
// The messages are ASCII text with no length and no line end; a message ends where
// its sender stops sending, and each side reads at most 64 bytes.
#pragma once

#include "native/model/version.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kHelloPrefix = "marovela-launcher:hello ";
inline constexpr std::string_view kRunningPrefix = "marovela-launcher:running ";
inline constexpr std::string_view kShowMessage = "marovela-launcher:show";
inline constexpr std::size_t kInstanceMessageLimit = 64;

// The byte the listener posts for the window: 0 show it, 1 a newer copy waits for
// the port (quit when idle).
enum class InstanceRequest : std::uint8_t { Show = 0, NewerWaiting = 1 };

std::string hello_message(std::string_view version_text);
std::string running_message(std::string_view version_text);

// What the owner does with the bytes of one connection.
struct OwnerReply {
    std::optional<InstanceRequest> request;  // none: ignore the connection
    bool answer = false;                     // send the running message first
    friend bool operator==(const OwnerReply&, const OwnerReply&) = default;
};
OwnerReply read_greeting(std::string_view bytes, const Version& own);

// What a new start does with the owner's answer (at least one byte arrived).
enum class GreeterDecision : std::uint8_t {
    TakeOver,  // an older copy answered: wait for its port
    Exit,      // the same or a newer copy, or an answer that isn't understood
};
GreeterDecision read_answer(std::string_view bytes, const Version& own);

}  // namespace marovela
