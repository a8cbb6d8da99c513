#pragma once

// The update wizard's texts in its three languages.

#include "net/FailureReason.h"

#include <QString>

class UpdateRun;

// language: 1 Portuguese, 2 Spanish, 3 English.
QString UpdateText(const char* key, int language);

// The sentence that names a reason, with %1 for the file or folder concerned and %2 onwards for
// the reason's values; empty for ReasonKind::None.
QString ReasonText(ReasonKind kind, int language);

// What a run that ended said, for the message after the wizard: the failure, or on success
// whether the program restarts and that a newer program is available.
QString UpdateOutcomeText(const UpdateRun& run, int language);
