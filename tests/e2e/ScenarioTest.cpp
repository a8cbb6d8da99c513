/*
 * End-to-end tests for the simulator's scenario reader and recording generator. They feed JSON
 * text to sim::ScenarioFromJson, and shipped files to sim::LoadScenario, then check each parsed
 * member, each refusal message and the per-system overrides. Recording tests walk the generated
 * log frame by frame and read the configuration block at fixed offsets. The demo tests parse the
 * demo catalogue's SQL script with InsertedRows and hold the generated recording, DemoScenario's
 * parameters, its messages and its valid-parameter list against the script's tables.
 */
#include "sim/Scenario.h"
#include "sim/Recording.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace {

using sim::Bytes;

// One JSON document touches every top-level member, so a member the reader silently drops would
// show up here as a default value.
TEST(Scenario, ReadsEveryPartOfAJsonScenario) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data file is written into the temporary directory because a file's "path" is resolved
    // against the directory passed as the second argument of ScenarioFromJson.
    QFile data(dir.filePath(QStringLiteral("log.bin")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("\x01\x02\x03", 3);
    data.close();
    // Numbers may be given as JSON numbers or as "0x" strings, and hex payloads accept mixed case
    // and spaces. A fault given by "code" instead of "kind" is checked below as kind 3 with the
    // code's two bytes.
    const QByteArray json = R"({
        "identity": {"serial": 42, "firmware": "0x0208", "deviceType": 3, "language": 2,
                     "uuid": "0x1122334455667788"},
        "files": [{"folder": 0, "name": "LOGFILE.LOG", "path": "log.bin"},
                  {"folder": 0, "name": "DIAGFILE.LOG", "hex": "0a0B"}],
        "programmeAccepted": false, "versionBusyCount": 2, "modelAccepted": false,
        "linkAnswer": "0x3D", "linkDelayMs": 50, "ecuId": "X",
        "validParams": ["0x000C", 13, "0x0042"], "validParamsPageSize": 2,
        "faults": [{"kind": 1, "c1": 1, "c2": "0x23", "c3": 82, "c4": 35},
                   {"code": "0123", "status": 2, "extra": 7}],
        "parameters": [{"code": 12, "format": "0x81", "base": 800, "amplitude": 50}],
        "messages": [{"command": "0x58", "afterLinkMs": 10, "message": 5, "text": "hi"}],
        "events": [{"command": "0x41", "afterLinkMs": 700, "payloadHex": "00 07"},
                   {"command": 82, "ack": true}],
        "refusedActuators": [3],
        "unavailableRequests": ["0x13", 21],
        "servedWithoutLink": ["0x13"],
        "paced": true,
        "faultRules": [{"request": "0x74", "action": "silence", "times": 2},
                       {"request": "0x11", "action": "replace", "amount": "0x35",
                        "payloadHex": "0102"},
                       {"request": "0x13", "action": "silence", "answer": "last"},
                       {"request": "0xB3", "action": "badChecksum", "answer": 1}],
        "transferFaults": [{"file": "LOGFILE.LOG", "atByte": 100, "action": "hangUp"}]
    })";
    QString error;
    // The error string is filled only on failure, and the assertion prints it, so a rejected
    // document names its own cause.
    const auto s = sim::ScenarioFromJson(json, dir.path(), &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->identity.serial, 42u);
    EXPECT_EQ(s->identity.firmware, 0x0208);
    EXPECT_EQ(s->identity.language, 2);
    EXPECT_EQ(s->identity.uuid, 0x1122334455667788ull);
    // Members absent from the JSON keep the default-constructed value, which is why the expected
    // value here is taken from a fresh SimIdentity rather than written out.
    EXPECT_EQ(s->identity.servicePack, sim::SimIdentity{}.servicePack);
    ASSERT_EQ(s->files.size(), 2u);
    EXPECT_EQ(s->files[0].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(s->files[1].data, (Bytes{0x0A, 0x0B}));
    EXPECT_FALSE(s->programmeAccepted);
    EXPECT_EQ(s->versionBusyCount, 2);
    EXPECT_EQ(s->linkAnswer, 0x3D);
    // The mixed list "0x000C", 13, "0x0042" parses to 0x0C, 0x0D, 0x42, so a string and a number
    // reach the same value.
    EXPECT_EQ(s->validParams, (std::vector<std::uint16_t>{0x0C, 0x0D, 0x42}));
    EXPECT_EQ(s->validParamsPageSize, 2);
    ASSERT_EQ(s->faults.size(), 2u);
    EXPECT_EQ(s->faults[0].c2, 0x23);
    EXPECT_EQ(s->faults[1].kind, 3);
    // The text code "0123" is stored as the two bytes 0x01 0x23, read as hex digit pairs.
    EXPECT_EQ(s->faults[1].textCode, (Bytes{0x01, 0x23}));
    EXPECT_EQ(s->parameters.at(0).format, 0x81);
    EXPECT_EQ(s->messages.at(0).text, "hi");
    ASSERT_EQ(s->events.size(), 2u);
    EXPECT_EQ(s->events[0].command, 0x41);
    EXPECT_EQ(s->events[0].afterLinkMs, 700);
    EXPECT_EQ(s->events[0].payload, (Bytes{0x00, 0x07}));
    EXPECT_FALSE(s->events[0].ack);
    // The command 82 given in decimal is the same value as 0x52.
    EXPECT_EQ(s->events[1].command, 0x52);
    // Without afterLinkMs the event keeps SimEvent's default, and ack defaults to false unless
    // set, as the first event shows.
    EXPECT_EQ(s->events[1].afterLinkMs, sim::SimEvent{}.afterLinkMs);
    EXPECT_TRUE(s->events[1].ack);
    EXPECT_EQ(s->refusedActuators, (std::vector<std::uint16_t>{3}));
    EXPECT_EQ(s->unavailableRequests, (std::vector<std::uint8_t>{0x13, 0x15}));
    EXPECT_EQ(s->servedWithoutLink, (std::vector<std::uint8_t>{0x13}));
    EXPECT_TRUE(s->paced);
    ASSERT_EQ(s->faultRules.size(), 4u);
    EXPECT_EQ(s->faultRules[0].times, 2);
    // A rule without "answer" applies to the whole answer (kWholeAnswer), while "last" maps to
    // kLast and a number is kept as an index.
    EXPECT_EQ(s->faultRules[0].answer, sim::FaultRule::kWholeAnswer);
    EXPECT_EQ(s->faultRules[1].action, sim::FaultRule::Action::Replace);
    EXPECT_EQ(s->faultRules[1].amount, 0x35);
    EXPECT_EQ(s->faultRules[1].payload, (Bytes{0x01, 0x02}));
    EXPECT_EQ(s->faultRules[2].answer, sim::FaultRule::kLast);
    EXPECT_EQ(s->faultRules[3].answer, 1);
    // The badChecksum rule gives no payloadHex, so its payload stays at the FaultRule default.
    EXPECT_EQ(s->faultRules[3].payload, sim::FaultRule{}.payload);
    ASSERT_EQ(s->transferFaults.size(), 1u);
    EXPECT_EQ(s->transferFaults[0].action, sim::TransferFault::Action::HangUp);
}

