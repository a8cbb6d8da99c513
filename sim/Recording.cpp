#include "sim/Recording.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sim {

namespace {

void PutFrame(Bytes& out, std::uint8_t command, const Bytes& payload) {
    const auto frame = EncodeFrame(command, payload);
    out.insert(out.end(), frame->begin(), frame->end());
}

std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

Bytes ConfigRecord(const RecordingSpec& spec) {
    Bytes c(kConfigSize, 0xFF);
    auto put16 = [&c](std::size_t at, std::uint16_t v) {
        c[at] = static_cast<std::uint8_t>(v >> 8);
        c[at + 1] = static_cast<std::uint8_t>(v);
    };
    put16(0, spec.systemCode);
    put16(2, spec.modelDiagCode);
    for (std::size_t i = 4; i < 9; ++i)
        c[i] = 0x00; // adapter programming: none
    for (std::size_t i = 0; i < spec.parameters.size() && i < 8; ++i)
        put16(9 + 2 * i, spec.parameters[i]);
    put16(49, spec.modelCode);
    return c;
}

} // namespace

RecordingPair GenerateRecording(const RecordingSpec& spec) {
    RecordingPair pair;
    pair.config = ConfigRecord(spec);
    const std::size_t count = std::min<std::size_t>(spec.parameters.size(), 8);
    Bytes& log = pair.log;
    log.reserve(std::size_t{spec.samples} * (20 + 7 * count));
    Bytes payload;
    for (std::uint32_t i = 0; i < spec.samples; ++i) {
        const std::uint64_t t = std::uint64_t{i} * spec.intervalMs;
        if (spec.faultBatchEvery != 0 && i % spec.faultBatchEvery == 0) {
            // Two faults of the first kind and one of the group kind, then the end of the list.
            payload.clear();
            PutU16BE(payload, spec.modelDiagCode);
            payload.insert(payload.end(),
                           {0x00, 0x00, 0x00, 0x02, 0x01, 0x52, 0x23, 0x03, 0x22, 0x01});
            PutFrame(log, 0x32, payload);
            payload.clear();
            PutU16BE(payload, spec.modelDiagCode);
            payload.insert(payload.end(), {0x00, 0x00, 0x03, 0x01, 0x85});
            PutFrame(log, 0x36, payload);
            payload.clear();
            PutU16BE(payload, spec.modelDiagCode);
            PutFrame(log, 0x37, payload);
            PutU64LE(log, t);
        } else {
            payload.clear();
            PutU16BE(payload, spec.modelDiagCode);
            PutFrame(log, 0x39, payload);
            PutU64LE(log, t);
        }
        payload.clear();
        PutU16BE(payload, spec.modelDiagCode);
        for (std::size_t p = 0; p < count; ++p) {
            const double phase = 2 * std::numbers::pi * static_cast<double>(t) /
                                 (4000.0 + 1500.0 * static_cast<double>(p));
            const float value =
                static_cast<float>(50.0 * static_cast<double>(p + 1) + 20.0 * std::sin(phase));
            PutU16BE(payload, spec.parameters[p]);
            payload.push_back(0x21);
            PutU32BE(payload, FloatBits(value));
        }
        PutFrame(log, 0x35, payload);
    }
    return pair;
}

RecordingSpec SpecForSize(std::size_t bytes) {
    RecordingSpec spec;
    spec.faultBatchEvery = 0;
    spec.samples = 1;
    const std::size_t perSample = GenerateRecording(spec).log.size();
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
    if (info.suffix().compare(QLatin1String("VLM"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("%1 is not a .VLM file").arg(vlmPath));
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QFile cfg(base + QStringLiteral(".CFG"));
    if (!cfg.exists())
        cfg.setFileName(base + QStringLiteral(".cfg"));
    QFile vlm(vlmPath);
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
    std::erase_if(scenario.files, [](const SimFile& f) {
        return f.folder == 0 && (f.name == kLogFileName || f.name == kConfigFileName);
    });
    scenario.files.push_back({0, kLogFileName, std::move(pair.log)});
    scenario.files.push_back({0, kConfigFileName, std::move(pair.config)});
}

} // namespace sim
