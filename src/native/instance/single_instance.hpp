// Keeps one launcher running per user: the first copy owns a TCP port on
// 127.0.0.1 and listens on it for the whole run; a later start greets it with its
// version and either ends (the running copy shows its window), or, being newer,
// waits until the older copy has quit and takes the port over.
//
// claim_single_instance runs once, on the main thread, before anything else uses
// the port. An owner keeps one background listener thread that handles one
// connection at a time and posts InstanceRequest bytes on the request channel; it
// wakes the window through the repaint slot after each post. Only programs of the
// same user are trusted on either side of the handshake.
#pragma once

#include "native/instance/instance_channel.hpp"
#include "native/model/version.hpp"
#include "platform/clock.hpp"
#include "platform/loopback_socket.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace marovela {

inline constexpr std::uint16_t kInstancePort = 47413;
inline constexpr std::string_view kSingleInstanceLogTarget = "marovela_launcher_native::single_instance";
inline constexpr std::string_view kNoAnswerWarning =
    "an older Marovela Launcher is running and can't be asked to quit; starting anyway";

// Who owns a loopback socket: (local port, remote port; 0 for the listener).
using SocketOwnerCheck = std::function<platform::SocketOwner(std::uint16_t, std::uint16_t)>;

// The time limits of the handshake. The take-over's runs on the options' clock,
// the others on the sockets' real time; tests lengthen them so that a loaded
// machine's slow answer is never taken for none.
struct InstanceLimits {
    std::chrono::milliseconds connect{1000};     // the greeter's connection to the owner
    std::chrono::milliseconds answer{2000};      // the greeter's read of the owner's whole answer
    std::chrono::milliseconds greeting{1000};    // the owner's read of one greeting, from its accept
    std::chrono::milliseconds take_over{10000};  // a newer greeter's wait for the port, on the options' clock
};

struct InstanceClaimOptions {
    std::uint16_t port = kInstancePort;
    std::string version_text;  // the built-in version, never a pretended one
    SocketOwnerCheck socket_owner = platform::loopback_socket_owner;
    const platform::Clock* clock = &platform::system_clock();  // keeps the take-over's wait
    InstanceLimits limits;
};

// None: another copy handles this start and the program is to end with exit
// code 0. A receiver: run, either as the owner (a live receiver) or without
// listening (a closed one). Never fails; takes at most about the connect and
// answer limits (3 seconds), plus the take-over limit (10 seconds) while an older
// copy gives up the port. Main thread, once.
std::optional<InstanceReceiver> claim_single_instance(std::shared_ptr<RepaintSlot> repaint,
                                                      const InstanceClaimOptions& options);

// Moves the listening socket into a new background thread that answers greetings
// and returns the receiving end of its requests. When the system refuses a thread,
// logs it and returns a closed receiver (the copy then runs without listening).
InstanceReceiver spawn_instance_listener(platform::LoopbackListener listener, std::string own_version_text,
                                         std::shared_ptr<RepaintSlot> repaint, SocketOwnerCheck socket_owner,
                                         std::chrono::milliseconds greeting_limit);

}  // namespace marovela
