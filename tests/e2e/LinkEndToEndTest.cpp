// The program's serial channel and frame codec against the simulated scanner.

#include "link/TFrame.h"
#include "link/TSerial.h"
#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sim::Bytes;
using Entry = sim::TranscriptEntry;

// Each test builds one simulator and drives it through the program's own TSerial and TFrame;
// Connect must run first, since scanner_ is null until then and every other helper goes through
// serial_ and frame_.
class LinkEndToEnd : public ::testing::Test {
protected:
    void Connect(const sim::Scenario& scenario) {
        scanner_ = std::make_unique<sim::ScannerSimulator>(scenario);
        std::string error;
        // A failed ASSERT inside this void helper returns only from Connect, so the calling test
        // goes on with whatever state was reached.
        ASSERT_TRUE(scanner_->Start(&error)) << error;
        ASSERT_TRUE(serial_.Open(QString::fromStdString(scanner_->SlavePath())));
        frame_.SetValidaFrame(true);
    }

    void Send(std::uint8_t cmd) {
        // Build takes every field set on frame_ beforehand (file name, folder, PID and so on), so
        // callers set those fields first and then call Send.
        frame_.SetCmd(cmd);
        frame_.Build();
        ASSERT_TRUE(serial_.Write(frame_.Frame));
    }

    // One request and one answer read, as the identification and the recorder do.
    bool Exchange(std::uint8_t cmd, int timeout = 3000) {
        Send(cmd);
        // The frame buffer is set back to 260 bytes before each read, the same size the download
        // reads in.
        frame_.SetFrameSize(260);
        return serial_.ReadFrame(frame_.Frame, timeout) && frame_.Parse();
    }

    // Wait sends nothing; it passes the accepted commands and the expected acknowledgement flag to
    // WaitFrame, so it also catches frames the scanner sends on its own, such as 0x58 messages or
    // the 0x35 stream.
    bool Wait(const std::vector<std::uint8_t>& cmds, bool isAck, int timeout = 5000) {
        frame_.SetFrameSize(260);
        return serial_.WaitFrame(frame_.Frame, cmds, isAck, timeout) && frame_.Parse();
    }

    void SetFile(const char* name) {
        frame_.SetFolder(0);
        frame_.SetFileName(QByteArray(name));
    }

    // Reads a file's raw bytes after 0xB1 in 260-byte pieces, as the download does.
    Bytes Download(const char* name) {
        SetFile(name);
        if (!Exchange(0xB1) || frame_.cmd() != 0xB1)
            return {};
        const std::size_t size = frame_.FileSize();
        Bytes data;
        TBufferCom chunk(260);
        // A read that returns zero or less ends the loop early, so a stalled transfer yields fewer
        // bytes than FileSize reported instead of blocking.
        while (data.size() < size) {
            chunk.assign(260, 0);
            const int n = serial_.ReadEx(chunk, 3000);
            if (n <= 0)
                break;
            // Only the n bytes actually read are appended; the rest of the 260-byte piece is
            // ignored.
            data.insert(data.end(), chunk.begin(), chunk.begin() + n);
        }
        return data;
    }

    std::unique_ptr<sim::ScannerSimulator> scanner_;
    TSerial serial_;
    TFrame frame_;
};

TEST_F(LinkEndToEnd, IdentifiesTheScanner) {
    sim::Scenario s;
    s.identity.serial = 20170302;
    s.identity.language = 2;
    Connect(s);
    // Only serial and language are set in the scenario, so the firmware, equipment type, service
    // pack and UUID checked below are the simulator's defaults.
    ASSERT_TRUE(Exchange(0x74));
    EXPECT_TRUE(frame_.Ack());
    EXPECT_EQ(frame_.cmd(), 0x74);
    ASSERT_TRUE(Exchange(0x69));
    EXPECT_EQ(frame_.Serie(), 20170302u);
    ASSERT_TRUE(Exchange(0x72));
    EXPECT_EQ(frame_.VersaoFirmware(), 0x0310);
    EXPECT_EQ(frame_.TipoEquipamento(), 4);
    EXPECT_EQ(frame_.ServicePack(), 7);
    EXPECT_EQ(frame_.Idioma(), 2);
    EXPECT_TRUE(frame_.FSIntegrity());
    EXPECT_EQ(frame_.UUID(), sim::SimIdentity{}.uuid);
}

