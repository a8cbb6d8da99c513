/*
 * Simulates the scanner end of a framed serial link. OnBytes splits incoming bytes into frames and
 * sends each through OnFrame: Answer (with FileRequest and LinkRequest) builds the replies, the
 * scenario's fault rules may alter them, and React appends scripted reactions. After an accepted
 * 0xB0, incoming bytes are taken as file content until the announced size arrives. OnTick handles
 * timed work: it flushes stale half frames, abandons idle file writes, sends timed messages, sends
 * a late stop acknowledgement and produces stream frames. NextDue tells the caller when OnTick is
 * next needed. The state shared across calls is state_, files_ (keyed by folder and upper-cased
 * name), and scenario_, which running a programme (0xB3) rebuilds from base_.
 */
#include "sim/ScannerDevice.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {

using Dir = TranscriptEntry::Direction;
using Kind = TranscriptEntry::Kind;

SimOutput FrameOf(std::uint8_t cmd, const Bytes& payload = {}, int delayMs = 0) {
    return SimOutput::Of(*EncodeFrame(cmd, payload), delayMs);
}

SimOutput AckOf(std::uint8_t cmd, int delayMs = 0) {
    return SimOutput::Of(EncodeAck(cmd), delayMs);
}

std::uint16_t Word(std::span<const std::uint8_t> p, std::size_t at) {
    // Reads a big-endian word at the offset and gives 0 when the payload is too short. For {0x12,
    // 0x34}, offset 0 gives 0x1234 and offset 1 gives 0.
    return p.size() >= at + 2 ? static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]) : 0;
}

struct FileArgs {
    std::uint16_t folder = 0;
    std::uint32_t size = 0;
    std::string name;
};

// Folder (2, little-endian), for 0xB0 the size (4, little-endian), then the name and a zero.
std::optional<FileArgs> ParseFileArgs(std::span<const std::uint8_t> p, bool withSize) {
    FileArgs a;
    // The name starts after the header. Requiring header plus two bytes ensures at least one name
    // byte and its closing zero.
    std::size_t at = withSize ? 6 : 2;
    if (p.size() < at + 2)
        return std::nullopt;
    // The folder is little-endian, so bytes 0x05 0x00 mean folder 5.
    a.folder = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    if (withSize)
        a.size = static_cast<std::uint32_t>(p[2] | (p[3] << 8) | (p[4] << 16)) |
                 (static_cast<std::uint32_t>(p[5]) << 24);
    // Name bytes must be printable ASCII without '/' or '\\'. Any other byte rejects the whole
    // request.
    for (; at < p.size() && p[at] != 0; ++at) {
        if (p[at] < 0x20 || p[at] > 0x7E || p[at] == '/' || p[at] == '\\')
            return std::nullopt;
        a.name.push_back(static_cast<char>(p[at]));
    }
    if (at != p.size() - 1 || a.name.empty()) // exactly one closing zero, at the end
        return std::nullopt;
    return a;
}

// The system code of a diagnosis programme's name "NNNNN.flx"; none for other names.
std::optional<std::uint16_t> ProgrammeCode(const std::string& name) {
    // The digits are decimal and the suffix comparison is case-sensitive. "00123.flx" gives 123,
    // "00123.FLX" gives none, and "70000.flx" gives none because 70000 exceeds 0xFFFF.
    if (name.size() != 9 || name.substr(5) != ".flx")
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(name[i] - '0');
    }
    if (value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string Hex(std::uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    // Two upper-case hex digits, so 0x3E becomes "3E".
    return {digits[b >> 4], digits[b & 15]};
}

} // namespace

// base_ keeps the scenario as given so that ForSystem can rebuild scenario_ from it. busyLeft_
// counts how many 0x0F requests are still answered busy.
ScannerDevice::ScannerDevice(const Scenario& scenario, SimTimeouts timeouts, Transcript& transcript)
    : base_(scenario), scenario_(scenario), timeouts_(timeouts), transcript_(transcript),
      busyLeft_(scenario.versionBusyCount) {
    // Files load in list order, so a later entry with the same folder and case-folded name
    // replaces an earlier one.
    for (const SimFile& f : scenario_.files)
        PutFile(f);
    for (const FaultRule& r : scenario_.faultRules)
        faults_.AddRule(r);
    for (const TransferFault& t : scenario_.transferFaults)
        faults_.AddTransferFault(t);
}

