#pragma once

// The visual styles: application-wide style sheets chosen by name.

#include <QColor>
#include <QString>
#include <QStringList>

inline constexpr const char* kEstiloGlossy = "Glossy";

// Names of all registered styles, in the order the style choice lists them.
QStringList StyleNames();
// The style in force; "Windows" until another is chosen.
QString ActiveStyleName();
// Switches the whole application to the style; false (style in force kept) for an unknown name.
bool SetActiveStyle(const QString& name);
// Whether the screens load the white variants of their button pictures.
bool ActiveStyleIsGlossy();
// The active style's colours, as its style sheet gives them (the screens that paint rows or
// panels of their own take them from here, since the application palette does not follow the
// sheets):
// the window colour, the background of the sheet's lists;
QColor ActiveStyleWindowColour();
// the button face, the background of the sheet's dialogs (the middle of a gradient);
QColor ActiveStyleButtonFaceColour();
// the text colour of the sheet's list items.
QColor ActiveStyleListTextColour();
// Lime as text that reads on the style's lists: lime on a dark window, a darker green on a light
// one (lime on white would be 1.4:1). The main window's ticked parameters and the faults' notice
// row are drawn in it.
QColor ActiveStyleLimeColour();
