/*
 * Builds a recording of the demo vehicle, made of two parts: a configuration block and a data
 * stream. The configuration names the system, the diagnostic model, the parameter codes and the
 * model, and is then patched with the adapter's programming and the vehicle's year. The data
 * stream comes from a RecordingWriter: at each sample it writes a time mark, sometimes a fault
 * batch, and then the values of the chosen channels.
 */
#include "tools/recgen/DemoRecording.h"

#include "tools/recgen/DemoVehicle.h"

#include <algorithm>
#include <cmath>

namespace recgen {

namespace {

void PutFaultBatch(RecordingWriter& w, std::uint64_t batch, std::uint64_t mark) {
    const int faults = demo::FaultsInBatch(batch);
    const std::uint8_t engineSpeed[] = {demo::kEngineSpeedFault.code};
    w.FaultsKind0(demo::kEngineSpeedFault.group, engineSpeed);
    if (faults >= 2)
        w.FaultText(demo::kThermostatFault, demo::kThermostatFaultState, 0);
    if (faults >= 3)
        w.FaultKind2(demo::kUnknownFault[0], demo::kUnknownFault[1]);
    w.FaultsDone(mark);
}

} // namespace

Recording GenerateDemoRecording(const DemoRecordingSpec& spec) {
    // Keeps the channel count between 1 and the number of demo channels.
    const auto n = static_cast<std::size_t>(
        std::clamp(spec.parameters, 1, static_cast<int>(demo::kChannels.size())));
    std::vector<std::uint16_t> codes;
    std::vector<ParamValue> values(n);
    for (std::size_t k = 0; k < n; ++k) {
        codes.push_back(demo::kChannels[k].code);
        values[k].code = demo::kChannels[k].code;
        values[k].format = demo::kChannels[k].format;
    }
    Recording out;
    out.cfg = EncodeConfig(demo::kSystem, demo::kDiagModel, codes, demo::kModel);
    std::copy(demo::kAdapterProgramming.begin(), demo::kAdapterProgramming.end(),
              out.cfg.begin() + 4);
    out.cfg[25] = demo::kYearSlotCode;
    // The year is stored high byte first, so 2017 becomes 0x07, 0xE1.
    out.cfg[26] = static_cast<std::uint8_t>(demo::kYear >> 8);
    out.cfg[27] = static_cast<std::uint8_t>(demo::kYear & 0xFF);

    const auto samples = static_cast<std::uint64_t>(spec.seconds * spec.samplesPerSecond);
    const double everySeconds =
        spec.faultEverySeconds < 0 ? spec.seconds / 3 : spec.faultEverySeconds;
    // With the defaults: 1800 s at 10 samples per second gives 18000 samples, and a fault every
    // 600 s gives faultEvery 6000.
    const auto faultEvery = static_cast<std::uint64_t>(everySeconds * spec.samplesPerSecond);

    RecordingWriter w;
    for (std::uint64_t i = 0; i < samples; ++i) {
        const double seconds = static_cast<double>(i) / spec.samplesPerSecond;
        // Converts seconds to the marks' time unit: sample 15 at 10 samples per second is 1.5 s,
        // which is mark 1500.
        const auto mark = static_cast<std::uint64_t>(
            std::llround(seconds * static_cast<double>(spec.marksPerSecond)));
        w.TimeMark(mark);
        // The faults a 0x37 ends carry the time before it; its own mark repeats this one.
        if (faultEvery > 0 && i % faultEvery == faultEvery / 2)
            PutFaultBatch(w, i / faultEvery, mark);
        for (std::size_t k = 0; k < n; ++k)
            values[k].value = demo::ChannelValue(demo::kChannels[k], seconds);
        w.Values(values);
    }
    out.vlm = w.Take();
    return out;
}

} // namespace recgen