// Parameter waves, stream faults, pauses and stream-timed messages and events are covered here,
// apart from the scenario members of the first test.
TEST(Scenario, ReadsTheLiveStreamMembers) {
    // The values list mixes a number with the lowercase words "nan", "inf" and "-inf". rawHex
    // items must decode to exactly four bytes, and spaces between byte pairs are allowed.
    const QByteArray json = R"({
        "parameters": [
            {"code": 1, "wave": "counter"},
            {"code": 2, "format": "0x81", "wave": "raw", "values": [12.7, "nan", "inf", "-inf"]},
            {"code": 3, "format": "0x8E", "wave": "raw", "rawHex": ["0000803F", "12 34 56 78"]},
            {"code": 4, "format": "0x6F", "wave": "text", "text": "MOTOR", "textInOneFrame": false},
            {"code": 5, "wave": "step", "base": 1, "amplitude": 2, "periodMs": 100},
            {"code": 6, "wave": "constant"}, {"code": 7, "wave": "sine"}],
        "refusedParameters": [9, "0x0A"],
        "recordsPerFrame": 1, "saturate": true, "streamTrailingBytes": 3,
        "streamFaults": [{"action": "halfFrame", "everyN": 7},
                         {"action": "garbage", "everyN": 5, "amount": 3},
                         {"action": "badChecksum", "everyN": 2}],
        "streamPauseAfterMs": 1000, "streamPauseMs": 500, "hangUpAfterStreamMs": 4000,
        "stopNeverAcked": true, "stopLagMs": 300,
        "messages": [{"command": "0x52", "afterStreamMs": 200, "message": 3}],
        "events": [{"command": "0x32", "ack": true, "afterStreamMs": 100},
                   {"command": "0x41", "afterLinkMs": 900}]
    })";
    QString error;
    // No member of this document names a file, so the system temp path only fills the
    // base-directory argument.
    const auto s = sim::ScenarioFromJson(json, QDir::tempPath(), &error);
    ASSERT_TRUE(s) << error.toStdString();
    using Wave = sim::SimParameter::Wave;
    ASSERT_EQ(s->parameters.size(), 7u);
    // This array follows the order of the parameters in the JSON, so index i pairs each entry with
    // its expected wave.
    const Wave waves[] = {Wave::Counter, Wave::Raw,      Wave::Raw, Wave::Text,
                          Wave::Step,    Wave::Constant, Wave::Sine};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(s->parameters[i].wave, waves[i]) << i;
    const auto& values = s->parameters[1].values;
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], 12.7);
    // NaN never compares equal to itself, so it is checked with isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_EQ(values[2], std::numeric_limits<double>::infinity());
    EXPECT_EQ(values[3], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(s->parameters[2].raw,
              (std::vector<Bytes>{{0x00, 0x00, 0x80, 0x3F}, {0x12, 0x34, 0x56, 0x78}}));
    EXPECT_EQ(s->parameters[3].text, "MOTOR");
    EXPECT_FALSE(s->parameters[3].textInOneFrame);
    // textInOneFrame defaults to true, since parameter 0 never sets it and still reads true.
    EXPECT_TRUE(s->parameters[0].textInOneFrame);
    EXPECT_EQ(s->refusedParameters, (std::vector<std::uint16_t>{9, 10}));
    EXPECT_EQ(s->recordsPerFrame, 1);
    EXPECT_TRUE(s->saturate);
    EXPECT_EQ(s->streamTrailingBytes, 3);
    using A = sim::StreamFault::Action;
    ASSERT_EQ(s->streamFaults.size(), 3u);
    EXPECT_EQ(s->streamFaults[0].action, A::HalfFrame);
    EXPECT_EQ(s->streamFaults[0].everyN, 7);
    EXPECT_EQ(s->streamFaults[1].action, A::Garbage);
    EXPECT_EQ(s->streamFaults[1].amount, 3);
    EXPECT_EQ(s->streamFaults[2].action, A::BadChecksum);
    EXPECT_EQ(s->streamFaults[2].amount, sim::StreamFault{}.amount);
    EXPECT_EQ(s->streamPauseAfterMs, 1000);
    EXPECT_EQ(s->streamPauseMs, 500);
    EXPECT_EQ(s->hangUpAfterStreamMs, 4000);
    EXPECT_TRUE(s->stopNeverAcked);
    EXPECT_EQ(s->stopLagMs, 300);
    ASSERT_EQ(s->messages.size(), 1u);
    // A message timed with afterStreamMs is marked fromStream and keeps its delay in afterLinkMs.
    // The same holds for events, so one field carries the delay and the flag tells which start it
    // counts from.
    EXPECT_TRUE(s->messages[0].fromStream);
    EXPECT_EQ(s->messages[0].afterLinkMs, 200);
    ASSERT_EQ(s->events.size(), 2u);
    EXPECT_TRUE(s->events[0].fromStream);
    EXPECT_TRUE(s->events[0].ack);
    EXPECT_EQ(s->events[0].afterLinkMs, 100);
    EXPECT_FALSE(s->events[1].fromStream);
    EXPECT_EQ(s->events[1].afterLinkMs, 900);
}