ScannerDevice::Key ScannerDevice::KeyOf(std::uint16_t folder, const std::string& name) {
    std::string upper = name;
    // Upper-casing makes lookups ignore case, so "logfile.log" and "LOGFILE.LOG" in one folder are
    // the same file.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {folder, upper};
}

std::optional<Bytes> ScannerDevice::File(std::uint16_t folder, const std::string& name) const {
    const auto it = files_.find(KeyOf(folder, name));
    if (it == files_.end())
        return std::nullopt;
    return it->second;
}

void ScannerDevice::PutFile(const SimFile& file) {
    files_[KeyOf(file.folder, file.name)] = file.data;
}

std::uint64_t ScannerDevice::FileCrc(const Bytes& data) {
    // This is 64-bit FNV-1a. A hash of 0 or 1 becomes 2 or 3, so the result is never 0, which the
    // 0xB2 answer reserves for a missing file.
    std::uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
    for (std::uint8_t b : data)
        h = (h ^ b) * 0x100000001B3ull;
    return h > 1 ? h : h + 2;
}

std::vector<SimOutput> ScannerDevice::OnBytes(std::span<const std::uint8_t> bytes,
                                              Clock::time_point now) {
    std::vector<SimOutput> out;
    // Empty input leaves lastInput_ unchanged, so it does not restart the partial-frame or
    // write-idle timers.
    if (bytes.empty())
        return out;
    lastInput_ = now_ = now;
    splitter_.Feed(bytes);
    for (;;) {
        // The raw-data check comes before frame parsing, because bytes after an accepted 0xB0 are
        // file content. Once the file is complete, any remaining bytes in the same call are parsed
        // as frames again.
        if (rawTarget_) {
            TakeRawData(now, out);
            if (rawTarget_)
                break; // all input so far is file data
        }
        auto chunk = splitter_.Next();
        if (!chunk)
            break;
        switch (chunk->kind) {
        case ReceivedChunk::Kind::Frame: {
            auto answers = OnFrame(chunk->bytes, now);
            out.insert(out.end(), std::make_move_iterator(answers.begin()),
                       std::make_move_iterator(answers.end()));
            break;
        }
        case ReceivedChunk::Kind::BadChecksum:
            transcript_.Add(Dir::In, Kind::BadFrame, chunk->bytes, "wrong checksum");
            break;
        case ReceivedChunk::Kind::StrayByte:
            transcript_.Add(Dir::In, Kind::StrayByte, chunk->bytes, "zero length byte");
            break;
        case ReceivedChunk::Kind::HalfFrame:
            break; // only FlushPartial reports these
        }
    }
    return out;
}

void ScannerDevice::TakeRawData(Clock::time_point now, std::vector<SimOutput>& out) {
    // Takes at most the missing count, so frames that follow the data stay in the splitter. If 100
    // bytes are expected and 60 have arrived, up to 40 are taken.
    const Bytes part = splitter_.TakeRaw(rawExpected_ - rawData_.size());
    rawData_.insert(rawData_.end(), part.begin(), part.end());
    (void)now;
    if (rawData_.size() < rawExpected_)
        return;
    transcript_.Add(Dir::In, Kind::RawData, rawData_, "file data for " + rawTarget_->second);
    // The stored file is replaced only once all bytes have arrived; an abandoned write never
    // reaches files_.
    files_[*rawTarget_] = std::move(rawData_);
    rawData_.clear();
    rawTarget_.reset();
    std::vector<std::string> notes;
    // The closing acknowledgement goes through the fault rules as a 0xB0 answer, so they can alter
    // it like any direct reply.
    auto answers = faults_.Apply(0xB0, {AckOf(0xB0, scenario_.answerDelayMs)}, &notes);
    for (auto& n : notes)
        transcript_.AddEvent(n);
    out.insert(out.end(), answers.begin(), answers.end());
}

std::vector<SimOutput> ScannerDevice::OnFrame(const Bytes& frame, Clock::time_point now) {
    transcript_.Add(Dir::In, Kind::Frame, frame);
    const std::uint8_t cmd = frame[1];
    // The payload lies between the first two bytes (the second being the command) and the last two
    // bytes of the frame. This assumes Splitter only hands over frames at least that long.
    const std::span<const std::uint8_t> payload(frame.data() + 2, frame.size() - 4);
    if (cmd == kAck)
        return {}; // the program acknowledges our messages (0x00, 0x50 ... 0x58): nothing to do
    auto answers = Answer(cmd, payload, now);
    // The scenario's answer delay is added only to the first answer; later ones keep their own
    // delayMs.
    if (!answers.empty())
        answers.front().delayMs += scenario_.answerDelayMs;
    std::vector<std::string> notes;
    answers = faults_.Apply(cmd, std::move(answers), &notes);
    for (auto& n : notes)
        transcript_.AddEvent(n);
    // Reactions are appended after the fault rules have run, so fault rules never change them.
    React(cmd, payload, answers);
    return answers;
}