TEST_F(LinkEndToEnd, ConfigurationWrittenIsReadBackAndDeleted) {
    Connect(sim::Scenario{});
    // The fill is 0xFF and only the first and last two bytes differ from it, so a copy that is
    // truncated or shifted would not compare equal.
    TBufferCom config(51, 0xFF);
    config[0] = 0x02;
    config[1] = 0xBC;
    config[49] = 0x02;
    config[50] = 0xBC;

    SetFile(sim::kConfigFileName);
    frame_.SetFileSize(51);
    // The 0xB0 answer is not checked; the 51 raw bytes go out with WriteEx, and the frame that
    // follows them is read before the stored file is compared.
    Exchange(0xB0);
    ASSERT_TRUE(serial_.WriteEx(config, 51));
    frame_.SetFrameSize(260);
    EXPECT_TRUE(serial_.ReadFrame(frame_.Frame, 1000));
    EXPECT_EQ(scanner_->File(0, sim::kConfigFileName), config);

    SetFile(sim::kConfigFileName);
    ASSERT_TRUE(Exchange(0xB2));
    EXPECT_GT(frame_.CRC(), 1u);
    EXPECT_EQ(Download(sim::kConfigFileName), config);

    SetFile(sim::kConfigFileName);
    Exchange(0xBD);
    SetFile(sim::kConfigFileName);
    ASSERT_TRUE(Exchange(0xB2));
    // A CRC above 1 marks a file that is present; after 0xBD deletes the file, the same 0xB2
    // request reports 0.
    EXPECT_EQ(frame_.CRC(), 0u);
}

TEST_F(LinkEndToEnd, DownloadsAHeldRecordingByteForByte) {
    sim::Scenario s;
    // At 200 KiB, the download needs many 260-byte reads, which exercises the loop in Download.
    const auto pair = sim::GenerateRecording(sim::SpecForSize(200 * 1024));
    sim::HoldRecording(s, pair);
    Connect(s);
    for (const char* name : {sim::kLogFileName, sim::kConfigFileName}) {
        SetFile(name);
        ASSERT_TRUE(Exchange(0xB2));
        EXPECT_GT(frame_.CRC(), 1u) << name;
    }
    EXPECT_EQ(Download(sim::kLogFileName), pair.log);
    EXPECT_EQ(Download(sim::kConfigFileName), pair.config);
}

TEST_F(LinkEndToEnd, DiagnosisStartThenFaultsAndALiveStream) {
    sim::Scenario s = sim::DemoScenario();
    s.versionBusyCount = 1;
    s.linkDelayMs = 50;
    s.streamIntervalMs = 20;
    Connect(s);

    Send(0x74);
    ASSERT_TRUE(Wait({0x74}, true, 3000));
    Send(0x72);
    ASSERT_TRUE(Wait({0x72}, false));
    frame_.SetProgramacao(QStringLiteral("0A1B2C3D4E5F"));
    Send(0x61);
    ASSERT_TRUE(Wait({0x61}, true));
    frame_.SetFolder(7);
    frame_.SetFileName("00007.flx");
    Send(0xB3);
    ASSERT_TRUE(Wait({0xB3}, true));
    // The scanner may report either 0x00 or 0x5A here; the test expects 0x00 and must acknowledge
    // it, which the transcript check below confirms reached the simulator.
    ASSERT_TRUE(Wait({0x00, 0x5A}, false));
    EXPECT_EQ(frame_.cmd(), 0x00);
    frame_.BuildAck(0x00);
    ASSERT_TRUE(serial_.Write(frame_.Frame));
    // The first 0x0F answer is 0xBB; only the second one carries the software version.
    ASSERT_TRUE(Exchange(0x0F, 10000));
    EXPECT_EQ(frame_.cmd(), 0xBB);
    ASSERT_TRUE(Exchange(0x0F, 10000));
    EXPECT_EQ(frame_.VersaoSW(), QStringLiteral("FLX 3.02"));
    frame_.SetCodigoModeloDiag(0x1234);
    ASSERT_TRUE(Exchange(0x11, 10000));
    EXPECT_EQ(frame_.cmd(), 0x01);
    Send(0x12);
    ASSERT_TRUE(Wait({0x12}, true, 10000));
    ASSERT_TRUE(Wait({0x40, 0x41, 0x3D, 0x3F}, false));
    EXPECT_EQ(frame_.cmd(), 0x40);
    EXPECT_EQ(scanner_->State().programme, "00007.flx");
    EXPECT_GE(scanner_->transcript().WaitFor([](const Entry& e) { return e.IsAckOf(0x00); },
                                             std::chrono::seconds(5)),
              0);

    // The reader parses every fault frame up to the end of the list.
    Send(0x13);
    // The loop is capped at ten reads, so a list that never ends with 0x37 fails the test instead
    // of hanging it.
    for (int i = 0; i < 10 && frame_.cmd() != 0x37; ++i) {
        frame_.SetFrameSize(260);
        ASSERT_TRUE(serial_.ReadFrame(frame_.Frame, 3000) && frame_.Parse());
    }
    ASSERT_EQ(frame_.cmd(), 0x37);
    ASSERT_EQ(frame_.Falhas.Count(), 3);
    EXPECT_EQ(frame_.Falhas.Tipo(0), 1);
    EXPECT_EQ(frame_.Falhas.codigo(0), 512);
    EXPECT_EQ(frame_.Falhas.PCBU(0), QStringLiteral("P0001"));
    EXPECT_EQ(frame_.Falhas.codigo(1), 514);
    EXPECT_EQ(frame_.Falhas.Tipo(2), 0);
    EXPECT_EQ(frame_.Falhas.codigo(2), 4 * 128 + 1);
    EXPECT_TRUE(frame_.Falhas.Status(2));

    for (int code : {0x000C, 0x0042}) {
        frame_.SetPID(code);
        frame_.SetPIDPriority(1);
        Send(0x30);
        // Each PID registration may be answered with 0x30 or 0xF3; only 0x30 is accepted as
        // success.
        ASSERT_TRUE(Wait({0x30, 0xF3}, false));
        EXPECT_EQ(frame_.cmd(), 0x30);
    }
    Send(0x31);
    ASSERT_TRUE(Wait({0x31}, true));
    // Results are cleared first, so the count of 2 covers only the two PIDs registered above,
    // refreshed over five 0x35 frames.
    frame_.PIDResults.Clear();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Wait({0x35}, false)) << "frame " << i;
    EXPECT_EQ(frame_.PIDResults.Count(), 2);
    EXPECT_NEAR(frame_.PIDResults.AsDouble(0x000C), 850, 150.01);
    EXPECT_NEAR(frame_.PIDResults.AsDouble(0x0042), 13.8, 0.31);
    Send(0x32);
    EXPECT_TRUE(Wait({0x32}, true));
}

