/*
 * Rules the automatic search applies without asking the user: the button it answers each scanner
 * message with, and the text line it shows for a control unit's identity.
 */
#include "search/SearchRules.h"

namespace {

struct ButtonRule {
    int msg;
    int button; // answered with this code when it is one of the message's buttons
};

// Checked in order after msg 1; a listed button is answered only when the message actually offers
// it, otherwise the general rule below (btn2, then btn1) decides.
constexpr ButtonRule kButtonRules[] = {{193, 862}, {261, 76}, {558, 228}, {227, 228}};

} // namespace

std::optional<int> AutoAnswer(int msg, int btn1, int btn2) {
    if (msg == 1)
        return 74;
    for (const ButtonRule& r : kButtonRules)
        if (msg == r.msg && (btn1 == r.button || btn2 == r.button))
            return r.button;
    if (btn2 != 0)
        return btn2;
    if (btn1 != 0)
        return btn1;
    return std::nullopt;
}

// Only the emptiness test uses the trimmed text; the returned line keeps the original spacing, so
// " A1 " gives "UCE  A1 ".
std::optional<QString> IdentityLine(const QString& uce) {
    const QString text = uce.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (uce.contains(QLatin1Char(':')))
        return uce;
    return QStringLiteral("UCE ") + uce;
}
