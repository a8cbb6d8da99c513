/*
 * Walks a recording's stream of frames, checks each by its checksum, and decodes the good ones
 * through the frame codec into series points, fault batches and reports of damaged stretches.
 * RecordWalk yields records, their trailing time marks and damaged stretches. Reader walks the
 * stream twice: once to count points so each series can reserve room, and once to parse and hand
 * values to a SeriesSink at the latest time mark. ConfigFromFrames makes the same walk to derive
 * slot codes. Both clear the codec's tables and put its validation flag back as they found it.
 */
#include "recorder/RecordingReader.h"

#include "link/FrameFormat.h"
#include "link/TFrame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t kParamValues = 0x35;
constexpr std::uint8_t kFaultsDone = 0x37;
constexpr std::uint8_t kTimeMark = 0x39;
constexpr std::size_t kMarkSize = 8;

bool CarriesTimeMark(std::uint8_t command) {
    return command == kFaultsDone || command == kTimeMark;
}

// Least significant byte first: bytes 01 02 followed by six zeros give 0x0201 = 513.
std::uint64_t ReadMark(std::span<const std::uint8_t> b) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kMarkSize; ++i)
        v |= std::uint64_t{b[i]} << (8 * i);
    return v;
}

// Copies every entry out of the codec's fault list, so the batch is kept after the list is
// cleared.
FaultBatch TakeFaults(const TFalhasList& list, std::uint64_t time) {
    FaultBatch batch;
    batch.Cronometro = time;
    const int n = list.Count();
    batch.faults.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        RecordedFault f;
        f.Tipo = list.Tipo(i);
        f.codigo = list.codigo(i);
        f.Estado = list.Estado(i);
        f.MsgAdicional = list.MsgAdicional(i);
        f.Reservado = list.Reservado(i);
        f.Status = list.Status(i);
        f.PCBU = list.PCBU(i);
        f.codStr = list.Falhas[static_cast<std::size_t>(i)].codStr;
        batch.faults.push_back(std::move(f));
    }
    return batch;
}

// One good record of the stream.
struct StreamRecord {
    std::span<const std::uint8_t> frame;
    const std::uint8_t* mark = nullptr; // the 8 bytes after a 0x37 or 0x39, when present
};

// Walks the stream record by record and over its damaged stretches (see the header).
class RecordWalk {
public:
    enum class Step { Record, Damage, End };

    explicit RecordWalk(std::span<const std::uint8_t> vlm) : fVlm(vlm) {}

    // The next record, or the damaged stretch before it (the call after a stretch gives the
    // record it ended at).
    Step Next(StreamRecord* record, SkippedStretch* damage) {
        if (fAt >= fVlm.size())
            return Step::End;
        const std::size_t length = GoodFrameAt(fAt);
        if (length > 0) {
            // The command byte sits right after the length byte; the walk needs it to know whether
            // a time mark follows.
            const std::uint8_t command = fVlm[fAt + 1];
            record->frame = fVlm.subspan(fAt, length);
            record->mark = nullptr;
            fAt += length;
            if (CarriesTimeMark(command)) {
                // A mark with fewer than 8 bytes left ends the walk, but the record is still
                // returned, without a mark.
                if (fVlm.size() - fAt < kMarkSize) {
                    fEnd = RecordingEnd::TruncatedMark;
                    fAt = fVlm.size();
                } else {
                    record->mark = fVlm.data() + fAt;
                    fAt += kMarkSize;
                }
            }
            return Step::Record;
        }
        // Starting one byte on makes every stretch at least one byte long, so the walk always
        // moves forward.
        const std::size_t next = NextValidRecord(fAt + 1);
        const std::size_t l = fVlm[fAt];
        // A last record whose length byte l claims more than the bytes left is reported as a
        // truncated end. For example, with l = 10 and 12 bytes left, 12 < 13, so the walk ends
        // with TruncatedRecord and no damaged stretch is reported.
        if (next == fVlm.size() && l > 0 && fVlm.size() - fAt < l + 3) {
            // Nothing valid after it: a last record the end of the data cut short.
            fEnd = RecordingEnd::TruncatedRecord;
            fAt = fVlm.size();
            return Step::End;
        }
        damage->offset = fAt;
        damage->bytes = next - fAt;
        fAt = next;
        return Step::Damage;
    }

    RecordingEnd End() const { return fEnd; }

private:
    // Length of the whole frame with a good checksum at `at`; 0 when there is none.
    std::size_t GoodFrameAt(std::size_t at) const {
        const auto rest = fVlm.subspan(at);
        return frameformat::IsValidFrame(rest) ? frameformat::FrameLength(rest) : 0;
    }

