/*
 * Tests ReadRecording, which turns a recording's stream of frames into per-slot plotted series,
 * fault batches, damaged stretches it skipped, and an end status. A RecordingConfig maps parameter
 * codes to slots, and a TFrame codec decodes the frames. RecordingWriter builds each input from
 * value records, time marks, fault records closed by FaultsDone, raw bytes and corrupted
 * checksums. The table of cases is read twice: once into RecordingData, and once through a
 * SeriesSink spy that must get the same points after Reserve. Further tests cover formats, slot
 * mapping, the codec's state after reading, where damaged stretches lie, configuration parsing,
 * ConfigFromFrames, and generated and demo recordings.
 */
#include "recorder/RecordingReader.h"
#include "link/TFrame.h"
#include "tools/recgen/DemoRecording.h"
#include "tools/recgen/DemoVehicle.h"
#include "tools/recgen/RecordingGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

using recgen::ParamValue;
using recgen::RecordingWriter;
using Points = std::vector<std::pair<double, double>>;

// Parameter codes of the configuration used by the table: slots 0, 1 and 2.
constexpr std::uint16_t kA = 0x0101;
constexpr std::uint16_t kB = 0x0202;
constexpr std::uint16_t kC = 0x0303;
// A code that the table's configuration puts in no slot.
constexpr std::uint16_t kUnknown = 0x0999;

RecordingConfig ThreeParams() {
    const std::uint16_t params[] = {kA, kB, kC};
    // The dereference takes for granted that the encoded configuration parses.
    return *ParseRecordingConfig(recgen::EncodeConfig(1, 2, params, 3));
}

// The default format 0x21 is one the reader plots; other formats in the cases below are left out.
ParamValue Val(std::uint16_t code, float v, std::uint8_t format = 0x21) {
    ParamValue p;
    p.code = code;
    p.value = v;
    p.format = format;
    return p;
}

void Values(RecordingWriter& w, std::initializer_list<ParamValue> values) {
    w.Values(std::vector<ParamValue>(values));
}

// Writes one batch's worth of faults in this order: one kind 0, two kind 1, one kind 2 and one
// text fault, five in all.
void MixedFaults(RecordingWriter& w) {
    const std::uint8_t kind0[] = {0x85};
    w.FaultsKind0(3, kind0);
    const recgen::Kind1Fault kind1[] = {{0x23, 0x52, 0x07}, {0x45, 0x03, 0x00}};
    w.FaultsKind1(0x01, kind1);
    w.FaultKind2(0xAB, 0xCD);
    const std::uint8_t text[] = {0x01, 0x23};
    w.FaultText(text, 2, 7);
}

Points PointsOf(const RecordedSeries& s) {
    Points out;
    for (std::size_t i = 0; i < s.x.size(); ++i)
        out.emplace_back(static_cast<double>(s.x[i]), s.y[i]);
    return out;
}

// Keeps what the reader hands a sink.
struct SinkSpy : SeriesSink {
    // Sized for the three slots of ThreeParams, since Reserve and Add index these vectors by
    // series without checks.
    std::vector<std::size_t> reserved = std::vector<std::size_t>(3);
    std::vector<Points> points = std::vector<Points>(3);
    void Reserve(std::size_t series, std::size_t count) override { reserved[series] = count; }
    void Add(std::size_t series, std::uint64_t Cronometro, double value) override {
        points[series].emplace_back(static_cast<double>(Cronometro), value);
    }
};

struct Case {
    const char* name;
    std::function<void(RecordingWriter&)> build;
    std::vector<Points> points;                                      // slots 0, 1, 2
    // Each batch is given as its time and its fault count.
    std::vector<std::pair<std::uint64_t, std::size_t>> batches = {}; // time, fault count
    // Each damaged stretch is given by the time in force when it began.
    std::vector<std::uint64_t> skipped = {}; // the time before each damaged stretch
    RecordingEnd end = RecordingEnd::EndOfData;
    bool backwards = false;
};

