#pragma once

// The diagnosis screen's catalogue reads.

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A forward-only query on the catalogue, or on no database while none is open.
QSqlQuery CatalogueQuery();

// Whether a statement that fails without an error text of its own (the catalogue is not open)
// still counts as an error.
enum class SilentFailure { Ignored, IsAnError };

// Runs one statement with its values bound; the first error is kept in `error`.
QSqlQuery RunCatalogue(const QString& sql, const QVariantList& args, QString& error,
                       SilentFailure silent = SilentFailure::Ignored);
