#pragma once

// The title stored with a recently used system ("make / group / model / system (years)"),
// split into the tile's two labels.

#include <QString>

struct RecentTitle {
    QString titulo;      // make / group / model
    QString nomesistema; // the system with its year range
};

// Split on "/" with the blanks around each part dropped. From four parts on, the first three
// make the title and the rest (slashes included) the system; with fewer, the last part is the
// system and those before it the title (the generic system's "make / Auto - OBD - J1962").
RecentTitle SplitRecentTitle(const QString& titulo);
