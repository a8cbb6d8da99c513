/*
 * Trims both parts and adds " (unit)" only when the unit is not blank after trimming.
 */
#include "data/TitleWithUnit.h"

QString TitleWithUnit(const QString& titulo, const QString& unidade) {
    QString title = titulo.trimmed();
    if (const QString unit = unidade.trimmed(); !unit.isEmpty())
        title += QStringLiteral(" (") + unit + QLatin1Char(')');
    return title;
}
