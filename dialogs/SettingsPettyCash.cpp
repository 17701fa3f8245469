/*
 * Runs the Petty Cash page, where the user chooses which list columns are shown and in what order,
 * using a Current list, a Removed list and move buttons. Every row's item data holds its column
 * id. FillLists splits the four known columns between the lists from a layout, the buttons move
 * rows between and within the lists, and Refresh re-enables the buttons and shows the note for the
 * focused list's selected column. OnInitDialog keeps a snapshot of the stored layout, OnApply
 * refuses an empty Current list, and OnOK writes the Current order back only when its ids differ
 * from the snapshot.
 */
#include "dialogs/SettingsPettyCash.h"

#include "app/MessageBoxSeam.h"
#include "app/UiHelpers.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "storage/AppSettings.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every column, in the order "Removed" lists the ones not shown.
constexpr int kAllColumns[] = {1, 2, 8, 4};

// Maps a column id to its note string; -1, which is also what Refresh passes when no list
// selection has the focus, means no note.
int NoteFor(int columnId)
{
    switch (columnId) {
    case 1: return IDS_NOTE_COL_ITEM;
    case 2: return IDS_NOTE_COL_DATE;
    case 4: return IDS_NOTE_COL_AMOUNT;
    case 8: return IDS_NOTE_COL_USER;
    default: return -1;
    }
}

// -1 for a row past the end; NoteFor and OnOK both treat it as no column.
int ColumnId(const QListWidget* list, int row)
{
    const QListWidgetItem* item = list->item(row);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Negative when nothing is selected; every caller tests for that before using the row.
int SelectedRow(const QListWidget* list) { return FindListItemByState(list, LVIS_SELECTED); }

void AppendColumn(QListWidget* list, int columnId)
{
    auto* item = new QListWidgetItem(GetPettyCashColumnTitle(columnId, TRUE));
    item->setData(Qt::UserRole, columnId);
    list->addItem(item);
}

void SelectRow(QListWidget* list, int row)
{
    // ClearAndSelect keeps a single selection and makes the row current, so SelectedRow finds it.
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    if (QListWidgetItem* item = list->item(row))
        list->scrollToItem(item);
}

QListWidget* MakeColumnList(QWidget* parent, int id)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::number(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    KeepSelectionVisible(list);
    int widest = 0;
    // The width fits the widest title of all columns, whichever list holds it, so the lists keep
    // their size as columns move between them.
    for (const int id : kAllColumns)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(GetPettyCashColumnTitle(id, TRUE)));
    list->setMinimumWidth(widest + 4 * list->frameWidth() + 24);
    // Six text lines tall, more than the four columns need.
    list->setMinimumHeight(list->fontMetrics().height() * 6);
    return list;
}

} // namespace

CSettingsPettyCash::CSettingsPettyCash(const EditedSettings& target, QWidget* parent)
    : CSettingsPage(kTemplateId, tr("Petty Cash"), target, parent)
{
}

CSettingsPettyCash::~CSettingsPettyCash() { m_accNames.ClearAll(); }

void CSettingsPettyCash::BuildControls()
{
    auto* page = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Columns"), this);
    auto* grid = new QGridLayout(group);

    m_current = MakeColumnList(this, IDC_CURRENT);
    m_removed = MakeColumnList(this, IDC_REMOVED);
    QPushButton* left = MakeButton(IDC_MOVE_LEFT, QStringLiteral("&<"));
    QPushButton* right = MakeButton(IDC_MOVE_RIGHT, QStringLiteral("&>"));
    QPushButton* up = MakeButton(IDC_UP, tr("&Up"));
    QPushButton* down = MakeButton(IDC_DOWN, tr("&Down"));
    QLabel* note = MakeLabel(QString(), nullptr, IDC_NOTE);
    note->setWordWrap(true);
    SetNoteColour(note);
    // Room for the longest note, so that the page keeps its size.
    note->setMinimumHeight(note->fontMetrics().lineSpacing() * 3);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(left);
    moves->addWidget(right);
    moves->addStretch(1);
    auto* order = new QHBoxLayout;
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch(1);

    grid->addWidget(MakeLabel(tr("Current:"), m_current), 0, 0);
    grid->addWidget(MakeLabel(tr("Removed:"), m_removed), 0, 2);
    grid->addWidget(m_current, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(m_removed, 1, 2);
    grid->addLayout(order, 2, 0);
    grid->addWidget(note, 3, 0, 1, 3);
    page->addWidget(group);

    QPushButton* reset = AddResetToDefaults(page);

    // Selection changes refresh through a queued call; the event filter catches focus moving
    // between the lists, which changes the note without changing any selection.
    for (QListWidget* list : {m_current, m_removed}) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { ScheduleRefresh(); });
        list->installEventFilter(this);
    }
    connect(left, &QPushButton::clicked, this, [this] { OnBnClickedMoveLeft(); });
    connect(right, &QPushButton::clicked, this, [this] { OnBnClickedMoveRight(); });
    connect(up, &QPushButton::clicked, this, [this] { OnBnClickedUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnBnClickedDown(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnBnClickedResetToDefaults(); });
}

