#pragma once

// The text a parameter row of the actuator screen shows for one streamed value, by the value's
// format: reals with the width and decimals of the format's nibbles, integers, the stream's
// texts, and status codes named from the catalogue once per change.

#include "link/TPIDResultList.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

// Names of status codes, remembered per parameter: a code is looked up when a parameter's value
// differs from the last one named for it, or when none was named yet.
class StatusNames {
public:
    explicit StatusNames(std::function<QString(int status)> lookUp) : FLookUp(std::move(lookUp)) {}
    QString Name(int pid, int status);
    void Clear() { FLast.clear(); }

private:
    std::function<QString(int)> FLookUp;
    std::map<int, std::pair<int, QString>> FLast;
};

// unknownPrefix is followed by the format byte in hexadecimal for a format without a rule.
QString ParamText(const TPIDResult& e, StatusNames& names, const QString& unknownPrefix);
