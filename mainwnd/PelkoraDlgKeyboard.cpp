// The main window's keyboard rules: Enter as Tab and Up and Down between the
// count rows, the accelerator tables 134 and 135, Enter in the Counted-By
// combo, and Escape, which never closes the window.
//
// The rules see each key before the control that has the focus does, so an
// accelerator wins over a control's own use of the key (Ctrl+Backspace in a
// count field clears the sheet instead of deleting a word). The window
// watches the application's events while it is open, because a watcher on
// the window alone would see a key only after its controls have ignored it.
#include "mainwnd/PelkoraDlg.h"

#include "app/PelkoraApp.h"
#include "mainwnd/MainWndIds.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

#include <iterator>

namespace {

struct ACCEL {
    Qt::KeyboardModifiers modifiers;
    int key;
    int command;
};

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Table 134, in force everywhere in the window. A key matches only with
// exactly its modifiers: Ctrl+Shift+P is not Ctrl+P.
const ACCEL kAccel134[] = {
    {kCtrl, Qt::Key_N, ID_ACCEL_ADD_PETTY_CASH_ITEM},
    {kCtrl, Qt::Key_Return, ID_FILE_DONE},
    {kCtrl, Qt::Key_R, ID_ACCEL_RESTORE_LAST_COUNT},
    {kCtrlShift, Qt::Key_P, ID_REPORTS_PREVIOUS_COUNTS},
    {kCtrl, Qt::Key_P, ID_REPORTS_CASH_COUNT_REPORT},
    {kCtrl, Qt::Key_Backspace, ID_ACCEL_CLEAR_CASH_COUNT},
    {kCtrl, Qt::Key_K, ID_EDIT_PREFERENCES},
    {kAlt, Qt::Key_F1, ID_HELP_VIDEO_TUTORIAL},
};

// Table 135, in force while the petty-cash list has the focus.
const ACCEL kAccel135[] = {
    {kCtrl, Qt::Key_A, ID_ACCEL_SELECT_ALL_PETTY_CASH},
};

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

bool CPelkoraDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (OnDragEvent(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress && !m_destroyed) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Keys of this window only: not of its popups (an open combo list,
        // a menu) and not of other windows (message boxes).
        if (target && target->window() == this && PreTranslateMessage(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CDialog::eventFilter(watched, event);
}

// A key reaches the rules once for each control it passes on its way up to
// the window; the rules depend only on where the focus is, and each one that
// acts uses the key up, so passing them again changes nothing.
BOOL CPelkoraDlg::PreTranslateMessage(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    // The menu bar's keyboard mode has the keys to itself.
    if (focus && focus == m_menuBar)
        return FALSE;

    const _APP_SETTINGS& opts = m_app.Settings().opts;
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kModifierKeys;
    const bool enter = IsEnter(key);
    const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();

    if (enter && modifiers == Qt::NoModifier && opts.EnterAsTab) {
        const int row = CountRowOf(focus);
        if (row >= 0) {
            for (int next = row + 1; next < int(rows.size()); ++next) {
                if (IsEligibleRow(next)) {
                    FocusCountRow(next);
                    return TRUE;
                }
            }
            // After the last row Enter goes on to the name of who counted, and
            // does not press "&DONE" on its way.
            if (m_countedBy) {
                m_countedBy->setFocus(Qt::TabFocusReason);
                if (QLineEdit* edit = m_countedBy->lineEdit())
                    edit->selectAll();
            }
            return TRUE;
        }
    }

    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        const int row = CountRowOf(focus);
        if (row >= 0) {
            const int step = key == Qt::Key_Up ? -1 : 1;
            for (int next = row + step; next >= 0 && next < int(rows.size()); next += step) {
                if (IsEligibleRow(next)) {
                    FocusCountRow(next);
                    return TRUE;
                }
            }
        }
    }

    if (TranslateAccelerator(134, event))
        return TRUE;
    // Table 135 is the list's own: in its cell editor Ctrl+A selects the editor's text.
    if (focus && m_pettyList && (focus == m_pettyList || focus == m_pettyList->viewport()) &&
        TranslateAccelerator(135, event))
        return TRUE;

    if (enter && IsInCountedBy(focus)) {
        // A name is required: Enter in an empty combo does nothing.
        if (m_countedBy->currentText().trimmed().isEmpty() && opts.CountedByCheck == 2)
            return TRUE;
        auto* done = findChild<QPushButton*>(QString::number(IDC_DONE), Qt::FindDirectChildrenOnly);
        if (done && done->isEnabled() && done->isVisible())
            done->click();
        return TRUE;
    }

    // Escape never closes the window, and Enter as Tab never presses the
    // default button; the petty-cash list uses both keys itself.
    if ((key == Qt::Key_Escape || (enter && opts.EnterAsTab)) && !IsInPettyList(focus))
        return TRUE;

    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        OnHelpInfo();
        return TRUE;
    }
    return FALSE;
}

BOOL CPelkoraDlg::TranslateAccelerator(int table, const QKeyEvent* event)
{
    const ACCEL* begin = table == 134 ? std::begin(kAccel134) : std::begin(kAccel135);
    const ACCEL* end = table == 134 ? std::end(kAccel134) : std::end(kAccel135);
    const int key = IsEnter(event->key()) ? int(Qt::Key_Return) : event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kModifierKeys;
    for (const ACCEL* a = begin; a != end; ++a) {
        if (a->key == key && a->modifiers == modifiers) {
            // A disabled command uses the key up all the same.
            RunCommand(a->command);
            return TRUE;
        }
    }
    return FALSE;
}

void CPelkoraDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys the rules let through reach the window when no control took them.
    // Escape would close the dialog; Enter from the petty-cash list is the
    // list's and must not press "&DONE".
    if (event->key() == Qt::Key_Escape || (IsEnter(event->key()) && IsInPettyList(focusWidget()))) {
        event->accept();
        return;
    }
    CDialog::keyPressEvent(event);
}

int CPelkoraDlg::CountRowOf(const QWidget* w) const
{
    if (!w)
        return -1;
    const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].wnd[_DENOM_GUI_ITEM::WndCount] == w)
            return int(i);
    }
    return -1;
}

bool CPelkoraDlg::IsEligibleRow(int row) const
{
    const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();
    if (row < 0 || row >= int(rows.size()))
        return false;
    const auto* edit = qobject_cast<const QLineEdit*>(rows[row].wnd[_DENOM_GUI_ITEM::WndCount].data());
    if (!edit)
        return false;
    const bool rare = (rows[row].flgs & _DENOM_ITEM::FlagRare) != 0;
    return !(rare && m_app.Settings().opts.SkipRareDenoms && edit->text().isEmpty());
}

void CPelkoraDlg::FocusCountRow(int row)
{
    auto* edit = qobject_cast<QLineEdit*>(m_app.Currency().Rows()[row].wnd[_DENOM_GUI_ITEM::WndCount].data());
    if (!edit)
        return;
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
}

bool CPelkoraDlg::IsInPettyList(const QWidget* w) const
{
    return w && m_pettyList && (w == m_pettyList || m_pettyList->isAncestorOf(w));
}

bool CPelkoraDlg::IsInCountedBy(const QWidget* w) const
{
    return w && m_countedBy && (w == m_countedBy || m_countedBy->isAncestorOf(w));
}
