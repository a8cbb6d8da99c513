#include "search/SearchRules.h"

#include <gtest/gtest.h>

namespace {

struct AnswerCase {
    int msg, btn1, btn2;
    std::optional<int> answer;
};

TEST(SearchRulesTest, ScannerMessagesAnsweredByTheTable) {
    const AnswerCase cases[] = {
        {1, 5, 6, 74},             // message 1 whatever its buttons
        {1, 0, 0, 74},             //
        {193, 862, 3, 862},        // its button, first or second
        {193, 3, 862, 862},        //
        {261, 76, 9, 76},          //
        {558, 228, 12, 228},       //
        {227, 12, 228, 228},       //
        {558, 5, 12, 12},          // without its button: the second button
        {500, 5, 6, 6},            // any other message: the second button
        {500, 5, 0, 5},            // the first when the second is 0
        {500, 0, 0, std::nullopt}, // none: the last answer goes out again
    };
    for (const AnswerCase& c : cases)
        EXPECT_EQ(AutoAnswer(c.msg, c.btn1, c.btn2), c.answer)
            << c.msg << " " << c.btn1 << " " << c.btn2;
}

TEST(SearchRulesTest, IdentityLine) {
    EXPECT_EQ(IdentityLine(QStringLiteral("A:B")), QStringLiteral("A:B"));
    EXPECT_EQ(IdentityLine(QStringLiteral("123")), QStringLiteral("UCE 123"));
    EXPECT_EQ(IdentityLine(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(IdentityLine(QString()), std::nullopt);
}

TEST(SearchRulesTest, ProgressStaysOnTheLastLine) {
    EXPECT_EQ(NextProgressLine(0), 1);
    EXPECT_EQ(NextProgressLine(5), 6);
    EXPECT_EQ(NextProgressLine(6), 6);
}

} // namespace