BOOL CSettingsPettyCash::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    // The stored layout is copied so that OnOK can compare the final order with the one the page
    // started from.
    m_snapshot = *m_target.pettyCashCols;
    FillLists(m_snapshot);

    static const struct {
        int id;
        int text;
    } kNames[] = {
        {IDC_MOVE_LEFT, IDS_ACC_ADD_COLUMN},
        {IDC_MOVE_RIGHT, IDS_ACC_REMOVE_COLUMN},
        {IDC_UP, IDS_ACC_COLUMN_UP},
        {IDC_DOWN, IDS_ACC_COLUMN_DOWN},
    };
    // The arrow buttons show only < and >, so they get spoken names from the string table.
    for (const auto& n : kNames)
        m_accNames.SetAccessibleName(this, n.id, gStrings.GetString(n.text));
    // FALSE under the dialog convention, because FillLists has already put the focus on the
    // Current list.
    return FALSE;
}

bool CSettingsPettyCash::eventFilter(QObject* watched, QEvent* event)
{
    // The note follows the focused list and not only its selection, so gaining focus must refresh
    // it.
    if (event->type() == QEvent::FocusIn && (watched == m_current || watched == m_removed))
        Refresh();
    return CSettingsPage::eventFilter(watched, event);
}

void CSettingsPettyCash::FillLists(const QList<_COL_ID_WIDTH>& layout)
{
    m_current->clear();
    m_removed->clear();
    for (const _COL_ID_WIDTH& column : layout)
        AppendColumn(m_current, column.id);
    // Removed is filled in kAllColumns order; a layout id outside that table appears in Current
    // but not in Removed.
    for (const int id : kAllColumns) {
        const bool shown =
            std::any_of(layout.cbegin(), layout.cend(), [id](const _COL_ID_WIDTH& c) { return c.id == id; });
        if (!shown)
            AppendColumn(m_removed, id);
    }
    if (m_current->count() > 0)
        SelectRow(m_current, 0);
    if (m_removed->count() > 0)
        SelectRow(m_removed, 0);
    m_current->setFocus(Qt::OtherFocusReason);
    Refresh();
}

void CSettingsPettyCash::ScheduleRefresh()
{
    // Several selection signals in one pass of the event loop collapse into one Refresh, which
    // runs after the selection has settled.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            Refresh();
        },
        Qt::QueuedConnection);
}

void CSettingsPettyCash::Refresh()
{
    const int current = SelectedRow(m_current);
    const int removed = SelectedRow(m_removed);
    Control(IDC_MOVE_LEFT)->setEnabled(removed >= 0);
    Control(IDC_MOVE_RIGHT)->setEnabled(current >= 0);
    Control(IDC_UP)->setEnabled(current > 0);
    Control(IDC_DOWN)->setEnabled(current >= 0 && current < m_current->count() - 1);

    // With the focus on a button or elsewhere, columnId stays -1 and the note is cleared.
    const QWidget* focus = window()->focusWidget();
    int columnId = -1;
    if (focus == m_current && current >= 0)
        columnId = ColumnId(m_current, current);
    else if (focus == m_removed && removed >= 0)
        columnId = ColumnId(m_removed, removed);
    const int note = NoteFor(columnId);
    Control<QLabel>(IDC_NOTE)->setText(
        note < 0 ? QString() : FormatString(gStrings.GetString(note), GetPettyCashColumnTitle(columnId, TRUE)));
}

