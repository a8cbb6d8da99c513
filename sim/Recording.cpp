/*
 * Builds the simulated recorder's two files: a fixed-size configuration record and a log of
 * time-marked frames. GenerateRecording fills them from a RecordingSpec, and SpecForSize works out
 * a sample count for a wanted log size. LoadRecordingPair reads the same pair from a stored .VLM
 * file and its .CFG companion. HoldRecording puts either result into a Scenario's folder 0,
 * replacing earlier files of those names.
 */
#include "sim/Recording.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

void PutFrame(Bytes& out, std::uint8_t command, const Bytes& payload) {
    const auto frame = EncodeFrame(command, payload);
    // Appends the whole encoded frame, header and checksum included, to the growing log.
    out.insert(out.end(), frame->begin(), frame->end());
}

std::uint32_t FloatBits(float f) {
    // Copies the float's bits unchanged, so PutU32BE writes its IEEE-754 representation byte for
    // byte.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

Bytes ConfigRecord(const RecordingSpec& spec) {
    // Every byte starts as 0xFF, so any slot not written below keeps 0xFF. Offsets: 0 system code,
    // 2 diagnosis model, 4–8 adapter programming, 9–24 up to eight parameter codes, 25–27 year
    // slot, 49–50 model code. All words are big-endian.
    Bytes c(kConfigSize, 0xFF);
    auto put16 = [&c](std::size_t at, std::uint16_t v) {
        c[at] = static_cast<std::uint8_t>(v >> 8);
        c[at + 1] = static_cast<std::uint8_t>(v);
    };
    put16(0, spec.systemCode);
    put16(2, spec.modelDiagCode);
    std::copy(spec.adapterProgramming.begin(), spec.adapterProgramming.end(), c.begin() + 4);
    // Parameters past the eighth are ignored. With three codes, only offsets 9–14 are filled and
    // 15–24 stay 0xFF.
    for (std::size_t i = 0; i < spec.parameters.size() && i < 8; ++i)
        put16(9 + 2 * i, spec.parameters[i]);
    if (spec.year) {
        c[25] = recgen::demo::kYearSlotCode;
        put16(26, *spec.year);
    }
    put16(49, spec.modelCode);
    return c;
}

// One fault list of the demo drive, ended by 0x37 and its time mark.
void PutFaultBatch(Bytes& log, std::uint16_t diagModel, std::uint64_t batch, std::uint64_t t) {
    namespace demo = recgen::demo;
    // The batch always starts with the 0x36 engine-speed fault. Two or more faults add the 0x16
    // thermostat text fault, and three or more add the 0x34 fault.
    const int faults = demo::FaultsInBatch(batch);
    Bytes payload;
    PutU16BE(payload, diagModel);
    payload.insert(payload.end(),
                   {0x00, 0x00, demo::kEngineSpeedFault.group, 0x01, demo::kEngineSpeedFault.code});
    PutFrame(log, 0x36, payload);
    if (faults >= 2) {
        payload.assign({0x01, 0x00, static_cast<std::uint8_t>(demo::kThermostatFault.size())});
        payload.insert(payload.end(), demo::kThermostatFault.begin(), demo::kThermostatFault.end());
        payload.insert(payload.end(), {demo::kThermostatFaultState, 0x00});
        PutFrame(log, 0x16, payload);
    }
    if (faults >= 3) {
        payload.clear();
        PutU16BE(payload, diagModel);
        payload.insert(payload.end(), demo::kUnknownFault.begin(), demo::kUnknownFault.end());
        PutFrame(log, 0x34, payload);
    }
    payload.clear();
    PutU16BE(payload, diagModel);
    PutFrame(log, 0x37, payload);
    // The time mark follows the 0x37 frame as eight raw little-endian bytes, outside any frame.
    PutU64LE(log, t);
}

} // namespace

std::vector<std::uint16_t> RecordingSpec::DemoParameterCodes() {
    std::vector<std::uint16_t> codes;
    for (const recgen::demo::Channel& c : recgen::demo::kChannels)
        codes.push_back(c.code);
    return codes;
}

