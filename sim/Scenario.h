#pragma once

// What a simulated scanner is: its identity, the files it holds, how it answers the diagnosis
// start and the control-unit link, and which faults it injects. Every member has a default, so
// `Scenario{}` is a healthy scanner with no recording; a JSON file can override any of them.

#include "sim/SimFrame.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QByteArray;

namespace sim {

struct SimIdentity {
    std::uint32_t serial = 1234567;
    std::uint16_t firmware = 0x0310;
    std::uint8_t deviceType = 4;
    std::uint16_t servicePack = 7;
    std::uint8_t language = 0; // 0 Portuguese, 1 Spanish, 2 English
    std::uint8_t fsIntegrity = 1;
    std::uint8_t company = 0;
    std::uint64_t uuid = 0x0123456789ABCDEFull;
};

struct SimFile {
    std::uint16_t folder = 0;
    std::string name;
    Bytes data;
};

// One fault as the control unit reports it. kind 0, 1 and 2 are the packed forms (c1 to c4 as
// the fault answers carry them); kind 3 is a text code (textCode bytes, status, extra).
struct SimFault {
    int kind = 1;
    std::uint8_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    Bytes textCode;
    std::uint8_t status = 0, extra = 0;
};

// A live parameter: the value streamed is base + amplitude * sin(2 pi t / periodMs), sent as an
// IEEE single with the given format byte.
struct SimParameter {
    std::uint16_t code = 0;
    std::uint8_t format = 0x21;
    double base = 0;
    double amplitude = 0;
    double periodMs = 5000;
};

// A scanner message sent on its own, afterLinkMs after the link became active.
struct SimMessage {
    std::uint8_t command = 0x52; // 0x52, 0x53, 0x54, 0x56, 0x57 or 0x58
    int afterLinkMs = 500;
    std::uint16_t message = 0, button1 = 0, button2 = 0, time = 0;
    std::uint8_t dataSize = 0;
    std::string text;
};

// A fault injected into the answers to one request code (or to every request with request -1).
// The first `skip` requests are answered normally, the next `times` ones (-1: all) get the fault.
struct FaultRule {
    enum class Action { Silence, Garbage, HalfFrame, BadChecksum, HangUp, Delay };
    int request = -1;
    Action action = Action::Silence;
    int skip = 0;
    int times = 1;
    int amount = 0; // garbage byte count, or delay in ms
};

// A fault in the raw content of a file sent after 0xB1, at byte atByte of that file.
struct TransferFault {
    enum class Action { Stall, HangUp, Corrupt };
    std::string fileName;
    std::size_t atByte = 0;
    Action action = Action::Stall;
};

struct Scenario {
    SimIdentity identity;
    std::vector<SimFile> files;

    bool programmeAccepted = true;
    int versionBusyCount = 0; // 0xBB answers before the version
    std::string programmeVersion = "FLX 3.02";
    bool modelAccepted = true;
    bool adapterError = false;      // 0x60 answered with 0xFF
    std::uint8_t linkAnswer = 0x40; // or 0x41, 0x3D, 0x3F
    int linkDelayMs = 200;

    std::string ecuId = "0261S04521 1037383736";
    std::string ecuInfo = "ME7.5.10\nVW 06A906032";
    std::vector<SimFault> faults;
    std::vector<SimParameter> parameters;
    int streamIntervalMs = 100;
    std::vector<SimMessage> messages;
    std::vector<std::uint16_t> refusedActuators;
    std::vector<std::uint16_t> refusedAdjustments;

    int answerDelayMs = 0; // before every answer
    bool paced = false;    // output at the line's real rate
    std::vector<FaultRule> faultRules;
    std::vector<TransferFault> transferFaults;
};

// A few parameters, faults and a message, for the executable's default scanner.
Scenario DemoScenario();

// Reads a scenario from JSON text; file paths inside it are taken relative to baseDir.
std::optional<Scenario> ScenarioFromJson(const QByteArray& json, const QString& baseDir,
                                         QString* error);
std::optional<Scenario> LoadScenario(const QString& path, QString* error);

} // namespace sim
