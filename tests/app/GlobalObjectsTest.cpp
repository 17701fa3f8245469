#include "app/GlobalObjects.h"

#include "app/SystemInfo.h"
#include "foundation/EventLog.h"
#include "foundation/LocalizedStrings.h"

#include <gtest/gtest.h>

namespace {

// The test program started the logger and the strings itself; this test puts
// them back as it found them.
class GlobalObjects : public ::testing::Test {
protected:
    void TearDown() override
    {
        gEventLog.Start(QString::fromUtf16(kEventSourceTitle), QString::fromUtf16(kProgramVersion), 1);
        gStrings.LoadLanguage(1033);
    }
};

TEST_F(GlobalObjects, BuiltInOrderAndTakenDownInReverse)
{
    gEventLog.Stop();
    gStrings.Unload();
    {
        CGlobalObjects globals;
        EXPECT_EQ(gnPackageState, 1);
        EXPECT_EQ(gEventLog.SourceTitle(), QStringLiteral("Pelkora - Vontaro"));
        EXPECT_EQ(gEventLog.Version(), QStringLiteral("1.3.17"));
        EXPECT_EQ(gEventLog.PackageState(), gnPackageState);
        ASSERT_NE(gEventLog.Store(), nullptr);
        // The strings start empty; the start-up loads them.
        EXPECT_EQ(gStrings.Count(), 0);
        ASSERT_TRUE(gStrings.LoadLanguage(1033));
        EXPECT_TRUE(gEventLog.LogInfo("started"));
    }
    EXPECT_EQ(gStrings.Count(), 0);
    EXPECT_EQ(gEventLog.Store(), nullptr);
    EXPECT_FALSE(gEventLog.LogInfo("after the end"));
    EXPECT_EQ(gnPackageState, 0);
}

} // namespace
