#pragma once
// The one place where the program's popup menus run, returning the command
// chosen rather than sending it. The real menu runs its own loop
// (QMenu::exec); tests install a handler that answers instead.
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

struct PopupMenuRequest {
    QMenu* menu = nullptr;
    QPoint globalPos;
    QWidget* owner = nullptr;
};

class PopupMenuSeam {
public:
    // Returns the command id chosen, 0 for none. Empty: the real menu again.
    using Handler = std::function<int(const PopupMenuRequest&)>;
    static void SetHandler(Handler handler);
};

// Shows the menu at the point (screen coordinates) and returns the command id
// (CommandIdOf) of the item chosen; 0 when the menu was closed without a
// choice. An answer that names no enabled item of the menu counts as none,
// as a greyed item cannot be chosen.
int TrackPopupMenu(QMenu& menu, const QPoint& globalPos, QWidget* owner);

// A test's answers to the popup menus: installed for the object's lifetime,
// answers taken in order (0 when none is left), each menu recorded as it
// was shown.
class PopupMenuScript {
public:
    struct Item {
        int id = 0;
        QString text;
        bool enabled = false;
    };
    struct Shown {
        QString name;  // the menu's objectName (its resource id)
        QPoint globalPos;
        QList<Item> items;  // separators left out
        // The item with the id; a default item (id 0) when none.
        Item Find(int id) const;
    };

    PopupMenuScript();
    ~PopupMenuScript();
    PopupMenuScript(const PopupMenuScript&) = delete;
    PopupMenuScript& operator=(const PopupMenuScript&) = delete;

    void Answer(int commandId) { m_answers.append(commandId); }
    const QList<Shown>& Menus() const { return m_menus; }

private:
    QList<int> m_answers;
    QList<Shown> m_menus;
};
