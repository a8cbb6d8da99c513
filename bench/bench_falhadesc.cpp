// Fault description look-ups against a large synthetic catalogue (300,000 faults).

#include "data/FalhaDesc.h"
#include "data/TDM.h"
#include "data/TextTable.h"
#include "tools/catalogue/CatalogueGenerator.h"

#include "motrix3_demo.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Generates the synthetic catalogue into a temporary folder, opens it, prepares a usage log under
// log/ beside it, and loads the shared text table. A failure to generate or open the catalogue
// ends the process through qFatal.
struct LargeCatalogue {
    QTemporaryDir dir;
    CatalogueSize size;
    std::unique_ptr<TDM> catalogue;
    std::unique_ptr<TDM> log;
    TextTable texts;

    LargeCatalogue() {
        const QString path = dir.filePath(QStringLiteral("catalogo.db"));
        QString error;
        if (!GenerateCatalogue(path, QStringLiteral(MOTRIX3_CATALOGUE_SCHEMA), size, &error)) {
            qFatal("cannot generate the catalogue: %s", qUtf8Printable(error));
        }
        catalogue = std::make_unique<TDM>(TDM::Kind::Catalogue, path);
        if (!catalogue->Open())
            qFatal("cannot open the catalogue: %s", qUtf8Printable(catalogue->LastError()));
        log =
            std::make_unique<TDM>(TDM::Kind::UsageLog, dir.filePath(QStringLiteral("log/uso.db")));
        log->CheckStat();
        texts.LoadFromResource(TextTablePath(QStringLiteral("shared")));
    }

    // realLog chooses between writing each look-up to the usage log on disk and a logger that does
    // nothing. The two measures therefore differ only by the logging cost.
    FalhaDescContext Context(bool realLog) {
        FalhaDescContext c;
        c.catalogue = catalogue->Database();
        c.idioma = 1;
        c.text = [this](const QString& key) { return texts.GetTextOrDefault(key); };
        if (realLog)
            c.log = [this](int m, int g, int mo, int s, int f, const QString& aux) {
                log->GravaLog(m, g, mo, s, f, aux);
            };
        else
            c.log = [](int, int, int, int, int, const QString&) {};
        return c;
    }
};

// This function-local static is built on the first call and shared by every benchmark. It is
// destroyed at exit, and the QTemporaryDir then removes its folder.
LargeCatalogue& Catalogue() {
    static LargeCatalogue catalogue;
    return catalogue;
}

void Describe(benchmark::State& state, FalhaEntry falha, bool realLog, bool hit) {
    LargeCatalogue& c = Catalogue();
    const FalhaDescContext context = c.Context(realLog);
    // A group number one past the generated groups is passed as the generic group.
    const int generic = c.size.faultGroups + 1;
    int i = 0;
    for (auto _ : state) {
        // Stepping by 7919 modulo the fault count spreads the look-ups over the catalogue instead
        // of neighbouring rows. With 300,000 faults, for example, i = 3 picks index 23,757.
        const GeneratedFault f = GeneratedFaultAt(c.size, (i++ * 7919) % c.size.faults);
        // With hit false, 0x7FFF replaces the generated code; this is the case measured as an
        // absent fault.
        falha.codigo = hit ? f.codigo : 0x7FFF;
        // For type 99 the code is also supplied as text: four upper-case hex digits, so code 0x2a
        // becomes "002A".
        if (falha.Tipo == 99)
            falha.codStr =
                QStringLiteral("%1").arg(falha.codigo, 4, 16, QLatin1Char('0')).toUpper();
        QString codigo, descricao;
        GetFalhaDesc(context, 1, 1, 1, 1, f.grupo, generic, falha, codigo, descricao);
        benchmark::DoNotOptimize(descricao);
    }
}

// Only Tipo varies between the measures; the status, extra-message, state and PCBU fields stay
// fixed.
FalhaEntry Kind(int tipo) {
    FalhaEntry f;
    f.Tipo = tipo;
    f.Status = true;
    f.MsgAdicional = 3;
    f.Estado = 2;
    f.PCBU = QStringLiteral("P0100");
    return f;
}

void BM_NumericFaultWithSuffixes(benchmark::State& state) {
    Describe(state, Kind(1), false, true);
}
void BM_NumericFaultAbsent(benchmark::State& state) {
    Describe(state, Kind(0), false, false);
}
void BM_TextFault(benchmark::State& state) {
    Describe(state, Kind(99), false, true);
}
void BM_NumericFaultLoggedToDisk(benchmark::State& state) {
    Describe(state, Kind(1), true, true);
}

} // namespace

BENCHMARK(BM_NumericFaultWithSuffixes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumericFaultAbsent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumericFaultLoggedToDisk)->Unit(benchmark::kMicrosecond);

// The Qt application object exists before anything Qt-based is built.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Building the catalogue here, before the runs, keeps its generation time out of every
    // measure.
    Catalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
