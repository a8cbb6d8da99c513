// motrix3-catgen <output file> [faults]: writes a large synthetic catalogue for benchmarks.

#include "tools/catalogue/CatalogueGenerator.h"

#include "motrix3_demo.h"

#include <QCoreApplication>
#include <QTextStream>

// Exits with 2 for a wrong argument count, with 1 when generation fails (after printing the error
// on stderr), and with 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        QTextStream(stderr) << "usage: motrix3-catgen <output file> [fault rows]\n";
        return 2;
    }
    CatalogueSize size;
    // Only the fault row count can be changed here. Text that is not a number converts to 0, which
    // means no fault rows.
    if (args.size() == 3)
        size.faults = args[2].toInt();
    QString error;
    if (!GenerateCatalogue(args[1], QStringLiteral(MOTRIX3_CATALOGUE_SCHEMA), size, &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    return 0;
}