    // Start of the first valid record at or after `from`, or the end of the data.
    std::size_t NextValidRecord(std::size_t from) const {
        // A resync point needs a good 0x39 frame and, past its 8-byte mark, a second good frame,
        // so a single chance checksum match inside damaged bytes is not enough.
        for (std::size_t at = from; at + 1 < fVlm.size(); ++at) {
            if (fVlm[at + 1] != kTimeMark)
                continue;
            const std::size_t mark = GoodFrameAt(at);
            if (mark == 0)
                continue;
            const std::size_t following = at + mark + kMarkSize;
            // When the mark ends exactly at the end of the data, following equals the size and the
            // position does not count as a valid record.
            if (following < fVlm.size() && GoodFrameAt(following) > 0)
                return at;
        }
        return fVlm.size();
    }

    std::span<const std::uint8_t> fVlm;
    std::size_t fAt = 0;
    RecordingEnd fEnd = RecordingEnd::EndOfData;
};

// Collects the points into the series themselves.
class SeriesVectors : public SeriesSink {
public:
    explicit SeriesVectors(std::vector<RecordedSeries>& series) : fSeries(series) {}
    void Reserve(std::size_t series, std::size_t count) override {
        fSeries[series].x.reserve(count);
        fSeries[series].y.reserve(count);
    }
    void Add(std::size_t series, std::uint64_t Cronometro, double value) override {
        fSeries[series].x.push_back(Cronometro);
        fSeries[series].y.push_back(value);
    }

private:
    std::vector<RecordedSeries>& fSeries;
};

class Reader {
public:
    // fOwnSink keeps a reference to fOut.series, and fOut is declared before it, so the series
    // pushed in the body below are the ones it fills.
    Reader(const RecordingConfig& config, TFrame& codec, SeriesSink* sink)
        : fCodec(codec), fOwnSink(fOut.series), fSink(sink != nullptr ? sink : &fOwnSink) {
        // Unused slots make no series, so series indices run from 0 with no gaps; slot keeps each
        // series' position in the configuration.
        for (std::size_t slot = 0; slot < RecordingConfig::kSlots; ++slot) {
            if (!config.SlotUsed(slot))
                continue;
            RecordedSeries s;
            s.slot = static_cast<int>(slot);
            s.codigo = config.params[slot];
            fOut.series.push_back(std::move(s));
        }
    }

    RecordingData Run(std::span<const std::uint8_t> vlm) {
        // Room for every point up front: a day's recording holds millions of points, and growing
        // the series step by step would copy them over and over.
        ReserveSeries(vlm);

        // The validation flag is saved and the tables are emptied, so values left from earlier
        // parsing do not leak into this read.
        const bool validate = fCodec.ValidaFrame();
        fCodec.SetValidaFrame(true);
        fCodec.PIDResults.Clear();
        fCodec.Falhas.Clear();

        RecordWalk walk(vlm);
        StreamRecord record;
        SkippedStretch damage;
        for (;;) {
            const RecordWalk::Step step = walk.Next(&record, &damage);
            if (step == RecordWalk::Step::End)
                break;
            if (step == RecordWalk::Step::Damage) {
                // A stretch is stamped with the last time reached before it.
                damage.Cronometro = fTime;
                fOut.skipped.push_back(damage);
                continue;
            }
            // The walk checked the checksum, the only thing the codec refuses a frame for.
            if (!fCodec.Parse(record.frame.data(), static_cast<int>(record.frame.size())))
                continue;
            // Values are taken and faults closed before the record's mark is applied, so the batch
            // closed by a 0x37 gets the time before that 0x37's own mark.
            const std::uint8_t command = record.frame[1];
            if (command == kParamValues)
                TakeValues();
            else if (command == kFaultsDone)
                CloseFaultBatch();
            if (record.mark != nullptr)
                SetTime(ReadMark({record.mark, kMarkSize}));
        }
        fOut.end = walk.End();

        // Checked once more for faults gathered after the last 0x37.
        fOut.faultsOverflowed = fOut.faultsOverflowed || fCodec.Falhas.Overflow();
        fCodec.PIDResults.Clear();
        fCodec.Falhas.Clear();
        fCodec.SetValidaFrame(validate);
        return std::move(fOut);
    }

private:
    // Counts the plotted values each series can receive by a walk over the records (values that
    // are not finite included, so at most what it gets).
    void ReserveSeries(std::span<const std::uint8_t> vlm) {
        std::vector<std::size_t> counts(fOut.series.size());
        RecordWalk walk(vlm);
        StreamRecord record;
        SkippedStretch damage;
        for (RecordWalk::Step step;
             (step = walk.Next(&record, &damage)) != RecordWalk::Step::End;) {
            const auto frame = record.frame;
            // frame[0] is the length byte. Value entries are 7 bytes long from offset 4 and must
            // end by frame[0] + 1. For example, with length 17 there are entries at 4 and 11,
            // since 11 + 7 = 18 fits; the loop stops at 18.
            if (step != RecordWalk::Step::Record || frame[1] != kParamValues || frame[0] < 3)
                continue;
            for (std::size_t v = 4; v + 7 <= std::size_t{frame[0]} + 1; v += 7) {
                const int code = (frame[v] << 8) | frame[v + 1];
                // This filter mirrors TakeValues except for its finiteness check, so the counts
                // are upper bounds.
                if (!IsPlottedFormat(frame[v + 2]))
                    continue;
                for (std::size_t s = 0; s < counts.size(); ++s) {
                    // Only the first series with the code is counted, matching SeriesOf.
                    if (fOut.series[s].codigo == code) {
                        ++counts[s];
                        break;
                    }
                }
            }
        }
        for (std::size_t s = 0; s < counts.size(); ++s)
            fSink->Reserve(s, counts[s]);
    }

