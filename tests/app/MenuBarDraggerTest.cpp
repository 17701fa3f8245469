/*
 * Drives CMenuBarDragger on a real, shown window with QTest mouse events. After Attach, a press on
 * the menu bar outside its items, or on the client area where no control lies, can move the
 * window. The dragger first offers the move to the window system through StartSystemMove;
 * otherwise it moves the window itself by the mouse delta under a size-all override cursor.
 * ProbeDragger counts those offers and can pretend the window system took them. The tests check
 * where the window ends, and that cursor, mouse grab and dragging state return to normal after
 * release or deactivation.
 */
#include "app/MenuBarDragger.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A dialog with a menu bar of two menus and one button.
class DragWindow : public QDialog {
public:
    // A fixed size and position give known free areas: the right end of the bar and the client
    // area below the button.
    DragWindow()
    {
        auto* layout = new QVBoxLayout(this);
        bar = new QMenuBar(this);
        fileMenu = bar->addMenu(QStringLiteral("&File"));
        fileMenu->addAction(QStringLiteral("E&xit"));
        bar->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
        // The layout's menu bar sits above its content, and only two short menus are added, so the
        // bar's right part holds no items.
        layout->setMenuBar(bar);
        button = new QPushButton(QStringLiteral("Done"), this);
        layout->addWidget(button);
        layout->addStretch();
        resize(420, 300);
        move(100, 100);
    }

    QMenuBar* bar;
    QMenu* fileMenu;
    QPushButton* button;
};

// Counts the hand-overs to the window system and answers as told.
class ProbeDragger : public CMenuBarDragger {
public:
    // When TRUE, every offer reports success without calling the base, so nothing moves the
    // window.
    BOOL systemMoves = FALSE;
    int systemMoveCalls = 0;

protected:
    BOOL StartSystemMove(QWidget* w) override
    {
        ++systemMoveCalls;
        // Otherwise the base implementation decides whether the window system takes the move.
        return systemMoves ? TRUE : CMenuBarDragger::StartSystemMove(w);
    }
};

class MenuBarDragging : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<DragWindow>();
        window->show();
        window->activateWindow();
        // An inactive window is not dragged, so each test's window must be active before any
        // press.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        dragger.Attach(window.get());
    }
    void TearDown() override
    {
        dragger.Detach();
        // A failed test can leave override cursors pushed; popping all of them keeps the next
        // test's nullptr checks meaningful.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // The point of the bar to the right of its last item.
    QPoint EmptyBarPoint() const { return QPoint(window->bar->width() - 15, window->bar->height() / 2); }
    // Twenty pixels above the bottom, below the button, inside the layout's stretch.
    QPoint EmptyClientPoint() const { return QPoint(window->width() / 2, window->height() - 20); }

    // Moves the mouse, pressed, to a screen point over widget.
    static void MoveTo(QWidget* widget, QPoint global)
    {
        // Maps the screen point into the widget's coordinates, and processes events so the dragger
        // reacts before the next step.
        QTest::mouseMove(widget, widget->mapFromGlobal(global));
        QCoreApplication::processEvents();
    }

    // Press at a point of from, move by the steps, release; how far the window moved.
    QPoint Drag(QWidget* from, QPoint local, const QList<QPoint>& steps, bool checkCursor = true)
    {
        // The result is measured against the position before the press.
        const QPoint start = window->pos();
        QPoint global = from->mapToGlobal(local);
        QTest::mousePress(from, Qt::LeftButton, {}, local);
        // The cursor is only checked when the press started a drag the dragger runs itself.
        if (checkCursor && dragger.IsDragging()) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            EXPECT_TRUE(cursor && cursor->shape() == Qt::SizeAllCursor);
        }
        for (const QPoint& step : steps) {
            // Steps add up from the press point, so {30,20}, {0,0}, {20,25} end 50,45 away.
            global += step;
            MoveTo(window.get(), global);
        }
        // The release is sent to the window at the last point, mapped into its coordinates.
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, window->mapFromGlobal(global));
        QCoreApplication::processEvents();
        return window->pos() - start;
    }

    std::unique_ptr<DragWindow> window;
    ProbeDragger dragger;
};

