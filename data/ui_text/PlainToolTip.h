#pragma once

// Tooltips that hold outside text (a catalogue name, a recording's file name, a scanner's text).
// Qt takes a tooltip that looks like markup ("<b>Bomba</b>", "a < b") for rich text, and lays a
// long word out on one line however wide the screen is. PlainToolTip gives the tooltip text that
// shows `text` as it is, wrapped within a bounded width, a word too long for a line broken
// anywhere, and its height bounded too (past that the last line ends in an ellipsis). An empty
// text gives an empty tooltip (none shown).

#include <QString>

QString PlainToolTip(const QString& text);
