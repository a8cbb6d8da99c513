// What a parameter row of the actuator screen shows for each value format, and how often a
// status code is looked up.

#include "actuators/ParamText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An entry as the codec stores a value sent as a big-endian IEEE single.
TPIDResult Number(int code, std::uint8_t format, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    TPIDResultList list;
    list.Add(code, format,
             {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
              static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)});
    return list.PIDS[0];
}

TPIDResult Bytes(int code, std::uint8_t format, std::array<std::uint8_t, 4> value) {
    TPIDResultList list;
    list.Add(code, format, value);
    return list.PIDS[0];
}

struct Case {
    const char* name;
    TPIDResult value;
    QString shown;
};

TEST(ParamText, EachFormat) {
    const Case cases[] = {
        {"width 2, three decimals", Number(1, 0x23, 1.5f), QStringLiteral("1.500")},
        {"ten decimals", Number(1, 0x1A, 1.5f), QStringLiteral("1.5000000000")},
        {"width 5, one decimal", Number(1, 0x51, 2.3f), QStringLiteral("  2.3")},
        {"integer truncated", Number(1, 0x81, 12.7f), QStringLiteral("12")},
        {"negative integer", Number(1, 0x89, -3.9f), QStringLiteral("-3")},
        {"integer not a number", Number(1, 0x81, std::numeric_limits<float>::quiet_NaN()),
         QString()},
        {"three characters", Bytes(1, 0x60, {0, 'C', 'B', 'A'}), QStringLiteral("ABC")},
        {"seconds as a time", Number(1, 0x91, 3661.0f), QStringLiteral("1:01:01")},
        {"unknown format", Number(1, 0x77, 1.0f), QStringLiteral("FORMATO DESC: 77")},
        {"unknown low format", Number(1, 0x05, 1.0f), QStringLiteral("FORMATO DESC: 5")},
    };
    StatusNames names([](int) { return QStringLiteral("?"); });
    for (const Case& c : cases)
        EXPECT_EQ(ParamText(c.value, names, QStringLiteral("FORMATO DESC: ")), c.shown) << c.name;
    // Codes and bits are shown in the stream's own text form.
    for (const TPIDResult& e :
         {Bytes(1, 0x8E, {0x1A, 0x2B, 0x3C, 0x4D}), Bytes(1, 0x93, {0, 0, 0, 0x05})})
        EXPECT_EQ(ParamText(e, names, QString()), ResultAsString(e));
}

TEST(ParamText, StatusNamedOncePerChangeOfEachParameter) {
    std::vector<int> lookedUp;
    StatusNames names([&](int status) {
        lookedUp.push_back(status);
        return status == 0 ? QStringLiteral(" Desligado ") : QStringLiteral("Ligado");
    });
    const auto shown = [&](int code, float v) {
        return ParamText(Number(code, 0x8F, v), names, QString());
    };
    EXPECT_EQ(shown(50, 0), QStringLiteral("Desligado")); // status 0 is named too
    EXPECT_EQ(shown(50, 0), QStringLiteral("Desligado"));
    EXPECT_EQ(shown(51, 0), QStringLiteral("Desligado")); // another parameter: its own look-up
    EXPECT_EQ(shown(50, 1.9f), QStringLiteral("Ligado"));
    EXPECT_EQ(lookedUp, (std::vector<int>{0, 0, 1}));
    names.Clear();
    EXPECT_EQ(shown(50, 1), QStringLiteral("Ligado"));
    EXPECT_EQ(lookedUp.size(), 4u);
}

} // namespace
