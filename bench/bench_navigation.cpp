// Catalogue navigation on the large synthetic catalogue: from a tile's tap to the next level's
// tiles laid out, per level, and from the main window's creation to its make screen shown.
//
//   bench_navigation [--benchmark_...]   (QT_QPA_PLATFORM=offscreen is set when missing)

#include "motrix3_demo.h"
#include "shell/InfoFrames.h"
#include "shell/MenuTiles.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/TfrmMotrix3.h"
#include "tools/catalogue/CatalogueGenerator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

QTemporaryDir* gHome = nullptr;

// Catalogue codes of the branch the taps follow; all zero until main fills them from BusiestPath.
struct Path {
    int montadora = 0, grupo = 0, modelo = 0, sistema = 0;
};
Path gPath;

// Three rounds, each followed by deferred deletes, so screens released with deleteLater are
// destroyed and events posted by the previous round's handlers also run.
void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The busiest branch of the catalogue: the make with most groups, its group with most models,
// that group's model with most systems, and one of its systems.
Path BusiestPath(const QString& file) {
    // db and q live in an inner scope so both are gone before removeDatabase drops the "pick"
    // connection. If a query returns no row, value() is invalid and that level's code stays 0.
    Path path;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pick"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // Takes the make with the most group rows, leaving out make code 9999.
        q.exec(QStringLiteral("select codigo_montadora from grupo_modelos where codigo_montadora "
                              "<> 9999 group by 1 order by count(*) desc limit 1"));
        q.next();
        path.montadora = q.value(0).toInt();
        q.exec(QStringLiteral("select codigo_grupo_modelos from modelos where codigo_montadora = "
                              "%1 group by 1 order by count(*) desc limit 1")
                   .arg(path.montadora));
        q.next();
        path.grupo = q.value(0).toInt();
        // In that group and make, takes the model tied to the most systems whose sigla is ID, IJ
        // or TA; the lowest such system code becomes the system tapped.
        q.exec(QStringLiteral("select a.codigo_modelo, min(a.codigo_sistema) from "
                              "associacao_modelo_grupos a join modelos m on m.codigo_modelo = "
                              "a.codigo_modelo join sistemas s on s.codigo_sistema = "
                              "a.codigo_sistema where m.codigo_grupo_modelos = %1 and "
                              "m.codigo_montadora = %2 and s.sigla_sistema in ('ID','IJ','TA') "
                              "group by 1 order by count(*) desc limit 1")
                   .arg(path.grupo)
                   .arg(path.montadora));
        q.next();
        path.modelo = q.value(0).toInt();
        path.sistema = q.value(1).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pick"));
    return path;
}

// Pumping before returning lets the first screen's tiles be laid out.
std::unique_ptr<TfrmMotrix3> OpenWindow() {
    auto window = std::make_unique<TfrmMotrix3>();
    window->resize(1920, 1080);
    window->show();
    Pump();
    return window;
}

// Searches only TileArea's direct children; returns nullptr when none carries the tag.
template <class T> T* TileWithTag(TfrmMotrix3& window, int tag) {
    for (T* tile : window.TileArea()->findChildren<T*>(Qt::FindDirectChildrenOnly))
        if (tile->Tag == tag)
            return tile;
    return nullptr;
}

// Timed: construction, show, pump and a child count kept from being optimised away. Destruction
// and its deferred deletes run with timing paused.
void BM_StartToMakeScreen(benchmark::State& state) {
    for (auto _ : state) {
        auto window = OpenWindow();
        benchmark::DoNotOptimize(window->TileArea()->children().size());
        state.PauseTiming();
        window.reset();
        Pump();
        state.ResumeTiming();
    }
}

// Taps the tile of one level, from the screen before it, and waits for the next screen.
void BM_TapLevel(benchmark::State& state) {
    // level selects the timed tap: 0 the make tile from home, 1 the group, 2 the model, 3 the
    // system, 4 the location screen's diagnosis button. walkTo returns home and taps up to that
    // level untimed. For example, level 2 taps the make and the group untimed, then times the
    // model tap.
    const int level = int(state.range(0));
    auto window = OpenWindow();
    const auto walkTo = [&](int target) {
        window->btnHomeClick();
        Pump();
        if (target >= 1) {
            TileWithTag<TMenuItemS1>(*window, gPath.montadora)->Btn->click();
            Pump();
        }
        if (target >= 2) {
            TileWithTag<TMenuItemS2>(*window, gPath.grupo)->btn->click();
            Pump();
        }
        if (target >= 3) {
            TileWithTag<TMenuItemS2>(*window, gPath.modelo)->btn->click();
            Pump();
        }
        if (target >= 4) {
            TileWithTag<TMenuItemS2>(*window, gPath.sistema)->btn->click();
            Pump();
        }
    };
    qsizetype built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        walkTo(level);
        state.ResumeTiming();
        switch (level) {
        case 0:
            TileWithTag<TMenuItemS1>(*window, gPath.montadora)->Btn->click();
            break;
        case 1:
            TileWithTag<TMenuItemS2>(*window, gPath.grupo)->btn->click();
            break;
        case 2:
            TileWithTag<TMenuItemS2>(*window, gPath.modelo)->btn->click();
            break;
        case 3:
            TileWithTag<TMenuItemS2>(*window, gPath.sistema)->btn->click();
            break;
        default:
            window->TileArea()->findChild<TfrmLocalizacao*>()->btnDiag->click();
            break;
        }
        Pump();
        // TileArea's child count after the last timed tap becomes the items counter.
        built = window->TileArea()->children().size();
    }
    state.counters["items"] = double(built);
}
BENCHMARK(BM_StartToMakeScreen)->Unit(benchmark::kMillisecond)->Iterations(20);
// DenseRange gives five runs, levels 0 to 4, at 30 iterations each.
BENCHMARK(BM_TapLevel)
    ->ArgName("level")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

// The offscreen platform is used unless one is already set. home is deleted when main returns,
// after every benchmark has run.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    gHome = &home;
    QDir(home.path()).mkpath(QStringLiteral("db"));
    const QString file = home.filePath(QStringLiteral("db/catalogo.db"));
    QString error;
    if (!GenerateCatalogue(file, QStringLiteral(MOTRIX3_CATALOGUE_SCHEMA), CatalogueSize{},
                           &error)) {
        fprintf(stderr, "catalogue: %s\n", qUtf8Printable(error));
        return 1;
    }
    // The branch is picked from the fresh catalogue before any window opens.
    gPath = BusiestPath(file);
    qputenv("MOTRIX3_HOME", home.path().toUtf8());
    // Printing the codes shows which branch a run tapped.
    fprintf(stderr, "make %d group %d model %d system %d\n", gPath.montadora, gPath.grupo,
            gPath.modelo, gPath.sistema);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