const std::vector<Case>& Cases() {
    // Static, so the table is built once and shared by every run.
    static const std::vector<Case> cases = {
        {.name = "values only: every point at time 0",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1.5f), Val(kB, 2.5f), Val(kC, 3.5f)});
                 // The second record has no kB value, so kB gets only one point.
                 Values(w, {Val(kA, 4.5f), Val(kC, 6.5f)});
             },
         .points = {{{0, 1.5}, {0, 4.5}}, {{0, 2.5}}, {{0, 3.5}, {0, 6.5}}}},
        {.name = "time marks hold for the records after them",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1)});
                 // Before the first mark the time is 0; each mark sets the time for the records
                 // that follow it.
                 w.TimeMark(100);
                 Values(w, {Val(kA, 2)});
                 Values(w, {Val(kA, 3)});
                 w.TimeMark(100); // equal marks are fine
                 w.TimeMark(250);
                 Values(w, {Val(kA, 4), Val(kB, 5)});
             },
         .points = {{{0, 1}, {100, 2}, {100, 3}, {250, 4}}, {{250, 5}}, {}}},
        {.name = "a fault batch of every kind at the current time, then its mark",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(10);
                 MixedFaults(w);
                 // The batch takes the time in force while its faults came in (10); the closing
                 // mark's 20 then becomes the time for later values.
                 w.FaultsDone(20);
                 Values(w, {Val(kA, 1)});
             },
         .points = {{{20, 1}}, {}, {}},
         .batches = {{10, 5}}},
        {.name = "an empty fault batch adds no row but its mark counts",
         .build =
             [](RecordingWriter& w) {
                 // Closing with no faults gathered adds no batch, but 70 still becomes the current
                 // time.
                 w.FaultsDone(70);
                 Values(w, {Val(kA, 1)});
             },
         .points = {{{70, 1}}, {}, {}}},
        {.name = "values of codes in no slot are skipped, the rest of the record still lands",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kUnknown, 9), Val(kB, 2), Val(kUnknown + 1, 9), Val(kC, 3)});
             },
         .points = {{}, {{0, 2}}, {{0, 3}}}},
        {.name = "a time mark beyond 32 bits",
         .build =
             [](RecordingWriter& w) {
                 // 5000000000 is above 2^32 (4294967296), so the time must be kept as a 64-bit
                 // value.
                 w.TimeMark(5'000'000'000ULL);
                 Values(w, {Val(kA, 1)});
                 MixedFaults(w);
                 w.FaultsDone(6'000'000'000ULL);
             },
         .points = {{{5e9, 1}}, {}, {}},
         .batches = {{5'000'000'000ULL, 5}}},
        {.name = "text formats and values that are not finite are left out",
         .build =
             [](RecordingWriter& w) {
                 // A value in text format carried as raw bytes.
                 ParamValue text = Val(kA, 0, 0x60);
                 text.rawBytes = true;
                 text.raw[0] = 'A';
                 Values(w, {text, Val(kB, std::numeric_limits<float>::quiet_NaN()),
                            Val(kC, std::numeric_limits<float>::infinity())});
                 Values(w, {Val(kA, 1, 0x8E), Val(kB, 2, 0x91), Val(kC, 3, 0x93)});
                 Values(w, {Val(kA, 4, 0x6F), Val(kB, 5, 0x00), Val(kC, 6, 0x8F)});
                 Values(w, {Val(kA, 7, 0x11), Val(kB, 8, 0x55), Val(kC, 9, 0x89)});
             },
         .points = {{{0, 7}}, {{0, 8}}, {{0, 6}, {0, 9}}}},
        {.name = "after a damaged value record the reading goes on at the next time mark",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(10);
                 Values(w, {Val(kA, 1)});
                 // at is the offset where the next record begins. Corrupting it starts a damaged
                 // stretch that also swallows the good record for value 3, up to the mark at 20.
                 // The stretch is listed under time 10.
                 const std::size_t at = w.Size();
                 Values(w, {Val(kA, 2)});
                 w.CorruptChecksumAt(at);
                 Values(w, {Val(kA, 3)}); // within the stretch
                 w.TimeMark(20);
                 Values(w, {Val(kA, 4)});
             },
         .points = {{{10, 1}, {20, 4}}, {}, {}},
         .batches = {},
         .skipped = {10}},
        {.name = "a damaged time mark record is skipped with its mark",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(10);
                 const std::size_t at = w.Size();
                 // The lost mark at 20 takes the value after it along, because reading only
                 // resumes at the mark at 30.
                 w.TimeMark(20);
                 w.CorruptChecksumAt(at);
                 Values(w, {Val(kA, 1)});
                 w.TimeMark(30);
                 Values(w, {Val(kA, 2)});
             },
         .points = {{{30, 2}}, {}, {}},
         .batches = {},
         .skipped = {10}},
        {.name = "a damaged end of faults: the faults gathered before it join the next batch",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(5);
                 MixedFaults(w);
                 const std::size_t at = w.Size();
                 // The five faults from MixedFaults stay gathered across the damage. With the kind
                 // 2 fault after mark 35 they make one batch of six, timed 35.
                 w.FaultsDone(30);
                 w.CorruptChecksumAt(at);
                 w.TimeMark(35);
                 Values(w, {Val(kA, 1)});
                 w.FaultKind2(0x01, 0x02);
                 w.FaultsDone(40);
             },
         .points = {{{35, 1}}, {}, {}},
         .batches = {{35, 6}},
         .skipped = {5}},
        {.name = "a damaged fault record adds no fault",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(1);
                 const std::size_t at = w.Size();
                 // The batch closed at mark 5 holds only the later fault, and takes the time 2 in
                 // force then.
                 w.FaultKind2(0x01, 0x02);
                 w.CorruptChecksumAt(at);
                 w.TimeMark(2);
                 w.FaultKind2(0x03, 0x04);
                 w.FaultsDone(5);
             },
         .points = {{}, {}, {}},
         .batches = {{2, 1}},
         .skipped = {1}},
        {.name = "a length of zero in the middle: the reading goes on at the next time mark",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1)});
                 const std::uint8_t zeros[] = {0, 0, 0, 0};
                 // A length of zero starts a damaged stretch at time 0, and reading picks up again
                 // at the mark at 7.
                 w.Raw(zeros);
                 w.TimeMark(7);
                 Values(w, {Val(kA, 2)});
             },
         .points = {{{0, 1}, {7, 2}}, {}, {}},
         .batches = {},
         .skipped = {0}},
        {.name = "a time mark counts only with a good frame after it; one stretch up to it",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1)});
                 const std::uint8_t zero[] = {0};
                 w.Raw(zero);
                 w.TimeMark(5);
                 // The mark at 5 is followed by a damaged record, so reading does not resume
                 // there. One stretch runs from the zero byte to the mark at 6.
                 const std::size_t at = w.Size();
                 Values(w, {Val(kA, 2)});
                 w.CorruptChecksumAt(at);
                 w.TimeMark(6);
                 Values(w, {Val(kA, 3)});
             },
         .points = {{{0, 1}, {6, 3}}, {}, {}},
         .batches = {},
         .skipped = {0}},
        {.name = "without a valid record after it the stretch runs to the end",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(3);
                 Values(w, {Val(kA, 1)});
                 const std::uint8_t zeros[] = {0, 0, 0, 0};
                 w.Raw(zeros);
                 Values(w, {Val(kA, 2)});
                 // A mark with nothing valid after it is no place to resume, so value 2 is lost.
                 // The end still counts as EndOfData, not a cut.
                 w.TimeMark(9); // nothing after it
             },
         .points = {{{3, 1}}, {}, {}},
         .batches = {},
         .skipped = {3}},
        {.name = "a length past the end with valid records after it is damage, not a cut",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1)});
                 const std::uint8_t longer[] = {0xF0};
                 // A length byte that reaches past the data, with good frames after it, is treated
                 // as one skipped stretch and not as a truncated end.
                 w.Raw(longer);
                 w.TimeMark(4);
                 Values(w, {Val(kA, 2)});
             },
         .points = {{{0, 1}, {4, 2}}, {}, {}},
         .batches = {},
         .skipped = {0}},
        {.name = "a record cut short ends the reading",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1)});
                 const recgen::Bytes whole =
                     recgen::EncodeFrame(0x35, std::vector<std::uint8_t>(9));
                 // The last frame loses its final byte. That ends the reading as TruncatedRecord,
                 // with no skipped stretch.
                 w.Raw(std::span(whole).first(whole.size() - 1));
             },
         .points = {{{0, 1}}, {}, {}},
         .batches = {},
         .skipped = {},
         .end = RecordingEnd::TruncatedRecord},
        {.name = "a time mark cut short ends the reading",
         .build =
             [](RecordingWriter& w) {
                 Values(w, {Val(kA, 1)});
                 w.TimeMark(0x0102030405060708ULL);
                 // Take removes the bytes written so far. Three bytes are cut from the end of the
                 // time mark, and the rest is written back.
                 recgen::Bytes bytes = w.Take();
                 bytes.resize(bytes.size() - 3);
                 w.Raw(bytes);
             },
         .points = {{{0, 1}}, {}, {}},
         .batches = {},
         .skipped = {},
         .end = RecordingEnd::TruncatedMark},
        {.name = "a time mark going backwards keeps the last time",
         .build =
             [](RecordingWriter& w) {
                 w.TimeMark(100);
                 Values(w, {Val(kA, 1)});
                 // The mark at 50 is ignored and 100 stays the time. The batch closed at 60 is
                 // therefore timed 100, and timeWentBackwards is set.
                 w.TimeMark(50);
                 Values(w, {Val(kA, 2)});
                 MixedFaults(w);
                 w.FaultsDone(60);
                 w.TimeMark(150);
                 Values(w, {Val(kA, 3)});
             },
         .points = {{{100, 1}, {100, 2}, {150, 3}}, {}, {}},
         .batches = {{100, 5}},
         .skipped = {},
         .end = RecordingEnd::EndOfData,
         .backwards = true},
        {.name = "an empty file", .build = [](RecordingWriter&) {}, .points = {{}, {}, {}}},
    };
    return cases;
}

