#pragma once

// The recording viewer's own text table. Its captions follow the settings' language; the fault
// texts it holds are Portuguese only.

#include <QString>

class TextTable;

// The table, loaded once; its language is whatever was set last.
TextTable& ViewerTable();
// The key's text in the table's language (Portuguese when that cell is empty).
QString ViewerText(const char* key);
