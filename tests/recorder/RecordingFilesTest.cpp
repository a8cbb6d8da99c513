/*
 * Tests the file side of recordings: the file-dialog filter, finding a configuration file next to
 * a data file, and loading the pair. The fixture owns a QTemporaryDir, writes raw bytes into it,
 * and builds a small generated recording whose cfg and vlm bytes feed the tests. That recording
 * has parameter codes 7 and 8 over two seconds. LoadRecording takes the data file's path, a TFrame
 * codec and a reason string. The tests check the configuration it used, its series, and whether
 * the configuration was read, unusable or missing.
 */
#include "recorder/RecordingFiles.h"
#include "link/TFrame.h"
#include "tools/recgen/RecordingGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class RecordingFiles : public ::testing::Test {
protected:
    // Every test needs the temporary directory, so a failure to create it stops the test here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // ASSERT_TRUE inside this helper only returns from the helper, so the calling test goes on
    // after a failed open.
    void Write(const QString& name, const recgen::Bytes& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }

    recgen::Recording Small() const {
        recgen::RecordingSpec spec;
        // Codes 7 and 8 are what the tests later expect in slots 0 and 1.
        spec.params = {7, 8};
        spec.seconds = 2;
        return recgen::GenerateRecording(spec);
    }

    QTemporaryDir dir;
};

TEST_F(RecordingFiles, FilterMatchesBothCasesOfTheExtension) {
    const QString filter = RecordingFileFilter();
    EXPECT_TRUE(filter.contains("*.vlm"));
    EXPECT_TRUE(filter.contains("*.VLM"));
}

TEST_F(RecordingFiles, ConfigurationIsFoundBesideTheRecording) {
    struct Case {
        const char* vlm;
        const char* cfg;      // file written, nullptr for none
        const char* expected; // file found, nullptr for none
    };
    // The configuration is found whatever case the data file's extension uses, under the name it
    // was written with. No configuration yields an empty string, and so does a name without an
    // extension even when a matching CFG file exists.
    const Case cases[] = {
        {"ABC_1.VLM", "ABC_1.CFG", "ABC_1.CFG"},
        {"abc_2.vlm", "abc_2.CFG", "abc_2.CFG"},
        {"abc_3.vlm", "abc_3.cfg", "abc_3.cfg"},
        {"ABC_4.Vlm", "ABC_4.cfg", "ABC_4.cfg"},
        {"abc_5.vlm", nullptr, nullptr},
        {"x.vlm.d_6.VLM", "x.vlm.d_6.CFG", "x.vlm.d_6.CFG"},
        {"no_extension_7", "no_extension_7.CFG", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vlm);
        // All cases write into the same directory; their numeric suffixes keep the file names
        // apart.
        if (c.cfg)
            Write(c.cfg, Small().cfg);
        const QString found = FindConfigBeside(Path(c.vlm));
        EXPECT_EQ(found, c.expected ? Path(c.expected) : QString());
    }
}

TEST_F(RecordingFiles, LoadsAPairWrittenByTheGenerator) {
    std::string error;
    // WriteRecording gets a base name with no extension, yet the load below opens CAR_1.VLM, so
    // the writer adds the extensions.
    ASSERT_TRUE(recgen::WriteRecording(Small(), Path("CAR_1").toStdString(), &error)) << error;
    TFrame codec;
    QString reason;
    const auto loaded = LoadRecording(Path("CAR_1.VLM"), codec, &reason);
    ASSERT_TRUE(loaded) << reason.toStdString();
    EXPECT_EQ(loaded->config.params[0], 7);
    ASSERT_EQ(loaded->data.series.size(), 2u);
    // Slot 1 holds 20 points for the two seconds.
    EXPECT_EQ(loaded->data.series[1].x.size(), 20u);
}

// Without a usable configuration the recording still loads, with the codes found in its records,
// and says which configuration it lacks.
TEST_F(RecordingFiles, AMissingOrShortConfigurationGivesWayToTheCodesInTheRecords) {
    using ConfigFile = LoadedRecording::ConfigFile;
    // cfgBytes is the size the written configuration is cut or padded to. configPath is the path
    // the loaded recording reports, even when no file exists there.
    struct Case {
        const char* vlm;
        const char* cfg; // written beside it; nullptr for none
        std::size_t cfgBytes;
        ConfigFile expected;
        const char* configPath;
    };
    // 51 bytes is the shortest configuration that reads, and longer ones still read; at 50 bytes
    // or fewer it is unusable. A missing one is reported under the data file's name, with the
    // extension in the same case (E.VLM gives E.CFG, F.vlm gives F.cfg).
    const Case cases[] = {
        {"A.VLM", "A.CFG", 51, ConfigFile::Read, "A.CFG"},
        {"B.vlm", "B.CFG", 60, ConfigFile::Read, "B.CFG"},
        {"C.VLM", "C.CFG", 50, ConfigFile::Unusable, "C.CFG"},
        {"D.vlm", "D.cfg", 1, ConfigFile::Unusable, "D.cfg"},
        {"E.VLM", nullptr, 0, ConfigFile::Missing, "E.CFG"},
        {"F.vlm", nullptr, 0, ConfigFile::Missing, "F.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vlm);
        recgen::Recording r = Small();
        // A value that only the configuration file holds shows whether the file was read (99) or
        // whether the codes came from the records (7).
        r.cfg[10] = 99; // the file's first slot: 99 in place of 7
        Write(c.vlm, r.vlm);
        if (c.cfg) {
            recgen::Bytes cfg = r.cfg;
            // resize either cuts the bytes or pads them with 0xFF up to cfgBytes.
            cfg.resize(c.cfgBytes, 0xFF);
            Write(c.cfg, cfg);
        }
        TFrame codec;
        QString reason;
        const auto loaded = LoadRecording(Path(c.vlm), codec, &reason);
        ASSERT_TRUE(loaded) << reason.toStdString();
        EXPECT_EQ(loaded->configFile, c.expected);
        EXPECT_EQ(loaded->configPath, Path(c.configPath));
        // When the configuration is read, slot 0 takes 99 from it; otherwise the codes found in
        // the records give 7.
        EXPECT_EQ(loaded->config.params[0], c.expected == ConfigFile::Read ? 99 : 7);
        EXPECT_EQ(loaded->config.params[1], 8);
        // Slot 2 stays unused both when the file is read and when the codes come from the records.
        EXPECT_FALSE(loaded->config.SlotUsed(2));
        ASSERT_EQ(loaded->data.series.size(), 2u);
        EXPECT_EQ(loaded->data.series[1].x.size(), 20u);
    }
}

// A configuration alone is not enough: without the data file the load fails and gives a reason.
TEST_F(RecordingFiles, MissingDataFileIsRefusedWithAReason) {
    Write("ONLY.CFG", Small().cfg);
    TFrame codec;
    QString reason;
    EXPECT_FALSE(LoadRecording(Path("ONLY.VLM"), codec, &reason));
    EXPECT_FALSE(reason.isEmpty());
}

} // namespace