TEST(RecordingReader, ReadsEachCaseAsExpected) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        RecordingWriter w;
        c.build(w);
        TFrame codec;
        // The same codec is used for both reads of each case, so the first read must leave nothing
        // behind that changes the second.
        const RecordingData d = ReadRecording(w.Data(), ThreeParams(), codec);
        ASSERT_EQ(d.series.size(), 3u);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE(slot);
            // With ThreeParams every slot is used, so series i belongs to slot i.
            EXPECT_EQ(d.series[slot].slot, static_cast<int>(slot));
            EXPECT_EQ(PointsOf(d.series[slot]), c.points[slot]);
        }
        std::vector<std::pair<std::uint64_t, std::size_t>> batches;
        for (const FaultBatch& b : d.faultBatches)
            batches.emplace_back(b.Cronometro, b.faults.size());
        EXPECT_EQ(batches, c.batches);
        std::vector<std::uint64_t> skipped;
        for (const SkippedStretch& stretch : d.skipped)
            skipped.push_back(stretch.Cronometro);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(d.end, c.end);
        EXPECT_EQ(d.timeWentBackwards, c.backwards);

        // The same points through a sink, which had room for them before the first came.
        SinkSpy sink;
        const RecordingData viaSink = ReadRecording(w.Data(), ThreeParams(), codec, &sink);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(sink.points[slot], c.points[slot]);
            EXPECT_GE(sink.reserved[slot], c.points[slot].size());
            // When a sink is given, the points go to the sink only; the returned series stay
            // empty, but fault batches are still returned.
            EXPECT_TRUE(viaSink.series[slot].x.empty());
        }
        EXPECT_EQ(viaSink.faultBatches.size(), d.faultBatches.size());
    }
}