// Reactions tie a request code to a message sent back, with an optional code filter, repetition
// index and delay.
TEST(Scenario, ReadsTheActuatorMembers) {
    const QByteArray json = R"({
        "actuatorEnd": "0x45",
        "reactions": [
            {"request": "0x21", "command": "0x4F", "message": 3, "delayMs": 50},
            {"request": "0x28", "code": 2, "nth": 2, "command": "0x56", "message": 4,
             "dataSize": 8},
            {"request": "0x31", "command": "0x41", "payloadHex": "04B5"}],
        "messages": [{"command": "0x46", "message": 2}]
    })";
    QString error;
    const auto s = sim::ScenarioFromJson(json, QDir::tempPath(), &error);
    ASSERT_TRUE(s) << error.toStdString();
    // actuatorEnd is read from "0x45" here; the refusal cases show that 65 (0x41) is refused for
    // this member.
    EXPECT_EQ(s->actuatorEnd, 0x45);
    ASSERT_EQ(s->reactions.size(), 3u);
    EXPECT_EQ(s->reactions[0].request, 0x21);
    EXPECT_EQ(s->reactions[0].delayMs, 50);
    EXPECT_EQ(s->reactions[0].message.command, 0x4F);
    // A reaction without "code" stores -1, which the test uses to tell "any code" apart from code
    // 0.
    EXPECT_EQ(s->reactions[0].code, -1);
    EXPECT_EQ(s->reactions[1].code, 2);
    EXPECT_EQ(s->reactions[1].nth, 2);
    EXPECT_EQ(s->reactions[1].message.dataSize, 8);
    EXPECT_FALSE(s->reactions[1].raw);
    // A reaction with payloadHex is marked raw and carries those bytes, while one without it is
    // built from its message fields.
    EXPECT_TRUE(s->reactions[2].raw);
    EXPECT_EQ(s->reactions[2].payload, (Bytes{0x04, 0xB5}));
    EXPECT_EQ(s->messages.at(0).command, 0x46);
}

// Each refused document must make ScenarioFromJson return nothing and leave an error text that
// contains the word in the third column. That word is usually the offending member or value, so
// the message is checked for pointing at the cause.
TEST(Scenario, RefusesWhatItCannotUse) {
    // Each row holds a trace name, the JSON text and the substring the error must contain.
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
        {"reaction without a request", R"({"reactions": [{"command": 82}]})", "request"},
        {"reaction with a message code", R"({"reactions": [{"request": 33, "command": 65}]})",
         "command"},
        {"reaction delay below 0",
         R"({"reactions": [{"request": 33, "command": 82, "delayMs": -1}]})", "delayMs"},
        {"actuator end", R"({"actuatorEnd": 65})", "actuatorEnd"},
        {"fault kind", R"({"faults": [{"kind": 7}]})", "kind"},
        {"valid parameter beyond 16 bits", R"({"validParams": [12, 70000]})", "validParams"},
        {"valid parameter not a number", R"({"validParams": ["x"]})", "validParams"},
        {"no codes in a page", R"({"validParamsPageSize": 0})", "validParamsPageSize"},
        {"page larger than a frame", R"({"validParamsPageSize": 127})", "validParamsPageSize"},
        {"request code beyond a byte", R"({"unavailableRequests": [256]})", "unavailableRequests"},
        {"event without a command", R"({"events": [{"afterLinkMs": 5}]})", "command"},
        {"event before the link", R"({"events": [{"command": 65, "afterLinkMs": -1}]})",
         "afterLinkMs"},
        {"event payload not hex", R"({"events": [{"command": 65, "payloadHex": "0z"}]})",
         "payloadHex"},
        {"acknowledgement with a payload",
         R"({"events": [{"command": 65, "ack": true, "payloadHex": "00"}]})", "payloadHex"},
        {"answer index below 0", R"({"faultRules": [{"action": "silence", "answer": -2}]})",
         "answer"},
        {"answer index unknown word",
         R"({"faultRules": [{"action": "silence", "answer": "first"}]})", "answer"},
        {"replace without a command byte",
         R"({"faultRules": [{"action": "replace", "amount": 256}]})", "amount"},
        {"unknown wave", R"({"parameters": [{"wave": "square"}]})", "square"},
        {"value neither number nor word", R"({"parameters": [{"values": ["NaN"]}]})", "values"},
        {"raw value not 4 bytes", R"({"parameters": [{"rawHex": ["000080"]}]})", "rawHex"},
        {"text under a number format", R"({"parameters": [{"wave": "text", "format": 33}]})",
         "text"},
        {"no records in a frame", R"({"recordsPerFrame": 0})", "recordsPerFrame"},
        {"more records than fit", R"({"recordsPerFrame": 37})", "recordsPerFrame"},
        {"trailing bytes leave no room", R"({"streamTrailingBytes": 246})", "streamTrailingBytes"},
        {"stream fault never", R"({"streamFaults": [{"action": "garbage", "everyN": 0}]})",
         "everyN"},
        {"unknown stream fault", R"({"streamFaults": [{"action": "hangUp", "everyN": 2}]})",
         "hangUp"},
        {"negative stop lag", R"({"stopLagMs": -5})", "negative"},
        {"timed from link and stream",
         R"({"events": [{"command": 65, "afterLinkMs": 1, "afterStreamMs": 2}]})", "afterStreamMs"},
        {"event before the stream", R"({"events": [{"command": 65, "afterStreamMs": -1}]})",
         "afterStreamMs"},
    };
    // SCOPED_TRACE labels any failure inside the loop with the case name, since all cases share
    // the same two expectations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Only the boundary values listed are pinned as refused, for example validParamsPageSize 0
        // and 127 or recordsPerFrame 0 and 37. The values accepted between them are not probed by
        // this list.
        EXPECT_FALSE(sim::ScenarioFromJson(c.json, QDir::tempPath(), &error));
        // The error text is printed on failure, so a message that lost the member name shows what
        // it said instead.
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
    }
}

