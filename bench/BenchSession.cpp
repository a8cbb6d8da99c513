/*
 * Installs the process-wide globals the screens read (language, catalogue, usage log and settings)
 * for the object's lifetime. Also offers a wait that keeps the event loop turning.
 */
#include "bench/BenchSession.h"

#include "motrix3_demo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

BenchGlobals::BenchGlobals()
    : catalogue(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE)),
      usage(TDM::Kind::UsageLog, dir.filePath(QStringLiteral("uso.db"))),
      settings(dir.filePath(QStringLiteral("Motrix3.dat")), QByteArray(16, 'k')) {
    Lang = &lang;
    catalogue.Open();
    usage.CheckStat();
    DM = &catalogue;
    DM2 = &usage;
    settings.setIdioma(1);
    DiagFLX = &settings;
}

BenchGlobals::~BenchGlobals() {
    // The globals are cleared before the members they point to are destroyed.
    DiagFLX = nullptr;
    DM = DM2 = nullptr;
    Lang = nullptr;
}

bool SpinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // Each turn spends at most 1 ms on events, so done() and the bound are checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}