TEST_F(LinkEndToEnd, ScannerMessageIsAnswered) {
    sim::Scenario s;
    s.linkDelayMs = 10;
    s.messages = {{0x58, 50, 301, 302, 303, 4, 0, "km"}};
    Connect(s);
    frame_.SetCodigoModeloDiag(0x1234);
    Exchange(0x11);
    Send(0x12);
    ASSERT_TRUE(Wait({0x58}, false));
    EXPECT_EQ(frame_.DiagMsg(), 301);
    EXPECT_EQ(frame_.DiagBtn1(), 302);
    EXPECT_EQ(frame_.DiagBtn2(), 303);
    EXPECT_EQ(frame_.DiagMsgTime(), 4);
    EXPECT_EQ(frame_.DiagMsgTxt(), QByteArray("km"));
    // The scanner's 0x58 is acknowledged before the 0x50 answer carrying button 303 is sent; the
    // simulator then records that answer.
    frame_.BuildAck(0x58);
    ASSERT_TRUE(serial_.Write(frame_.Frame));
    frame_.SetDiagMsgResp(303);
    Send(0x50);
    ASSERT_TRUE(Wait({0x50}, true));
    EXPECT_EQ(scanner_->State().messageAnswers, (std::vector<std::uint16_t>{303}));
}

TEST_F(LinkEndToEnd, InjectedFaultsAreSurvivedOrReported) {
    sim::Scenario s;
    s.files.push_back({0, sim::kLogFileName, Bytes(20000, 0x5A)});
    s.faultRules.push_back({0x69, sim::FaultRule::Action::BadChecksum});
    s.transferFaults.push_back({sim::kLogFileName, 7000, sim::TransferFault::Action::Stall});
    Connect(s);
    serial_.Timeouts.ReadIntervalTimeout = 100;

    // A damaged answer is never taken for a good one; the next request gets through.
    EXPECT_FALSE(Exchange(0x69, 300) && frame_.Serie() != 0);
    ASSERT_TRUE(Exchange(0x69));
    EXPECT_EQ(frame_.Serie(), sim::SimIdentity{}.serial);

    // A stalled download ends short, and the scanner still holds the file.
    EXPECT_EQ(Download(sim::kLogFileName).size(), 7000u);
    EXPECT_EQ(scanner_->File(0, sim::kLogFileName)->size(), 20000u);

    // A hang-up closes the channel; reads then end with their time-out result.
    scanner_->HangUp();
    // The loop polls for up to 1000 × 15 ms, fifteen seconds in all, for the hang-up to reach
    // serial_.
    for (int i = 0; i < 1000 && serial_.Connected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    EXPECT_FALSE(serial_.Connected());
    TBufferCom buf(260);
    // On a closed channel, ReadEx returns 0, the same result it gives on a time-out.
    EXPECT_EQ(serial_.ReadEx(buf, 100), 0);
}

} // namespace
