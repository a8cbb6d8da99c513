// The counted hold on the scanner: nested holders, and when the port search is armed again.

#include "link/ScannerHold.h"

#include <gtest/gtest.h>

namespace {

class ScannerHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScannerHold::SetOnLastRelease([this] { ++searches; });
    }
    void TearDown() override {
        while (ScannerHold::Held())
            ScannerHold::Release();
        ScannerHold::SetOnLastRelease({});
    }
    int searches = 0;
};

TEST_F(ScannerHoldTest, OnlyTheLastReleaseArmsTheSearch) {
    struct Case {
        const char* name;
        bool outerRearms, innerRearms, searchDueMeanwhile;
        int searches;
    };
    const Case cases[] = {
        {"nobody asks", false, false, false, 0},
        {"the inner holder closed the port", false, true, false, 1},
        {"the outer holder closed the port", true, false, false, 1},
        {"a plug-in came while held", false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        searches = 0;
        ScannerHold::Take(); // a session
        ScannerHold::Take(); // a screen it opened
        if (c.searchDueMeanwhile)
            ScannerHold::DeferSearch();
        ScannerHold::Release(c.innerRearms);
        EXPECT_TRUE(ScannerHold::Held());
        EXPECT_EQ(searches, 0);
        ScannerHold::Release(c.outerRearms);
        EXPECT_FALSE(ScannerHold::Held());
        EXPECT_EQ(searches, c.searches);
    }
}

TEST_F(ScannerHoldTest, ScopedHoldAndStrayReleases) {
    {
        const ScopedScannerHold hold(true);
        EXPECT_EQ(ScannerHold::Count(), 1);
    }
    EXPECT_EQ(searches, 1);
    // A release with no holder changes nothing and arms nothing.
    ScannerHold::Release(true);
    EXPECT_EQ(ScannerHold::Count(), 0);
    EXPECT_EQ(searches, 1);
    // A search put off while nobody held the port is not remembered.
    ScannerHold::DeferSearch();
    ScannerHold::Take();
    ScannerHold::Release();
    EXPECT_EQ(searches, 1);
}

} // namespace
