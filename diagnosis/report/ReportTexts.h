#pragma once

// The text tables of the printed fault report ("TrptFalhas") and of its remarks dialog
// ("TfrmObsRelat"), each loaded once from the program's resources.

#include <QString>

class TextTable;

// The table of that form; an empty table for any other name.
const TextTable& ReportTextTable(const QString& form);
