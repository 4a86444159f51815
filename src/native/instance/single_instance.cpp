// The claim of the single instance (the greeter's side) and the owner's listener.
#include "native/instance/single_instance.hpp"

#include "platform/log.hpp"

#include <chrono>
#include <string_view>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using platform::SocketFailure;
using platform::SocketOwner;

// Claims the port for this process, or greets the copy that holds it, and runs the owner's side on
// a detached thread. A claim tries to listen first; if that fails it checks who holds the port,
// sends its hello, reads the answer, and then either ends this start or polls until the port is
// free. The listener thread takes one connection at a time: check the peer, read, answer, close,
// post the request, wake the window. The thread owns its listener, text and sender, while the
// repaint slot is shared with the window's side.
constexpr auto kTakeOverPoll = 100ms;
constexpr auto kAcceptErrorPause = 100ms;

// Whole milliseconds until `deadline`, rounded up; 0 once it has passed.
std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline,
                                    std::chrono::steady_clock::time_point now) {
    if (now >= deadline)
        return 0ms;
    // Rounding down would turn a last 0.4 ms into 0, which the read loops take as time run out;
    // rounded up it is 1 ms.
    return std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
}

// The owner's read of one connection: up to 64 bytes within `limit` of the accept
// (a second).
std::string read_greeting_bytes(platform::LoopbackConnection& connection, std::chrono::milliseconds limit) {
    // One deadline covers the whole read, so each receive gets only what is left: 700 ms into a
    // limit of 1000 ms, the next one may wait 300 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string held;
    char buffer[kInstanceMessageLimit];
    while (held.size() < kInstanceMessageLimit) {
        auto left = time_left(deadline, std::chrono::steady_clock::now());
        if (left == 0ms || !connection.set_receive_timeout(left))
            break;
        // Asking only for the room left keeps the total within the limit: with 24 bytes held, at
        // most 40 more are taken.
        auto got = connection.receive(buffer, kInstanceMessageLimit - held.size());
        if (!got) {
            // An interrupted receive is tried again against the same deadline, so interruptions
            // can't lengthen the read.
            if (got.error() == SocketFailure::Interrupted)
                continue;
            break;
        }
        if (*got == 0)
            break;
        held.append(buffer, *got);
    }
    return held;
}

void run_listener(platform::LoopbackListener listener, std::string own_text, InstanceSender sender,
                  std::shared_ptr<RepaintSlot> repaint, SocketOwnerCheck socket_owner,
                  std::chrono::milliseconds greeting_limit) {
    // An own version that doesn't read is compared as a default Version, while the answer still
    // carries the text as given.
    const Version own = parse_version_lenient(own_text).value_or(Version{});
    for (;;) {
        auto connection = listener.accept();
        if (!connection) {
            // An error that keeps coming (no more descriptors, say) must not spin.
            std::this_thread::sleep_for(kAcceptErrorPause);
            continue;
        }
        // Another user's program may neither show nor quit this user's launcher.
        if (socket_owner(connection->remote_port(), connection->local_port()) == SocketOwner::OtherUser) {
            platform::log(platform::LogLevel::Debug, kSingleInstanceLogTarget,
                          "ignored a greeting from another user's program");
            continue;
        }
        OwnerReply reply = read_greeting(read_greeting_bytes(*connection, greeting_limit), own);
        if (!reply.request)
            continue;
        // The answer goes out before the request is posted, since a NewerWaiting request may lead
        // this copy to quit. A failed send is ignored, and the request is still posted.
        if (reply.answer)
            (void)connection->send_all(running_message(own_text));
        // The greeter reads until the connection closes, so closing here spares it from waiting
        // for the post and the repaint call.
        connection->close();
        // A refused post is the one way out of the loop; the thread then ends and gives up its
        // listener.
        if (!sender.post(*reply.request))
            return;
        repaint->call_if_filled();
    }
}

// What the greeter's read of the answer came to.
enum class AnswerOutcome { Bytes, NoAnswer, Silent };

// `bytes` is filled only when the outcome is Bytes; for the other two it is empty.
struct Answer {
    AnswerOutcome outcome = AnswerOutcome::Silent;
    std::string bytes;
};