void CSettingsPettyCash::OnBnClickedMoveLeft()
{
    const int row = SelectedRow(m_removed);
    if (row < 0) {
        gEventLog.LogId(740);
        MessageBeep(MB_ICONHAND);
        return;
    }
    // The column goes to the end of Current and is selected there; Removed then selects its first
    // row, or nothing once it is empty.
    AppendColumn(m_current, ColumnId(m_removed, row));
    SelectRow(m_current, m_current->count() - 1);
    delete m_removed->takeItem(row);
    if (m_removed->count() > 0)
        SelectRow(m_removed, 0);
    Refresh();
    // Refresh may have just disabled this button when Removed became empty, so the focus is handed
    // to FocusFirstEnabled with the button and the Current list.
    FocusFirstEnabled(this, IDC_MOVE_LEFT, IDC_CURRENT);
}

void CSettingsPettyCash::OnBnClickedMoveRight()
{
    const int row = SelectedRow(m_current);
    if (row < 0) {
        gEventLog.LogId(739);
        MessageBeep(MB_ICONHAND);
        return;
    }
    // The column goes to the end of Removed and is selected there; Current then selects its last
    // row, if any remain.
    AppendColumn(m_removed, ColumnId(m_current, row));
    SelectRow(m_removed, m_removed->count() - 1);
    delete m_current->takeItem(row);
    if (m_current->count() > 0)
        SelectRow(m_current, m_current->count() - 1);
    Refresh();
    FocusFirstEnabled(this, IDC_MOVE_RIGHT, IDC_REMOVED);
}

void CSettingsPettyCash::MoveCurrentRow(int delta, int buttonId, int failureEvent)
{
    const int row = SelectedRow(m_current);
    // Up on row 0 gives target -1, and Down on the last row gives count; both are refused with the
    // given event id.
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_current->count()) {
        gEventLog.LogId(failureEvent);
        MessageBeep(MB_ICONHAND);
        return;
    }
    // Take, then insert: for row 1 and delta +1, the item leaves a list of n-1 rows and goes back
    // in at row 2, after its former neighbour.
    QListWidgetItem* item = m_current->takeItem(row);
    m_current->insertItem(target, item);
    SelectRow(m_current, target);
    Refresh();
    FocusFirstEnabled(this, buttonId, IDC_CURRENT);
}

void CSettingsPettyCash::OnBnClickedUp() { MoveCurrentRow(-1, IDC_UP, 741); }

void CSettingsPettyCash::OnBnClickedDown() { MoveCurrentRow(1, IDC_DOWN, 742); }

void CSettingsPettyCash::OnBnClickedResetToDefaults()
{
    QList<_COL_ID_WIDTH> defaults;
    // Only the lists are reset; nothing is stored until OK.
    SetDefaultPettyCashColumns(0, defaults);
    FillLists(defaults);
}

BOOL CSettingsPettyCash::OnApply()
{
    // At least one column must stay shown; Refuse gets no control, so it only activates the page
    // and shows the message.
    if (m_current->count() > 0)
        return TRUE;
    return Refuse(nullptr, gStrings.GetString(IDS_ERR_NO_CURRENT_COLUMN), MB_OK | MB_ICONERROR);
}

void CSettingsPettyCash::OnOK()
{
    QList<_COL_ID_WIDTH> layout;
    for (int row = 0; row < m_current->count(); ++row) {
        const int id = ColumnId(m_current, row);
        // Rows without a column id are dropped; new entries carry -1 in their other two fields.
        if (id != -1)
            layout.append(_COL_ID_WIDTH{id, -1, -1});
    }
    // Only ids are compared, and the four-iterator std::equal also requires equal lengths; an
    // unchanged order leaves the stored columns, with their other fields, untouched.
    const bool sameOrder = std::equal(layout.cbegin(), layout.cend(), m_snapshot.cbegin(), m_snapshot.cend(),
                                      [](const _COL_ID_WIDTH& a, const _COL_ID_WIDTH& b) { return a.id == b.id; });
    if (sameOrder)
        return;
    *m_target.pettyCashCols = layout;
    // m_changed records that a new layout replaced the stored one.
    m_changed = TRUE;
}
