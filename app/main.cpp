#include "motrix3_version.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Motrix3"));
    QApplication::setApplicationVersion(QStringLiteral(MOTRIX3_VERSION_STRING));
    QTextStream(stdout) << "Motrix3 " << MOTRIX3_VERSION_STRING << '\n';
    return 0;
}