TEST(RecordingReader, ReservesRoomForThePlottedValuesOnly) {
    RecordingWriter w;
    for (int i = 0; i < 50; ++i) {
        w.TimeMark(static_cast<std::uint64_t>(i));
        // Per mark, kA keeps only its 0x81 value, kB its one value, and kC only 0x8F. The unknown
        // code, 0x6F and 0x8E add nothing, so Reserve must count 50 per slot and not more.
        Values(w, {Val(kA, 1, 0x6F), Val(kB, 2), Val(kUnknown, 3), Val(kC, 4, 0x8E)});
        Values(w, {Val(kA, 5, 0x81), Val(kC, 6, 0x8F)});
    }
    TFrame codec;
    SinkSpy sink;
    ReadRecording(w.Data(), ThreeParams(), codec, &sink);
    for (std::size_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(sink.points[slot].size(), 50u);
        EXPECT_EQ(sink.reserved[slot], 50u);
    }
}

TEST(RecordingReader, FaultsKeepWhatTheViewerShows) {
    RecordingWriter w;
    MixedFaults(w);
    w.FaultsDone(1);
    TFrame codec;
    const RecordingData d = ReadRecording(w.Data(), ThreeParams(), codec);
    ASSERT_EQ(d.faultBatches.size(), 1u);
    const auto& f = d.faultBatches[0].faults;
    ASSERT_EQ(f.size(), 5u);

    struct Expect {
        int Tipo, codigo, Estado, MsgAdicional;
        bool Reservado;
        QString PCBU, codStr;
    };
    // Kind 1 codes join the batch byte 0x01 with each code byte (0x0123, 0x0145). Kind 2 joins its
    // two bytes (0xABCD). The text fault takes Tipo 99, codStr "123" from its bytes, and Estado 2
    // and MsgAdicional 7 from its last two arguments.
    const Expect expect[] = {
        {0, 3 * 128 + 5, 0, 0, false, "8500", ""}, {1, 0x0123, 5, 7, false, "P2307", ""},
        {1, 0x0145, 0, 0, true, "P4500", ""},      {2, 0xABCD, 0, 0, false, "CD00", ""},
        {99, 0, 2, 7, false, "0000", "123"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].Tipo, expect[i].Tipo);
        EXPECT_EQ(f[i].codigo, expect[i].codigo);
        EXPECT_EQ(f[i].Estado, expect[i].Estado);
        EXPECT_EQ(f[i].MsgAdicional, expect[i].MsgAdicional);
        EXPECT_EQ(f[i].Reservado, expect[i].Reservado);
        EXPECT_EQ(f[i].PCBU, expect[i].PCBU);
        EXPECT_EQ(f[i].codStr, expect[i].codStr);
    }
    EXPECT_FALSE(f[0].Status) << "top bit of the kind 0 code byte set";
}

