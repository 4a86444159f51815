// How each side of the single-instance handshake reads the bytes it received.
#include "native/instance/instance_message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela {
namespace {

// The version that every message is compared with. The dereference relies on this literal being
// one that parses.
const Version kOwn = *parse_version_lenient("0.7.5");

TEST(InstanceMessage, MessagesCarryNoLineEnd) {
    EXPECT_EQ(hello_message("0.7.5"), "marovela-launcher:hello 0.7.5");
    // "marovela-launcher:hello " with its blank takes 24 bytes and the version 5, which gives 29
    // and leaves no room for a line end or a NUL.
    EXPECT_EQ(hello_message("0.7.5").size(), 29u);
    EXPECT_EQ(running_message("1.0.0-rc.1"), "marovela-launcher:running 1.0.0-rc.1");
}

TEST(InstanceMessage, OwnerReadsGreetings) {
    struct Case {
        std::string bytes;
        OwnerReply expected;
    };
    const OwnerReply show_answered{.request = InstanceRequest::Show, .answer = true};
    const OwnerReply newer{.request = InstanceRequest::NewerWaiting, .answer = true};
    const OwnerReply ignored{};
    // Only a version that parses and is higher than 0.7.5 gives NewerWaiting; an unreadable one
    // counts as not newer but is still answered. A pre-release sorts below its release, so
    // 0.7.6-rc.1 is newer and 0.7.5-rc.1 is not. The byte 0xff is invalid UTF-8 and voids the
    // whole message. In the last case the length 30 takes in the NUL, which spoils the version.
    const Case cases[] = {
        {"marovela-launcher:show", {.request = InstanceRequest::Show, .answer = false}},
        {"marovela-launcher:show\n", ignored},
        {" marovela-launcher:show", ignored},
        {"marovela-launcher:hello 0.7.5", show_answered},
        {"marovela-launcher:hello 0.7.4", show_answered},
        {"marovela-launcher:hello 0.7.6", newer},
        {"marovela-launcher:hello v1.0.0\r\n", newer},
        {"marovela-launcher:hello 0.7.6-rc.1", newer},
        {"marovela-launcher:hello 0.7.5-rc.1", show_answered},
        {"marovela-launcher:hello not a version", show_answered},
        {"marovela-launcher:hello ", show_answered},
        {"marovela-launcher:hello", ignored},
        {"marovela-launcher:running 9.0.0", ignored},
        {"marovela-launcher:hello 9.0.0\xff", ignored},
        {"", ignored},
        {std::string("marovela-launcher:hello 1.0.0\0", 30), show_answered},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_greeting(c.bytes, kOwn), c.expected) << c.bytes;
}

TEST(InstanceMessage, OwnerReadsOnlyTheFirst64Bytes) {
    // A version past the 64th byte is never seen, so the hello reads as one whose
    // version does not parse.
    std::string padded = "marovela-launcher:hello " + std::string(40, ' ') + "9.0.0";
    // The 24 bytes of the prefix and 40 blanks fill the 64 exactly, so the version starts at the
    // 65th byte.
    EXPECT_EQ(read_greeting(padded, kOwn), (OwnerReply{.request = InstanceRequest::Show, .answer = true}));
    // Invalid bytes after the 64th don't count either.
    std::string tail = "marovela-launcher:hello 9.0.0" + std::string(35, ' ') + "\xff";
    // Here 29 bytes of message and 35 blanks make 64, which puts the invalid byte just past the
    // limit.
    EXPECT_EQ(read_greeting(tail, kOwn), (OwnerReply{.request = InstanceRequest::NewerWaiting, .answer = true}));
}

TEST(InstanceMessage, GreeterDecidesOnTheAnswer) {
    struct Case {
        std::string bytes;
        GreeterDecision expected;
    };
    // TakeOver needs a readable version below 0.7.5; everything else is Exit. Build metadata
    // doesn't count, so 0.7.5+other.build equals the own version. The cut-off UTF-8 sequence after
    // 0.1.0 voids an answer that would otherwise lead to a takeover.
    const Case cases[] = {
        {"marovela-launcher:running 0.7.4", GreeterDecision::TakeOver},
        {"marovela-launcher:running v0.1", GreeterDecision::TakeOver},
        {"marovela-launcher:running 0.7.5-rc.2", GreeterDecision::TakeOver},
        {"marovela-launcher:running 0.7.5", GreeterDecision::Exit},
        {"marovela-launcher:running 0.7.5+other.build", GreeterDecision::Exit},
        {"marovela-launcher:running 0.8.0", GreeterDecision::Exit},
        {"marovela-launcher:running garbage", GreeterDecision::Exit},
        {"marovela-launcher:running ", GreeterDecision::Exit},
        {"marovela-launcher:running", GreeterDecision::Exit},
        {"marovela-launcher:show", GreeterDecision::Exit},
        {"marovela-launcher:running 0.1.0\xc3", GreeterDecision::Exit},
        {"HTTP/1.1 400 Bad Request", GreeterDecision::Exit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_answer(c.bytes, kOwn), c.expected) << c.bytes;
}

}  // namespace
}  // namespace marovela
