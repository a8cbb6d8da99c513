#pragma once

// The automatic search's rules as plain functions: the answers it gives the scanner's messages,
// the identity line of a control unit, and the progress it shows.

#include <QString>

#include <optional>

// The answer to a scanner message msg with the buttons btn1 and btn2; none when both buttons
// are 0 (the answer then goes out with the codec's last answer code).
std::optional<int> AutoAnswer(int msg, int btn1, int btn2);

// The panel line of a control unit's identity text: unchanged when it holds ':', otherwise
// "UCE " and the text; none for a blank text.
std::optional<QString> IdentityLine(const QString& uce);

// The progress lines are 0 to kProgressLines - 1; a step past the last one stays there.
inline constexpr int kProgressLines = 7;
inline int NextProgressLine(int line) {
    return line + 1 < kProgressLines ? line + 1 : kProgressLines - 1;
}