TEST(RecordingReader, SeriesTakeTheFormatOfTheirFirstPlottedValue) {
    RecordingWriter w;
    // kA's first value is in text format 0x60, so it is skipped and kA's series takes 0x23 from
    // the next record. kC never gets a value and stays unformatted.
    Values(w, {Val(kA, 0, 0x60), Val(kB, 1, 0x81)});
    Values(w, {Val(kA, 1, 0x23), Val(kB, 1, 0x11)});
    TFrame codec;
    const RecordingData d = ReadRecording(w.Data(), ThreeParams(), codec);
    EXPECT_TRUE(d.series[0].isFormated);
    EXPECT_EQ(d.series[0].formato, 0x23);
    EXPECT_EQ(d.series[1].formato, 0x81);
    EXPECT_FALSE(d.series[2].isFormated);
}

TEST(RecordingReader, OnlyUsedSlotsGetSeriesAndADuplicateCodeFeedsTheFirst) {
    // 0xFFFF marks an unused slot, so only slots 1, 3 and 4 get series, in slot order.
    const std::uint16_t params[] = {0xFFFF, kB, 0xFFFF, kA, kB};
    const RecordingConfig config = *ParseRecordingConfig(recgen::EncodeConfig(1, 2, params, 3));
    RecordingWriter w;
    Values(w, {Val(kA, 1), Val(kB, 2)});
    TFrame codec;
    const RecordingData d = ReadRecording(w.Data(), config, codec);
    ASSERT_EQ(d.series.size(), 3u);
    EXPECT_EQ(d.series[0].slot, 1);
    EXPECT_EQ(PointsOf(d.series[0]), (Points{{0, 2}}));
    EXPECT_EQ(d.series[1].slot, 3);
    // kB appears in slots 1 and 4; only slot 1 gets its value.
    EXPECT_EQ(PointsOf(d.series[1]), (Points{{0, 1}}));
    EXPECT_EQ(d.series[2].slot, 4);
    EXPECT_TRUE(d.series[2].x.empty());
}

TEST(RecordingReader, LeavesTheSharedCodecClean) {
    RecordingWriter w;
    Values(w, {Val(kA, 1)});
    w.FaultKind2(1, 2); // gathered, never closed
    TFrame codec;
    codec.SetValidaFrame(false);
    // A kB value left in the codec before reading must not turn up as a point.
    codec.PIDResults.Add(kB, 0x21, {0x41, 0x20, 0, 0}); // left over from a live screen
    const RecordingData d = ReadRecording(w.Data(), ThreeParams(), codec);
    EXPECT_TRUE(d.series[1].x.empty()) << "values from before the reading are not plotted";
    // After reading, the codec's PID results and faults are empty, including the fault that was
    // gathered but never closed. Its ValidaFrame setting is back to what the caller set.
    EXPECT_EQ(codec.PIDResults.Count(), 0);
    EXPECT_EQ(codec.Falhas.Count(), 0);
    EXPECT_FALSE(codec.ValidaFrame());
}

