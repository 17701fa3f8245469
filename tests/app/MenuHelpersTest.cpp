/*
 * Tests the menu helpers that search and update QMenu trees by command id. An id is read from an
 * action's object name, or from its data as for the United States item. The fixture builds File,
 * View and Help menus with a country submenu nested in View, so searches, unchecking depth and
 * update handlers can be checked at each level. A window taking part in updates derives from
 * CCmdUpdateTarget and answers OnUpdateCmdUI per id; returning FALSE leaves that item as it is.
 */
#include "app/MenuHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QWidget>

namespace {

// Every test command is checkable, so unchecking and update handlers have a state to change; the
// id becomes the object name.
QAction* Command(QMenu* menu, const char* text, int id, bool checked = false)
{
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QString::number(id));
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

// File | View > (Rare, Currency by Country > (Default, United States)) | Help
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = bar.addMenu(QStringLiteral("&File"));
        Command(file, "E&xit", 32775);
        view = bar.addMenu(QStringLiteral("&View"));
        rare = Command(view, "&Rare", 32801, true);
        view->addSeparator();
        country = view->addMenu(QStringLiteral("Currency by &Country"));
        defaultCountry = Command(country, "&Default", 33000, true);
        // This item has no object name; its id 33001 is kept in its data instead.
        usa = country->addAction(QStringLiteral("United States"));
        usa->setData(33001);
        usa->setCheckable(true);
        usa->setChecked(true);
        help = bar.addMenu(QStringLiteral("&Help"));
        Command(help, "&About", 32890);
    }

    QMenuBar bar;
    QMenu* file = nullptr;
    QMenu* view = nullptr;
    QMenu* country = nullptr;
    QMenu* help = nullptr;
    QAction* rare = nullptr;
    QAction* defaultCountry = nullptr;
    QAction* usa = nullptr;
};

TEST_F(Menus, FindsSubmenusAndCommands)
{
    // Positions count every action, so View is 1 after File.
    EXPECT_EQ(FindSubMenuPosition(&bar, view), 1);
    // In View: Rare is 0, the separator 1, the submenu 2.
    EXPECT_EQ(FindSubMenuPosition(view, country), 2) << "separators count";
    // The position search looks only at direct children, and country sits under View, not the bar.
    EXPECT_EQ(FindSubMenuPosition(&bar, country), -1);
    EXPECT_EQ(FindSubMenuPosition(nullptr, country), -1);

    EXPECT_EQ(FindMenuContainingId(&bar, 33001), country) << "an id in the action's data";
    EXPECT_EQ(FindMenuContainingId(&bar, 32801), view);
    EXPECT_EQ(FindMenuContainingId(&bar, 32890), help);
    EXPECT_EQ(FindMenuContainingId(&bar, 12345), nullptr);

    EXPECT_TRUE(MenuContainsSubMenu(&bar, country));
    // A menu counts as containing itself, and the search from the bar goes down through View.
    EXPECT_TRUE(MenuContainsSubMenu(country, country));
    EXPECT_FALSE(MenuContainsSubMenu(file, country));
}

TEST_F(Menus, UncheckingGoesAsDeepAsAsked)
{
    // Depth 0 touches only View's own items: Rare is unchecked and counted, and the country items
    // are left alone.
    EXPECT_EQ(UncheckAllMenuItems(view, 0), 1);
    EXPECT_FALSE(rare->isChecked());
    EXPECT_TRUE(defaultCountry->isChecked());
    EXPECT_TRUE(usa->isChecked());
    rare->setChecked(true);
    // From the bar, depth 2 reaches the country items; the count 3 is Rare plus Default and United
    // States.
    EXPECT_EQ(UncheckAllMenuItems(&bar, 2), 3);
    EXPECT_FALSE(defaultCountry->isChecked());
    EXPECT_FALSE(usa->isChecked());
}

