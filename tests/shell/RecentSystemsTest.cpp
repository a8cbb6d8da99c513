// The recently used systems screen and the system-type tiles, on a usage log with rows.

#include "shell/entry/RecentSystems.h"
#include "data/TDM.h"
#include "data/TextTable.h"
#include "shell/entry/RecentSystemsScreen.h"
#include "shell/entry/RecentTitle.h"
#include "shell/entry/TfrmAdaptador2.h"
#include "shell/entry/TfrmImgSistema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A null first picture never counts as a match, so a tile without a picture cannot pass for the
// placeholder.
bool SamePicture(const QPixmap& a, const QPixmap& b) {
    return !a.isNull() && a.toImage() == b.toImage();
}

// Slashes split the title with or without spaces around them, and parts are trimmed and rejoined
// with " / ". With four or more parts, the first three form the title and the rest, inner slash
// kept, form the system name. With fewer parts, the last one is the system name.
TEST(RecentTitleSplit, Table) {
    struct Case {
        const char* stored;
        const char* titulo;
        const char* nomesistema;
    };
    const Case cases[] = {
        {"VW / GOL / GOL 1.6 / Injeção ME7 (2005 - 2010)", "VW / GOL / GOL 1.6",
         "Injeção ME7 (2005 - 2010)"},
        {"VW/GOL/  GOL 1.6  /Injeção ME7 (2005 ►) ", "VW / GOL / GOL 1.6", "Injeção ME7 (2005 ►)"},
        {"FIAT / PALIO / 1.0 / ABS/ESP (► ►)", "FIAT / PALIO / 1.0", "ABS/ESP (► ►)"},
        {"GENERICO / Auto - OBD - J1962", "GENERICO", "Auto - OBD - J1962"},
        {"FORD / KA / Airbag", "FORD / KA", "Airbag"},
        {"  Airbag ", "", "Airbag"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const RecentTitle t = SplitRecentTitle(QString::fromUtf8(c.stored));
        EXPECT_EQ(t.titulo, QString::fromUtf8(c.titulo)) << c.stored;
        EXPECT_EQ(t.nomesistema, QString::fromUtf8(c.nomesistema)) << c.stored;
    }
}

// Tiles are 421 by 437 and 5 px apart. From y 442 the next tile would end at 884 + 437 = 1321, so
// a height of 1000 starts a new column at x 426, while 1321 fits exactly.
TEST(RecentTilePlacement, ColumnRule) {
    const QSize tile(421, 437);
    struct Case {
        QPoint cursor;
        int clientHeight;
        QPoint next;
    };
    const Case cases[] = {
        {{0, 0}, 1000, {0, 442}},   // room below, 5 px apart
        {{0, 442}, 1000, {426, 0}}, // 884 + 437 > 1000: new column, 5 px apart
        {{0, 442}, 1321, {0, 884}}, // exactly fits
        {{0, 0}, 878, {426, 0}},    // one pixel short
        {{426, 0}, 300, {852, 0}},  // area lower than a tile: one tile per column
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextRecentTilePosition(c.cursor, tile, c.clientHeight), c.next)
            << c.cursor.x() << "," << c.cursor.y() << " h " << c.clientHeight;
}

// Only a bare file name is joined to the folder, and an empty name falls back to obd.png. Names
// with a separator of either kind, or "..", give an empty path.
TEST(RecentPictureFile, OnlyBareNamesReachTheFolder) {
    const QString folder = QStringLiteral("/data/adaptadores");
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"", "/data/adaptadores/obd.png"},
        {"adap12.png", "/data/adaptadores/adap12.png"},
        {"../log/uso.db", ""},
        {"sub/x.png", ""},
        {"/etc/passwd", ""},
        {"..", ""},
        {"a\\b.png", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentSystemPictureFile(folder, QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.file))
            << c.name;
}

