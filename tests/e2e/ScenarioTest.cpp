#include "sim/Scenario.h"
#include "sim/Recording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using sim::Bytes;

TEST(Scenario, ReadsEveryPartOfAJsonScenario) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile data(dir.filePath(QStringLiteral("log.bin")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("\x01\x02\x03", 3);
    data.close();
    const QByteArray json = R"({
        "identity": {"serial": 42, "firmware": "0x0208", "deviceType": 3, "language": 2,
                     "uuid": "0x1122334455667788"},
        "files": [{"folder": 0, "name": "LOGFILE.LOG", "path": "log.bin"},
                  {"folder": 0, "name": "DIAGFILE.LOG", "hex": "0a0B"}],
        "programmeAccepted": false, "versionBusyCount": 2, "modelAccepted": false,
        "linkAnswer": "0x3D", "linkDelayMs": 50, "ecuId": "X",
        "faults": [{"kind": 1, "c1": 1, "c2": "0x23", "c3": 82, "c4": 35},
                   {"code": "0123", "status": 2, "extra": 7}],
        "parameters": [{"code": 12, "format": "0x81", "base": 800, "amplitude": 50}],
        "messages": [{"command": "0x58", "afterLinkMs": 10, "message": 5, "text": "hi"}],
        "refusedActuators": [3],
        "paced": true,
        "faultRules": [{"request": "0x74", "action": "silence", "times": 2}],
        "transferFaults": [{"file": "LOGFILE.LOG", "atByte": 100, "action": "hangUp"}]
    })";
    QString error;
    const auto s = sim::ScenarioFromJson(json, dir.path(), &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->identity.serial, 42u);
    EXPECT_EQ(s->identity.firmware, 0x0208);
    EXPECT_EQ(s->identity.language, 2);
    EXPECT_EQ(s->identity.uuid, 0x1122334455667788ull);
    EXPECT_EQ(s->identity.servicePack, sim::SimIdentity{}.servicePack);
    ASSERT_EQ(s->files.size(), 2u);
    EXPECT_EQ(s->files[0].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(s->files[1].data, (Bytes{0x0A, 0x0B}));
    EXPECT_FALSE(s->programmeAccepted);
    EXPECT_EQ(s->versionBusyCount, 2);
    EXPECT_EQ(s->linkAnswer, 0x3D);
    ASSERT_EQ(s->faults.size(), 2u);
    EXPECT_EQ(s->faults[0].c2, 0x23);
    EXPECT_EQ(s->faults[1].kind, 3);
    EXPECT_EQ(s->faults[1].textCode, (Bytes{0x01, 0x23}));
    EXPECT_EQ(s->parameters.at(0).format, 0x81);
    EXPECT_EQ(s->messages.at(0).text, "hi");
    EXPECT_EQ(s->refusedActuators, (std::vector<std::uint16_t>{3}));
    EXPECT_TRUE(s->paced);
    ASSERT_EQ(s->faultRules.size(), 1u);
    EXPECT_EQ(s->faultRules[0].times, 2);
    ASSERT_EQ(s->transferFaults.size(), 1u);
    EXPECT_EQ(s->transferFaults[0].action, sim::TransferFault::Action::HangUp);
}

