/*
 * Builds the frames of the simulated live stream from the scenario's parameters. A 0x35 payload is
 * the model word, then 7-byte records (code, format byte, four value bytes), then trailing zeros.
 * NextSpan decides how many codes fit, NextFrame fills them from each parameter's own send count
 * and the time since Start, and Spoil may then damage the frame. A cursor carries the position in
 * the code list from one frame to the next and wraps to the start.
 */
#include "sim/LiveStream.h"

#include "sim/FaultInjector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace sim {

namespace {

constexpr std::uint8_t kText = 0x6F;
constexpr std::uint8_t kShortText = 0x60;
constexpr std::uint8_t kBits = 0x93;
constexpr std::uint8_t kRawBytes = 0x8E;

// Bytes past the end of the text stay zero, so "AB" with count 4 gives 'A' 'B' 0 0.
LiveStream::Value Chars(const std::string& text, std::size_t from, std::size_t count) {
    LiveStream::Value v{};
    for (std::size_t k = 0; k < count && from + k < text.size(); ++k)
        v[k] = static_cast<std::uint8_t>(text[from + k]);
    return v;
}

} // namespace

LiveStream::LiveStream(const Scenario& scenario)
    : scenario_(scenario), sent_(scenario.parameters.size(), 0) {}

void LiveStream::Start(Clock::time_point now) {
    start_ = now;
    cursor_ = 0;
}