// A usage log and an adapters' folder in a temporary data root.
class RecentSystemsScreenTest : public ::testing::Test {
protected:
    // Each test gets its own temporary root, so the usage log and the pictures folder start empty.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("adaptadores"));
        pictures = root.filePath(QStringLiteral("adaptadores"));
        log =
            std::make_unique<TDM>(TDM::Kind::UsageLog, root.filePath(QStringLiteral("log/uso.db")));
        // The log reads time from the fixture's clock, so the order of uses is set by the test and
        // not by the wall clock.
        log->Now = [this] { return clock; };
        area.resize(1400, 1000);
    }

    // Records one use a minute after the previous one.
    void Use(int modelo, int sistema, int adaptador, const QString& imagem, const QString& titulo,
             int diag = 33) {
        // Each use advances the clock by a minute, so every later call is strictly newer.
        clock = clock.addSecs(60);
        ASSERT_TRUE(log->GRavaSistemaUsado(7, 70, modelo, sistema, adaptador, diag,
                                           QStringLiteral("MUX%1").arg(adaptador), imagem, titulo))
            << qPrintable(log->LastError());
    }

    void WritePicture(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QDir(pictures).filePath(name), "PNG"));
    }

    QTemporaryDir root;
    QString pictures;
    std::unique_ptr<TDM> log;
    QDateTime clock{QDate(2024, 3, 1), QTime(8, 0)};
    QWidget area;
};

TEST_F(RecentSystemsScreenTest, TenNewestUsesNewestFirst) {
    // Twelve uses, then model 103 used again, which makes it the newest. Ten tiles come out,
    // newest first, and each tile's Tag and its button's Tag equal its index.
    for (int i = 1; i <= 12; ++i)
        Use(100 + i, 200, 1, {}, QStringLiteral("VW / GOL / M%1 / S").arg(i));
    Use(103, 200, 1, {}, QStringLiteral("ignored: the row keeps its title")); // used again

    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    const QList<TfrmAdaptador2*> tiles = screen.CarregaUltimosSistemas(&area);
    ASSERT_EQ(tiles.size(), 10);
    const int expected[] = {103, 112, 111, 110, 109, 108, 107, 106, 105, 104};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tiles[i]->Uso().id_modelo, expected[i]) << i;
        EXPECT_EQ(tiles[i]->Tag(), i);
        EXPECT_EQ(tiles[i]->btnDiag->property("Tag").toInt(), i);
        EXPECT_EQ(tiles[i]->parentWidget(), &area);
    }
    // The repeated use keeps the title stored with the first row, not the one passed on the second
    // use.
    EXPECT_EQ(tiles[0]->titulo->text(), QStringLiteral("VW / GOL / M3"));
    EXPECT_EQ(tiles[0]->nomesistema->text(), QStringLiteral("S"));
}

TEST_F(RecentSystemsScreenTest, TilesCarryTheRowAndShowTheSplitTitle) {
    Use(1234, 55, 76, {}, QStringLiteral("FIAT / PALIO/ PALIO 1.0 /Injeção IAW (1996 - 2000)"),
        513);
    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    const QList<TfrmAdaptador2*> tiles = screen.CarregaUltimosSistemas(&area);
    ASSERT_EQ(tiles.size(), 1);
    const TfrmAdaptador2& t = *tiles.front();
    // The title is split and normalised as in the table test. Every other field comes from the
    // logged row.
    EXPECT_EQ(t.titulo->text(), QStringLiteral("FIAT / PALIO / PALIO 1.0"));
    EXPECT_EQ(t.nomesistema->text(), QStringLiteral("Injeção IAW (1996 - 2000)"));
    EXPECT_EQ(t.Uso().id_montadora, 7);
    EXPECT_EQ(t.Uso().id_grupomodelo, 70);
    EXPECT_EQ(t.Uso().id_modelo, 1234);
    EXPECT_EQ(t.Uso().id_sistema, 55);
    EXPECT_EQ(t.Uso().cAdaptador, 76);
    EXPECT_EQ(t.Uso().codigoModeloDiag, 513);
    EXPECT_EQ(t.Uso().progMultiplex, QStringLiteral("MUX76"));
    // The name is "c" followed by the model 1234, the system 55 and the adapter 76.
    EXPECT_EQ(t.objectName(), QStringLiteral("c12345576"));
    EXPECT_EQ(t.size(), QSize(421, 437));
}