TEST(RecordingReader, DamagedRecordsAreRefusedEvenWithTheCodecCheckOff) {
    RecordingWriter w;
    const std::size_t at = w.Size();
    Values(w, {Val(kA, 1)});
    // at is 0, so the only record gets a bad checksum.
    w.CorruptChecksumAt(at);
    TFrame codec;
    codec.SetValidaFrame(false);
    // The reader checks checksums itself, so turning off the codec's check does not let the
    // damaged record through.
    const RecordingData d = ReadRecording(w.Data(), ThreeParams(), codec);
    EXPECT_TRUE(d.series[0].x.empty());
    EXPECT_EQ(d.skipped.size(), 1u);
}

TEST(RecordingReader, GeneratedRecordingReadsBackSampleForSample) {
    recgen::RecordingSpec spec;
    spec.params = {11, 12, 13, 14, 15, 16, 17, 18};
    spec.seconds = 60;
    spec.samplesPerSecond = 10;
    spec.faultEverySeconds = 20;
    const recgen::Recording r = recgen::GenerateRecording(spec);
    const RecordingConfig config = *ParseRecordingConfig(r.cfg);
    EXPECT_EQ(config.system, spec.system);
    EXPECT_EQ(config.model, spec.model);
    EXPECT_EQ(config.diagModel, spec.diagModel);

    TFrame codec;
    const RecordingData d = ReadRecording(r.vlm, config, codec);
    ASSERT_EQ(d.series.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        const RecordedSeries& s = d.series[static_cast<std::size_t>(k)];
        // 60 seconds at 10 samples per second give 600 samples per series, 100 time units apart.
        // Every 37th sample is compared with the generator's own value.
        ASSERT_EQ(s.x.size(), 600u);
        for (std::size_t i = 0; i < 600; i += 37) {
            EXPECT_EQ(s.x[i], i * 100);
            EXPECT_EQ(s.y[i], recgen::SampleValue(k, i, 10));
        }
    }
    ASSERT_EQ(d.faultBatches.size(), 3u);
    // Faults every 20 seconds give three batches; the first is timed 19900, which is sample 199's
    // time.
    EXPECT_EQ(d.faultBatches[0].Cronometro, 19900u);
    EXPECT_EQ(d.faultBatches[0].faults.size(), 5u);
    EXPECT_TRUE(d.skipped.empty());
    EXPECT_EQ(d.end, RecordingEnd::EndOfData);
}

TEST(RecordingReader, EachDamagedStretchSaysWhereItLiesAndHowLongItIs) {
    RecordingWriter w;
    w.TimeMark(100);
    Values(w, {Val(kA, 1)});
    const std::size_t first = w.Size();
    const std::uint8_t garbage[] = {0x00, 0x39, 0x12, 0x00, 0xFF, 0x01, 0x39};
    // Seven bytes of junk after value 1. The first stretch runs from them up to the mark at 200.
    w.Raw(garbage);
    const std::size_t firstEnd = w.Size();
    w.TimeMark(200);
    Values(w, {Val(kA, 2)});
    const std::size_t second = w.Size();
    Values(w, {Val(kA, 3)});
    w.CorruptChecksumAt(second);
    w.FaultKind2(0x01, 0x02);
    // The corrupted record for value 3 and the fault record after it form one stretch, which ends
    // where the mark at 300 begins. Value 2, written before the damage, survives.
    const std::size_t secondEnd = w.Size();
    w.TimeMark(300);
    Values(w, {Val(kA, 4)});

    TFrame codec;
    const RecordingData d = ReadRecording(w.Data(), ThreeParams(), codec);
    ASSERT_EQ(d.skipped.size(), 2u);
    EXPECT_EQ(d.skipped[0].offset, first);
    EXPECT_EQ(d.skipped[0].bytes, firstEnd - first);
    EXPECT_EQ(d.skipped[0].Cronometro, 100u);
    EXPECT_EQ(d.skipped[1].offset, second);
    EXPECT_EQ(d.skipped[1].bytes, secondEnd - second);
    EXPECT_EQ(d.skipped[1].Cronometro, 200u);
    EXPECT_EQ(PointsOf(d.series[0]), (Points{{100, 1}, {200, 2}, {300, 4}}));
    EXPECT_EQ(d.end, RecordingEnd::EndOfData);
}

