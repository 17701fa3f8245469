#pragma once
// The in-place editor of the petty-cash list: an edit box for the names and
// amounts and an editable combo box of the Counted-By users, both living on
// the list's viewport and shown over the cell being edited.
//
// The editor sees Tab, Enter and Escape before Qt's focus chain does and
// hands them to the main window: Escape (or Ctrl+Break) cancels, Enter
// commits, Tab commits and posts WM_APP_PETTY_NEXT_CELL. Losing the focus
// commits, unless the focus only moved within the combo box (to its edit or
// its drop-down list).
#include "foundation/WinTypes.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class CPelkoraDlg;
class CPettyCashList;
class QWidget;

// The data of WM_APP_PETTY_NEXT_CELL: where Tab left the edit.
struct PETTY_NEXT_CELL {
    int direction = 1;  // 1 the next column, 0 the previous one
    DWORD rowId = 0;
    int columnId = -1;
};
Q_DECLARE_METATYPE(PETTY_NEXT_CELL)

class PettyCellEditor : public QObject {
    Q_OBJECT

public:
    enum : int { TypeNone = 0, TypeEdit = 1, TypeCombo = 2 };

    // The editor's background.
    static inline const QColor kBackground = QColor(246, 245, 156);

    PettyCellEditor(CPelkoraDlg* owner, CPettyCashList* list, QObject* parent = nullptr);
    ~PettyCellEditor() override;

    // Creates the edit box and the combo box on the list's viewport, hidden.
    BOOL Create();
    // Stops watching the editor's keys and focus and forgets the window; the
    // widgets go with the list.
    void Detach();

    // Shows the editor of the type over the cell with the text, limited to
    // limit characters, and gives it the focus. The text from caret to its
    // end is selected, the caret standing at caret, so that typing replaces
    // it. users fills the combo box's list.
    void Begin(int type, DWORD rowId, int columnId, const QRect& cell, const QString& text, int limit, int caret,
               const QStringList& users = {});
    // Hides and empties the editor and returns the text it held. The focus,
    // when the editor had it, goes to the list.
    QString Finish();

    bool IsActive() const { return m_active; }
    int Type() const { return m_type; }
    DWORD RowId() const { return m_rowId; }
    int ColumnId() const { return m_columnId; }
    QLineEdit* EditBox() const { return m_edit; }
    QComboBox* ComboBox() const { return m_combo; }
    // The widget shown for the current type, or null.
    QWidget* Widget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsEditorWidget(const QObject* o) const;
    // TRUE when the widget is the combo box, its edit or its drop-down list.
    bool IsWithinCombo(const QWidget* w) const;

    CPelkoraDlg* m_owner;
    QPointer<CPettyCashList> m_list;
    QPointer<QLineEdit> m_edit;
    QPointer<QComboBox> m_combo;
    bool m_active = false;
    int m_type = TypeNone;
    DWORD m_rowId = 0;
    int m_columnId = -1;
};
