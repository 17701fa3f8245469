#pragma once
// The petty-cash list of the main window (1046): one row per item, the row's
// data the item's row id. Editing happens in place, over a cell, through the
// main window's PettyCellEditor; the list only tells the window when to end
// or begin an edit:
// - a scroll, a mouse click or the wheel posts WM_APP_PETTY_END_EDIT;
// - Enter posts WM_APP_PETTY_BEGIN_EDIT with the focused row and -1, a
//   double click on a cell the same with the cell's row and column.
// Enter, Escape and Ctrl+C never go further than the list. Delete and
// Backspace ask to remove the selection, the Menu key and Shift+F10 (or a
// right click) ask for the item menu, and losing the focus is reported.
#include "foundation/WinTypes.h"

#include <QPoint>
#include <QTreeWidget>

class CPelkoraDlg;

class CPettyCashList : public QTreeWidget {
    Q_OBJECT

public:
    explicit CPettyCashList(QWidget* parent = nullptr);

    // The window that gets the list's messages; null detaches the list (the
    // window is going).
    void SetOwner(CPelkoraDlg* owner);

    // The index of the row that has the focus, or -1.
    int GetFocusedItem() const;

    // The row id kept in a row, and the index of the row with an id (-1 when none).
    static DWORD RowId(const QTreeWidgetItem* row);
    static void SetRowId(QTreeWidgetItem* row, DWORD id);
    int FindRow(DWORD id) const;

    // The rectangle of a cell in the viewport; empty when there is no such cell.
    QRect CellRect(int row, int column) const;
    // Scrolls so that the cell can be seen, across as well as down.
    void EnsureCellVisible(int row, int column);

signals:
    void deleteRequested();
    // row and column: the cell under a click (-1 when none); fromKeyboard:
    // the Menu key or Shift+F10, at globalPos beside the focused row.
    void itemMenuRequested(const QPoint& globalPos, int row, int column, bool fromKeyboard);
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void PostEndEdit();
    void RequestMenuFromKeyboard();

    CPelkoraDlg* m_owner = nullptr;
};
