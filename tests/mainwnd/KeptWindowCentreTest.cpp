#include "mainwnd/KeptWindowCentre.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Runs the window through frame sizes; each size is placed where the keeper
// says, as a window manager that obeys would.
QList<QRect> Resize(KeptWindowCentre& keeper, QRect frame, const QList<QSize>& sizes)
{
    QList<QRect> frames;
    for (const QSize& size : sizes) {
        frame = QRect(keeper.Place(frame, size), size);
        keeper.Placed(frame);
        frames << frame;
    }
    return frames;
}

TEST(KeptWindowCentre, ResizesAroundTheExactCentreAndComesBackToTheSamePlace)
{
    const struct {
        const char* name;
        QRect frame;
        QList<QSize> sizes;
        QList<QRect> frames;
    } cases[] = {
        {"the same size stays", QRect(67, 112, 1234, 540), {QSize(1234, 540), QSize(1234, 540)},
         {QRect(67, 112, 1234, 540), QRect(67, 112, 1234, 540)}},
        {"an even change keeps the centre", QRect(67, 112, 1234, 540), {QSize(1274, 500), QSize(1234, 540)},
         {QRect(47, 132, 1274, 500), QRect(67, 112, 1234, 540)}},
        {"odd changes come back", QRect(67, 112, 1234, 540), {QSize(1273, 541), QSize(1234, 540), QSize(1235, 539), QSize(1234, 540)},
         {QRect(47, 111, 1273, 541), QRect(67, 112, 1234, 540), QRect(66, 112, 1235, 539), QRect(67, 112, 1234, 540)}},
        {"left of and above the primary screen", QRect(-900, -500, 100, 50), {QSize(101, 51), QSize(100, 50)},
         {QRect(-901, -501, 101, 51), QRect(-900, -500, 100, 50)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptWindowCentre keeper;
        EXPECT_EQ(Resize(keeper, c.frame, c.sizes), c.frames);
    }
}

TEST(KeptWindowCentre, AWindowPutElsewhereIsCentredWhereItIsNow)
{
    KeptWindowCentre keeper;
    Resize(keeper, QRect(0, 0, 100, 100), {QSize(101, 101)});
    // The user moved it.
    EXPECT_EQ(Resize(keeper, QRect(300, 200, 101, 101), {QSize(100, 100)}), QList<QRect>{QRect(300, 200, 100, 100)});
}

TEST(KeptWindowCentre, KeepingTheWindowOnTheScreenMovesItButNotItsCentre)
{
    const QRect work(0, 0, 1366, 738);
    KeptWindowCentre keeper;
    const QRect start(QPoint(400, 119), QSize(900, 500));
    Resize(keeper, start, {start.size()});
    // Too wide to stay centred where it is: pushed left into the work area,
    // as far as it must go.
    const QSize wide(1300, 520);
    const QPoint aimed = keeper.Place(start, wide);
    EXPECT_EQ(aimed, QPoint(200, 109));
    EXPECT_EQ(KeepInsideWorkArea(work, aimed, wide), QPoint(66, 109));
    keeper.Placed(QRect(QPoint(66, 109), wide));
    // The size that fits comes back to the place it had.
    EXPECT_EQ(keeper.Place(QRect(QPoint(66, 109), wide), start.size()), start.topLeft());

    // Every side: a frame that fits is moved as little as it must; one
    // larger than the work area starts at its left and top.
    const struct {
        QPoint topLeft;
        QSize size;
        QPoint kept;
    } cases[] = {
        {QPoint(-40, -10), QSize(300, 200), QPoint(0, 0)},
        {QPoint(1200, 600), QSize(300, 200), QPoint(1066, 538)},
        {QPoint(100, 100), QSize(300, 200), QPoint(100, 100)},
        {QPoint(-40, 700), QSize(1400, 800), QPoint(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepInsideWorkArea(work, c.topLeft, c.size), c.kept) << c.topLeft.x() << ',' << c.topLeft.y();
}

} // namespace
