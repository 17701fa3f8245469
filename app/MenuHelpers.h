#pragma once
// Helpers over the program's menus. A menu is a QMenuBar or a QMenu; its
// items are its actions, counted with separators; an item's command id is the
// action's data (an integer), else its objectName read as a decimal number.
#include "foundation/WinTypes.h"

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

// The command id of an item; 0 for separators, submenus and unnamed items.
int CommandIdOf(const QAction* action);

// The window's command with the id; null when it has none.
QAction* FindCommandAction(const QObject* window, int id);
// The window's command for id, made on first use with the id as its name
// and data; it takes text, and is added to menu (a menu bar or a menu) unless
// menu is null. A text's part after a tab names the command's key: shown in
// the menu only, the window handles the key itself. A command made before
// keeps its connections and its place in other menus.
QAction* AddCommandAction(QWidget* window, QWidget* menu, int id, const QString& text);
// The window's menu bar, named with the menu's id, drawn inside the window on
// every desktop; its popups are added by the caller.
QMenuBar* CreateWindowMenuBar(QWidget* window, int menuId);

// Position of the item whose submenu is subMenu; -1 when none or on bad input.
int FindSubMenuPosition(QWidget* menu, QMenu* subMenu);
// Depth first through the submenus: the (sub)menu holding an item with the
// command id; null when none.
QWidget* FindMenuContainingId(QWidget* menu, int id);
// Clears every check mark, going into submenus while depth is above 0 (one
// less each level); how many were cleared.
int UncheckAllMenuItems(QWidget* menu, int depth);
// TRUE when popup is the menu itself or a submenu at any depth.
BOOL MenuContainsSubMenu(QWidget* menu, QMenu* popup);

// What a command-update handler sets on one item.
class CCmdUI {
public:
    CCmdUI(QAction* action, int id, int index) : m_action(action), m_nID(id), m_nIndex(index) {}
    void Enable(BOOL on = TRUE);
    void SetCheck(int check = 1);
    void SetRadio(BOOL on = TRUE);
    void SetText(const QString& text);

    QAction* Action() const { return m_action; }
    int Id() const { return m_nID; }
    int Index() const { return m_nIndex; }

private:
    QAction* m_action;
    int m_nID;
    int m_nIndex;
};

// A window that keeps its menu items' states up to date: TRUE when it has a
// handler for the item's command (and ran it).
class CCmdUpdateTarget {
public:
    virtual ~CCmdUpdateTarget() = default;
    virtual BOOL OnUpdateCmdUI(CCmdUI& cmdUI) = 0;
};

// Runs the window's command-update handlers for each plain item of the popup
// (separators and submenus are left alone; an item without a handler keeps
// its state). Nothing for the system menu or a window that keeps no states.
void UpdatePopupCommandUI(QWidget* window, QMenu* popup, int index, BOOL isSystemMenu);
// Makes every popup under menu (a menu bar or a menu) run
// UpdatePopupCommandUI for window each time it is about to show.
void ConnectPopupCommandUpdates(QWidget* window, QWidget* menu);