    void TakeValues() {
        TPIDResultList& table = fCodec.PIDResults;
        const int n = table.Count();
        const std::uint64_t x = fTime;
        for (int i = 0; i < n; ++i) {
            const TPIDResult& entry = table.PIDS[static_cast<std::size_t>(i)];
            const std::size_t index = SeriesOf(entry.codigo);
            if (index == kNoSeries || !IsPlottedFormat(entry.Formato))
                continue;
            const double v = table.AsDouble(entry.codigo);
            // NaN and infinite values are dropped rather than plotted.
            if (!std::isfinite(v))
                continue;
            RecordedSeries& s = fOut.series[index];
            // Only the first plotted value's format is kept; later values in other formats do not
            // change it.
            if (!s.isFormated) {
                s.isFormated = true;
                s.formato = entry.Formato;
            }
            fSink->Add(index, x, v);
        }
        // Emptied after each 0x35 so that the next one starts with an empty table.
        table.Clear();
    }

    void CloseFaultBatch() {
        TFalhasList& list = fCodec.Falhas;
        fOut.faultsOverflowed = fOut.faultsOverflowed || list.Overflow();
        // An empty list adds no batch, but its overflow has already been noted.
        if (list.Count() > 0)
            fOut.faultBatches.push_back(TakeFaults(list, fTime));
        list.Clear();
    }

    void SetTime(std::uint64_t mark) {
        // A backward mark is ignored, so time never falls: marks 100, 90, 120 give times 100, 100,
        // 120.
        if (mark < fTime) {
            fOut.timeWentBackwards = true;
            return;
        }
        fTime = mark;
    }

    // No configuration holds more series than slots, so this value is never a valid series index.
    static constexpr std::size_t kNoSeries = RecordingConfig::kSlots;

    std::size_t SeriesOf(int code) const {
        for (std::size_t s = 0; s < fOut.series.size(); ++s)
            if (fOut.series[s].codigo == code)
                return s;
        return kNoSeries;
    }

    TFrame& fCodec;
    RecordingData fOut;
    SeriesVectors fOwnSink;
    SeriesSink* fSink;
    std::uint64_t fTime = 0;
};

} // namespace

bool IsPlottedFormat(std::uint8_t format) {
    return (format >= 0x11 && format <= 0x55) || (format >= 0x81 && format <= 0x89) ||
           format == 0x8F;
}

RecordingData ReadRecording(std::span<const std::uint8_t> vlm, const RecordingConfig& config,
                            TFrame& codec, SeriesSink* sink) {
    return Reader(config, codec, sink).Run(vlm);
}

RecordingConfig ConfigFromFrames(std::span<const std::uint8_t> vlm, TFrame& codec) {
    RecordingConfig config;
    // Slots that are never filled stay kEmptySlot, so SlotUsed is false for them.
    config.params.fill(RecordingConfig::kEmptySlot);
    const auto begin = config.params.begin();
    std::size_t used = 0;

    const bool validate = codec.ValidaFrame();
    codec.SetValidaFrame(true);
    codec.PIDResults.Clear();
    RecordWalk walk(vlm);
    StreamRecord record;
    SkippedStretch damage;
    // The walk stops as soon as all kSlots slots are filled.
    for (RecordWalk::Step step; used < RecordingConfig::kSlots &&
                                (step = walk.Next(&record, &damage)) != RecordWalk::Step::End;) {
        if (step != RecordWalk::Step::Record || record.frame[1] != kParamValues ||
            !codec.Parse(record.frame.data(), static_cast<int>(record.frame.size())))
            continue;
        const TPIDResultList& table = codec.PIDResults;
        for (int i = 0; i < table.Count() && used < RecordingConfig::kSlots; ++i) {
            const TPIDResult& entry = table.PIDS[static_cast<std::size_t>(i)];
            const auto code = static_cast<std::uint16_t>(entry.codigo);
            // Codes already taken are skipped by a search of the filled part of the slots, which
            // keeps first-appearance order.
            if (IsPlottedFormat(entry.Formato) &&
                std::find(begin, begin + used, code) == begin + used)
                config.params[used++] = code;
        }
        codec.PIDResults.Clear();
    }
    // Emptied again so the codec is left with an empty table, as ReadRecording leaves it.
    codec.PIDResults.Clear();
    codec.SetValidaFrame(validate);
    return config;
}