// Each sample writes a 0x39 frame, then its time mark, then an optional fault batch, then one 0x35
// frame. The 0x35 frame lists, for each slot, its code, its format byte and its value as a
// big-endian float.
RecordingPair GenerateRecording(const RecordingSpec& spec) {
    RecordingPair pair;
    pair.config = ConfigRecord(spec);
    // Slots are capped by both the given codes and the demo channels, so extra codes on either
    // side get no values.
    const std::size_t count = std::min(spec.parameters.size(), recgen::demo::kChannels.size());
    Bytes& log = pair.log;
    // Each parameter adds 7 bytes to a 0x35 payload: a 2-byte code, a 1-byte format and a 4-byte
    // value.
    log.reserve(std::size_t{spec.samples} * (16 + 7 * count));
    Bytes payload;
    for (std::uint32_t i = 0; i < spec.samples; ++i) {
        const std::uint64_t t = std::uint64_t{i} * spec.intervalMs;
        payload.clear();
        PutU16BE(payload, spec.modelDiagCode);
        PutFrame(log, 0x39, payload);
        PutU64LE(log, t);
        // The faults a 0x37 ends carry the time before it; its own mark repeats this one.
        if (spec.faultBatchEvery != 0 && i % spec.faultBatchEvery == spec.faultBatchEvery / 2)
            PutFaultBatch(log, spec.modelDiagCode, i / spec.faultBatchEvery, t);
        payload.clear();
        PutU16BE(payload, spec.modelDiagCode);
        const double seconds = static_cast<double>(t) / 1000.0;
        for (std::size_t p = 0; p < count; ++p) {
            const recgen::demo::Channel& channel = recgen::demo::kChannels[p];
            PutU16BE(payload, spec.parameters[p]);
            payload.push_back(channel.format);
            PutU32BE(payload, FloatBits(recgen::demo::ChannelValue(channel, seconds)));
        }
        PutFrame(log, 0x35, payload);
    }
    return pair;
}

RecordingSpec SpecForSize(std::size_t bytes) {
    RecordingSpec spec;
    // Fault batches are turned off so that every sample has the same length, and one sample
    // measures that length.
    spec.faultBatchEvery = 0;
    spec.samples = 1;
    const std::size_t perSample = GenerateRecording(spec).log.size();
    // Rounds up. If one sample took 60 bytes, 1000 requested bytes give (1000+59)/60 = 17 samples,
    // or 1020 bytes. A request of 0 bytes gives 0 samples.
    spec.samples = static_cast<std::uint32_t>((bytes + perSample - 1) / perSample);
    return spec;
}

std::optional<RecordingPair> LoadRecordingPair(const QString& vlmPath, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const QFileInfo info(vlmPath);
    // The suffix check ignores case, so "x.vlm" passes as well as "x.VLM".
    if (info.suffix().compare(QLatin1String("VLM"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("%1 is not a .VLM file").arg(vlmPath));
    // completeBaseName keeps inner dots, so "a.b.VLM" looks for "a.b.CFG".
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QFile cfg(base + QStringLiteral(".CFG"));
    // Falls back to the lower-case extension only when the upper-case file is absent. If neither
    // exists, the open below fails with the configuration message.
    if (!cfg.exists())
        cfg.setFileName(base + QStringLiteral(".cfg"));
    QFile vlm(vlmPath);
    // The log is opened first, so an unreadable log is reported even when the configuration is
    // also missing.
    if (!vlm.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(vlmPath));
    if (!cfg.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the configuration beside %1").arg(vlmPath));
    const QByteArray log = vlm.readAll();
    const QByteArray config = cfg.readAll();
    RecordingPair pair;
    pair.log.assign(log.begin(), log.end());
    pair.config.assign(config.begin(), config.end());
    return pair;
}

void HoldRecording(Scenario& scenario, RecordingPair pair) {
    // Only folder-0 entries whose names exactly match the two recorder names are dropped before
    // the new pair is added.
    std::erase_if(scenario.files, [](const SimFile& f) {
        return f.folder == 0 && (f.name == kLogFileName || f.name == kConfigFileName);
    });
    // The new files are appended last. When ScannerDevice loads scenario files in order, they
    // overwrite any earlier entry with the same case-folded key.
    scenario.files.push_back({0, kLogFileName, std::move(pair.log)});
    scenario.files.push_back({0, kConfigFileName, std::move(pair.config)});
}

} // namespace sim