void ScannerDevice::React(std::uint8_t cmd, std::span<const std::uint8_t> payload,
                          std::vector<SimOutput>& answers) {
    // Resizing keeps existing counts, so how often each reaction has matched carries across
    // requests.
    reactionCounts_.resize(scenario_.reactions.size());
    for (std::size_t i = 0; i < scenario_.reactions.size(); ++i) {
        const SimReaction& r = scenario_.reactions[i];
        // A negative code matches any payload. Otherwise the word at offset 2, just after the
        // model code, must equal it.
        if (r.request != cmd || (r.code >= 0 && Word(payload, 2) != r.code))
            continue;
        const int count = ++reactionCounts_[i];
        // A count only grows on matching requests. nth 0 fires on every match, while nth 3 fires
        // only on the third.
        if (r.nth > 0 && count != r.nth)
            continue;
        // A raw reaction sends its own payload under the message's command, skipping the layout
        // MessageFrame would build.
        SimEvent raw{r.message.command, 0, r.payload, false, false};
        SimOutput out = r.raw ? EventFrame(raw) : MessageFrame(r.message);
        out.delayMs = r.delayMs;
        // Passing the output through Announced lets a reaction such as 0x41 end the link in the
        // device's state.
        Announced(out);
        answers.push_back(std::move(out));
    }
}

Bytes ScannerDevice::WithModel(std::span<const std::uint8_t> rest) const {
    Bytes p;
    // The model code is the one stored by the last 0x11, or its initial value before any 0x11.
    PutU16BE(p, state_.modelCode);
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}

void ScannerDevice::ResetLink() {
    state_.linkActive = false;
    state_.streaming = false;
    state_.streamParameters.clear();
    // Clearing timed_ and streamClock_ drops all pending timed outputs. The next 0x31 then plans
    // the stream-relative set again from its own start.
    timed_.clear();
    streamClock_.reset();
    stopAt_.reset();
    pauseNoted_ = false;
}

