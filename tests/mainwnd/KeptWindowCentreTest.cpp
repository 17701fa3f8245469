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

    // Pulled into the work area on the left: the left side is centred on
    // where it went, the top on the centre kept.
    KeptWindowCentre pulled;
    const QPoint corner = pulled.Place(QRect(10, 100, 100, 100), QSize(140, 140));
    EXPECT_EQ(corner, QPoint(-10, 80));
    pulled.Placed(QRect(0, 80, 140, 140));
    EXPECT_EQ(pulled.Place(QRect(0, 80, 140, 140), QSize(100, 100)), QPoint(20, 100));
}

} // namespace
