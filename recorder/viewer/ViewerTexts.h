#pragma once

// The recording viewer's own text table. Like every screen's table it follows the run's language
// dispatcher (Lang->siLangDispatcher); without a Lang its language is whatever was set last. The
// fault texts it holds are Portuguese only.

#include <QString>

class TextTable;

// The table, loaded once per Lang (and once for a run without one).
TextTable& ViewerTable();
// The key's text in the table's language (Portuguese when that cell is empty).
QString ViewerText(const char* key);
// The interface language: the dispatcher's, or the settings' when there is no Lang.
int ViewerLanguage();