// One length byte of 0 in the middle of a generated minute costs that one sample, not the
// half of the recording after it with its fault lists.
TEST(RecordingReader, AZeroLengthInTheMiddleCostsOneSample) {
    recgen::RecordingSpec minute;
    minute.params = {11, 12};
    minute.seconds = 60;
    minute.samplesPerSecond = 10;
    minute.faultEverySeconds = 20;
    recgen::Recording r = recgen::GenerateRecording(minute);
    std::size_t at = r.vlm.size() / 2;
    // Starting from the middle, look for the first byte 1 followed by kTimeMark, and zero that
    // byte as a length.
    while (!(r.vlm[at] == 1 && r.vlm[at + 1] == recgen::kTimeMark))
        ++at;
    r.vlm[at] = 0;

    TFrame codec;
    const RecordingData d = ReadRecording(r.vlm, *ParseRecordingConfig(r.cfg), codec);
    ASSERT_EQ(d.skipped.size(), 1u);
    EXPECT_EQ(d.skipped[0].offset, at);
    for (const RecordedSeries& s : d.series)
        EXPECT_EQ(s.x.size(), 599u);
    EXPECT_EQ(d.faultBatches.size(), 3u);
    EXPECT_EQ(d.end, RecordingEnd::EndOfData);
}

TEST(RecordingReader, ConfigurationFromTheFramesTakesTheCodesInOrderOfAppearance) {
    struct CodesCase {
        const char* name;
        std::function<void(RecordingWriter&)> build;
        std::vector<std::uint16_t> codes;
    };
    // ConfigFromFrames takes codes in the order they first appear in good records, ignores
    // text-format values and damaged records, and keeps eight at most.
    const CodesCase cases[] = {
        {"no records", [](RecordingWriter&) {}, {}},
        {"first appearance; text values and damaged records do not count",
         [](RecordingWriter& w) {
             Values(w, {Val(kB, 0, 0x60)});
             const std::size_t at = w.Size();
             Values(w, {Val(kUnknown, 1)});
             w.CorruptChecksumAt(at);
             w.TimeMark(1);
             Values(w, {Val(kC, 1), Val(kA, 2)});
             Values(w, {Val(kA, 3), Val(kB, 4)});
         },
         {kC, kA, kB}},
        {"at most eight",
         [](RecordingWriter& w) {
             // Ten codes are written; only the first eight get slots.
             for (std::uint16_t code = 1; code <= 10; ++code)
                 Values(w, {Val(code, 1)});
         },
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const CodesCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWriter w;
        c.build(w);
        TFrame codec;
        const RecordingConfig config = ConfigFromFrames(w.Data(), codec);
        std::vector<std::uint16_t> codes;
        for (std::size_t slot = 0; slot < RecordingConfig::kSlots; ++slot)
            if (config.SlotUsed(slot))
                codes.push_back(config.params[slot]);
        EXPECT_EQ(codes, c.codes);
        // Codes from the frames carry no system or model, so both are 0.
        EXPECT_EQ(config.system, 0);
        EXPECT_EQ(config.model, 0);
        EXPECT_EQ(codec.PIDResults.Count(), 0);
    }
}

TEST(RecordingConfigRecord, FieldsAreBigEndianAndShortRecordsAreRefused) {
    // The layout: bytes 0-1 hold the system, slot i sits at bytes 9+2i and 10+2i (slot 7 at
    // 23-24), and bytes 49-50 hold the model, all big-endian. 0xFF filler makes a slot read as
    // unused.
    std::vector<std::uint8_t> bytes(51, 0xFF);
    bytes[0] = 0x02;
    bytes[1] = 0x0D; // system 525
    bytes[9] = 0x12;
    bytes[10] = 0x34;
    bytes[23] = 0x00;
    bytes[24] = 0x07;
    bytes[49] = 0xAB;
    bytes[50] = 0xCD;
    const auto c = ParseRecordingConfig(bytes);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->system, 525);
    EXPECT_EQ(c->params[0], 0x1234);
    EXPECT_EQ(c->params[7], 7);
    EXPECT_FALSE(c->SlotUsed(1));
    EXPECT_TRUE(c->SlotUsed(7));
    EXPECT_EQ(c->model, 0xABCD);

    // At 50 bytes, or with none, parsing gives nothing.
    bytes.pop_back();
    EXPECT_FALSE(ParseRecordingConfig(bytes));
    EXPECT_FALSE(ParseRecordingConfig({}));
}

