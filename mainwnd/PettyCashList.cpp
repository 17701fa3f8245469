/*
 * Makes the tree widget a flat list of rows whose cells the view never edits. User scrolls, clicks
 * and wheel turns post an end-of-edit message to the owner window, and Enter and double clicks
 * post a begin-edit message. Each row keeps its id in the first column's user-role data. Keys and
 * context menus become signals, and the viewport shows a tip for clipped cell text.
 */
#include "mainwnd/PettyCashList.h"

#include "mainwnd/PelkoraDlg.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Only these modifiers count when keys are matched, so the keypad flag does not stop keypad Enter
// or a bare Delete from matching.
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

CPettyCashList::CPettyCashList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are edited by the main window's own editor, never by the view's delegates.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user can drag columns into a new order, so a column's place on screen can differ from
    // its logical index.
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Scrolling by the user ends an edit; scrolling by the program (a cell
    // brought into view for its edit) does not.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { PostEndEdit(); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { PostEndEdit(); });
}

void CPettyCashList::SetOwner(CPelkoraDlg* owner) { m_owner = owner; }

int CPettyCashList::GetFocusedItem() const
{
    QTreeWidgetItem* row = currentItem();
    return row ? indexOfTopLevelItem(row) : -1;
}

DWORD CPettyCashList::RowId(const QTreeWidgetItem* row)
{
    // A null row or a row without stored data reads as id 0, so id 0 cannot be told apart from a
    // missing id.
    return row ? DWORD(row->data(0, Qt::UserRole).toUInt()) : 0;
}

void CPettyCashList::SetRowId(QTreeWidgetItem* row, DWORD id)
{
    if (row)
        row->setData(0, Qt::UserRole, uint(id));
}

int CPettyCashList::FindRow(DWORD id) const
{
    // A linear search over the top-level rows; if ids repeat, the first match wins.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (RowId(topLevelItem(i)) == id)
            return i;
    }
    return -1;
}

QRect CPettyCashList::CellRect(int row, int column) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    // topLevelItem gives null for a row out of range, so a bad row and a bad column both yield an
    // empty rectangle.
    if (!item || column < 0 || column >= columnCount())
        return {};
    return visualRect(indexFromItem(item, column));
}

void CPettyCashList::EnsureCellVisible(int row, int column)
{
    // A column of -1, which Enter posts, is treated as column 0 so that the row still scrolls into
    // view.
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollTo(indexFromItem(item, std::max(column, 0)), QAbstractItemView::EnsureVisible);
}

void CPettyCashList::PostEndEdit()
{
    if (m_owner)
        m_owner->PostAppMessage(WM_APP_PETTY_END_EDIT);
}

void CPettyCashList::RequestMenuFromKeyboard()
{
    const int row = GetFocusedItem();
    QPoint at(0, 0);
    if (row >= 0) {
        // Beside the focused row, below its first visible column.
        const QRect r = visualItemRect(topLevelItem(row));
        // Example: a row rectangle at x 0 with height 20 puts the menu at x 10 on the row's bottom
        // edge, in viewport coordinates.
        at = QPoint(r.left() + r.height() / 2, r.bottom());
    }
    // With no focused row, the menu opens at the viewport's top-left corner with row -1; keyboard
    // requests always pass column -1.
    emit itemMenuRequested(viewport()->mapToGlobal(at), row, -1, true);
}

void CPettyCashList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kModifierKeys;
    if (IsEnter(key)) {
        if (m_owner)
            m_owner->PostAppMessage(WM_APP_PETTY_BEGIN_EDIT, GetFocusedItem(), -1);
        event->accept();
        return;
    }
    // These keys are accepted so that neither the view nor the parent window acts on them.
    if (key == Qt::Key_Escape || (key == Qt::Key_C && modifiers == Qt::ControlModifier)) {
        event->accept();
        return;
    }
    // Only the bare keys delete; Shift+Delete and similar combinations fall through to the view.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && modifiers == Qt::NoModifier) {
        event->accept();
        emit deleteRequested();
        return;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        RequestMenuFromKeyboard();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CPettyCashList::mousePressEvent(QMouseEvent* event)
{
    // The end of the edit is posted, so it runs after this press has been handled.
    PostEndEdit();
    QTreeWidget::mousePressEvent(event);
}

void CPettyCashList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view may treat the double click as a press (which posts the end of
    // an edit); the edit is begun through the queue after that.
    QTreeWidget::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_owner && event->button() == Qt::LeftButton)
        m_owner->PostAppMessage(WM_APP_PETTY_BEGIN_EDIT, index.row(), index.column());
}

void CPettyCashList::wheelEvent(QWheelEvent* event)
{
    PostEndEdit();
    QTreeWidget::wheelEvent(event);
}

void CPettyCashList::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        RequestMenuFromKeyboard();
        return;
    }
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // A click outside any cell reports -1 for both row and column.
    emit itemMenuRequested(event->globalPos(), index.isValid() ? index.row() : -1,
                           index.isValid() ? index.column() : -1, false);
}

void CPettyCashList::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    emit focusLost();
}

bool CPettyCashList::viewportEvent(QEvent* event)
{
    // A cell too narrow for its text shows the whole text as a tip.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = visualRect(index);
        // Example: a focus-frame margin of 2 gives 2*(2+1) = 6 pixels of padding, so text that
        // fits only without that padding still gets a tip.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        if (index.isValid() && !text.isEmpty() && fontMetrics().horizontalAdvance(text) + margin > cell.width())
            QToolTip::showText(help->globalPos(), text, viewport(), cell);
        else
            QToolTip::hideText();
        // Tooltip events stop here in every case, so the base view never shows a tip of its own.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
