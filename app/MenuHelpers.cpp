/*
 * Links QActions to numeric command ids and walks menu trees by those ids. An action's id comes
 * from its data or else its object name. AddCommandAction reuses a window's direct-child action of
 * that name or creates one tagged with the id. ConnectPopupCommandUpdates hooks each submenu's
 * aboutToShow to UpdatePopupCommandUI, which lets a window that is a CCmdUpdateTarget update each
 * command action through a CCmdUI.
 */
#include "app/MenuHelpers.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {
// Marks a submenu whose aboutToShow is already connected.
constexpr char kConnectedProperty[] = "_pelkora_cmdui_connected";
}

int CommandIdOf(const QAction* action)
{
    // Separators and submenu entries have no id, so they give 0.
    if (!action || action->isSeparator() || action->menu())
        return 0;
    bool ok = false;
    const int fromData = action->data().toInt(&ok);
    // Integer data wins. Otherwise a decimal object name is used: data "abc" with name "40" gives
    // 40, and name "12a" gives 0.
    if (ok && action->data().isValid())
        return fromData;
    const int fromName = action->objectName().toInt(&ok, 10);
    return ok ? fromName : 0;
}

QAction* FindCommandAction(const QObject* window, int id)
{
    // Only direct children are searched, so actions parented elsewhere are not found.
    return window ? window->findChild<QAction*>(QString::number(id), Qt::FindDirectChildrenOnly) : nullptr;
}

QAction* AddCommandAction(QWidget* window, QWidget* menu, int id, const QString& text)
{
    QAction* action = FindCommandAction(window, id);
    // A second call with the same id updates the text of the existing action and adds that action
    // to the given menu.
    if (!action) {
        action = new QAction(window);
        action->setObjectName(QString::number(id));
        action->setData(id);
    }
    action->setText(text);
    if (menu)
        menu->addAction(action);
    return action;
}

QMenuBar* CreateWindowMenuBar(QWidget* window, int menuId)
{
    auto* menuBar = new QMenuBar(window);
    menuBar->setObjectName(QString::number(menuId));
    menuBar->setNativeMenuBar(false);
    return menuBar;
}

int FindSubMenuPosition(QWidget* menu, QMenu* subMenu)
{
    if (!menu || !subMenu)
        return -1;
    const QList<QAction*> items = menu->actions();
    // The position counts every action, separators included.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->menu() == subMenu)
            return int(i);
    }
    return -1;
}

QWidget* FindMenuContainingId(QWidget* menu, int id)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> items = menu->actions();
    // Depth-first: the first matching menu in item order is returned, which may be a nested
    // submenu.
    for (QAction* a : items) {
        if (QMenu* sub = a->menu()) {
            if (QWidget* found = FindMenuContainingId(sub, id))
                return found;
        } else if (!a->isSeparator() && CommandIdOf(a) == id) {
            return menu;
        }
    }
    return nullptr;
}

int UncheckAllMenuItems(QWidget* menu, int depth)
{
    if (!menu)
        return 0;
    int cleared = 0;
    const QList<QAction*> items = menu->actions();
    for (QAction* a : items) {
        if (QMenu* sub = a->menu()) {
            // Depth 0 clears only this menu, and depth 1 also clears its direct submenus. The
            // count sums the unchecked items at every level.
            if (depth > 0)
                cleared += UncheckAllMenuItems(sub, depth - 1);
        } else if (a->isCheckable() && a->isChecked()) {
            a->setChecked(false);
            ++cleared;
        }
    }
    return cleared;
}

BOOL MenuContainsSubMenu(QWidget* menu, QMenu* popup)
{
    if (!menu || !popup)
        return FALSE;
    // The menu itself counts as containing itself.
    if (menu == popup)
        return TRUE;
    const QList<QAction*> items = menu->actions();
    for (QAction* a : items) {
        if (QMenu* sub = a->menu(); sub && MenuContainsSubMenu(sub, popup))
            return TRUE;
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL on) { m_action->setEnabled(on != FALSE); }

void CCmdUI::SetCheck(int check)
{
    m_action->setCheckable(true);
    // Any nonzero check value, such as 2, shows as checked, and the action becomes checkable even
    // if it was not.
    m_action->setChecked(check != 0);
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const QString& text) { m_action->setText(text); }

void UpdatePopupCommandUI(QWidget* window, QMenu* popup, int index, BOOL isSystemMenu)
{
    Q_UNUSED(index);
    // System menus, windows that are not update targets and null popups are skipped. The index is
    // not used.
    auto* target = dynamic_cast<CCmdUpdateTarget*>(window);
    if (isSystemMenu || !target || !popup)
        return;
    const QList<QAction*> items = popup->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int id = CommandIdOf(items[i]);
        if (id == 0)
            continue;
        CCmdUI cmdUI(items[i], id, int(i));
        target->OnUpdateCmdUI(cmdUI);
    }
}

void ConnectPopupCommandUpdates(QWidget* window, QWidget* menu)
{
    if (!window || !menu)
        return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QMenu* sub = items[i]->menu();
        if (!sub)
            continue;
        // Connected once per popup, however often the window asks.
        if (!sub->property(kConnectedProperty).toBool()) {
            sub->setProperty(kConnectedProperty, true);
            const int position = int(i);
            // The connection's context is the window, so Qt drops it when the window is destroyed.
            // The position is captured when the connection is made.
            QObject::connect(sub, &QMenu::aboutToShow, window,
                             [window, sub, position] { UpdatePopupCommandUI(window, sub, position, FALSE); });
        }
        // Recursion runs on every call, even into popups that are already connected, so newly
        // nested popups get connected too.
        ConnectPopupCommandUpdates(window, sub);
    }
}