LiveStream::Value LiveStream::NumberBytes(std::uint8_t format, double value) {
    if (format == kBits) {
        // The value is truncated and clamped to 0..255 and placed in the last byte; NaN and
        // infinity give 0.
        const double b = std::isfinite(value) ? std::clamp(std::trunc(value), 0.0, 255.0) : 0.0;
        return {0, 0, 0, static_cast<std::uint8_t>(b)};
    }
    if (format == kRawBytes) {
        // The program shows the 4 bytes last to first.
        const double x =
            std::isfinite(value) ? std::clamp(std::trunc(value), 0.0, 4294967295.0) : 0.0;
        const auto w = static_cast<std::uint32_t>(x);
        // Least significant byte first, so 258 gives 02 01 00 00.
        return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    // Values beyond float range become an infinity of the same sign and NaN stays NaN; the float's
    // bits then go most significant byte first, so 1.0 gives 3F 80 00 00.
    float f = static_cast<float>(std::clamp(value, -kMax, kMax));
    if (std::isnan(value))
        f = std::numeric_limits<float>::quiet_NaN();
    else if (std::isinf(value) || std::abs(value) > kMax)
        f = value > 0 ? std::numeric_limits<float>::infinity()
                      : -std::numeric_limits<float>::infinity();
    const auto w = std::bit_cast<std::uint32_t>(f);
    return {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
            static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
}

std::vector<LiveStream::Value> LiveStream::TextRecords(std::uint8_t format,
                                                       const std::string& text) {
    if (format == kShortText) {
        // Stored last byte first by the program: "ABC" goes as 00 'C' 'B' 'A'.
        const Value c = Chars(text, 0, 3);
        return {{0, c[2], c[1], c[0]}};
    }
    // Any other format carries only the first four characters.
    if (format != kText)
        return {Chars(text, 0, 4)};
    // "ABCDEFGH" gives three records: A B C FF, then D E F G, then H 0 0 0.
    Value first = Chars(text, 0, 3);
    first[3] = 0xFF; // marks the first chunk
    std::vector<Value> records{first};
    for (std::size_t at = 3; at < text.size(); at += 4)
        records.push_back(Chars(text, at, 4));
    return records;
}

// The 2 is the model word and the 7 is one record.
int LiveStream::Trailing() const {
    // At least one record must still fit.
    return std::clamp(scenario_.streamTrailingBytes, 0, static_cast<int>(kMaxPayload) - 2 - 7);
}

int LiveStream::Room() const {
    // recordsPerFrame is clamped to at least 1 and to no more than the records that fit beside the
    // model word and the trailing bytes.
    const int fit = (static_cast<int>(kMaxPayload) - 2 - Trailing()) / 7;
    return std::clamp(scenario_.recordsPerFrame, 1, fit);
}

const SimParameter* LiveStream::Find(std::uint16_t code, std::size_t* index) const {
    const auto& params = scenario_.parameters;
    const auto it = std::find_if(params.begin(), params.end(),
                                 [code](const SimParameter& p) { return p.code == code; });
    if (it == params.end())
        return nullptr;
    if (index)
        *index = static_cast<std::size_t>(it - params.begin());
    return &*it;
}

std::size_t LiveStream::RecordsOf(const SimParameter& p) const {
    // Only a 0x6F text sent whole takes several records in one frame, capped at Room, so a longer
    // text is cut short.
    if (p.wave != SimParameter::Wave::Text || p.format != kText || !p.textInOneFrame)
        return 1;
    return std::min(TextRecords(p.format, p.text).size(), static_cast<std::size_t>(Room()));
}

LiveStream::Span LiveStream::NextSpan(const std::vector<std::uint16_t>& codes) const {
    Span s;
    const auto room = static_cast<std::size_t>(Room());
    // The span always takes its first code, even if that code alone exceeds the room. Unknown
    // codes count 0 records but still advance end, and a cursor past the end of a shorter list
    // restarts at 0.
    for (s.end = cursor_ < codes.size() ? cursor_ : 0; s.end < codes.size(); ++s.end) {
        const SimParameter* p = Find(codes[s.end]);
        const std::size_t r = p ? RecordsOf(*p) : 0;
        if (s.records > 0 && s.records + r > room)
            break;
        s.records += r;
    }
    return s;
}

std::size_t LiveStream::NextFrameSize(const std::vector<std::uint16_t>& codes) const {
    // The size is 2 model bytes, 7 bytes per record and the trailing zeros, plus 4 more bytes
    // counted around the payload.
    return 4 + 2 + 7 * NextSpan(codes).records + static_cast<std::size_t>(Trailing());
}

double LiveStream::NumberAt(const SimParameter& p, std::uint64_t n, Clock::time_point now) const {
    // t is milliseconds since Start; Sine and Step use it, while Counter and Raw use the
    // parameter's own send count n.
    const double t = std::chrono::duration<double, std::milli>(now - start_).count();
    switch (p.wave) {
    case SimParameter::Wave::Sine:
        return p.base + p.amplitude * std::sin(2 * std::numbers::pi * t / p.periodMs);
    case SimParameter::Wave::Step:
        // Step holds base for the first half of each period and base plus amplitude for the
        // second; with a period of 1000, t=1300 gives base.
        return std::fmod(t, p.periodMs) < p.periodMs / 2 ? p.base : p.base + p.amplitude;
    case SimParameter::Wave::Counter:
        return static_cast<double>(n);
    case SimParameter::Wave::Raw:
        if (!p.values.empty())
            return p.values[n % p.values.size()];
        break;
    case SimParameter::Wave::Constant:
    case SimParameter::Wave::Text:
        break;
    }
    // Constant, Text, and Raw without values all fall back to base.
    return p.base;
}

SimOutput LiveStream::NextFrame(const std::vector<std::uint16_t>& codes, std::uint16_t model,
                                Clock::time_point now) {
    // This start must match the one NextSpan chooses, or the records would not match the computed
    // span.
    const std::size_t from = cursor_ < codes.size() ? cursor_ : 0;
    const Span span = NextSpan(codes);
    Bytes payload;
    PutU16BE(payload, model);
    std::int64_t counter = -1;
    for (std::size_t i = from; i < span.end; ++i) {
        std::size_t index = 0;
        const SimParameter* p = Find(codes[i], &index);
        if (!p)
            continue;
        // The count is kept per parameter, so a code listed twice advances the same count twice in
        // one frame.
        const std::uint64_t n = sent_[index]++;
        std::vector<Value> records;
        if (p->wave == SimParameter::Wave::Text) {
            records = TextRecords(p->format, p->text);
            if (!p->textInOneFrame)
                records = {records[n % records.size()]};
            records.resize(std::min(records.size(), RecordsOf(*p)));
        } else if (p->wave == SimParameter::Wave::Raw && !p->raw.empty()) {
            const Bytes& b = p->raw[n % p->raw.size()];
            Value v{};
            // Raw entries longer than four bytes are cut and shorter ones are zero-padded.
            std::copy_n(b.begin(), std::min(b.size(), v.size()), v.begin());
            records = {v};
        } else {
            records = {NumberBytes(p->format, NumberAt(*p, n, now))};
            // counter holds the value of the first Counter parameter in the frame; -1 means the
            // frame has none.
            if (p->wave == SimParameter::Wave::Counter && counter < 0)
                counter = static_cast<std::int64_t>(n);
        }
        for (const Value& v : records) {
            PutU16BE(payload, p->code);
            payload.push_back(p->format);
            payload.insert(payload.end(), v.begin(), v.end());
        }
    }
    payload.insert(payload.end(), static_cast<std::size_t>(Trailing()), 0);
    // Wrapping to 0 once the span reaches the end is what makes AtListStart report that the next
    // frame restarts the list.
    cursor_ = span.end < codes.size() ? span.end : 0;
    ++framesBuilt_;
    SimOutput frame = SimOutput::Of(*EncodeFrame(0x35, payload));
    frame.stream = true;
    frame.counter = counter;
    Spoil(frame);
    return frame;
}

void LiveStream::Spoil(SimOutput& frame) const {
    for (const StreamFault& f : scenario_.streamFaults) {
        // framesBuilt_ is already incremented, so everyN 3 spoils frames 3, 6 and so on; only the
        // first matching fault applies, because of the return below.
        if (f.everyN <= 0 || framesBuilt_ % static_cast<std::uint64_t>(f.everyN) != 0)
            continue;
        switch (f.action) {
        case StreamFault::Action::BadChecksum:
            frame.kind = SimOutput::Kind::BadFrame;
            frame.bytes.back() ^= 0xFF;
            break;
        case StreamFault::Action::HalfFrame:
            frame.kind = SimOutput::Kind::HalfFrame;
            frame.bytes.resize(std::max<std::size_t>(1, frame.bytes.size() / 2));
            break;
        case StreamFault::Action::Garbage:
            frame.kind = SimOutput::Kind::Garbage;
            // Garbage replaces the whole frame, with 8 bytes when amount is not positive.
            frame.bytes = FaultInjector::GarbageBytes(f.amount > 0 ? f.amount : 8);
            break;
        }
        return;
    }
}

} // namespace sim
