#include "app/WindowPlacement.h"

#include "app/DisplayMonitors.h"
#include "common/TestEnv.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

namespace {

MONITOR_DBG_INFO Monitor(const QRect& monitor, const QRect& work, bool primary)
{
    MONITOR_DBG_INFO m;
    m.err = 0;
    m.rcMonitor = monitor;
    m.rcWork = work;
    m.dwFlags = primary ? DWORD(MONITOR_DBG_INFO::MONITORINFOF_PRIMARY) : 0u;
    return m;
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        m_window.setGeometry(100, 100, 400, 300);
        // A primary 1920 x 1080 monitor (work area 1920 x 1040) and one to its left.
        SetDisplayMonitorSource([] {
            return QList<MONITOR_DBG_INFO> {Monitor(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), true),
                                            Monitor(QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1024), false)};
        });
    }
    void TearDown() override { SetDisplayMonitorSource({}); }

    // Saved edges (left, top, right, bottom) and the maximized flag.
    void Save(int l, int t, int r, int b, DWORD maximized = 0)
    {
        m_store.WriteDword(QStringLiteral("T_Mx"), maximized);
        m_store.WriteDword(QStringLiteral("T_l"), DWORD(l));
        m_store.WriteDword(QStringLiteral("T_t"), DWORD(t));
        m_store.WriteDword(QStringLiteral("T_r"), DWORD(r));
        m_store.WriteDword(QStringLiteral("T_b"), DWORD(b));
    }
    BOOL Restore(const PLACEMENT_DEFAULTS* defaults = nullptr)
    {
        return m_placement.RestorePlacement(&m_window, &m_store, QStringLiteral("Settings"), QStringLiteral("T"), defaults);
    }

    SettingsStore m_store {TestEnv::Root() + QStringLiteral("/placement.ini")};
    QWidget m_window;
    CWindowPlacement m_placement;
};

TEST_F(Placement, SavedRectanglesAreUsedOrPulledBackOntoAMonitor)
{
    struct Row {
        QRect saved;  // l, t, r, b
        QRect expected;
    };
    const Row rows[] = {
        // Overlapping the work area by more than the margin: unchanged, though partly off screen.
        {QRect(QPoint(-300, 100), QPoint(500, 600)), QRect(-300, 100, 800, 500)},
        // On the monitor left of the primary one: negative values read back signed.
        {QRect(QPoint(-1200, 50), QPoint(-400, 650)), QRect(-1200, 50, 800, 600)},
        // Inverted edges are turned round.
        {QRect(QPoint(900, 700), QPoint(100, 200)), QRect(100, 200, 800, 500)},
        // On a monitor that is gone: moved, at its size, to the middle of the nearest work area less
        // the margin (min(1920, 1040) / 30 = 34 on each side).
        {QRect(QPoint(3000, 100), QPoint(3800, 700)), QRect(34 + (1852 - 800) / 2, 34 + (972 - 600) / 2, 800, 600)},
        // Larger than that area: shrunk to it.
        {QRect(QPoint(2500, 0), QPoint(5500, 2000)), QRect(34, 34, 1852, 972)},
    };
    for (const Row& row : rows) {
        Save(row.saved.left(), row.saved.top(), row.saved.right(), row.saved.bottom());
        ASSERT_TRUE(Restore());
        EXPECT_EQ(m_window.frameGeometry(), row.expected) << row.saved.left() << "," << row.saved.top();
        EXPECT_EQ(m_placement.NormalRect(), row.expected);
    }
}

