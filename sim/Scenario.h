#pragma once

// What a simulated scanner is: its identity, the files it holds, how it answers the diagnosis
// start and the control-unit link, and which faults it injects. Every member has a default, so
// `Scenario{}` is a healthy scanner with no recording; a JSON file can override any of them.

#include "sim/SimFrame.h"

#include <QString>

#include <cstdint>
#include <map>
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

// A live parameter and what the stream sends for it, by its wave:
// - Sine: base + amplitude * sin(2 pi t / periodMs), t from the stream's 0x31.
// - Constant: base. Step: base in the first half of each periodMs, base + amplitude in the second.
// - Counter: 0, 1, 2, ... one step per stream frame that carries the parameter (also spoiled ones).
// - Raw: `raw` (JSON "rawHex": 4 value bytes each, as they go on the wire) or else `values`
//   (JSON numbers or "nan", "inf", "-inf"), one per frame carrying the parameter, cycled.
// - Text: `text`; format 0x60 sends 3 characters, 0x6F a first chunk of 3 characters and 0xFF,
//   then chunks of 4, NUL-padded: all in one frame, or one chunk a frame with !textInOneFrame.
// Numbers go as the program's codec reads them back: an IEEE single, big-endian, for most
// formats (also the integer ones 0x81-0x89, the seconds of 0x91, status codes of 0x8F and formats
// the program does not know); the low byte in the last value byte for the bits of 0x93; for 0x8E
// the unsigned 32-bit number whose hexadecimal digits the program shows (little-endian).
struct SimParameter {
    enum class Wave { Sine, Counter, Constant, Step, Raw, Text };
    std::uint16_t code = 0;
    std::uint8_t format = 0x21;
    double base = 0;
    double amplitude = 0;
    double periodMs = 5000;
    Wave wave = Wave::Sine;
    std::vector<double> values{};
    std::vector<Bytes> raw{};
    std::string text{};
    bool textInOneFrame = true;
};

// A scanner message sent on its own, afterLinkMs after the link became active; with fromStream
// (JSON "afterStreamMs" instead of "afterLinkMs") that long after the link's first 0x31. 0x46 and
// 0x47 carry the message number after two zero bytes, 0x4F right after the model code.
struct SimMessage {
    std::uint8_t command = 0x52; // 0x46, 0x47, 0x4F, 0x52, 0x53, 0x54, 0x56, 0x57 or 0x58
    int afterLinkMs = 500;
    std::uint16_t message = 0, button1 = 0, button2 = 0, time = 0;
    std::uint8_t dataSize = 0;
    std::string text;
    bool fromStream = false;
};

// A frame the scanner sends on its own, afterLinkMs after the link became active: any command
// with a raw payload (JSON "payloadHex"), or with ack the acknowledgement 02 55 <command> and no
// payload. Unlike SimMessage, nothing is filled in: the payload is sent as it is. Sending 0x3D,
// 0x3F or 0x41 ends the scanner's link (the stream stops, requests that need the link get 0x3E);
// sending 0x40 makes it active again. A reset (0x74) or a new link drops what has not gone out.
// fromStream counts afterLinkMs from the link's first 0x31 instead (JSON "afterStreamMs"): an
// acknowledgement of 0x32 nobody asked for, or 0x41 in the middle of the stream.
struct SimEvent {
    std::uint8_t command = 0x41;
    int afterLinkMs = 500;
    Bytes payload;
    bool ack = false;
    bool fromStream = false;
};

// A frame the scanner sends in reaction to one of the program's requests, delayMs after that
// request's answer: on every such request, only on the nth (from 1), or only for one code (the
// word after the model code: the actuator, adjustment or parameter). The frame is the message
// (its fields as for SimMessage; afterLinkMs and fromStream are not used) or, with raw, the
// message's command with `payload` sent as it is (JSON "payloadHex"). Faults do not touch it.
struct SimReaction {
    std::uint8_t request = 0x21;
    int nth = 0;   // 0: every time
    int code = -1; // -1: any code
    int delayMs = 0;
    SimMessage message;
    bool raw = false;
    Bytes payload;
};

