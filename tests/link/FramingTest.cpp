/*
 * Exercises TFrame's decoder and buffer helpers with frames from the Frame helper. It covers parse
 * results and ParseError codes for good, corrupt, truncated, empty and null input, and what
 * turning validation off changes. It also checks the fit of the longest frame in a 260-byte
 * receive buffer, the hex and string dumps, which fields Clear resets, and device type names. The
 * fixture leaves a codec whose state mixes two decoded frames, so each rejection can be checked to
 * leave that state exactly as it was.
 */
#include "link/TFrame.h"
#include "tests/link/FrameBytes.h"

#include <gtest/gtest.h>

using namespace testframes;

namespace {

// Narrows a byte vector's size to the int length that Parse takes.
int Size(const Bytes& b) {
    return static_cast<int>(b.size());
}

// A codec that has just decoded the ack of 0x31 and a 0x57 text, so that later failures can be
// seen to change nothing.
class ParseFixture : public ::testing::Test {
protected:
    // The text frame comes first and the ack second, so ExpectUnchanged sees the acked command
    // 0x31 from the ack but DiagMsg 1 from the text's payload; parsing the ack must not clear it.
    void SetUp() override {
        f.SetValidaFrame(true);
        const Bytes text = Frame(0x57, {0, 0, 0, 1, 0, 2, 0, 3, 'x'});
        ASSERT_TRUE(f.Parse(text.data(), Size(text)));
        const Bytes ack = Frame(0x55, {0x31});
        ASSERT_TRUE(f.Parse(ack.data(), Size(ack)));
    }
    // The state SetUp left behind; a failed parse must touch none of these.
    void ExpectUnchanged() {
        EXPECT_EQ(f.cmd(), 0x31);
        EXPECT_TRUE(f.Ack());
        EXPECT_EQ(f.DiagMsg(), 1);
    }
    TFrame f;
};

TEST_F(ParseFixture, RejectsWithoutChangingAnything) {
    const Bytes good = Frame(0x52, {0, 0, 0, 9, 0, 8, 0, 7});
    Bytes swapped = good;
    // Swapping the last two bytes keeps the length byte consistent, yet the frame must fail its
    // checksum.
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    Bytes cut = good;
    cut.pop_back();
    struct Case {
        const char* name;
        const std::uint8_t* buf;
        int size;
        std::int32_t error;
    };
    // An all-zero buffer, as a timed-out read leaves it, must be reported as no frame rather than
    // as a checksum error.
    const Bytes zeros(260, 0);
    const Case cases[] = {
        {"checksum_bytes_swapped", swapped.data(), Size(swapped), TFrame::kParseChecksum},
        {"frame_cut_short", cut.data(), Size(cut), TFrame::kParseChecksum},
        {"zero_filled_buffer", zeros.data(), Size(zeros), TFrame::kParseNoFrame},
        {"nothing_received", good.data(), 0, TFrame::kParseNoFrame},
        {"null_buffer", nullptr, 10, TFrame::kParseNoFrame},
    };
    // All cases run on the same fixture, so each later case also shows that the earlier failures
    // left the state alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(f.Parse(c.buf, c.size));
        EXPECT_EQ(f.ParseError(), c.error);
        ExpectUnchanged();
    }
}

TEST_F(ParseFixture, ZeroLengthIsNoFrameEvenWithoutValidation) {
    // A timed-out read leaves zeros; they must never read as answer 0x00 (programme loaded).
    f.SetValidaFrame(false);
    const Bytes zeros(260, 0);
    EXPECT_FALSE(f.Parse(zeros.data(), Size(zeros)));
    EXPECT_EQ(f.ParseError(), TFrame::kParseNoFrame);
    ExpectUnchanged();
}

// With validation off, a bad checksum no longer rejects the frame: Parse returns true and takes
// the fields from it, while ParseError still reports kParseChecksum. The fixture's ack and text
// are replaced, since Ack turns false and DiagMsgTxt empties.
TEST_F(ParseFixture, WithoutValidationABadChecksumIsDecodedAndReported) {
    f.SetValidaFrame(false);
    Bytes b = Frame(0x53, {0, 0, 0, 5, 0, 6});
    b.back() ^= 0xFF;
    EXPECT_TRUE(f.Parse(b.data(), Size(b)));
    EXPECT_EQ(f.ParseError(), TFrame::kParseChecksum);
    EXPECT_EQ(f.cmd(), 0x53);
    EXPECT_FALSE(f.Ack());
    EXPECT_EQ(f.DiagMsg(), 5);
    EXPECT_TRUE(f.DiagMsgTxt().isEmpty());
}

