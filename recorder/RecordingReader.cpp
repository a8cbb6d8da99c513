#include "recorder/RecordingReader.h"

#include "link/TFrame.h"

#include <cmath>

namespace {

constexpr std::uint8_t kParamValues = 0x35;
constexpr std::uint8_t kFaultsDone = 0x37;
constexpr std::uint8_t kTimeMark = 0x39;
constexpr std::size_t kMarkSize = 8;

bool CarriesTimeMark(std::uint8_t command) {
    return command == kFaultsDone || command == kTimeMark;
}

std::uint64_t ReadMark(std::span<const std::uint8_t> b) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kMarkSize; ++i)
        v |= std::uint64_t{b[i]} << (8 * i);
    return v;
}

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
    Reader(const RecordingConfig& config, TFrame& codec, SeriesSink* sink)
        : fCodec(codec), fOwnSink(fOut.series), fSink(sink != nullptr ? sink : &fOwnSink) {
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

        const bool validate = fCodec.ValidaFrame();
        fCodec.SetValidaFrame(true);
        fCodec.PIDResults.Clear();
        fCodec.Falhas.Clear();

        std::size_t at = 0;
        while (at < vlm.size()) {
            const std::size_t l = vlm[at];
            if (l == 0) {
                fOut.end = RecordingEnd::ZeroLength;
                break;
            }
            const std::size_t length = l + 3;
            if (vlm.size() - at < length) {
                fOut.end = RecordingEnd::TruncatedRecord;
                break;
            }
            const auto frame = vlm.subspan(at, length);
            at += length;
            // The record's own command byte says whether a mark follows, also for a record the
            // codec refuses (an acknowledgement's cmd() would name another command).
            const std::uint8_t command = frame[1];
            const bool good = fCodec.Parse(frame.data(), static_cast<int>(length)) &&
                              fCodec.ParseError() == TFrame::kParseOk;
            if (!good)
                ++fOut.skippedRecords;
            else if (command == kParamValues)
                TakeValues();
            else if (command == kFaultsDone)
                CloseFaultBatch();
            if (CarriesTimeMark(command)) {
                if (vlm.size() - at < kMarkSize) {
                    fOut.end = RecordingEnd::TruncatedMark;
                    break;
                }
                const std::uint64_t mark = ReadMark(vlm.subspan(at, kMarkSize));
                at += kMarkSize;
                if (good)
                    SetTime(mark);
            }
        }

        fOut.faultsOverflowed = fOut.faultsOverflowed || fCodec.Falhas.Overflow();
        fCodec.PIDResults.Clear();
        fCodec.Falhas.Clear();
        fCodec.SetValidaFrame(validate);
        return std::move(fOut);
    }

private:
    // Counts the plotted values each series can receive by a quick walk over the records
    // (damaged records and values that are not finite included, so at most what it gets).
    void ReserveSeries(std::span<const std::uint8_t> vlm) {
        std::vector<std::size_t> counts(fOut.series.size());
        std::size_t at = 0;
        while (at < vlm.size() && vlm[at] != 0 && vlm.size() - at >= vlm[at] + 3u) {
            const std::size_t l = vlm[at];
            const std::uint8_t command = vlm[at + 1];
            if (command == kParamValues && l >= 3) {
                for (std::size_t v = at + 4; v + 7 <= at + l + 1; v += 7) {
                    const int code = (vlm[v] << 8) | vlm[v + 1];
                    if (!IsPlottedFormat(vlm[v + 2]))
                        continue;
                    for (std::size_t s = 0; s < counts.size(); ++s) {
                        if (fOut.series[s].codigo == code) {
                            ++counts[s];
                            break;
                        }
                    }
                }
            }
            at += l + 3 + (CarriesTimeMark(command) ? kMarkSize : 0);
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
            if (!std::isfinite(v))
                continue;
            RecordedSeries& s = fOut.series[index];
            if (!s.isFormated) {
                s.isFormated = true;
                s.formato = entry.Formato;
            }
            fSink->Add(index, x, v);
        }
        table.Clear();
    }

    void CloseFaultBatch() {
        TFalhasList& list = fCodec.Falhas;
        fOut.faultsOverflowed = fOut.faultsOverflowed || list.Overflow();
        if (list.Count() > 0)
            fOut.faultBatches.push_back(TakeFaults(list, fTime));
        list.Clear();
    }

    void SetTime(std::uint64_t mark) {
        if (mark < fTime) {
            fOut.timeWentBackwards = true;
            return;
        }
        fTime = mark;
    }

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