TEST_F(Placement, MaximizedAndDefaultsWhenValuesAreMissing)
{
    Save(200, 100, 1000, 700, 1);
    ASSERT_TRUE(Restore());
    EXPECT_TRUE(m_window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(m_placement.NormalRect(), QRect(200, 100, 800, 600));
    EXPECT_TRUE(m_placement.IsMaximized());

    // No values: mode 1 takes fractions of the work area, centred (1344 x 832 of 1920 x 1040).
    m_window.setWindowState(Qt::WindowNoState);
    m_store.DeleteValue(QStringLiteral("T_b"));
    PLACEMENT_DEFAULTS defaults;
    defaults.mode = 1;
    defaults.widthFraction = 0.7;
    defaults.heightFraction = 0.8;
    m_window.setGeometry(100, 100, 400, 300);
    ASSERT_TRUE(Restore(&defaults));
    EXPECT_EQ(m_window.frameGeometry(), QRect(288, 104, 1344, 832));
    EXPECT_FALSE(m_window.windowState() & Qt::WindowMaximized);
    // Never smaller than the window is; maximized from the defaults.
    m_window.setGeometry(100, 100, 1500, 300);
    const int frameWidth = m_window.frameGeometry().width();
    defaults.mode = 1 | kPlacementMaximized;
    ASSERT_TRUE(Restore(&defaults));
    EXPECT_EQ(m_window.frameGeometry().size(), QSize(frameWidth, 832));
    EXPECT_TRUE(m_window.windowState() & Qt::WindowMaximized);

    // A value of another type counts as missing; mode 0 grows from the current rectangle only.
    m_window.setWindowState(Qt::WindowNoState);
    Save(0, 0, 10, 10);
    m_store.WriteString(QStringLiteral("T_t"), QStringLiteral("10"));
    m_window.setGeometry(100, 100, 400, 300);
    const QRect before = m_window.frameGeometry();
    const QRect grown(before.topLeft(), QSize(int(before.width() * 1.5), before.height() * 2));
    defaults = PLACEMENT_DEFAULTS {0, 1.5, 2.0};
    ASSERT_TRUE(Restore(&defaults));
    EXPECT_EQ(m_window.frameGeometry(), grown);
    defaults = PLACEMENT_DEFAULTS {0, 0.5, 2.0};
    EXPECT_FALSE(Restore(&defaults));
    EXPECT_EQ(m_window.frameGeometry(), grown);
    EXPECT_FALSE(Restore());
    EXPECT_FALSE(m_placement.RestorePlacement(&m_window, &m_store, QStringLiteral("Settings"), QString(), &defaults));
}

TEST_F(Placement, WithoutASavedPlaceTheWindowOpensOnTheMonitorOfItsOwner)
{
    // The owner on the monitor left of the primary one; the window where it was made, on the primary.
    QWidget owner;
    owner.setGeometry(-1000, 200, 500, 400);
    owner.show();
    QCoreApplication::processEvents();
    PLACEMENT_DEFAULTS defaults {1, 0.5, 0.5};
    const QRect onOwners(-1280 + 320, 256, 640, 512);
    m_placement.SetOwner(&owner);
    ASSERT_TRUE(Restore(&defaults));
    EXPECT_EQ(m_window.frameGeometry(), onOwners);

    // By default the owner is the window of the parent.
    QWidget child(&owner, Qt::Window);
    child.setGeometry(100, 100, 400, 300);
    CWindowPlacement own;
    ASSERT_TRUE(own.RestorePlacement(&child, &m_store, QStringLiteral("Settings"), QStringLiteral("T"), &defaults));
    EXPECT_EQ(child.frameGeometry(), onOwners);

    // A saved place wins.
    Save(200, 100, 1000, 700);
    ASSERT_TRUE(Restore(&defaults));
    EXPECT_EQ(m_window.frameGeometry(), QRect(200, 100, 800, 600));
}

TEST_F(Placement, TheNormalRectangleIsWrittenWhenTheWindowGoes)
{
    Save(300, 200, 900, 700);
    ASSERT_TRUE(Restore());
    m_window.show();
    m_window.setGeometry(320, 210, 500, 400);
    QCoreApplication::processEvents();
    const QRect normal = m_window.frameGeometry();
    m_window.showMaximized();
    QCoreApplication::processEvents();
    m_window.hide();
    EXPECT_EQ(m_store.GetDword(QStringLiteral("T_Mx"), 9), 1u);
    EXPECT_EQ(int(m_store.GetDword(QStringLiteral("T_l"), 0)), normal.x());
    EXPECT_EQ(int(m_store.GetDword(QStringLiteral("T_t"), 0)), normal.y());
    EXPECT_EQ(int(m_store.GetDword(QStringLiteral("T_r"), 0)), normal.x() + normal.width());
    EXPECT_EQ(int(m_store.GetDword(QStringLiteral("T_b"), 0)), normal.y() + normal.height());
}

TEST(Layout, AnchorsFollowTheEdgesTheyAreTiedTo)
{
    QWidget window;
    window.resize(400, 300);
    struct Row {
        int flags;
        QRect expected;  // after 400 x 300 -> 500 x 350, from (10, 20, 100 x 50)
    };
    const Row rows[] = {
        {ANCHOR_ALL, QRect(10, 20, 200, 100)},
        {ANCHOR_RIGHT, QRect(110, 20, 100, 50)},
        {ANCHOR_BOTTOM | ANCHOR_TOP, QRect(10, 20, 100, 100)},
        {ANCHOR_RIGHT | ANCHOR_BOTTOM, QRect(110, 70, 100, 50)},
        {ANCHOR_LEFT | ANCHOR_TOP, QRect(10, 20, 100, 50)},
        {ANCHOR_LEFT | ANCHOR_RIGHT, QRect(10, 20, 200, 50)},
    };
    QList<ANCHOR_ENTRY> table;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        auto* c = new QWidget(&window);
        c->setObjectName(QString::number(2000 + i));
        c->setGeometry(10, 20, 100, 50);
        table.append({2000 + i, rows[i].flags, 0, QRect()});
    }
    table.append({2100, 0, 0, QRect()});  // not anchored: left out, no refusal
    CWindowPlacement layout;
    EXPECT_EQ(layout.OnSize(500, 350), 0) << "before initialisation";
    ASSERT_TRUE(layout.InitLayout(&window, table.constData(), int(table.size()), 0));
    EXPECT_EQ(window.minimumSize(), QSize(400, 300));
    EXPECT_EQ(layout.OnSize(500, 350), 1);
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(window.findChild<QWidget*>(QString::number(2000 + i))->geometry(), rows[i].expected) << rows[i].flags;

    delete window.findChild<QWidget*>(QStringLiteral("2001"));
    EXPECT_EQ(layout.OnSize(400, 300), -1);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("2000"))->geometry(), QRect(10, 20, 100, 50));

    // Refusals: no window, no table, a negative count, both fixed sides, a missing control.
    EXPECT_FALSE(layout.InitLayout(nullptr, table.constData(), 1, 0));
    EXPECT_FALSE(layout.InitLayout(&window, nullptr, 1, 0));
    EXPECT_FALSE(layout.InitLayout(&window, table.constData(), -1, 0));
    EXPECT_FALSE(layout.InitLayout(&window, table.constData(), 1, LAYOUT_FIXED_WIDTH | LAYOUT_FIXED_HEIGHT));
    const ANCHOR_ENTRY missing[] = {{2000, ANCHOR_ALL, 0, QRect()}, {2999, ANCHOR_ALL, 0, QRect()}};
    EXPECT_FALSE(layout.InitLayout(&window, missing, 2, LAYOUT_FIXED_WIDTH));
    EXPECT_EQ(window.maximumWidth(), 400);
    EXPECT_EQ(layout.OnSize(600, 300), 1) << "the control that exists is still laid out";
}

} // namespace