void ScannerDevice::SortTimed() {
    // The stable sort keeps entries with equal times in insertion order, so messages planned
    // together go out before events.
    std::stable_sort(timed_.begin(), timed_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ScannerDevice::PlanMessagesAndEvents(Clock::time_point at, bool fromStream) {
    for (const SimMessage& m : scenario_.messages)
        if (m.fromStream == fromStream)
            timed_.emplace_back(at + std::chrono::milliseconds(m.afterLinkMs), MessageFrame(m));
    for (const SimEvent& e : scenario_.events)
        if (e.fromStream == fromStream)
            timed_.emplace_back(at + std::chrono::milliseconds(e.afterLinkMs), EventFrame(e));
}

void ScannerDevice::PlanFromStream(Clock::time_point now) {
    streamClock_ = now;
    PlanMessagesAndEvents(now, true);
    // A negative hangUpAfterStreamMs schedules no hang-up.
    if (scenario_.hangUpAfterStreamMs >= 0)
        timed_.emplace_back(now + std::chrono::milliseconds(scenario_.hangUpAfterStreamMs),
                            SimOutput{SimOutput::Kind::HangUp, {}, 0, {}});
    SortTimed();
}

std::vector<SimOutput> ScannerDevice::Answer(std::uint8_t cmd,
                                             std::span<const std::uint8_t> payload,
                                             Clock::time_point now) {
    const SimIdentity& id = scenario_.identity;
    const auto& unavailable = scenario_.unavailableRequests;
    // Unavailable requests are refused before any other handling, reset and file requests
    // included.
    if (std::find(unavailable.begin(), unavailable.end(), cmd) != unavailable.end()) {
        transcript_.AddEvent("request " + Hex(cmd) + " unavailable in this scenario");
        return {FrameOf(0x3E, WithModel())};
    }
    switch (cmd) {
    case 0x74: // reset
        ResetLink();
        return {AckOf(cmd)};
    case 0x69: { // serial number
        Bytes p;
        PutU32BE(p, id.serial);
        return {FrameOf(0x69, p)};
    }
    case 0x72: { // identity
        Bytes p;
        PutU16BE(p, id.firmware);
        p.push_back(id.deviceType);
        PutU16BE(p, id.servicePack);
        p.push_back(id.language);
        p.push_back(id.fsIntegrity);
        p.push_back(id.company);
        PutU64LE(p, id.uuid);
        return {FrameOf(0x72, p)};
    }
    case 0xDA: // keep-alive probe
    case 0xBB: // language
    case 0x80: // probe
        return {AckOf(cmd)};
    case 0x61: // adapter programming, five bytes
        state_.adapterProgrammings.emplace_back(payload.begin(), payload.end());
        return {AckOf(cmd)};
    case 0x60: // adapter programming, four bytes
        return {scenario_.adapterError ? FrameOf(0xFF) : AckOf(cmd)};
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xBD:
        return FileRequest(cmd, payload);
    case 0x0F: // programme version
        // With versionBusyCount 2, the first two 0x0F requests get 0xBB and the third gets the
        // version. Only a 0xB3 refills the count.
        if (busyLeft_ > 0) {
            --busyLeft_;
            return {FrameOf(0xBB)};
        }
        return {FrameOf(
            0x0F, Bytes(scenario_.programmeVersion.begin(), scenario_.programmeVersion.end()))};
    case 0x11: // vehicle model
        // The model code is stored even when the scenario refuses it with 0xFD.
        state_.modelCode = Word(payload, 0);
        return {FrameOf(scenario_.modelAccepted ? 0x01 : 0xFD)};
    case 0x12: { // link to the control unit: acknowledged at once, answered once it is up
        std::vector<SimOutput> out{AckOf(cmd)};
        // ResetLink also drops any outputs still planned from an earlier link.
        ResetLink();
        if (scenario_.linkSilent) {
            transcript_.AddEvent("link request left unanswered");
            return out;
        }
        // The link answer waits linkDelayMs. Only 0x40 marks the link active and plans the
        // link-relative messages from the moment that answer is due.
        out.push_back(FrameOf(scenario_.linkAnswer, WithModel(), scenario_.linkDelayMs));
        if (scenario_.linkAnswer == 0x40) {
            state_.linkActive = true;
            for (const Bytes& page :
                 ValidParamPages(scenario_.validParams, scenario_.validParamsPageSize))
                out.push_back(FrameOf(0x1E, page));
            PlanMessagesAndEvents(now + std::chrono::milliseconds(scenario_.linkDelayMs), false);
            SortTimed();
        }
        return out;
    }
    case 0x43: // vehicle year
        // The year is read at offset 2, after the model code; a short payload stores 0.
        state_.year = Word(payload, 2);
        return {AckOf(cmd)};
    case 0x3E:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x44:
    case 0x45:
    case 0x46:
    case 0x47: // answers to the extra questions
        // The answer byte is read at offset 2, or 0 when the payload is too short.
        state_.infoAnswers.emplace_back(cmd, payload.size() >= 3 ? payload[2] : 0);
        return {AckOf(cmd)};
    default:
        break;
    }
    const auto& served = scenario_.servedWithoutLink;
    // Any command not handled above needs an active link unless the scenario lists it as served
    // without one.
    if (!state_.linkActive && std::find(served.begin(), served.end(), cmd) == served.end()) {
        transcript_.AddEvent("request " + Hex(cmd) + " without an active link");
        return {FrameOf(0x3E, WithModel())};
    }
    return LinkRequest(cmd, payload);
}

std::vector<SimOutput> ScannerDevice::FileRequest(std::uint8_t cmd,
                                                  std::span<const std::uint8_t> payload) {
    // Only 0xB0 carries a size field, so only its name starts at offset 6.
    const auto args = ParseFileArgs(payload, cmd == 0xB0);
    if (!args) {
        transcript_.AddEvent("malformed file request " + Hex(cmd));
        // Unlike the other refusals, this 0x3E carries no model code.
        return {FrameOf(0x3E)};
    }
    const Key key = KeyOf(args->folder, args->name);
    switch (cmd) {
    case 0xB0:
        if (args->size > kMaxFileWrite) {
            transcript_.AddEvent("file write refused: " + std::to_string(args->size) + " bytes");
            return {FrameOf(0x3E)};
        }
        // A zero-size write stores an empty file and sends both acknowledgements at once, since no
        // data will follow.
        if (args->size == 0) {
            files_[key].clear();
            return {AckOf(cmd), AckOf(cmd)};
        }
        // From here on, OnBytes routes incoming bytes to TakeRawData until rawExpected_ bytes have
        // arrived.
        rawTarget_ = key;
        rawExpected_ = args->size;
        rawData_.clear();
        return {AckOf(cmd)};
    case 0xB1: {
        const auto it = files_.find(key);
        // A missing file and an empty one both report size 0 and send no data.
        const std::size_t size = it == files_.end() ? 0 : it->second.size();
        Bytes p;
        PutU32LE(p, static_cast<std::uint32_t>(size));
        std::vector<SimOutput> out{FrameOf(0xB1, p)};
        if (size > 0)
            out.push_back(SimOutput{SimOutput::Kind::Raw, it->second, 0, key.second});
        return out;
    }
    case 0xB2: {
        const auto it = files_.find(key);
        Bytes p;
        // The checksum is sent big-endian, with 0 standing for a missing file.
        PutU64BE(p, it == files_.end() ? 0 : FileCrc(it->second));
        return {FrameOf(0xB2, p)};
    }
    case 0xBD:
        // Deleting a file that does not exist is still acknowledged.
        files_.erase(key);
        return {AckOf(cmd)};
    default: { // 0xB3: run a diagnosis programme
        state_.programme = args->name;
        const std::optional<std::uint16_t> code = ProgrammeCode(args->name);
        // The working scenario is rebuilt from base_, so runtime changes such as faults cleared by
        // 0x15 are lost. Names not of the "NNNNN.flx" form use system 0.
        scenario_ = ForSystem(base_, code.value_or(0));
        busyLeft_ = scenario_.versionBusyCount;
        ResetLink();
        // A programme "NNNNN.flx" lives in folder NNNNN: another folder holds no such programme.
        const bool found = !code || *code == args->folder;
        if (!found)
            transcript_.AddEvent("programme " + args->name + " asked for in folder " +
                                 std::to_string(args->folder));
        // The acknowledgement goes out at once; the result frame waits programmeLoadMs.
        return {AckOf(cmd), FrameOf(found && scenario_.programmeAccepted ? 0x00 : 0x5A, {},
                                    timeouts_.programmeLoadMs)};
    }
    }
}

std::vector<SimOutput> ScannerDevice::LinkRequest(std::uint8_t cmd,
                                                  std::span<const std::uint8_t> payload) {
    const auto inList = [](const std::vector<std::uint16_t>& list, std::uint16_t v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    switch (cmd) {
    case 0x13: // faults
        return FaultFrames();
    case 0x14: { // control-unit identity and its text
        const std::string& idText = scenario_.ecuId;
        // The identity string is sent without a terminator, while the info text gets a closing
        // zero.
        Bytes info(scenario_.ecuInfo.begin(), scenario_.ecuInfo.end());
        info.push_back(0);
        return {FrameOf(0x14, WithModel(Bytes(idText.begin(), idText.end()))),
                FrameOf(0x15, WithModel(info))};
    }
    case 0x15: // clear faults
        // Cleared faults stay gone until the next 0xB3 rebuilds scenario_.
        scenario_.faults.clear();
        return {FrameOf(0x38, WithModel())};
    case 0x30: { // add a parameter to the stream
        // A code is accepted only if the scenario knows it and does not refuse it. Adding a code
        // already in the stream sends 0x30 again without duplicating it.
        const std::uint16_t code = Word(payload, 2);
        const bool known = std::any_of(scenario_.parameters.begin(), scenario_.parameters.end(),
                                       [code](const SimParameter& p) { return p.code == code; });
        if (!known || inList(scenario_.refusedParameters, code))
            return {FrameOf(0xF3, WithModel())};
        if (!inList(state_.streamParameters, code))
            state_.streamParameters.push_back(code);
        return {FrameOf(0x30, WithModel())};
    }
    case 0x31: // start the stream
        state_.streaming = true;
        // nextStream_ set to now makes the first paced round due on the next tick.
        nextStream_ = now_;
        stream_.Start(now_);
        // The stream-relative plan runs only on the first start after a link reset, because
        // streamClock_ stays set through later stop and start cycles.
        if (!streamClock_)
            PlanFromStream(now_);
        return {AckOf(cmd)};
    case 0x32:
        // With stopNeverAcked, no answer is sent and streaming continues.
        if (state_.streaming && scenario_.stopNeverAcked) {
            transcript_.AddEvent("0x32 left unacknowledged; the stream goes on");
            return {};
        }
        if (state_.streaming && scenario_.stopLagMs > 0) {
            // A repeated 0x32 during the lag keeps the first deadline. OnTick stops the stream and
            // sends the acknowledgement when the deadline is reached.
            if (!stopAt_)
                stopAt_ = now_ + std::chrono::milliseconds(scenario_.stopLagMs);
            return {};
        }
        state_.streaming = false;
        return {AckOf(cmd)};
    case 0x36: // reset the stream's context
        state_.streaming = false;
        state_.streamParameters.clear();
        return {FrameOf(0xF8, WithModel())};
    case 0x50:
        state_.messageAnswers.push_back(Word(payload, 2));
        return {AckOf(cmd)};
    case 0x56:
        state_.dataEntries.emplace_back(payload.begin(), payload.end());
        return {AckOf(cmd)};
    case 0x20:
        return {inList(scenario_.refusedActuators, Word(payload, 2)) ? FrameOf(0xFB, WithModel())
                                                                     : AckOf(cmd)};
    case 0x27:
        return {inList(scenario_.refusedAdjustments, Word(payload, 2)) ? FrameOf(0xFC, WithModel())
                                                                       : AckOf(cmd)};
    case 0x24:
        // An actuatorEnd of 0 means no end frame follows the acknowledgement.
        if (scenario_.actuatorEnd == 0)
            return {AckOf(cmd)};
        return {AckOf(cmd), FrameOf(scenario_.actuatorEnd, WithModel())};
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x26:
    case 0x28:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x2C:
    case 0x2D:
    case 0x2E:
        return {AckOf(cmd)};
    default:
        transcript_.AddEvent("request " + Hex(cmd) + " unknown to this scanner");
        return {FrameOf(0x3E, WithModel())};
    }
}

std::vector<SimOutput> ScannerDevice::FaultFrames() const {
    std::vector<SimOutput> out;
    const auto& faults = scenario_.faults;
    for (std::size_t i = 0; i < faults.size();) {
        const SimFault& f = faults[i];
        // Faults of kind 0 or 1 are grouped while the kind and first byte stay the same. Three
        // kind-0 faults with c1 0x10 followed by one with c1 0x20 give two 0x36 frames, with
        // counts 3 and 1.
        if (f.kind == 0 || f.kind == 1) {
            // Runs of one kind and one first byte share a frame, as many as fit.
            const std::size_t per = f.kind == 0 ? 1 : 3;
            // Six bytes are taken by the model code, two zeros, c1 and the count byte. Kind 0 adds
            // one byte per fault and kind 1 adds three.
            const std::size_t room = (kMaxPayload - 6) / per;
            Bytes p = WithModel(Bytes{0, 0, f.c1, 0});
            std::size_t n = 0;
            for (;
                 i < faults.size() && n < room && faults[i].kind == f.kind && faults[i].c1 == f.c1;
                 ++i, ++n) {
                p.push_back(faults[i].c2);
                if (f.kind == 1) {
                    p.push_back(faults[i].c3);
                    p.push_back(faults[i].c4);
                }
            }
            p[5] = static_cast<std::uint8_t>(n);
            out.push_back(FrameOf(f.kind == 0 ? 0x36 : 0x32, p));
        } else if (f.kind == 2) {
            // Kind 2 sends a 0x34 frame without a model code.
            out.push_back(FrameOf(0x34, Bytes{0, 0, f.c1, f.c2}));
            ++i;
        } else {
            // The text code is cut so that it fits alongside the three header bytes and the status
            // and extra bytes.
            const std::size_t n = std::min<std::size_t>(f.textCode.size(), kMaxPayload - 5);
            Bytes p{1, 0, static_cast<std::uint8_t>(n)};
            p.insert(p.end(), f.textCode.begin(),
                     f.textCode.begin() + static_cast<std::ptrdiff_t>(n));
            p.push_back(f.status);
            p.push_back(f.extra);
            out.push_back(FrameOf(0x16, p));
            ++i;
        }
    }
    // The closing 0x37 is sent even when there are no faults.
    out.push_back(FrameOf(0x37, WithModel()));
    return out;
}

std::vector<Bytes> ScannerDevice::ValidParamPages(const std::vector<std::uint16_t>& codes,
                                                  int pageSize) {
    // The page size is clamped to 1…kMaxValidParamsPageSize, and the page count is capped at
    // kMaxValidParamPages. Codes beyond the last page are not sent.
    const auto perPage = static_cast<std::size_t>(std::clamp(pageSize, 1, kMaxValidParamsPageSize));
    const std::size_t pages =
        std::min<std::size_t>((codes.size() + perPage - 1) / perPage, kMaxValidParamPages);
    std::vector<Bytes> out;
    for (std::size_t page = 0; page < pages; ++page) {
        // Each page starts with the total page count and its own 1-based number. Five codes with
        // page size 2 give {3,1,c0,c1}, {3,2,c2,c3} and {3,3,c4}. No codes give no pages.
        Bytes p{static_cast<std::uint8_t>(pages), static_cast<std::uint8_t>(page + 1)};
        const std::size_t end = std::min(codes.size(), (page + 1) * perPage);
        for (std::size_t i = page * perPage; i < end; ++i)
            PutU16BE(p, codes[i]);
        out.push_back(std::move(p));
    }
    return out;
}

SimOutput ScannerDevice::EventFrame(const SimEvent& e) {
    // An acknowledgement event ignores its payload.
    if (e.ack)
        return AckOf(e.command);
    const std::size_t n = std::min(e.payload.size(), kMaxPayload);
    return FrameOf(e.command,
                   Bytes(e.payload.begin(), e.payload.begin() + static_cast<std::ptrdiff_t>(n)));
}

void ScannerDevice::Announced(const SimOutput& sent) {
    if (sent.kind != SimOutput::Kind::Frame || sent.bytes.size() < 2)
        return;
    // Only sent frames change link state: 0x3D, 0x3F and 0x41 end the link and the stream, and
    // 0x40 restores the link. Restoring the link does not restart the stream.
    switch (sent.bytes[1]) {
    case 0x3D: // protocol not found
    case 0x3F: // protocol not supported
    case 0x41: // link inactive
        if (state_.linkActive)
            transcript_.AddEvent("link ended by " + Hex(sent.bytes[1]));
        state_.linkActive = false;
        state_.streaming = false;
        break;
    case 0x40:
        state_.linkActive = true;
        break;
    default:
        break;
    }
}

SimOutput ScannerDevice::MessageFrame(const SimMessage& m) const {
    Bytes p;
    // 0x58 carries its time in the first word; every other command carries the model code there.
    if (m.command == 0x58)
        PutU16BE(p, m.time);
    else
        PutU16BE(p, state_.modelCode);
    if (m.command == 0x46 || m.command == 0x47)
        PutU16BE(p, 0);
    PutU16BE(p, m.message);
    switch (m.command) {
    case 0x53:
        PutU16BE(p, m.time);
        break;
    case 0x56:
        p.push_back(m.dataSize);
        break;
    case 0x52:
    case 0x57:
    case 0x58:
        PutU16BE(p, m.button1);
        PutU16BE(p, m.button2);
        if (m.command != 0x52) {
            // The text is cut to what still fits in kMaxPayload after the fields already written.
            const std::size_t room = kMaxPayload - p.size();
            p.insert(p.end(), m.text.begin(),
                     m.text.begin() + static_cast<std::ptrdiff_t>(std::min(room, m.text.size())));
        }
        break;
    default: // 0x46, 0x47, 0x4F and 0x54 carry the message number only
        break;
    }
    return FrameOf(m.command, p);
}

bool ScannerDevice::StreamRuns() const {
    return state_.linkActive && state_.streaming && !state_.streamParameters.empty();
}

std::optional<ScannerDevice::Clock::time_point> ScannerDevice::PauseEnd() const {
    // The pause is off without a stream start, with a negative start offset, or with a
    // non-positive length.
    if (!streamClock_ || scenario_.streamPauseAfterMs < 0 || scenario_.streamPauseMs <= 0)
        return std::nullopt;
    return *streamClock_ +
           std::chrono::milliseconds(scenario_.streamPauseAfterMs + scenario_.streamPauseMs);
}

bool ScannerDevice::Paused(Clock::time_point now) const {
    const auto end = PauseEnd();
    // With streamPauseAfterMs 5000 and streamPauseMs 2000, the stream is paused from 5 s to 7 s
    // after the first 0x31.
    return end && now < *end &&
           now >= *streamClock_ + std::chrono::milliseconds(scenario_.streamPauseAfterMs);
}

bool ScannerDevice::FillsLine() const {
    return scenario_.saturate && StreamRuns() && !Paused(now_);
}

void ScannerDevice::StreamFrames(Clock::time_point now, std::size_t backlogBytes,
                                 std::vector<SimOutput>& out) {
    const bool paused = Paused(now);
    if (paused && !pauseNoted_) {
        transcript_.AddEvent("stream paused for " + std::to_string(scenario_.streamPauseMs) +
                             " ms");
        pauseNoted_ = true;
    }
    const auto& codes = state_.streamParameters;
    // In saturate mode, frames are added until the unsent bytes cover at least one more frame.
    // With an empty backlog and 20-byte frames, one frame is added per tick.
    if (scenario_.saturate) {
        std::size_t waiting = backlogBytes;
        while (!paused && waiting < stream_.NextFrameSize(codes)) {
            out.push_back(stream_.NextFrame(codes, state_.modelCode, now));
            waiting += out.back().bytes.size();
        }
        return;
    }
    if (now < nextStream_)
        return;
    const auto interval = std::chrono::milliseconds(scenario_.streamIntervalMs);
    // The schedule advances even while paused or backlogged, so skipped rounds are not made up.
    // With a 100 ms interval, nextStream_ at 200 and a tick at 350, the next round moves to 450.
    nextStream_ += interval;
    if (nextStream_ < now)
        nextStream_ = now + interval; // fell behind: do not send a burst to catch up
    if (paused || backlogBytes > kStreamBacklogLimit)
        return;
    // One full round of the parameter list is sent per interval. The do-while sends at least one
    // frame even when the list is already at its start.
    do
        out.push_back(stream_.NextFrame(codes, state_.modelCode, now));
    while (!stream_.AtListStart());
}

std::vector<SimOutput> ScannerDevice::OnTick(Clock::time_point now, std::size_t backlogBytes) {
    std::vector<SimOutput> out;
    now_ = now;
    // Partial frames are flushed only outside a file write, because raw data is not parsed into
    // frames.
    if (splitter_.Pending() > 0 && !rawTarget_ &&
        now - lastInput_ >= std::chrono::milliseconds(timeouts_.partialFrameMs)) {
        if (auto half = splitter_.FlushPartial())
            transcript_.Add(Dir::In, Kind::HalfFrame, half->bytes, "rest of the frame never came");
    }
    if (rawTarget_ && now - lastInput_ >= std::chrono::milliseconds(timeouts_.rawWriteIdleMs)) {
        transcript_.AddEvent("file write of " + rawTarget_->second + " abandoned after " +
                             std::to_string(rawData_.size()) + " of " +
                             std::to_string(rawExpected_) + " bytes; the file is unchanged");
        rawTarget_.reset();
        rawData_.clear();
    }
    // timed_ is in time order; what is due goes out, and may end or restore the link.
    const auto due =
        std::find_if(timed_.begin(), timed_.end(), [now](const auto& t) { return t.first > now; });
    // Each due output goes through Announced, so a timed 0x41 or 0x40 changes the link before
    // stream frames are decided below.
    for (auto it = timed_.begin(); it != due; ++it) {
        Announced(it->second);
        out.push_back(std::move(it->second));
    }
    timed_.erase(timed_.begin(), due);
    if (stopAt_ && now >= *stopAt_) {
        stopAt_.reset();
        state_.streaming = false;
        out.push_back(AckOf(0x32));
    }
    if (StreamRuns())
        StreamFrames(now, backlogBytes, out);
    return out;
}

std::optional<ScannerDevice::Clock::time_point> ScannerDevice::NextDue() const {
    std::optional<Clock::time_point> due;
    const auto earliest = [&due](Clock::time_point t) {
        if (!due || t < *due)
            due = t;
    };
    // The caller's next tick time is the earliest deadline that applies. No deadline gives
    // nullopt.
    if (splitter_.Pending() > 0 && !rawTarget_)
        earliest(lastInput_ + std::chrono::milliseconds(timeouts_.partialFrameMs));
    if (rawTarget_)
        earliest(lastInput_ + std::chrono::milliseconds(timeouts_.rawWriteIdleMs));
    for (const auto& t : timed_)
        earliest(t.first);
    if (stopAt_)
        earliest(*stopAt_);
    if (StreamRuns()) {
        // Saturate mode adds no paced deadline, because it sends frames based on the backlog
        // rather than on nextStream_.
        if (!scenario_.saturate)
            earliest(nextStream_);
        // The pause end counts only while it is still ahead, so a finished pause adds no past
        // deadline.
        if (const auto end = PauseEnd(); end && now_ < *end)
            earliest(*end);
    }
    return due;
}

} // namespace sim
