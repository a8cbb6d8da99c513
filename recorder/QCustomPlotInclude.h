#pragma once

// qcustomplot.h uses the Qt keywords (signals, slots, foreach) that this project switches off
// with QT_NO_KEYWORDS; they are mapped to their macro forms for this one header.

#define signals Q_SIGNALS
#define slots Q_SLOTS
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef foreach
#undef slots
#undef signals
