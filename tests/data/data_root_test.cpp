#include "data/DataRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

TEST(DataRootTest, EnvironmentOverridesAndFoldersHangBelow) {
    qputenv("MOTRIX3_HOME", "/tmp/motrix3-home/");
    EXPECT_EQ(DataRoot(), QStringLiteral("/tmp/motrix3-home"));
    EXPECT_EQ(DbFolder(), QStringLiteral("/tmp/motrix3-home/db"));
    EXPECT_EQ(LogFolder(), QStringLiteral("/tmp/motrix3-home/log"));
    EXPECT_EQ(VlmFolder(), QStringLiteral("/tmp/motrix3-home/VLM"));
    EXPECT_EQ(AdaptadoresFolder(), QStringLiteral("/tmp/motrix3-home/adaptadores"));
    EXPECT_EQ(SettingsFilePath(), QStringLiteral("/tmp/motrix3-home/Motrix3.dat"));
    EXPECT_EQ(CatalogueFilePath(), QStringLiteral("/tmp/motrix3-home/db/catalogo.db"));
    qunsetenv("MOTRIX3_HOME");
    // The test binary's folder in the build tree is writable.
    EXPECT_EQ(DataRoot(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

TEST(DataRootTest, BareFileNames) {
    struct Case {
        const char* name;
        bool bare;
    };
    for (const Case c :
         {Case{"obd16.png", true}, Case{"ABC1D23_20240310140500.VLM", true},
          Case{"loc gen-1.png", true}, Case{"", false}, Case{".", false}, Case{"..", false},
          Case{"../etc/passwd", false}, Case{"a/b.png", false}, Case{"a\\b.png", false},
          Case{"nome\n.png", false}, Case{"ç.png", false}}) {
        EXPECT_EQ(IsBareFileName(QString::fromUtf8(c.name)), c.bare) << c.name;
    }
}