// The "systems" object maps a system number, written in decimal ("104") or hex ("0x66"), to
// members that override the top-level ones for that system.
TEST(Scenario, ReadsPerSystemOverrides) {
    const QByteArray json = R"({
        "linkAnswer": "none",
        "systems": {"104": {"programmeAccepted": false, "linkAnswer": "0x41", "ecuId": "TA",
                            "faults": [], "events": [{"command": "0x40", "afterLinkMs": 50}]},
                    "0x66": {"linkAnswer": "none", "versionBusyCount": 2}}
    })";
    QString error;
    // An empty base directory is enough because no member refers to a file.
    const auto s = sim::ScenarioFromJson(json, {}, &error);
    ASSERT_TRUE(s) << error.toStdString();
    // linkAnswer "none" does not set a link answer value; it sets linkSilent, both at the top
    // level and inside a system.
    EXPECT_TRUE(s->linkSilent);
    ASSERT_EQ(s->systems.size(), 2u);
    // ForSystem merges one system's overrides into a copy of the scenario, leaving the parsed
    // scenario itself unchanged.
    const sim::Scenario ta = sim::ForSystem(*s, 104);
    EXPECT_FALSE(ta.programmeAccepted);
    EXPECT_FALSE(ta.linkSilent);
    EXPECT_EQ(ta.linkAnswer, 0x41);
    EXPECT_EQ(ta.ecuId, "TA");
    // An override with an empty faults list replaces the top-level list rather than adding to it.
    EXPECT_TRUE(ta.faults.empty());
    ASSERT_EQ(ta.events.size(), 1u);
    const sim::Scenario other = sim::ForSystem(*s, 0x66);
    EXPECT_TRUE(other.linkSilent);
    EXPECT_EQ(other.versionBusyCount, 2);
    // Members a system does not name keep the top-level value, so programmeAccepted stays at its
    // default true for 0x66.
    EXPECT_TRUE(other.programmeAccepted);
    // A system with no entry, here 1, gets the top-level scenario unchanged.
    EXPECT_EQ(sim::ForSystem(*s, 1).ecuId, s->ecuId);

    // A non-numeric system key, an unknown member inside a system and an unknown linkAnswer word
    // must each be refused with some error text.
    for (const char* bad : {R"({"systems": {"abc": {}}})", R"({"systems": {"1": {"x": 1}}})",
                            R"({"systems": {"1": {"linkAnswer": "sometimes"}}})"}) {
        error.clear();
        EXPECT_FALSE(sim::ScenarioFromJson(bad, {}, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(Scenario, ShippedExamplesLoad) {
    // SIM_SCENARIO_DIR is a macro supplied at build time with the directory of the shipped
    // scenario files.
    const QString dir = QStringLiteral(SIM_SCENARIO_DIR);
    QString error;
    const auto s = sim::LoadScenario(dir + QStringLiteral("/download-stalls.json"), &error);
    ASSERT_TRUE(s) << error.toStdString();
    // This shipped scenario's first file must be exactly kConfigSize bytes long.
    EXPECT_EQ(s->files.at(0).data.size(), sim::kConfigSize);
    EXPECT_EQ(s->transferFaults.size(), 1u);

    const auto obd = sim::LoadScenario(dir + QStringLiteral("/obd-link-lost.json"), &error);
    ASSERT_TRUE(obd) << error.toStdString();
    EXPECT_FALSE(obd->validParams.empty());
    EXPECT_FALSE(obd->events.empty());
}

// Frames of a generated recording, walked with the time marks that follow 0x37 and 0x39.
TEST(Recording, GeneratedPairHasTheRecorderLayout) {
    // Three parameter codes fill the first three of the eight configuration slots, and
    // faultBatchEvery 10 over 30 samples should give three fault lists.
    sim::RecordingSpec spec;
    spec.parameters = {0x0102, 0x0304, 0x0506};
    spec.samples = 30;
    spec.faultBatchEvery = 10;
    const auto pair = sim::GenerateRecording(spec);

    ASSERT_EQ(pair.config.size(), sim::kConfigSize);
    // Configuration words are big-endian: byte 0 is the high byte and byte 1 the low byte of
    // systemCode.
    EXPECT_EQ(pair.config[0] << 8 | pair.config[1], spec.systemCode);
    EXPECT_EQ(pair.config[2] << 8 | pair.config[3], spec.modelDiagCode);
    EXPECT_EQ(Bytes(pair.config.begin() + 4, pair.config.begin() + 9),
              Bytes(spec.adapterProgramming.begin(), spec.adapterProgramming.end()));
    // Eight two-byte slots run from byte 9 to byte 24. The three codes 0x0102, 0x0304 and 0x0506
    // fill six bytes, and the unused slots read 0xFF.
    EXPECT_EQ(Bytes(pair.config.begin() + 9, pair.config.begin() + 17),
              (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xFF}));
    // The year in answer slot 0, the other seven unused.
    EXPECT_EQ(Bytes(pair.config.begin() + 25, pair.config.begin() + 28),
              (Bytes{0x43, static_cast<std::uint8_t>(*spec.year >> 8),
                     static_cast<std::uint8_t>(*spec.year & 0xFF)}));
    EXPECT_EQ(Bytes(pair.config.begin() + 28, pair.config.begin() + 49), Bytes(21, 0xFF));
    // The model code is the big-endian word at bytes 49 and 50.
    EXPECT_EQ(pair.config[49] << 8 | pair.config[50], spec.modelCode);

    // at is the read position in the log, values counts parameter records, batches counts fault
    // lists, and lastMark holds the previous time mark.
    std::size_t at = 0, values = 0, batches = 0;
    std::uint64_t lastMark = 0;
    while (at < pair.log.size()) {
        // The first byte of a frame is its length minus three, so a first byte of 59 (0x3B) means
        // a 62-byte frame.
        const std::size_t len = std::size_t{pair.log[at]} + 3;
        ASSERT_LE(at + len, pair.log.size());
        const Bytes frame(pair.log.begin() + at, pair.log.begin() + at + len);
        // IsGoodFrame checks each whole frame as cut out here, so a wrong length byte breaks the
        // walk at that point.
        ASSERT_TRUE(sim::IsGoodFrame(frame)) << "at " << at;
        at += len;
        if (frame[1] == 0x35)
            values += (frame[0] - 3) / 7;
        if (frame[1] == 0x37 || frame[1] == 0x39) {
            batches += frame[1] == 0x37;
            std::uint64_t mark = 0;
            // The eight mark bytes that follow the frame are read little-endian: the byte at at +
            // 7 is shifted in first and ends up most significant.
            for (int i = 7; i >= 0; --i)
                mark = mark << 8 | pair.log.at(at + i);
            EXPECT_GE(mark, lastMark);
            lastMark = mark;
            // The time mark is not counted in the length byte, so the walk has to step over it
            // before reading the next frame.
            at += 8;
        }
    }
    // 30 samples of three parameters each give 90 records, whatever way the generator splits them
    // over frames.
    EXPECT_EQ(values, 30u * 3);
    EXPECT_EQ(batches, 3u);
    // The marks start at 0, one per sample spaced intervalMs apart, so the last of 30 samples sits
    // at 29 × intervalMs.
    EXPECT_EQ(lastMark, 29u * spec.intervalMs);
    // SpecForSize must produce a log at least as large as the byte count asked for, here 1 MiB.
    EXPECT_GE(sim::GenerateRecording(sim::SpecForSize(1 << 20)).log.size(), 1u << 20);
}

TEST(Recording, LoadsAStoredPairAndHoldsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The lambda asserts inside, so a failed open ends only the lambda and the test goes on, while
    // still recording the failure.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("ABC1234_20170302140509.VLM", "\x02\x55\x11\xFF\x98");
    // The configuration is found from the log's path by swapping the extension and keeping the
    // stem.
    write("ABC1234_20170302140509.cfg", QByteArray(51, '\x07'));
    QString error;
    auto pair =
        sim::LoadRecordingPair(dir.filePath(QStringLiteral("ABC1234_20170302140509.VLM")), &error);
    ASSERT_TRUE(pair) << error.toStdString();
    EXPECT_EQ(pair->log.size(), 5u);
    EXPECT_EQ(pair->config, Bytes(51, 7));

    sim::Scenario s;
    s.files.push_back({0, "LOGFILE.LOG", Bytes{1}});
    // HoldRecording takes the pair by move and puts it into the scenario's files: the 5-byte log
    // becomes the first file and the list grows from one to two entries.
    sim::HoldRecording(s, std::move(*pair));
    ASSERT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files[0].data.size(), 5u);

    EXPECT_FALSE(sim::LoadRecordingPair(dir.filePath(QStringLiteral("missing.VLM")), &error));
    // A log with no matching configuration file is refused, and the error must mention
    // "configuration".
    write("lonely.vlm", "x");
    EXPECT_FALSE(sim::LoadRecordingPair(dir.filePath(QStringLiteral("lonely.vlm")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("configuration")));
}

// The rows one table gets in an SQL script of INSERT statements, each by column name, quotes
// removed. Enough for the demo catalogue's script: plain values, strings with doubled quotes.
std::vector<QHash<QString, QString>> InsertedRows(const QString& script, const QString& table) {
    // The search for each INSERT header resumes from where the last statement's values stopped, so
    // statements are read in script order.
    std::vector<QHash<QString, QString>> rows;
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (");
    for (qsizetype at = script.indexOf(head); at >= 0; at = script.indexOf(head, at)) {
        at += head.size();
        // The column list is taken up to the first ')' after the header, so column names must not
        // contain parentheses.
        const qsizetype close = script.indexOf(QLatin1Char(')'), at);
        QStringList columns = script.mid(at, close - at).split(QLatin1Char(','));
        for (QString& c : columns)
            c = c.trimmed();
        // Adding 6 skips the word VALUES itself, and the character loop below starts right after
        // it.
        at = script.indexOf(QLatin1String("VALUES"), close) + 6;
        QStringList values;
        QString value;
        bool quoted = false;
        bool inRow = false;
        // The loop is a small state machine: inside quotes it copies characters, outside a row it
        // waits for '(' or a ';' that ends the statement, and inside a row ',' and ')' close a
        // value.
        for (; at < script.size(); ++at) {
            const QChar ch = script[at];
            if (quoted) {
                // Two quotes in a row inside a string stand for one quote. For example, 'O''Neil'
                // yields O'Neil, because the second quote is consumed by ++at.
                if (ch == u'\'' && at + 1 < script.size() && script[at + 1] == u'\'')
                    value += script[++at];
                else if (ch == u'\'')
                    quoted = false;
                else
                    value += ch;
            } else if (!inRow) {
                // A ';' between rows ends this statement's VALUES, and the outer loop then looks
                // for the next header.
                if (ch == u';')
                    break;
                inRow = ch == u'(';
            } else if (ch == u'\'') {
                quoted = true;
            } else if (ch == u',' || ch == u')') {
                // Each value is trimmed, quoted or not. An unquoted NULL is kept as the text
                // "NULL", and an empty quoted string gives an empty value.
                values << value.trimmed();
                value.clear();
                if (ch == u')') {
                    QHash<QString, QString> row;
                    // Columns and values are paired by position up to the shorter list, so a row
                    // with extra values drops them silently.
                    for (qsizetype k = 0; k < columns.size() && k < values.size(); ++k)
                        row.insert(columns[k], values[k]);
                    rows.push_back(row);
                    values.clear();
                    inRow = false;
                }
            } else {
                value += ch;
            }
        }
    }
    return rows;
}

// The catalogue script is found relative to the scenario directory. An unreadable file yields an
// empty string, which each caller asserts against.
QString DemoSql() {
    QFile file(QDir(QStringLiteral(SIM_SCENARIO_DIR))
                   .filePath(QStringLiteral("../../resources/catalogue/demo.sql")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A fault list's entries as the program's codec numbers them.
struct LoggedFaults {
    // With kind 0, group 3 and code byte 0x85 give 3 × 128 + (0x85 & 0x7F) = 389.
    std::vector<int> numeric; // kind 0: group * 128 + code; kind 2: first * 256 + second
    // Codes taken from 0x34 records, which must not appear among the catalogue's known fault
    // numbers.
    std::vector<int> unknownKind2;
    // Text codes as uppercase hex with leading zeros dropped, so the bytes 01 23 read as "123".
    std::vector<QString> text;
};

// The demo recording that `motrix3-sim --demo-recording 10` holds, checked against the demo
// catalogue's own script: the viewer must find its vehicle, every parameter's title and limits,
// and the faults it knows, and the values must move inside the limits.
TEST(Recording, DemoRecordingMatchesTheDemoCatalogue) {
    const QString sql = DemoSql();
    ASSERT_FALSE(sql.isEmpty());

    sim::RecordingSpec spec;
    // Ten times 600 samples, split into three fault lists by faultBatchEvery = 2000.
    spec.samples = 10 * 600;
    spec.faultBatchEvery = spec.samples / 3;
    const auto pair = sim::GenerateRecording(spec);
    const auto& cfg = pair.config;
    // word returns the big-endian word at a configuration offset as decimal text, so it can be
    // compared with the values read from the SQL script.
    auto word = [&cfg](std::size_t at) { return QString::number(cfg[at] << 8 | cfg[at + 1]); };

    // The model and its system, with the diagnosis model and one of its adapters' programming.
    QHash<QString, QString> system;
    // When several rows match model and system, the last one wins.
    for (const auto& row : InsertedRows(sql, QStringLiteral("associacao_modelo_grupos")))
        if (row[QStringLiteral("codigo_modelo")] == word(49) &&
            row[QStringLiteral("codigo_sistema")] == word(0))
            system = row;
    ASSERT_FALSE(system.isEmpty())
        << "model " << word(49).toStdString() << ", system " << word(0).toStdString();
    EXPECT_EQ(word(2).toStdString(), system[QStringLiteral("codigo_modelo_diag")].toStdString());
    // The year is checked only when byte 25 holds 0x43. An ano_ate of "--" leaves the range open
    // at the top.
    if (cfg[25] == 0x43) { // a year, inside the years the model's system covers
        const int year = cfg[26] << 8 | cfg[27];
        EXPECT_LE(system[QStringLiteral("ano_de")].toInt(), year);
        const QString until = system[QStringLiteral("ano_ate")];
        EXPECT_TRUE(until == QLatin1String("--") || until.toInt() >= year) << year;
    }
    QSet<QString> adapters;
    for (const auto& row : InsertedRows(sql, QStringLiteral("programacao_modelo_sistema")))
        if (row[QStringLiteral("codigo_modelo")] == word(49) &&
            row[QStringLiteral("codigo_sistema")] == word(0))
            adapters.insert(row[QStringLiteral("programacao")]);
    // The five bytes are characters 3 to 12 of an adapter's programming string, of either kind
    // (the newer devices' own string, or the multi-adapter command of the older ones).
    QSet<QString> programming;
    QSet<QString> multiAdapter;
    for (const auto& row : InsertedRows(sql, QStringLiteral("adaptadores")))
        if (adapters.contains(row[QStringLiteral("codigo_adaptador")])) {
            programming.insert(row[QStringLiteral("programacao_v3")]);
            multiAdapter.insert(row[QStringLiteral("programacao_ma")]);
        }
    for (const auto& row : InsertedRows(sql, QStringLiteral("PROGRAMACAO_MULTIADAPTADOR")))
        if (multiAdapter.contains(row[QStringLiteral("programacao")]))
            programming.insert(row[QStringLiteral("comando")]);
    // Only 12-character programming strings count. Dropping the first two characters leaves ten
    // hex digits, which is the five configuration bytes at offsets 4 to 8.
    QSet<QString> programmable;
    for (const QString& p : programming)
        if (p.size() == 12)
            programmable.insert(p.mid(2).toUpper());
    const QString programmed =
        QByteArray(reinterpret_cast<const char*>(cfg.data() + 4), 5).toHex().toUpper();
    EXPECT_TRUE(programmable.contains(programmed)) << programmed.toStdString();

    // Every slot a parameter with limits of the system's visual-graph group.
    struct Limits {
        // seen_min and seen_max start at opposite extremes so the first value sets both, and last
        // stays empty until a first value exists, so no step is measured from nothing.
        double low = 0, high = 0, seen_min = 1e300, seen_max = -1e300, largest_step = 0;
        std::optional<double> last;
    };
    std::map<int, Limits> limits;
    // Only rows in language "1" give the limits, so each code is read once even if the script
    // holds it in several languages.
    for (const auto& row : InsertedRows(sql, QStringLiteral("param_vg")))
        if (row[QStringLiteral("grupo")] == system[QStringLiteral("codigo_grupo_visualgraph")] &&
            row[QStringLiteral("idioma")] == QLatin1String("1")) {
            Limits& l = limits[row[QStringLiteral("codigo")].toInt()];
            l.low = row[QStringLiteral("lim_inf")].toDouble();
            l.high = row[QStringLiteral("lim_sup")].toDouble();
        }
    std::vector<int> codes;
    for (std::size_t slot = 0; slot < 8; ++slot) {
        // The eight slots are big-endian words at bytes 9 to 24, and every one of them must name a
        // parameter with limits.
        const int code = cfg[9 + 2 * slot] << 8 | cfg[10 + 2 * slot];
        EXPECT_TRUE(limits.contains(code)) << "slot " << slot << " code " << code;
        codes.push_back(code);
    }

    // The fault codes of the system's two fault groups.
    QSet<int> knownNumbers;
    QSet<QString> knownTexts;
    // Faults of both the system's own group and the group in usa_falhas_genericas count as known.
    const QSet<QString> groups = {system[QStringLiteral("codigo_grupo_falhas")],
                                  system[QStringLiteral("usa_falhas_genericas")]};
    for (const auto& row : InsertedRows(sql, QStringLiteral("falhas")))
        if (groups.contains(row[QStringLiteral("codigo_grupo_falhas")])) {
            knownNumbers.insert(row[QStringLiteral("codigo_falha_scanner")].toInt());
            knownTexts.insert(row[QStringLiteral("cod_hexa")]);
        }

    // The vector starts with one batch for the faults before the first 0x37 frame. Each 0x37 opens
    // the next batch, so the entries read before a 0x37 belong to the list it ends.
    std::vector<LoggedFaults> batches(1);
    std::size_t at = 0;
    while (at < pair.log.size()) {
        const std::size_t len = std::size_t{pair.log[at]} + 3;
        ASSERT_LE(at + len, pair.log.size());
        const Bytes f(pair.log.begin() + at, pair.log.begin() + at + len);
        at += len;
        switch (f[1]) {
        case 0x35:
            // This generator always fills 0x35 frames with eight records. The loop stops two bytes
            // before the end, so for a 62-byte frame r takes the values 4, 11, …, 53.
            ASSERT_EQ((f[0] - 3) / 7, 8);
            for (std::size_t r = 4; r + 7 <= f.size() - 2; r += 7) {
                const int code = f[r] << 8 | f[r + 1];
                const std::uint8_t format = f[r + 2];
                EXPECT_TRUE((format >= 0x11 && format <= 0x55) ||
                            (format >= 0x81 && format <= 0x89))
                    << code;
                // The value is a big-endian IEEE float in record bytes 3 to 6. For example, 3F 80
                // 00 00 reads as 1.0.
                const double v = std::bit_cast<float>(static_cast<std::uint32_t>(
                    f[r + 3] << 24 | f[r + 4] << 16 | f[r + 5] << 8 | f[r + 6]));
                // operator[] inserts a zeroed Limits for a code the catalogue does not list, so
                // such a code passes only when its value is exactly 0.
                Limits& l = limits[code];
                ASSERT_GE(v, l.low) << "code " << code;
                ASSERT_LE(v, l.high) << "code " << code;
                l.seen_min = std::min(l.seen_min, v);
                l.seen_max = std::max(l.seen_max, v);
                if (l.last)
                    l.largest_step = std::max(l.largest_step, std::abs(v - *l.last));
                l.last = v;
            }
            break;
        case 0x36:
            for (int j = 0; j < f[7]; ++j)
                batches.back().numeric.push_back(f[6] * 128 + (f[8 + j] & 0x7F));
            break;
        case 0x34:
            batches.back().unknownKind2.push_back(f[4] << 8 | f[5]);
            break;
        case 0x16: {
            QString text;
            for (int k = 0; k < f[4]; ++k)
                text += QStringLiteral("%1").arg(f[5 + k], 2, 16, QLatin1Char('0')).toUpper();
            while (text.startsWith(QLatin1Char('0')))
                text.remove(0, 1);
            batches.back().text.push_back(text);
            break;
        }
        case 0x37:
            batches.emplace_back();
            [[fallthrough]];
        case 0x39:
            // Both marker records are followed by an eight-byte time mark outside the frame, which
            // is skipped here.
            at += 8;
            break;
        default:
            ADD_FAILURE() << "record " << int{f[1]};
        }
    }

    for (const int code : codes) {
        SCOPED_TRACE(code);
        const Limits& l = limits[code];
        const double range = l.high - l.low;
        // With limits 0 to 100, a code must cover a span of at least 10 over the recording, and no
        // two successive values may differ by more than 30.
        EXPECT_GE(l.seen_max - l.seen_min, 0.1 * range) << "a flat line";
        EXPECT_LE(l.largest_step, 0.3 * range) << "a jump";
    }

    // Three 0x37 frames leave four batches, and the last holds only what came after the final
    // list.
    batches.pop_back(); // what followed the last fault list
    ASSERT_EQ(batches.size(), 3u);
    bool numeric = false, text = false, unknown = false;
    for (const LoggedFaults& b : batches) {
        for (const int n : b.numeric)
            EXPECT_TRUE(knownNumbers.contains(n)) << n;
        for (const QString& t : b.text)
            EXPECT_TRUE(knownTexts.contains(t)) << t.toStdString();
        for (const int n : b.unknownKind2)
            EXPECT_FALSE(knownNumbers.contains(n)) << n;
        numeric = numeric || !b.numeric.empty();
        text = text || !b.text.empty();
        unknown = unknown || !b.unknownKind2.empty();
    }
    // Across the three lists there must be at least one known numeric fault, one known text fault
    // and one kind-2 code the catalogue lacks.
    EXPECT_TRUE(numeric && text && unknown);
}

// The simulator's default live stream serves the demo catalogue's systems with live data: every
// parameter of the demo vehicle's system and the generic OBD system's, each code once, with a
// value format the codec reads and, where the catalogue gives limits, a swing inside them. The
// demo vehicles' plain parameters may also be states or texts.
TEST(Scenario, DefaultLiveParametersAreThoseOfTheDemoSystems) {
    const QString sql = DemoSql();
    ASSERT_FALSE(sql.isEmpty());
    QString vehicleGroup, genericGroup;
    // The demo vehicle's row gives the visual-graph group, while the model 700 / system 700 row
    // gives the generic system's parameter group.
    for (const auto& row : InsertedRows(sql, QStringLiteral("associacao_modelo_grupos"))) {
        const QString model = row[QStringLiteral("codigo_modelo")];
        const QString system = row[QStringLiteral("codigo_sistema")];
        if (model == QString::number(recgen::demo::kModel) &&
            system == QString::number(recgen::demo::kSystem))
            vehicleGroup = row[QStringLiteral("codigo_grupo_visualgraph")];
        if (model == QLatin1String("700") && system == QLatin1String("700"))
            genericGroup = row[QStringLiteral("codigo_grupo_parametros")];
    }
    ASSERT_FALSE(vehicleGroup.isEmpty());
    ASSERT_FALSE(genericGroup.isEmpty());

    struct Limits {
        double low, high;
    };
    std::map<int, Limits> vehicle;
    for (const auto& row : InsertedRows(sql, QStringLiteral("param_vg")))
        if (row[QStringLiteral("grupo")] == vehicleGroup &&
            row[QStringLiteral("idioma")] == QLatin1String("1"))
            vehicle[row[QStringLiteral("codigo")].toInt()] = {
                row[QStringLiteral("lim_inf")].toDouble(),
                row[QStringLiteral("lim_sup")].toDouble()};
    QSet<int> generic, plain;
    // Each language-"1" row of param_svg goes to generic when its group is the generic system's,
    // and to plain otherwise.
    for (const auto& row : InsertedRows(sql, QStringLiteral("param_svg"))) {
        if (row[QStringLiteral("idioma")] != QLatin1String("1"))
            continue;
        (row[QStringLiteral("grupo")] == genericGroup ? generic : plain)
            .insert(row[QStringLiteral("codigo")].toInt());
    }
    ASSERT_FALSE(vehicle.empty());

    // Parameters only the actuator tests and adjustments watch: states and codes.
    QSet<int> watched;
    // The codes listed by the actuator and adjustment views are the ones allowed to be streamed as
    // states or codes.
    for (const QString& table :
         {QStringLiteral("param_atuadores_view"), QStringLiteral("param_ajustes_view")})
        for (const auto& row : InsertedRows(sql, table))
            watched.insert(row[QStringLiteral("codigo_parametro")].toInt());

    QSet<int> streamed;
    for (const sim::SimParameter& p : sim::DemoScenario().parameters) {
        SCOPED_TRACE(p.code);
        EXPECT_FALSE(streamed.contains(p.code)) << "streamed twice";
        streamed.insert(p.code);
        // These are the format ranges the recording test above also accepts as numeric values.
        const bool number =
            (p.format >= 0x11 && p.format <= 0x55) || (p.format >= 0x81 && p.format <= 0x89);
        // A 0x8E parameter, or a 0x8F one outside the plain set, passes only if something watches
        // it, and is then exempt from the numeric checks.
        if (p.format == 0x8E || (p.format == 0x8F && !plain.contains(p.code))) {
            EXPECT_TRUE(watched.contains(p.code)) << "a state or code nothing watches";
            continue;
        }
        // A code that is plain and not generic may also stream as 0x6F or 0x8F, and needs no
        // period or limits.
        if (plain.contains(p.code) && !generic.contains(p.code)) {
            EXPECT_TRUE(number || p.format == 0x6F || p.format == 0x8F);
            continue;
        }
        EXPECT_TRUE(number);
        EXPECT_GT(p.periodMs, 0);
        const auto limits = vehicle.find(p.code);
        if (limits != vehicle.end()) {
            // With base 800 and amplitude 50, the wave spans 750 to 850, and that span must lie
            // within lim_inf and lim_sup. abs allows for a negative amplitude.
            EXPECT_GE(p.base - std::abs(p.amplitude), limits->second.low);
            EXPECT_LE(p.base + std::abs(p.amplitude), limits->second.high);
        } else {
            EXPECT_TRUE(generic.contains(p.code)) << "in neither demo system";
        }
    }
    // The reverse direction: every vehicle parameter with limits must appear in the stream.
    for (const auto& [code, limits] : vehicle)
        EXPECT_TRUE(streamed.contains(code)) << "vehicle parameter " << code << " not streamed";
}

// The default scanner's messages name texts of the demo catalogue (in every language, for the
// message and each button it offers), and its valid-parameter list serves the generic OBD system:
// the codes of that system's parameter group it streams are all listed, and nothing is listed
// that the live stream would refuse.
TEST(Scenario, DefaultMessagesAndValidParametersFitTheDemoCatalogue) {
    const QString sql = DemoSql();
    ASSERT_FALSE(sql.isEmpty());
    const sim::Scenario demo = sim::DemoScenario();

    // Only rows with a non-empty text count, so a language whose text is empty does not count as
    // covered.
    QHash<int, QSet<QString>> texts; // message number: the languages it has a text in
    for (const auto& row : InsertedRows(sql, QStringLiteral("mensagens_para_usuario")))
        if (!row[QStringLiteral("texto_mensagem")].isEmpty())
            texts[row[QStringLiteral("codigo_mensagem")].toInt()].insert(
                row[QStringLiteral("codigo_idioma")]);
    const QSet<QString> languages = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    bool buttonless = false, twoButtons = false, removed = false;
    for (const sim::SimMessage& m : demo.messages) {
        SCOPED_TRACE(m.message);
        // QSet equality requires exactly languages 1, 2 and 3, no fewer and no others.
        EXPECT_EQ(texts.value(m.message), languages);
        for (const std::uint16_t button : {m.button1, m.button2})
            EXPECT_TRUE(button == 0 || texts.value(button) == languages) << "button " << button;
        if (m.command == 0x52) {
            // The catalogue must hold no message numbered 0, since buttons use 0 to mean "none".
            EXPECT_FALSE(texts.contains(0)); // 0 stands for no button
            buttonless = buttonless || (m.button1 == 0 && m.button2 == 0);
            twoButtons = twoButtons || (m.button1 != 0 && m.button2 != 0);
        }
        removed = removed || m.command == 0x54;
    }
    // The demo must offer a 0x52 message with no buttons, one with two, and at least one 0x54
    // message.
    EXPECT_TRUE(buttonless && twoButtons && removed);

    QString genericGroup;
    for (const auto& row : InsertedRows(sql, QStringLiteral("associacao_modelo_grupos")))
        if (row[QStringLiteral("codigo_modelo")] == QLatin1String("700") &&
            row[QStringLiteral("codigo_sistema")] == QLatin1String("700"))
            genericGroup = row[QStringLiteral("codigo_grupo_parametros")];
    ASSERT_FALSE(genericGroup.isEmpty());
    QSet<int> streamed, valid;
    for (const sim::SimParameter& p : demo.parameters)
        streamed.insert(p.code);
    for (const std::uint16_t code : demo.validParams)
        valid.insert(code);
    // A listed code given twice collapses in the set, so a smaller set size shows a duplicate.
    EXPECT_EQ(valid.size(), demo.validParams.size()) << "a code listed twice";
    // QSet::contains with a set checks that every valid code is also streamed.
    EXPECT_TRUE(streamed.contains(valid)) << "listed but refused by the stream";
    int generic = 0;
    for (const auto& row : InsertedRows(sql, QStringLiteral("param_svg")))
        if (row[QStringLiteral("grupo")] == genericGroup &&
            row[QStringLiteral("idioma")] == QLatin1String("1")) {
            const int code = row[QStringLiteral("codigo")].toInt();
            // For each generic code, being listed and being streamed must agree, so one side
            // cannot have a code the other lacks.
            EXPECT_EQ(valid.contains(code), streamed.contains(code)) << "generic code " << code;
            generic += valid.contains(code);
        }
    // At least three generic codes must be both listed and streamed, so the check above cannot
    // pass on an empty list.
    EXPECT_GE(generic, 3);
}

} // namespace