TEST(Scenario, RefusesWhatItCannotUse) {
    const struct {
        const char* name;
        const char* json;
        const char* mentions;
    } cases[] = {
        {"not JSON", "{", "JSON"},
        {"misspelt member", R"({"programeAccepted": true})", "programeAccepted"},
        {"number out of range", R"({"identity": {"deviceType": 300}})", "deviceType"},
        {"negative delay", R"({"linkDelayMs": -1})", "negative"},
        {"odd hex", R"({"files": [{"name": "A", "hex": "123"}]})", "hex"},
        {"stray letter in hex", R"({"files": [{"name": "A", "hex": "ab0g"}]})", "hex"},
        {"stray letter in a fault code", R"({"faults": [{"code": "01x3"}]})", "code"},
        {"missing file", R"({"files": [{"name": "A", "path": "nope.bin"}]})", "nope.bin"},
        {"unknown action", R"({"faultRules": [{"action": "explode"}]})", "explode"},
        {"message code", R"({"messages": [{"command": 85}]})", "command"},
        {"fault kind", R"({"faults": [{"kind": 7}]})", "kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(sim::ScenarioFromJson(c.json, QDir::tempPath(), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
    }
}

TEST(Scenario, ShippedExampleLoads) {
    const QString dir = QStringLiteral(SIM_SCENARIO_DIR);
    QString error;
    const auto s = sim::LoadScenario(dir + QStringLiteral("/download-stalls.json"), &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->files.at(0).data.size(), sim::kConfigSize);
    EXPECT_EQ(s->transferFaults.size(), 1u);
}

// Frames of a generated recording, walked with the time marks that follow 0x37 and 0x39.
TEST(Recording, GeneratedPairHasTheRecorderLayout) {
    sim::RecordingSpec spec;
    spec.parameters = {0x0102, 0x0304, 0x0506};
    spec.samples = 30;
    spec.faultBatchEvery = 10;
    const auto pair = sim::GenerateRecording(spec);

    ASSERT_EQ(pair.config.size(), sim::kConfigSize);
    EXPECT_EQ(pair.config[0] << 8 | pair.config[1], 700);
    EXPECT_EQ(Bytes(pair.config.begin() + 9, pair.config.begin() + 17),
              (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xFF}));
    EXPECT_EQ(pair.config[49] << 8 | pair.config[50], 700);

    std::size_t at = 0, values = 0, batches = 0;
    std::uint64_t lastMark = 0;
    while (at < pair.log.size()) {
        const std::size_t len = std::size_t{pair.log[at]} + 3;
        ASSERT_LE(at + len, pair.log.size());
        const Bytes frame(pair.log.begin() + at, pair.log.begin() + at + len);
        ASSERT_TRUE(sim::IsGoodFrame(frame)) << "at " << at;
        at += len;
        if (frame[1] == 0x35)
            values += (frame[0] - 3) / 7;
        if (frame[1] == 0x37 || frame[1] == 0x39) {
            batches += frame[1] == 0x37;
            std::uint64_t mark = 0;
            for (int i = 7; i >= 0; --i)
                mark = mark << 8 | pair.log.at(at + i);
            EXPECT_GE(mark, lastMark);
            lastMark = mark;
            at += 8;
        }
    }
    EXPECT_EQ(values, 30u * 3);
    EXPECT_EQ(batches, 3u);
    EXPECT_EQ(lastMark, 29u * spec.intervalMs);
    EXPECT_GE(sim::GenerateRecording(sim::SpecForSize(1 << 20)).log.size(), 1u << 20);
}

TEST(Recording, LoadsAStoredPairAndHoldsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("ABC1234_20170302140509.VLM", "\x02\x55\x11\xFF\x98");
    write("ABC1234_20170302140509.cfg", QByteArray(51, '\x07'));
    QString error;
    auto pair =
        sim::LoadRecordingPair(dir.filePath(QStringLiteral("ABC1234_20170302140509.VLM")), &error);
    ASSERT_TRUE(pair) << error.toStdString();
    EXPECT_EQ(pair->log.size(), 5u);
    EXPECT_EQ(pair->config, Bytes(51, 7));

    sim::Scenario s;
    s.files.push_back({0, "LOGFILE.LOG", Bytes{1}});
    sim::HoldRecording(s, std::move(*pair));
    ASSERT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files[0].data.size(), 5u);

    EXPECT_FALSE(sim::LoadRecordingPair(dir.filePath(QStringLiteral("missing.VLM")), &error));
    write("lonely.vlm", "x");
    EXPECT_FALSE(sim::LoadRecordingPair(dir.filePath(QStringLiteral("lonely.vlm")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("configuration")));
}

} // namespace