// A fault injected into the answers to one request code (or to every request with request -1).
// The first `skip` requests are answered normally, the next `times` ones (-1: all) get the fault.
//
// `answer` (JSON: "all", "last" or a number) picks what the fault hits:
// - kWholeAnswer, the default: the answer as a whole. Silence drops all of it; garbage comes
//   before it; a half frame cuts its first frame and ends the answer there; a wrong checksum
//   spoils its first frame; a hang-up replaces it; replace sends one unrelated frame for all of it.
// - 0, 1, ...: only that item of the answer, counted from 0 in the order sent (frames,
//   acknowledgements, file data); kLast: its last item. The items before and after it are sent
//   as usual and keep their times; only a hang-up also ends the line there.
// A request whose answer has no such item is still counted by skip and times. The answers of
// more than one item:
//   0x12 (link)       0 acknowledgement, 1 link answer (after linkDelayMs), 2... 0x1E pages
//   0xB3 (programme)  0 acknowledgement, 1 0x00 or 0x5A (after programmeLoadMs)
//   0x13 (faults)     the fault frames, then 0x37 last
//   0x14 (identity)   0 the 0x14 frame, 1 the 0x15 text
//   0xB1 (file read)  0 the size frame, 1 the file data
// So "0xB3 acknowledged, never loaded" is {0xB3, Silence, 0, 1, 0, 1}, "no link answer" is
// {0x12, Silence, 0, 1, 0, 1} and "faults without their end" is {0x13, Silence, 0, 1, 0, kLast}.
// Faults change what is sent, never the scanner's state: a dropped link answer leaves the link
// active, and what was planned for after it still comes.
struct FaultRule {
    enum class Action { Silence, Garbage, HalfFrame, BadChecksum, HangUp, Delay, Replace };
    static constexpr int kWholeAnswer = -1;
    static constexpr int kLast = -2;
    int request = -1;
    Action action = Action::Silence;
    int skip = 0;
    int times = 1;
    int amount = 0; // garbage byte count, delay in ms, or the command Replace sends
    int answer = kWholeAnswer;
    // The payload of the frame Replace sends (JSON "payloadHex"): by default two zero bytes,
    // where most answers carry the model code.
    Bytes payload = {0x00, 0x00};
};

// Every everyN-th frame of the live stream (counted from 1) goes out spoiled: with a wrong
// checksum, cut to its first half, or as `amount` bytes that are no frame in its place.
struct StreamFault {
    enum class Action { BadChecksum, Garbage, HalfFrame };
    Action action = Action::BadChecksum;
    int everyN = 0;
    int amount = 8;
};

// A fault in the raw content of a file sent after 0xB1, at byte atByte of that file.
struct TransferFault {
    enum class Action { Stall, HangUp, Corrupt };
    std::string fileName;
    std::size_t atByte = 0;
    Action action = Action::Stall;
};

// The most codes one 0x1E page can carry, and the most pages (their count is one byte).
constexpr int kMaxValidParamsPageSize = static_cast<int>((kMaxPayload - 2) / 2);
constexpr int kMaxValidParamPages = 255;
// The most 7-byte records one 0x35 frame carries after the model code.
constexpr int kMaxStreamRecords = static_cast<int>((kMaxPayload - 2) / 7);

