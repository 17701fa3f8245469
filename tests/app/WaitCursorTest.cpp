/*
 * Checks that CWaitCursor shows the wait cursor as an override cursor while any instance lives,
 * counts nesting in a shared depth, and removes the override when the last one goes, including
 * during exception unwinding.
 */
#include "app/WaitCursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <stdexcept>

namespace {

// Reads the override cursor's shape, or Arrow when none is set.
Qt::CursorShape Shown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(WaitCursor, NestsAndIsRestoredOnEveryWayOut)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CWaitCursor outer;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            CWaitCursor inner;
            EXPECT_EQ(CWaitCursor::Depth(), 2);
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        EXPECT_EQ(CWaitCursor::Depth(), 1);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    try {
        CWaitCursor wait;
        // The destructor runs during unwinding, so after the catch there is no override and the
        // depth is 0.
        throw std::runtime_error("job failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(CWaitCursor::Depth(), 0);
}

} // namespace
