#pragma once

// Reads a recording's data stream (".VLM"): scanner frames exactly as on the wire, each 0x37 and
// 0x39 record followed by an 8-byte time mark (unsigned, least significant byte first) that holds
// for the records after it. Every record is decoded by the frame codec; parameter values (0x35)
// become points of the parameter's series at the current time, and the faults gathered up to each
// 0x37 become one fault batch.
//
// A damaged record (a length byte of 0, a wrong checksum, a length running past the end) starts a
// damaged stretch, which ends at the next valid record: a time mark (0x39) with a good checksum,
// followed after its mark by another frame with a good checksum. Reading goes on from there, as
// the serial channel finds frame boundaries again. Without such a record the stretch runs to the
// end, unless all it holds is a last record cut short by the end of the data.

#include "recorder/RecordingConfig.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class TFrame;

struct RecordedSeries {
    int slot = 0;
    std::uint16_t codigo = 0;
    // The points, unless a SeriesSink took them.
    std::vector<std::uint64_t> x; // time marks (Cronometro)
    std::vector<double> y;
    // Format byte of the first value plotted, for the tile's precision.
    bool isFormated = false;
    std::uint8_t formato = 0;
};

// One fault as the fault list describes it.
struct RecordedFault {
    int Tipo = 0; // 0, 1, 2, or 99 for a text fault
    int codigo = 0;
    int Estado = 0;
    int MsgAdicional = 0;
    bool Reservado = false;
    bool Status = false;
    QString PCBU;
    QString codStr; // the code of a text fault
};

struct FaultBatch {
    std::uint64_t Cronometro = 0;
    std::vector<RecordedFault> faults;
};

enum class RecordingEnd {
    EndOfData,       // the last record (or damaged stretch) ended exactly at the end
    TruncatedRecord, // a last record cut short by the end of the data
    TruncatedMark,   // a last time mark cut short by the end of the data
};

// Bytes passed over between a damaged record and the next valid one (or the end).
struct SkippedStretch {
    std::size_t offset = 0; // of the damaged record in the stream
    std::size_t bytes = 0;
    std::uint64_t Cronometro = 0; // the time before the stretch
};

struct RecordingData {
    // One series per used configuration slot, in slot order. A code that appears in two slots
    // feeds the first of them only.
    std::vector<RecordedSeries> series;
    std::vector<FaultBatch> faultBatches;
    RecordingEnd end = RecordingEnd::EndOfData;
    // The damaged stretches, in stream order.
    std::vector<SkippedStretch> skipped;
    // A time mark lay below the time before it; the points after it kept the earlier time.
    bool timeWentBackwards = false;
    // Fault entries the fault list could not hold.
    bool faultsOverflowed = false;
};

// Takes the points of the series as they are read, in place of RecordedSeries::x and y, so that
// they can go straight into the form their user keeps them in.
class SeriesSink {
public:
    virtual ~SeriesSink() = default;
    // Once for each series (its index in RecordingData::series), before its points: at most how
    // many will come.
    virtual void Reserve(std::size_t series, std::size_t count) = 0;
    virtual void Add(std::size_t series, std::uint64_t Cronometro, double value) = 0;
};

// Parameter formats that are plotted: real numbers, integers and status codes.
bool IsPlottedFormat(std::uint8_t format);

// Reads the stream with the given codec, whose answer tables it empties before and after. The
// codec's checksum check is on while it reads. The points go to sink when one is given.
RecordingData ReadRecording(std::span<const std::uint8_t> vlm, const RecordingConfig& config,
                            TFrame& codec, SeriesSink* sink = nullptr);

// What stands in for the configuration of a recording stored without one: the codes of the
// plotted values in the stream's records, in the order they first appear, in at most
// RecordingConfig::kSlots slots; system and model 0. The codec is used as by ReadRecording.
RecordingConfig ConfigFromFrames(std::span<const std::uint8_t> vlm, TFrame& codec);