// What one system's diagnosis programme does differently from the scenario, chosen by the last
// 0xB3 ("%05d.flx" of the system code). A member left unset keeps the scenario's own.
struct SimSystem {
    std::optional<bool> programmeAccepted;
    std::optional<int> versionBusyCount;
    std::optional<bool> modelAccepted;
    std::optional<std::uint8_t> linkAnswer;
    std::optional<bool> linkSilent;
    std::optional<int> linkDelayMs;
    std::optional<std::string> ecuId;
    std::optional<std::string> ecuInfo;
    std::optional<std::vector<SimFault>> faults;
    std::optional<std::vector<SimMessage>> messages;
    std::optional<std::vector<SimEvent>> events;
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
    // JSON "linkAnswer": "none": the link request is acknowledged and never answered.
    bool linkSilent = false;
    int linkDelayMs = 200;
    // Parameter codes the control unit serves, sent right after the link answer 0x40 as 0x1E
    // pages: [page count][page number from 1][codes, 2 bytes big-endian each]. None: no page.
    std::vector<std::uint16_t> validParams;
    int validParamsPageSize = 16; // codes per page, 1 to kMaxValidParamsPageSize

    std::string ecuId = "0261S04521 1037383736";
    std::string ecuInfo = "ME7.5.10\nVW 06A906032";
    std::vector<SimFault> faults;
    std::vector<SimParameter> parameters;
    std::vector<std::uint16_t> refusedParameters; // 0x30 for these is answered 0xF3
    // The live stream: every streamIntervalMs all its parameters, recordsPerFrame values (1 to
    // 36) a 0x35 frame, each frame followed by streamTrailingBytes zero bytes after its records.
    // A frame ends at the end of the parameter list and never splits the chunks of one text.
    // saturate sends the next frame whenever less than one frame waits to go out: with paced,
    // the line is full (443 one-value frames a second); without, as fast as the port takes them.
    int streamIntervalMs = 100;
    int recordsPerFrame = 36;
    bool saturate = false;
    int streamTrailingBytes = 0;
    std::vector<StreamFault> streamFaults;
    // Times counted from the link's first 0x31: the stream falls silent for streamPauseMs
    // from streamPauseAfterMs on, and the line hangs up at hangUpAfterStreamMs (-1: never).
    int streamPauseAfterMs = -1;
    int streamPauseMs = 0;
    int hangUpAfterStreamMs = -1;
    // 0x32 while streaming: never acknowledged (the stream goes on), or acknowledged stopLagMs
    // late, the stream going on until then.
    bool stopNeverAcked = false;
    int stopLagMs = 0;
    std::vector<SimMessage> messages;
    std::vector<SimEvent> events;
    std::vector<SimReaction> reactions;
    // What ends an actuator test after the acknowledgement of its end request 0x24: 0x43, 0x45,
    // or nothing (0).
    std::uint8_t actuatorEnd = 0x43;
    std::vector<std::uint16_t> refusedActuators;
    std::vector<std::uint16_t> refusedAdjustments;
    // Requests answered with 0x3E (request unavailable) instead of their answer, link or not.
    std::vector<std::uint8_t> unavailableRequests;
    // Requests answered as on an active link even when the link is not up: a scanner that still
    // reads the control unit's faults after its link answer 0x3D.
    std::vector<std::uint8_t> servedWithoutLink;

    // Per system code (JSON "systems": {"<code>": {...}}).
    std::map<std::uint16_t, SimSystem> systems;

    int answerDelayMs = 0; // before every answer
    bool paced = false;    // output at the line's real rate
    std::vector<FaultRule> faultRules;
    std::vector<TransferFault> transferFaults;
};

// The executable's default scanner: the demo catalogue's vehicle and generic OBD system, with
// their live parameters and valid-parameter list, a few faults, and messages after the link.
Scenario DemoScenario();

// The scenario as the programme of system code sees it: its overrides applied.
Scenario ForSystem(const Scenario& base, std::uint16_t code);

// Reads a scenario from JSON text; file paths inside it are taken relative to baseDir.
std::optional<Scenario> ScenarioFromJson(const QByteArray& json, const QString& baseDir,
                                         QString* error);
std::optional<Scenario> LoadScenario(const QString& path, QString* error);

} // namespace sim
