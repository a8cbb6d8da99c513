/*
 * Checks the simulator's frame codec and stream splitter against fixed byte vectors. EncodeFrame
 * and EncodeAck must produce exact frames, and IsGoodFrame must accept only a frame whose length,
 * size and tail agree. FrameSplitter must cut fed bytes into chunks labelled Frame, BadChecksum,
 * StrayByte or HalfFrame. The splitter tests feed data in arbitrary pieces, drain Next() after
 * every Feed, and then check how many bytes are still held back.
 */
#include "sim/SimFrame.h"
#include "sim/FrameSplitter.h"

#include <gtest/gtest.h>

namespace {

using sim::Bytes;
using Kind = sim::ReceivedChunk::Kind;

struct EncodeCase {
    const char* name;
    std::uint8_t cmd;
    Bytes payload;
    Bytes expected;
};

TEST(SimFrame, EncodesKnownFrames) {
    const EncodeCase cases[] = {
        {"reset", 0x74, {}, {0x01, 0x74, 0xFF, 0x8B}},
        {"identify", 0x72, {}, {0x01, 0x72, 0xFF, 0x8D}},
        {"keep-alive", 0xDA, {}, {0x01, 0xDA, 0xFF, 0x25}},
        {"select model", 0x11, {0x12, 0x34}, {0x03, 0x11, 0x12, 0x34, 0xFF, 0xA6}},
        {"ack of 0x11", 0x55, {0x11}, {0x02, 0x55, 0x11, 0xFF, 0x98}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EncodeFrame returns an optional; every payload here is within the limit tested below, so
        // the result is present.
        EXPECT_EQ(*sim::EncodeFrame(c.cmd, c.payload), c.expected);
    }
    // EncodeAck(0x11) must equal the frame built for command 0x55 with the acknowledged command as
    // its payload.
    EXPECT_EQ(sim::EncodeAck(0x11), (Bytes{0x02, 0x55, 0x11, 0xFF, 0x98}));
}

TEST(SimFrame, LongestPayloadFitsAndOneMoreIsRefused) {
    // The length byte counts the command plus the payload, and a frame has four bytes besides the
    // payload. So 254 payload bytes give a length of 255 and 258 bytes; 255 payload bytes would
    // need a length of 256, which does not fit a byte.
    const auto longest = sim::EncodeFrame(0x35, Bytes(254, 0xAB));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 258u);
    EXPECT_EQ((*longest)[0], 255);
    EXPECT_TRUE(sim::IsGoodFrame(*longest));
    EXPECT_FALSE(sim::EncodeFrame(0x35, Bytes(255, 0xAB)));
}

// Most cases alter the good acknowledgement of 0x11 in one place, so each false result isolates
// one check: tail order, size against the length byte, or a zero length.
TEST(SimFrame, ChecksFrames) {
    const struct {
        const char* name;
        Bytes bytes;
        bool good;
    } cases[] = {
        {"good", {0x02, 0x55, 0x11, 0xFF, 0x98}, true},
        {"checksum swapped", {0x02, 0x55, 0x11, 0x98, 0xFF}, false},
        {"zero length", {0x00, 0x00, 0x00, 0x00}, false},
        {"one byte missing", {0x02, 0x55, 0x11, 0xFF}, false},
        {"one byte too many", {0x02, 0x55, 0x11, 0xFF, 0x98, 0x00}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sim::IsGoodFrame(c.bytes), c.good);
    }
}

TEST(FrameSplitter, CutsTheStreamIntoCheckedChunks) {
    const Bytes ack{0x02, 0x55, 0x11, 0xFF, 0x98};
    const Bytes reset{0x01, 0x74, 0xFF, 0x8B};
    const Bytes badReset{0x01, 0x74, 0x8B, 0xFF};
    const struct {
        const char* name;
        std::vector<Bytes> feeds;
        std::vector<Kind> kinds;
        std::size_t pending;
    } cases[] = {
        {"two frames in one piece",
         {{0x02, 0x55, 0x11, 0xFF, 0x98, 0x01, 0x74, 0xFF, 0x8B}},
         {Kind::Frame, Kind::Frame},
         0},
        {"a frame byte by byte", {{0x01}, {0x74}, {0xFF}, {0x8B}}, {Kind::Frame}, 0},
        {"bad checksum, then good", {badReset, reset}, {Kind::BadChecksum, Kind::Frame}, 0},
        {"zero byte before a frame", {{0x00}, ack}, {Kind::StrayByte, Kind::Frame}, 0},
        {"a frame and the start of the next", {reset, {0x02, 0x55}}, {Kind::Frame}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh splitter per case keeps bytes held back in one case out of the next.
        sim::FrameSplitter s;
        std::vector<Kind> kinds;
        for (const auto& f : c.feeds) {
            s.Feed(f);
            // Next is drained after every feed, so a frame split across feeds is reported once,
            // when its last byte arrives.
            while (auto chunk = s.Next())
                kinds.push_back(chunk->kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        // In the last case the two bytes starting the next frame stay buffered.
        EXPECT_EQ(s.Pending(), c.pending);
    }
}

TEST(FrameSplitter, FlushesAHalfFrameAndTakesRawBytes) {
    sim::FrameSplitter s;
    s.Feed(Bytes{0x0A, 0x35, 0x00});
    // The first byte announces a longer frame than the three bytes fed, so Next returns nothing
    // yet.
    EXPECT_FALSE(s.Next());
    // FlushPartial hands back the held bytes as a HalfFrame and empties the buffer.
    const auto half = s.FlushPartial();
    ASSERT_TRUE(half);
    EXPECT_EQ(half->kind, Kind::HalfFrame);
    EXPECT_EQ(half->bytes, (Bytes{0x0A, 0x35, 0x00}));
    EXPECT_EQ(s.Pending(), 0u);

    s.Feed(Bytes{1, 2, 3, 0x01, 0x74, 0xFF, 0x8B});
    // TakeRaw removes the three leading bytes unframed, so Next then starts at the reset frame's
    // length byte.
    EXPECT_EQ(s.TakeRaw(3), (Bytes{1, 2, 3}));
    const auto next = s.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind, Kind::Frame);
}

} // namespace
