/*
 * Turns one streamed parameter value into the text of its row according to the value's format.
 * Status codes are named through a cache kept per parameter, which looks a code up only when that
 * parameter's code changes.
 */
#include "actuators/ParamText.h"

#include "link/ValueFormats.h"

#include <algorithm>
#include <cmath>

namespace {

using valuefmt::IsInteger;
using valuefmt::IsReal;
using valuefmt::IsText;
using valuefmt::kStatus;

// Truncated towards zero; a value that is no number gives none.
std::optional<qint64> Truncated(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    // The value is clamped to the 32-bit range before the cast, so 3e10 becomes 2147483647 and
    // -7.9 becomes -7.
    return static_cast<qint64>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

} // namespace

QString StatusNames::Name(int pid, int status) {
    const auto it = FLast.find(pid);
    // An unchanged code reuses the name already stored for this pid, so the catalogue is not
    // queried again for every streamed value.
    if (it != FLast.end() && it->second.first == status)
        return it->second.second;
    QString name = FLookUp(status).trimmed();
    FLast[pid] = {status, name};
    return name;
}

QString ParamText(const TPIDResult& e, StatusNames& names, const QString& unknownPrefix) {
    const std::uint8_t f = e.Formato;
    if (IsReal(f))
        return QString::asprintf("%*.*f", f >> 4, f & 0x0F, ResultAsDouble(e));
    if (IsText(f))
        return ResultAsString(e);
    if (IsInteger(f) || f == kStatus) {
        const std::optional<qint64> v = Truncated(ResultAsDouble(e));
        if (!v)
            return {};
        return IsInteger(f) ? QString::number(*v) : names.Name(e.codigo, static_cast<int>(*v));
    }
    return unknownPrefix + QString::number(f, 16).toUpper();
}
