/*
 * Runs each popup menu through one stored handler: when a handler is set it answers in place of
 * QMenu::exec, and either answer is then checked against the menu's enabled, visible items.
 * PopupMenuScript installs itself as that handler when built and clears it when destroyed,
 * recording each menu's non-separator items as they were shown.
 */
#include "app/PopupMenuSeam.h"

#include "app/MenuHelpers.h"

#include <QAction>
#include <QMenu>

namespace {

PopupMenuSeam::Handler& MenuHandler()
{
    static PopupMenuSeam::Handler handler;
    return handler;
}

bool HasEnabledItem(const QMenu& menu, int id)
{
    for (const QAction* action : menu.actions()) {
        if (CommandIdOf(action) == id && action->isEnabled() && action->isVisible())
            return true;
    }
    return false;
}

} // namespace

void PopupMenuSeam::SetHandler(Handler handler) { MenuHandler() = std::move(handler); }

int TrackPopupMenu(QMenu& menu, const QPoint& globalPos, QWidget* owner)
{
    int chosen = 0;
    if (const PopupMenuSeam::Handler& handler = MenuHandler())
        chosen = handler(PopupMenuRequest{&menu, globalPos, owner});
    else
        chosen = CommandIdOf(menu.exec(globalPos));
    // An answer of 0, or one naming no enabled and visible item, comes back as 0; a script
    // answering 7 where item 7 is greyed yields 0.
    return chosen != 0 && HasEnabledItem(menu, chosen) ? chosen : 0;
}

PopupMenuScript::Item PopupMenuScript::Shown::Find(int id) const
{
    for (const Item& item : items) {
        if (item.id == id)
            return item;
    }
    return Item();
}

PopupMenuScript::PopupMenuScript()
{
    PopupMenuSeam::SetHandler([this](const PopupMenuRequest& r) {
        Shown shown;
        shown.name = r.menu->objectName();
        shown.globalPos = r.globalPos;
        for (const QAction* action : r.menu->actions()) {
            if (!action->isSeparator())
                shown.items.append(Item{CommandIdOf(action), action->text(), action->isEnabled()});
        }
        m_menus.append(shown);
        return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
    });
}

PopupMenuScript::~PopupMenuScript() { PopupMenuSeam::SetHandler({}); }
