/*
 * Drives the in-place editor. Create builds a hidden line edit and an editable combo on the list's
 * viewport and filters their events. Begin picks one of the two, loads its text, limit and caret,
 * and shows it over the cell. Finish reads the text back and empties the editor. While an edit is
 * active, the filter turns Escape, Enter, Tab and a loss of focus into EndPettyCellEdit calls on
 * the owner.
 */
#include "mainwnd/PettyCellEditor.h"

#include "mainwnd/PelkoraDlg.h"
#include "mainwnd/PettyCashList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyle>

namespace {

constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The base, window and button roles all get the colour so that the edit field and the combo's
// frame and button match; auto-fill makes the colour paint.
void SetBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

PettyCellEditor::PettyCellEditor(CPelkoraDlg* owner, CPettyCashList* list, QObject* parent)
    : QObject(parent), m_owner(owner), m_list(list)
{
}

PettyCellEditor::~PettyCellEditor() { Detach(); }

BOOL PettyCellEditor::Create()
{
    if (!m_list)
        return FALSE;
    if (m_edit && m_combo)
        return TRUE;
    QWidget* viewport = m_list->viewport();

    m_edit = new QLineEdit(viewport);
    m_edit->setObjectName(QStringLiteral("PettyCellEdit"));
    m_edit->hide();
    SetBackground(m_edit, kBackground);

    m_combo = new QComboBox(viewport);
    m_combo->setObjectName(QStringLiteral("PettyCellCombo"));
    m_combo->setEditable(true);
    // Enter commits the cell; it never adds the typed name to the drop-down list.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->hide();
    SetBackground(m_combo, kBackground);
    SetBackground(m_combo->lineEdit(), kBackground);

    // The combo's inner line edit is watched too, because it receives the keys and focus while the
    // user types.
    for (QObject* o : {static_cast<QObject*>(m_edit.data()), static_cast<QObject*>(m_combo.data()),
                       static_cast<QObject*>(m_combo->lineEdit())})
        o->installEventFilter(this);
    return TRUE;
}

void PettyCellEditor::Detach()
{
    for (QObject* o : {static_cast<QObject*>(m_edit.data()), static_cast<QObject*>(m_combo.data())}) {
        if (o)
            o->removeEventFilter(this);
    }
    if (m_combo && m_combo->lineEdit())
        m_combo->lineEdit()->removeEventFilter(this);
    // With no owner, eventFilter passes every event through even while the widgets remain.
    m_owner = nullptr;
    m_active = false;
}

QWidget* PettyCellEditor::Widget() const
{
    switch (m_type) {
    case TypeEdit:
        return m_edit;
    case TypeCombo:
        return m_combo;
    default:
        return nullptr;
    }
}

void PettyCellEditor::Begin(int type, DWORD rowId, int columnId, const QRect& cell, const QString& text, int limit,
                            int caret, const QStringList& users)
{
    m_type = type;
    m_rowId = rowId;
    m_columnId = columnId;
    QLineEdit* edit = nullptr;
    if (type == TypeCombo && m_combo) {
        // Blocking the combo's signals means clearing and refilling it emits no change
        // notifications during setup.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(users);
        // If the text is not among the users, the index is -1 and no item is selected; the edit
        // text is set below.
        m_combo->setCurrentIndex(m_combo->findText(text, Qt::MatchExactly));
        // The drop-down list shows whole names however narrow the cell is.
        QAbstractItemView* view = m_combo->view();
        const int frame = 2 * view->frameWidth();
        const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        // The minimum width is the widest name plus both frame edges and a scroll bar; an empty
        // user list removes the minimum.
        view->setMinimumWidth(users.isEmpty() ? 0 : view->sizeHintForColumn(0) + frame + scrollBar);
        edit = m_combo->lineEdit();
    } else if (m_edit) {
        // A non-combo type, or a combo not yet created, falls back to the edit box, and m_type is
        // corrected so that Widget and Finish agree.
        m_type = TypeEdit;
        edit = m_edit;
    }
    QWidget* w = Widget();
    if (!w || !edit)
        return;
    edit->setMaxLength(limit);
    edit->setText(text);
    const int length = int(edit->text().size());
    edit->setCursorPosition(length);
    // The caret is clamped to the text. Example: a 5-character text with caret 2 selects 3
    // characters backward from the end, leaving the caret at 2.
    edit->cursorBackward(true, length - std::clamp(caret, 0, length));
    w->setGeometry(cell);
    m_active = true;
    w->show();
    w->raise();
    w->setFocus(Qt::OtherFocusReason);
}

QString PettyCellEditor::Finish()
{
    QString text;
    QWidget* w = Widget();
    if (m_type == TypeCombo && m_combo)
        text = m_combo->currentText();
    else if (m_edit)
        text = m_edit->text();
    // The editor is marked inactive before hiding, so the filter ignores the focus-out that the
    // hide causes instead of ending the edit again.
    m_active = false;
    if (w) {
        // The list keeps the focus the editor had, rather than the next
        // control of the window taking it when the editor is hidden.
        QWidget* focus = QApplication::focusWidget();
        if (m_list && focus && (focus == w || w->isAncestorOf(focus)))
            m_list->setFocus(Qt::OtherFocusReason);
        w->hide();
    }
    if (m_edit)
        m_edit->clear();
    if (m_combo) {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->setEditText(QString());
    }
    // TypeNone makes Widget return null until the next Begin.
    m_type = TypeNone;
    return text;
}

bool PettyCellEditor::IsEditorWidget(const QObject* o) const
{
    return o && (o == m_edit || o == m_combo || (m_combo && o == m_combo->lineEdit()));
}

bool PettyCellEditor::IsWithinCombo(const QWidget* w) const
{
    if (!w || !m_combo)
        return false;
    if (w == m_combo || m_combo->isAncestorOf(w))
        return true;
    // The drop-down list lives in a popup window of its own.
    const QAbstractItemView* view = m_combo->view();
    // The popup's top-level window also counts, because focus may land there rather than on the
    // view itself.
    return view && (w == view || view->isAncestorOf(w) || w == view->window());
}

bool PettyCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Events pass through untouched when the editor is detached, between edits, or when they
    // belong to other widgets.
    if (!m_owner || !m_active || !IsEditorWidget(watched))
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & kModifierKeys;
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Cancel:
            m_owner->EndPettyCellEdit(TRUE, TRUE);
            return true;
        case Qt::Key_Pause:
            // Ctrl+Break, as far as the keyboard tells it apart.
            if (modifiers & Qt::ControlModifier) {
                m_owner->EndPettyCellEdit(TRUE, TRUE);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_owner->EndPettyCellEdit(TRUE, FALSE);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            PETTY_NEXT_CELL next;
            // Shift+Tab usually arrives as Backtab; the Shift check also covers a plain Tab
            // reported with Shift held.
            next.direction = key->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier) ? 0 : 1;
            next.rowId = m_rowId;
            next.columnId = m_columnId;
            // The cell is committed before the move is posted, so the next cell is chosen after
            // the commit has run.
            m_owner->EndPettyCellEdit(FALSE, FALSE);
            m_owner->PostAppMessage(WM_APP_PETTY_NEXT_CELL, 0, 0, QVariant::fromValue(next));
            return true;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // The combo box's own drop-down list taking the keys is no end of the edit.
        if (m_type == TypeCombo &&
            (focus->reason() == Qt::PopupFocusReason || IsWithinCombo(QApplication::focusWidget())))
            return QObject::eventFilter(watched, event);
        m_owner->EndPettyCellEdit(FALSE, FALSE);
    }
    // Focus events are always passed on, so the widget still handles its own loss of focus.
    return QObject::eventFilter(watched, event);
}