// After a failed parse, a good one must not leave kParseChecksum behind, nor keep the fixture's
// ack or text.
TEST_F(ParseFixture, GoodFrameResetsErrorAckAndText) {
    Bytes bad = Frame(0x37);
    bad.back() ^= 1;
    EXPECT_FALSE(f.Parse(bad.data(), Size(bad)));
    const Bytes good = Frame(0x37);
    EXPECT_TRUE(f.Parse(good.data(), Size(good)));
    EXPECT_EQ(f.ParseError(), TFrame::kParseOk);
    EXPECT_EQ(f.cmd(), 0x37);
    EXPECT_FALSE(f.Ack());
    EXPECT_TRUE(f.DiagMsgTxt().isEmpty());
}

// 254 payload bytes make a 258-byte frame that must fit a 260-byte buffer. Parse() without
// arguments decodes f.Frame in place, and one flipped byte in the middle then fails the checksum.
TEST(Framing, LongestFrameFitsTheReceiveBuffer) {
    TFrame f;
    f.SetValidaFrame(true);
    f.SetFrameSize(260);
    ASSERT_EQ(f.FrameSize(), 260);
    const Bytes longest = Frame(0x0F, Bytes(254, 'x'));
    ASSERT_EQ(longest.size(), 258u);
    std::copy(longest.begin(), longest.end(), f.Frame.begin());
    EXPECT_TRUE(f.Parse());
    EXPECT_EQ(f.VersaoSW().size(), 254);
    f.Frame[100] ^= 1;
    EXPECT_FALSE(f.Parse());
    EXPECT_EQ(f.ParseError(), TFrame::kParseChecksum);
}

TEST(Framing, BufferHelpers) {
    TFrame f;
    // Each byte is dumped as two upper-case hex digits followed by a space, trailing space
    // included.
    f.StringToFrame(QByteArray("\x02\x55\x11\xFF\x98", 5));
    EXPECT_EQ(f.FrameToHex(), "02 55 11 FF 98 ");
    EXPECT_EQ(f.FrameToString(), QString::fromLatin1("\x02\x55\x11\xFF\x98", 5));
    // The length byte announces more than the buffer holds: the dump stops at its end.
    f.StringToFrame(QByteArray("\xF0\x01", 2));
    EXPECT_EQ(f.FrameToHex(), "F0 01 ");
    // Only the frame, not the rest of a 260-byte receive buffer.
    f.SetFrameSize(260);
    // Length byte 1 makes the dumped frame four bytes here: the length byte, the 0xAB byte and the
    // two zero bytes after it, as the expected string shows.
    f.Frame[0] = 1;
    f.Frame[1] = 0xAB;
    EXPECT_EQ(f.FrameToHex(), "01 AB 00 00 ");
    // FrameClear zeroes the bytes but keeps the buffer size; ClearBuffers drops the size to zero,
    // so the dump then comes out empty.
    f.FrameClear();
    EXPECT_EQ(f.FrameSize(), 260);
    EXPECT_EQ(f.Frame[1], 0);
    f.ClearBuffers();
    EXPECT_EQ(f.FrameSize(), 0);
    EXPECT_EQ(f.FrameToHex(), "");
}

// Clear resets the request fields and the frame buffer but keeps CodigoModeloDiag, as the last
// expectation checks.
TEST(Framing, ClearResetsLinkFields) {
    TFrame f;
    f.SetCmd(0xB1);
    f.SetFileName("LOGFILE.LOG");
    f.SetFolder(3);
    f.SetCodigoModeloDiag(7);
    f.Build();
    f.Clear();
    EXPECT_EQ(f.cmd(), 0);
    EXPECT_TRUE(f.FileName().isEmpty());
    EXPECT_EQ(f.Folder(), 0);
    EXPECT_EQ(f.FrameSize(), 0);
    EXPECT_EQ(f.CodigoModeloDiag(), 7);
}

// The third payload byte of a 0x72 answer selects the device type; only 3 and 7 have names, and
// their neighbours 2 and 8 give an empty string.
TEST(Framing, DeviceTypeNames) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {2, ""}, {3, "Zentiq 3"}, {7, "Zentiq 7"}, {8, ""}};
    for (const auto& [type, name] : cases) {
        TFrame f;
        const Bytes b = Frame(0x72, {0x01, 0x00, type});
        ASSERT_TRUE(f.Parse(b.data(), Size(b)));
        EXPECT_EQ(f.TipoEquipamentoStr(), name) << int{type};
    }
}

} // namespace