// Keeps the state of two commands; leaves every other alone.
class UpdatingWindow : public QWidget, public CCmdUpdateTarget {
public:
    QList<int> asked;
    // Records each id it is asked about; it unchecks 32801, disables 33001 and returns FALSE for
    // the rest.
    BOOL OnUpdateCmdUI(CCmdUI& ui) override
    {
        asked.append(ui.Id());
        if (ui.Id() == 32801) {
            ui.SetCheck(0);
            return TRUE;
        }
        if (ui.Id() == 33001) {
            ui.Enable(FALSE);
            return TRUE;
        }
        return FALSE;
    }
};

TEST_F(Menus, PopupsRunTheWindowsUpdateHandlers)
{
    UpdatingWindow window;
    UpdatePopupCommandUI(&window, view, 1, FALSE);
    EXPECT_EQ(window.asked, QList<int>({32801})) << "separators and submenus are not asked";
    EXPECT_FALSE(rare->isChecked());

    // With the last argument TRUE, no handler is asked, as the message below shows.
    UpdatePopupCommandUI(&window, country, 2, TRUE);
    EXPECT_TRUE(window.asked.size() == 1) << "nothing for the system menu";

    ConnectPopupCommandUpdates(&window, &bar);
    // Connecting a second time must not double the calls when a menu is about to show.
    ConnectPopupCommandUpdates(&window, &bar);
    emit country->aboutToShow();
    // Showing country asks about its two items, after the single earlier 32801.
    EXPECT_EQ(window.asked, QList<int>({32801, 33000, 33001})) << "connected once";
    EXPECT_FALSE(usa->isEnabled());
    EXPECT_TRUE(defaultCountry->isEnabled()) << "an item without a handler keeps its state";
    EXPECT_TRUE(defaultCountry->isChecked());
}

TEST(WindowCommands, AreTheWindowsOwnAndMadeOnce)
{
    QWidget window;
    // The id 168 becomes the bar's object name, the same way command ids name actions.
    QMenuBar* bar = CreateWindowMenuBar(&window, 168);
    EXPECT_EQ(bar->parent(), &window);
    EXPECT_EQ(bar->objectName(), QStringLiteral("168"));
    EXPECT_FALSE(bar->isNativeMenuBar());
    QMenu* file = bar->addMenu(QStringLiteral("&File"));

    // The text, including the tab and shortcut, is stored exactly as given.
    QAction* print = AddCommandAction(&window, file, 32934, QStringLiteral("&Print\tCtrl+P"));
    EXPECT_EQ(print->parent(), &window);
    EXPECT_EQ(CommandIdOf(print), 32934);
    EXPECT_EQ(print->objectName(), QStringLiteral("32934"));
    EXPECT_EQ(print->text(), QStringLiteral("&Print\tCtrl+P"));
    EXPECT_EQ(file->actions(), QList<QAction*>({print}));
    EXPECT_EQ(FindMenuContainingId(bar, 32934), file);
    // FindCommandAction looks up the window's command actions by id, and gives nullptr for an
    // unknown id or a null window.
    EXPECT_EQ(FindCommandAction(&window, 32934), print);
    EXPECT_EQ(FindCommandAction(&window, 32935), nullptr);
    EXPECT_EQ(FindCommandAction(nullptr, 32934), nullptr);

    QSignalSpy triggered(print, &QAction::triggered);
    // Adding an existing id with a null menu returns the existing action and only changes its
    // text.
    EXPECT_EQ(AddCommandAction(&window, nullptr, 32934, QStringLiteral("&Print Again")), print);
    EXPECT_EQ(print->text(), QStringLiteral("&Print Again"));
    EXPECT_EQ(file->actions(), QList<QAction*>({print})) << "stays where it was";
    print->trigger();
    EXPECT_EQ(triggered.count(), 1) << "keeps its connections";

    QWidget child(&window);
    (new QAction(&child))->setObjectName(QStringLiteral("32936"));
    EXPECT_EQ(FindCommandAction(&window, 32936), nullptr) << "a control's own action is no command of the window";
}

} // namespace
