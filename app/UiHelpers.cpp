/*
 * Fills, selects and reads dialog controls found by their numeric object name, and turns screen
 * and URL data into what dialogs use. Each dialog-and-id overload resolves the control through
 * FindControl and forwards to the widget overload, so a missing control and a null pointer both
 * give FALSE.
 */
#include "app/UiHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QSysInfo>
#include <QUrl>

namespace {

template <typename W>
W* FindControl(QWidget* dialog, int id)
{
    // Null for a null dialog, or when no descendant of type W has that name.
    return dialog ? dialog->findChild<W*>(QString::number(id)) : nullptr;
}

} // namespace

BOOL FillComboBox(QComboBox* combo, std::span<const COMBO_ROW> rows, DWORD key, BOOL selectFirst)
{
    if (!combo)
        return FALSE;
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    for (const COMBO_ROW& row : rows) {
        combo->addItem(row.text, QVariant::fromValue<uint>(row.data));
        // A later row with the same data overrides an earlier one: rows with data 5, 7, 5 and key
        // 5 select index 2.
        if (row.data == key)
            selected = combo->count() - 1;
    }
    if (selected < 0 && selectFirst && combo->count() > 0)
        selected = 0;
    // Also needed when nothing is chosen: the first item added became current.
    combo->setCurrentIndex(selected);
    return TRUE;
}

BOOL FillComboBox(QWidget* dialog, int comboId, std::span<const COMBO_ROW> rows, DWORD key, BOOL selectFirst)
{
    return FillComboBox(FindControl<QComboBox>(dialog, comboId), rows, key, selectFirst);
}

BOOL SelectComboItemByData(QComboBox* combo, DWORD data)
{
    if (!combo)
        return FALSE;
    const QSignalBlocker blocker(combo);
    // DWORD(-1) is 0xFFFFFFFF, so an item with that data can never be selected by this call; the
    // value empties the selection instead.
    if (data == DWORD(-1)) {
        combo->setCurrentIndex(-1);
        return TRUE;
    }
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i, Qt::UserRole);
        if (v.isValid() && v.toUInt() == data) {
            combo->setCurrentIndex(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL SelectComboItemByData(QWidget* dialog, int comboId, DWORD data)
{
    return SelectComboItemByData(FindControl<QComboBox>(dialog, comboId), data);
}

int FindListItemByState(const QAbstractItemView* list, UINT stateBits)
{
    if (!list || !list->model())
        return -1;
    const QAbstractItemModel* model = list->model();
    const QModelIndex root = list->rootIndex();
    const QItemSelectionModel* selection = list->selectionModel();
    const QModelIndex current = list->currentIndex();
    const int rows = model->rowCount(root);
    for (int row = 0; row < rows; ++row) {
        UINT state = 0;
        // An item counts as focused only when the current index lies in this view's root and on
        // this row; any column of the row will do.
        if (current.isValid() && current.parent() == root && current.row() == row)
            state |= LVIS_FOCUSED;
        if (selection && selection->rowIntersectsSelection(row, root))
            state |= LVIS_SELECTED;
        // Any shared bit matches: stateBits LVIS_FOCUSED|LVIS_SELECTED returns the first row that
        // is current or selected, and stateBits 0 never matches, giving -1.
        if (state & stateBits)
            return row;
    }
    return -1;
}

void SetEditTextAndCaret(QLineEdit* edit, const QString& text, int position)
{
    if (!edit)
        return;
    const QSignalBlocker blocker(edit);
    edit->setText(text);
    // The length is read back after setText, since the edit may have cut the text to its maximum
    // length.
    const int length = int(edit->text().size());
    edit->deselect();
    // Example: with text "abc", position 5 or -1 gives 3, and position 1 puts the caret after "a".
    edit->setCursorPosition(position < 0 || position > length ? length : position);
}

BOOL FocusFirstEnabled(QWidget* dialog, int idA, int idB)
{
    QWidget* a = FindControl<QWidget>(dialog, idA);
    if (!a)
        return FALSE;
    if (a->isEnabled()) {
        a->setFocus(Qt::OtherFocusReason);
        return TRUE;
    }
    QWidget* b = FindControl<QWidget>(dialog, idB);
    if (!b || !b->isEnabled())
        return FALSE;
    b->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

BOOL GetVirtualScreenRect(QRect& rect)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return FALSE;
    QRect r = primary->virtualGeometry();
    if (r.isEmpty())
        r = primary->availableGeometry();
    if (r.isEmpty())
        return FALSE;
    rect = r;
    return TRUE;
}

QString LocalFilePath(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0 &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return QString();
    QUrl here(url);
    // Without the host, toLocalFile gives the plain path rather than one that starts with
    // "//host".
    here.setHost(QString());
    return here.toLocalFile();
}