// What motrix3-recgen writes, read back as the viewer reads it: the demo vehicle's system and
// parameters in the configuration, every value inside its parameter's limits, and fault lists
// that grow from the known code to the text code and the unknown one.
TEST(RecordingReader, DemoRecordingReadsBackAsTheDemoVehicle) {
    namespace demo = recgen::demo;
    // A faultEverySeconds of -1 keeps the default, which gives the same batch times as 600; 0
    // turns faults off.
    const struct {
        const char* name;
        int parameters;
        double faultEverySeconds;
        std::vector<std::uint64_t> batchTimes;
    } cases[] = {
        {"defaults: three fault lists", 8, -1, {300000, 900000, 1500000}},
        {"three parameters, a fault list every ten minutes", 3, 600, {300000, 900000, 1500000}},
        {"no faults", 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recgen::DemoRecordingSpec spec;
        spec.parameters = c.parameters;
        spec.faultEverySeconds = c.faultEverySeconds;
        const recgen::Recording r = recgen::GenerateDemoRecording(spec);
        const RecordingConfig config = *ParseRecordingConfig(r.cfg);
        EXPECT_EQ(config.system, demo::kSystem);
        EXPECT_EQ(config.model, demo::kModel);
        EXPECT_EQ(config.diagModel, demo::kDiagModel);
        EXPECT_TRUE(std::equal(demo::kAdapterProgramming.begin(), demo::kAdapterProgramming.end(),
                               r.cfg.begin() + 4));
        EXPECT_EQ(r.cfg[25] << 16 | r.cfg[26] << 8 | r.cfg[27], 0x4307E1); // 'C', 2017

        TFrame codec;
        const RecordingData d = ReadRecording(r.vlm, config, codec);
        EXPECT_EQ(d.end, RecordingEnd::EndOfData);
        EXPECT_TRUE(d.skipped.empty());
        ASSERT_EQ(d.series.size(), static_cast<std::size_t>(c.parameters));
        for (std::size_t k = 0; k < d.series.size(); ++k) {
            const RecordedSeries& s = d.series[k];
            const demo::Channel& channel = demo::kChannels[k];
            SCOPED_TRACE(channel.code);
            EXPECT_EQ(s.codigo, channel.code);
            EXPECT_EQ(s.formato, channel.format);
            // Each demo series has 18000 samples, 100 time units apart.
            ASSERT_EQ(s.x.size(), 18000u);
            EXPECT_EQ(s.x.back(), 17999u * 100);
            const auto [low, high] = std::minmax_element(s.y.begin(), s.y.end());
            EXPECT_GE(*low, channel.low);
            EXPECT_LE(*high, channel.high);
            // The spread must cover at least a tenth of the channel's range, so a flat line fails.
            EXPECT_GE(*high - *low, 0.1 * (channel.high - channel.low)) << "a flat line";
        }

        ASSERT_EQ(d.faultBatches.size(), c.batchTimes.size());
        for (std::size_t b = 0; b < d.faultBatches.size(); ++b) {
            const FaultBatch& batch = d.faultBatches[b];
            EXPECT_EQ(batch.Cronometro, c.batchTimes[b]);
            // The list grows by one fault per batch up to three: the known code, then the text
            // code, then the kind 2 code.
            ASSERT_EQ(batch.faults.size(), std::min<std::size_t>(b + 1, 3));
            EXPECT_EQ(batch.faults[0].Tipo, 0);
            EXPECT_EQ(batch.faults[0].codigo, 1027);
            if (b >= 1) {
                EXPECT_EQ(batch.faults[1].Tipo, 99);
                EXPECT_EQ(batch.faults[1].codStr, QStringLiteral("1234"));
                EXPECT_EQ(batch.faults[1].Estado, 1);
            }
            if (b >= 2) {
                EXPECT_EQ(batch.faults[2].Tipo, 2);
                EXPECT_EQ(batch.faults[2].codigo, 0x0777);
            }
        }
    }
}

} // namespace