// Reads the owner's answer until it closes the connection: at most 64 bytes, and
// within `limit` in all (2 seconds), so that a peer sending a byte now and then
// can't hold the start for longer.
Answer read_answer_bytes(platform::LoopbackConnection& connection, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Answer answer;
    std::optional<SocketFailure> failure;
    bool ended = false;
    char buffer[kInstanceMessageLimit];
    while (answer.bytes.size() < kInstanceMessageLimit) {
        auto left = time_left(deadline, std::chrono::steady_clock::now());
        if (left == 0ms) {
            failure = SocketFailure::TimedOut;
            break;
        }
        (void)connection.set_receive_timeout(left);
        auto got = connection.receive(buffer, kInstanceMessageLimit - answer.bytes.size());
        if (!got) {
            if (got.error() == SocketFailure::Interrupted)
                continue;
            failure = got.error();
            break;
        }
        if (*got == 0) {
            ended = true;
            break;
        }
        answer.bytes.append(buffer, *got);
    }
    // Bytes count however the read ended, so a partial answer followed by a timeout still goes to
    // read_answer. Without bytes, a peer that closed gives NoAnswer, and the claim runs without
    // listening; a timeout or another failure gives Silent, and this start ends.
    if (!answer.bytes.empty())
        answer.outcome = AnswerOutcome::Bytes;
    else if (ended || failure == SocketFailure::Closed)
        answer.outcome = AnswerOutcome::NoAnswer;
    else
        answer.outcome = AnswerOutcome::Silent;
    return answer;
}

}  // namespace

InstanceReceiver spawn_instance_listener(platform::LoopbackListener listener, std::string own_version_text,
                                         std::shared_ptr<RepaintSlot> repaint, SocketOwnerCheck socket_owner,
                                         std::chrono::milliseconds greeting_limit) {
    auto [sender, receiver] = make_instance_channel();
    try {
        // The arguments are moved or copied into the thread, so it refers to nothing on this
        // stack. Detaching at once matters because destroying a joinable std::thread ends the
        // program.
        std::thread(run_listener, std::move(listener), std::move(own_version_text), std::move(sender),
                    std::move(repaint), std::move(socket_owner), greeting_limit)
            .detach();
    } catch (const std::exception& error) {
        platform::log(platform::LogLevel::Error, kSingleInstanceLogTarget,
                      std::string("couldn't start the single-instance listener (") + error.what() + ")");
        return InstanceReceiver::closed();
    }
    // A structured binding is not moved by a plain return as a local variable would be, so the
    // move is written out.
    return std::move(receiver);
}

std::optional<InstanceReceiver> claim_single_instance(std::shared_ptr<RepaintSlot> repaint,
                                                      const InstanceClaimOptions& options) {
    const Version own = parse_version_lenient(options.version_text).value_or(Version{});
    // Listening is itself the test for a free port; a separate check before it would leave a gap
    // in which another start could take the port.
    if (auto listener = platform::listen_on_loopback_port(options.port))
        return spawn_instance_listener(std::move(*listener), options.version_text, repaint, options.socket_owner,
                                       options.limits.greeting);

    // Asked before connecting, so that another user's program is sent no hello.
    if (options.socket_owner(options.port, 0) == SocketOwner::OtherUser) {
        platform::log(platform::LogLevel::Warn, kSingleInstanceLogTarget,
                      "another user's program holds port " + std::to_string(options.port) +
                          "; starting without the single-instance check");
        return InstanceReceiver::closed();
    }
    auto connection = platform::connect_to_loopback_port(options.port, options.limits.connect);
    if (!connection)
        return InstanceReceiver::closed();
    // Ending the sending side marks the end of the hello. Without it the owner would keep reading
    // until its greeting limit and answer only then.
    if (!connection->send_all(hello_message(options.version_text)) || !connection->shut_down_sending())
        return InstanceReceiver::closed();
    Answer answer = read_answer_bytes(*connection, options.limits.answer);
    connection->close();
    switch (answer.outcome) {
    case AnswerOutcome::Silent: return std::nullopt;
    case AnswerOutcome::NoAnswer:
        platform::log(platform::LogLevel::Warn, kSingleInstanceLogTarget, kNoAnswerWarning);
        return InstanceReceiver::closed();
    case AnswerOutcome::Bytes: break;
    }
    if (read_answer(answer.bytes, own) == GreeterDecision::Exit)
        return std::nullopt;

    // The deadline, its check and the sleep use this one clock, so a substitute clock governs the
    // whole wait. The pointer must not be null.
    const platform::Clock& clock = *options.clock;
    const auto deadline = clock.steady_now() + options.limits.take_over;
    for (;;) {
        // The first try comes at once and the next ones about 100 ms apart, so 10 seconds allow
        // roughly 100 tries before this start gives up and ends.
        if (clock.steady_now() >= deadline)
            return std::nullopt;
        if (auto listener = platform::listen_on_loopback_port(options.port))
            return spawn_instance_listener(std::move(*listener), options.version_text, repaint,
                                           options.socket_owner, options.limits.greeting);
        clock.sleep_for(kTakeOverPoll);
    }
}

}  // namespace marovela