TEST_F(RecentSystemsScreenTest, PictureFromTheFolderElseObdElsePlaceholder) {
    WritePicture(QStringLiteral("adap9.png"), {200, 100});
    Use(1, 1, 1, QStringLiteral("adap9.png"), QStringLiteral("A / B / C / D"));
    Use(2, 1, 1, QStringLiteral("missing.png"), QStringLiteral("A / B / C / D"));
    Use(3, 1, 1, QStringLiteral("../log/uso.db"), QStringLiteral("A / B / C / D"));
    Use(4, 1, 1, QString(), QStringLiteral("A / B / C / D"));
    QFile junk(QDir(pictures).filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    Use(5, 1, 1, QStringLiteral("junk.png"), QStringLiteral("A / B / C / D"));

    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    QList<TfrmAdaptador2*> tiles = screen.CarregaUltimosSistemas(&area);
    ASSERT_EQ(tiles.size(), 5);
    const QPixmap placeholder = RecentSystemPlaceholder();
    ASSERT_FALSE(placeholder.isNull());
    auto pictureOf = [&](int modelo) {
        for (TfrmAdaptador2* t : tiles)
            if (t->Uso().id_modelo == modelo)
                return t->img->pixmap();
        return QPixmap();
    };
    // 200 by 100 scaled to a width of 415 gives a height of 207 (415 * 100 / 200 = 207.5, rounded
    // down).
    EXPECT_EQ(pictureOf(1).size(), QSize(415, 207)); // 200 x 100 scaled to the picture's width
    EXPECT_FALSE(SamePicture(pictureOf(1), placeholder.scaled(415, 253)));
    const QPixmap shownPlaceholder =
        placeholder.scaled(QSize(415, 253), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A missing file, a name leaving the folder, no name without obd.png, and a file that is not a
    // picture all show the placeholder, scaled to fit 415 by 253.
    for (int modelo : {2, 3, 4, 5})
        EXPECT_TRUE(SamePicture(pictureOf(modelo), shownPlaceholder)) << modelo;

    // With "obd.png" in the folder, the use without a picture name shows it.
    qDeleteAll(tiles);
    WritePicture(QStringLiteral("obd.png"), {415, 253});
    tiles = screen.CarregaUltimosSistemas(&area);
    EXPECT_FALSE(SamePicture(pictureOf(4), shownPlaceholder));
    EXPECT_EQ(pictureOf(4).size(), QSize(415, 253));
}

TEST_F(RecentSystemsScreenTest, TilesFillColumnsWithinTheClientHeight) {
    for (int i = 1; i <= 5; ++i)
        Use(i, 1, 1, {}, QStringLiteral("A / B / C / D"));
    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    // With a client height of 900, the second tile fits (442 + 437 = 879) and a third would end at
    // 1321, so the tiles run two per column.
    const QList<TfrmAdaptador2*> tiles = screen.CarregaUltimosSistemas(&area, 900);
    ASSERT_EQ(tiles.size(), 5);
    const QPoint expected[] = {{0, 0}, {0, 442}, {426, 0}, {426, 442}, {852, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tiles[i]->pos(), expected[i]) << i;
}

// Diagnosis models 70000 and -1 do not fit 16 bits, so their rows make no tile and only the valid
// use remains.
TEST_F(RecentSystemsScreenTest, RowWithAnOutOfRangeDiagnosisModelIsSkipped) {
    Use(1, 1, 1, {}, QStringLiteral("A / B / C / ok"));
    Use(2, 1, 1, {}, QStringLiteral("A / B / C / bad"), 70000);
    Use(3, 1, 1, {}, QStringLiteral("A / B / C / bad"), -1);
    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    const QList<TfrmAdaptador2*> tiles = screen.CarregaUltimosSistemas(&area);
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles.front()->Uso().id_modelo, 1);
}

TEST_F(RecentSystemsScreenTest, EmptyOrUnusableLogMakesNoTiles) {
    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    EXPECT_TRUE(screen.CarregaUltimosSistemas(&area).isEmpty());

    // The log's folder is a plain file: the log cannot be opened.
    QFile blocker(root.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TDM unusable(TDM::Kind::UsageLog, root.filePath(QStringLiteral("blocked/uso.db")));
    RecentSystemsScreen broken(nullptr, &unusable, pictures);
    EXPECT_TRUE(broken.CarregaUltimosSistemas(&area).isEmpty());
    EXPECT_TRUE(area.findChildren<TfrmAdaptador2*>().isEmpty());
}

TEST_F(RecentSystemsScreenTest, ButtonAndPictureSignalTheTilesUse) {
    Use(11, 1, 5, {}, QStringLiteral("A / B / C / first"));
    Use(22, 2, 6, {}, QStringLiteral("A / B / C / second"));
    RecentSystemsScreen screen(nullptr, log.get(), pictures);
    QSignalSpy spy(&screen, &RecentSystemsScreen::diagClick2);
    const QList<TfrmAdaptador2*> tiles = screen.CarregaUltimosSistemas(&area);
    ASSERT_EQ(tiles.size(), 2);
    area.show();

    // Tiles are newest first, so tiles[1] is model 11. Its button signals index 1 with that entry,
    // and tiles[0]'s picture signals index 0 with model 22.
    tiles[1]->btnDiag->click();
    QTest::mouseClick(tiles[0]->img, Qt::LeftButton);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[0][1].value<RecentSystemEntry>().id_modelo, 11);
    EXPECT_EQ(spy[0][1].value<RecentSystemEntry>().cAdaptador, 5);
    EXPECT_EQ(spy[1][0].toInt(), 0);
    EXPECT_EQ(spy[1][1].value<RecentSystemEntry>().id_modelo, 22);
    area.hide();
}

TEST(SystemTypeTile, StacksCarriesItsPositionAndAsksForTheSearch) {
    TLang lang;
    // Lang points at a table that lives only as long as this test, and it is reset at the end so
    // no later test sees it.
    Lang = &lang;
    QWidget area;
    RecentSystemsScreen screen;
    QSignalSpy spy(&screen, &RecentSystemsScreen::BuscaAutomatica);
    int x = 10;
    int y = 0;
    // Each call places the tile at x, y and then advances y by its 136 px height, leaving x as it
    // is.
    TfrmImgSistema* ab =
        screen.CriaImgSistema(&area, QStringLiteral("AB"), QStringLiteral("x"), x, y, 4);
    TfrmImgSistema* zz =
        screen.CriaImgSistema(&area, QStringLiteral("ZZ"), QStringLiteral("x"), x, y, 7);
    EXPECT_EQ(ab->pos(), QPoint(10, 0));
    EXPECT_EQ(zz->pos(), QPoint(10, 136));
    EXPECT_EQ(y, 272);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(ab->size(), QSize(300, 136));
    EXPECT_EQ(ab->tipo, QStringLiteral("AB"));
    EXPECT_FALSE(ab->img->icon().isNull());
    EXPECT_TRUE(zz->img->icon().isNull()); // no badge for this acronym: its text instead
    EXPECT_EQ(zz->img->text(), QStringLiteral("ZZ"));
    EXPECT_EQ(ab->img->toolTip(), QStringLiteral("Clique aqui para executar a busca automática !"));

    // Each click emits the number given at creation together with the type, in click order.
    zz->img->click();
    ab->img->click();
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 7);
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("ZZ"));
    EXPECT_EQ(spy[1][0].toInt(), 4);
    Lang = nullptr;
}

TEST(SystemTypeTile, EveryTypeOfTheSetHasItsBadge) {
    RecentSystemsScreen screen;
    QWidget area;
    int x = 0;
    int y = 0;
    // Each acronym in this list must get an icon rather than falling back to its text.
    for (const char* tipo :
         {"AB", "AC", "AE", "AF", "AL", "AR", "AS", "BD", "CC", "CF", "CP", "CT", "CV", "DI", "DR",
          "FE", "ID", "IJ", "IM", "LV", "ML", "MM", "OF", "PA", "PO", "PS", "TA", "UD", "VE"}) {
        const TfrmImgSistema* tile =
            screen.CriaImgSistema(&area, QString::fromLatin1(tipo), {}, x, y, 0);
        EXPECT_FALSE(tile->img->icon().isNull()) << tipo;
    }
}

} // namespace