TEST_F(MenuBarDragging, TheEmptyPartOfTheMenuBarMovesTheWindowByTheMouseDelta)
{
    // The zero step in the middle moves nothing; the window moves by the sum of the steps.
    EXPECT_EQ(Drag(window->bar, EmptyBarPoint(), {QPoint(30, 20), QPoint(0, 0), QPoint(20, 25)}), QPoint(50, 45));
    EXPECT_FALSE(dragger.IsDragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is back";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // The menu bar still opens its menus after a drag.
    const QRect file = window->bar->actionGeometry(window->fileMenu->menuAction());
    // A click on the File item after the drag must still open its menu.
    QTest::mouseClick(window->bar, Qt::LeftButton, {}, file.center());
    EXPECT_TRUE(window->fileMenu->isVisible());
    window->fileMenu->hide();
}

TEST_F(MenuBarDragging, APressOnAMenuItemOpensItsMenuAndNeverDrags)
{
    const QRect file = window->bar->actionGeometry(window->fileMenu->menuAction());
    const QPoint start = window->pos();
    QTest::mousePress(window->bar, Qt::LeftButton, {}, file.center());
    EXPECT_FALSE(dragger.IsDragging());
    EXPECT_TRUE(window->fileMenu->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dragger.systemMoveCalls, 0);
    window->fileMenu->hide();
    EXPECT_EQ(window->pos(), start);
}

TEST_F(MenuBarDragging, TheClientAreaDragsWhereNoControlLies)
{
    // A press in the empty client area moves the window by the step, like the bar does.
    EXPECT_EQ(Drag(window.get(), EmptyClientPoint(), {QPoint(-40, 10)}), QPoint(-40, 10));

    // A control keeps its own presses.
    EXPECT_EQ(Drag(window->button, window->button->rect().center(), {QPoint(25, 25)}, false), QPoint(0, 0));
    // A plain click on the button afterwards still reaches it exactly once.
    int clicks = 0;
    QObject::connect(window->button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(window->button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(dragger.IsDragging());
}

TEST_F(MenuBarDragging, AnInactiveWindowIsNotDragged)
{
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window->isActiveWindow());
    // The same press that drags an active window must start nothing here.
    QTest::mousePress(window->bar, Qt::LeftButton, {}, EmptyBarPoint());
    EXPECT_FALSE(dragger.IsDragging());
    EXPECT_EQ(dragger.systemMoveCalls, 0);
    QTest::mouseRelease(window->bar, Qt::LeftButton, {}, EmptyBarPoint());
}

TEST_F(MenuBarDragging, DeactivationEndsTheDragAndRestoresTheCursor)
{
    QTest::mousePress(window->bar, Qt::LeftButton, {}, EmptyBarPoint());
    ASSERT_TRUE(dragger.IsDragging());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(dragger.IsDragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    const QPoint start = window->pos();
    // After deactivation, a later mouse move no longer moves the window.
    MoveTo(window.get(), window->mapToGlobal(EmptyClientPoint()) + QPoint(30, 30));
    EXPECT_EQ(window->pos(), start);
}

TEST_F(MenuBarDragging, TheWindowSystemMovesTheWindowWhenItCan)
{
    dragger.systemMoves = TRUE;
    // ProbeDragger only reports success and moves nothing, so a zero delta shows the dragger did
    // not also move the window itself.
    EXPECT_EQ(Drag(window->bar, EmptyBarPoint(), {QPoint(30, 20)}), QPoint(0, 0));
    EXPECT_EQ(dragger.systemMoveCalls, 1);
    EXPECT_FALSE(dragger.IsDragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A click is no drag: the window system is never handed a move whose
// button is already up (the window would follow the mouse until the next
// click).
TEST_F(MenuBarDragging, AClickWithoutAMoveNeverHandsTheWindowToTheWindowSystem)
{
    dragger.systemMoves = TRUE;
    // The same click without a move is tried from the bar and from the client area.
    for (QWidget* from : {static_cast<QWidget*>(window->bar), static_cast<QWidget*>(window.get())}) {
        const QPoint at = from == window->bar ? EmptyBarPoint() : EmptyClientPoint();
        // No steps: press and release at the same point.
        EXPECT_EQ(Drag(from, at, {}), QPoint(0, 0));
        EXPECT_EQ(dragger.systemMoveCalls, 0);
        EXPECT_FALSE(dragger.IsDragging());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(MenuBarDragging, APageDragsItsSheet)
{
    // Detaches first so only the page attachment is active.
    dragger.Detach();
    auto* page = new QWidget(window.get());
    page->setGeometry(10, 150, 200, 100);
    page->show();
    // After AttachPage, a drag on the page moves the whole window.
    dragger.AttachPage(window.get(), page);
    // The point (50,50) lies inside the 200 by 100 page, which has no child controls.
    EXPECT_EQ(Drag(page, QPoint(50, 50), {QPoint(15, -5)}), QPoint(15, -5));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

} // namespace
