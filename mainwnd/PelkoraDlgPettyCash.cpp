// The petty-cash panel of the main window: the list and its columns, the
// in-place editing of its cells, adding and removing items, the selection
// note and the expanded layout.
#include "mainwnd/PelkoraDlg.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/WaitCursor.h"
#include "foundation/DateTextParser.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "mainwnd/MainWndIds.h"
#include "mainwnd/PettyCashDate.h"
#include "mainwnd/PettyCellEditor.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Most rows the list takes: AddPettyCashItem refuses at this count and UpdatePettySelectionUi
// disables the Add button.
constexpr int kMaxPettyItems = 1024;
// Text limits handed to the cell editor: the item name, the amount text, and the user name typed
// into the combo box.
constexpr int kItemNameLimit = 256;
constexpr int kAmountTextLimit = 64;
constexpr int kUserNameLimit = 256;
// Added to the text of an automatic column width.
constexpr int kAutoWidthPadding = 12;
// Between the petty-cash list and the note on its selected items.
constexpr int kNoteGap = 2;
// The row id of an item until it is stored.
constexpr DWORD kUnsavedItemId = DWORD(-2);
// Where a cell keeps its words for a screen reader.
constexpr int kDescriptionRole = Qt::UserRole + 1;
// Where the header keeps each column's id.
constexpr int kColumnIdRole = Qt::UserRole;

// Calls back when the mouse button is released over a watched widget.
class ReleaseWatcher : public QObject {
public:
    ReleaseWatcher(QObject* parent, std::function<void()> onRelease) : QObject(parent), m_onRelease(std::move(onRelease)) {}

protected:
    // Never consumes the event, so the release still reaches the header and a resize drag ends
    // normally.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_onRelease();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onRelease;
};

} // namespace

// Three add commands share one slot and two remove commands another. Expand goes through
// SetPettyCashListExpanded(-1), which flips the state and saves it. Edit uses the row and column
// that OnPettyItemMenu stored when the menu opened.
void CPelkoraDlg::CreatePettyCashCommands()
{
    AddCommand(nullptr, ID_PETTY_MENU_EDIT, tr("&Edit..."));
    AddCommand(nullptr, ID_PETTY_MENU_ADD, tr("&Add Petty Cash Item..."));
    AddCommand(nullptr, ID_PETTY_MENU_REMOVE, tr("&Remove..."));
    AddCommand(nullptr, ID_PETTY_MENU_SELECT_ALL, tr("&Select All"));
    // Dereferenced without a check: the menu bar must already hold this action.
    Command(ID_VIEW_EXPAND_PETTY_CASH_LIST)->setCheckable(true);

    for (const int id : {ID_EDIT_ADD_PETTY_CASH_ITEM, ID_ACCEL_ADD_PETTY_CASH_ITEM, ID_PETTY_MENU_ADD})
        connect(Command(id), &QAction::triggered, this, [this] { AddPettyCashItem(); });
    for (const int id : {ID_EDIT_REMOVE_PETTY_CASH_ITEMS, ID_PETTY_MENU_REMOVE})
        connect(Command(id), &QAction::triggered, this, [this] { RemoveSelectedPettyCashItems(); });
    connect(Command(ID_PETTY_MENU_SELECT_ALL), &QAction::triggered, this, [this] { OnSelectAllPettyCashItems(); });
    connect(Command(ID_PETTY_MENU_EDIT), &QAction::triggered, this,
            [this] { BeginPettyCellEdit(m_pettyMenuRow, m_pettyMenuColumn); });
    connect(Command(ID_VIEW_EXPAND_PETTY_CASH_LIST), &QAction::triggered, this,
            [this] { SetPettyCashListExpanded(-1); });
    connect(Command(ID_PETTY_HEADER_RESET_COLUMNS), &QAction::triggered, this, [this] {
        // FALSE keeps the chosen columns and only sends every width back to automatic.
        if (!ResetPettyColumns(FALSE))
            gEventLog.LogId(655);
    });
}

// Needs m_pettyList. Makes the cell editor, wires the list's signals, the header tracking and the
// four buttons, then builds the columns; both a missing list and a failed column setup log the
// same event.
void CPelkoraDlg::InitPettyCashList()
{
    if (!m_pettyList) {
        gEventLog.LogId(542);
        return;
    }
    m_cellEditor = new PettyCellEditor(this, m_pettyList, this);
    m_cellEditor->Create();
    m_pettyList->SetOwner(this);

    connect(m_pettyList, &CPettyCashList::deleteRequested, this, [this] { RemoveSelectedPettyCashItems(); });
    connect(m_pettyList, &CPettyCashList::itemMenuRequested, this,
            [this](const QPoint& at, int row, int column, bool keyboard) { OnPettyItemMenu(at, row, column, keyboard); });
    connect(m_pettyList, &CPettyCashList::focusLost, this, [this] { OnPettyListFocusLost(); });

    // A burst of selection changes refreshes the display once.
    m_pettySelectionTimer = new QTimer(m_pettyList);
    m_pettySelectionTimer->setSingleShot(true);
    // Each selection change restarts the single-shot timer, so UpdatePettySelectionUi runs once
    // after the changes stop instead of once per change.
    m_pettySelectionTimer->setInterval(1);
    connect(m_pettySelectionTimer, &QTimer::timeout, this, [this] { UpdatePettySelectionUi(); });
    connect(m_pettyList, &QTreeWidget::itemSelectionChanged, m_pettySelectionTimer, qOverload<>(&QTimer::start));

    QHeaderView* header = m_pettyList->header();
    connect(header, &QHeaderView::sectionPressed, this, [this] { EndPettyCellEdit(FALSE, FALSE); });
    // The first resize notice of a drag ends the cell edit and sets m_pettyHeaderResizing; later
    // notices are ignored until the release watcher clears the flag and saves the layout. Sizes
    // set by SetupPettyColumns itself are skipped through m_pettyColumnsBusy.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (m_pettyColumnsBusy || m_pettyHeaderResizing)
            return;
        m_pettyHeaderResizing = true;
        EndPettyCellEdit(FALSE, FALSE);
    });
    // A move is saved later, through the posted message handled in OnPettyCashMessage; moves made
    // by ApplyPettyColumnOrder are skipped through m_pettyColumnsBusy.
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_pettyColumnsBusy)
            PostAppMessage(WM_APP_PETTY_COLUMNS_MOVED);
    });
    m_pettyHeaderWatcher = new ReleaseWatcher(header, [this] {
        if (!m_pettyHeaderResizing)
            return;
        m_pettyHeaderResizing = false;
        if (!SavePettyColumnLayout())
            gEventLog.LogId(642);
    });
    // Installed on the viewport, where the header's mouse events arrive.
    header->viewport()->installEventFilter(m_pettyHeaderWatcher);

    const struct {
        int id;
        void (CPelkoraDlg::*handler)();
    } buttons[] = {
        {IDC_ADD_USER, &CPelkoraDlg::OnBnClickedAddUser},
        {IDC_REMOVE_USER, &CPelkoraDlg::OnBnClickedRemoveUser},
    };
    // A control that is missing or is not a push button is skipped without a connection.
    for (const auto& b : buttons) {
        if (auto* button = qobject_cast<QPushButton*>(Control(b.id)))
            connect(button, &QPushButton::clicked, this, b.handler);
    }
    if (auto* add = qobject_cast<QPushButton*>(Control(IDC_ADD_PETTY_CASH)))
        connect(add, &QPushButton::clicked, this, [this] { AddPettyCashItem(); });
    if (auto* remove = qobject_cast<QPushButton*>(Control(IDC_REMOVE_PETTY_CASH)))
        connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedPettyCashItems(); });

    // SetupPettyColumns returns FALSE when a stored column id is unknown, even though it still
    // builds the known ones.
    if (!SetupPettyColumns())
        gEventLog.LogId(542);
}

void CPelkoraDlg::DetachPettyCashList()
{
    // The list outlives the window's own members while the window is
    // destroyed, and still reports losing the focus then.
    if (m_cellEditor)
        m_cellEditor->Detach();
    if (m_pettyList) {
        m_pettyList->SetOwner(nullptr);
        m_pettyList->disconnect(this);
        m_pettyList->header()->disconnect(this);
    }
    delete m_pettyHeaderWatcher;
    // Stopped so that no pending refresh reaches UpdatePettySelectionUi after the list is
    // detached.
    if (m_pettySelectionTimer) {
        m_pettySelectionTimer->stop();
        m_pettySelectionTimer->disconnect(this);
    }
}

qintptr CPelkoraDlg::OnPettyCashMessage(UINT message, qintptr wParam, qintptr lParam, const QVariant& data)
{
    // Every message returns 0, handled or not. The next-cell request acts only when data really
    // holds a PETTY_NEXT_CELL.
    switch (message) {
    case WM_APP_PETTY_END_EDIT:
        EndPettyCellEdit(FALSE, FALSE);
        break;
    case WM_APP_PETTY_BEGIN_EDIT:
        BeginPettyCellEdit(int(wParam), int(lParam));
        break;
    case WM_APP_PETTY_NEXT_CELL:
        if (data.canConvert<PETTY_NEXT_CELL>())
            OnPettyNextCell(data.value<PETTY_NEXT_CELL>());
        break;
    case WM_APP_PETTY_COLUMNS_MOVED:
        if (!SavePettyColumnLayout())
            gEventLog.LogId(641);
        break;
    default:
        break;
    }
    return 0;
}

// Columns

int CPelkoraDlg::PettyColumnId(int column) const
{
    // 0 stands for no column: out of range, no list, or no id stored in the header.
    // IsPettyCellEditable treats 0 as not editable.
    if (!m_pettyList || column < 0 || column >= m_pettyList->columnCount())
        return 0;
    return m_pettyList->headerItem()->data(column, kColumnIdRole).toInt();
}

int CPelkoraDlg::PettyColumnOf(int columnId) const
{
    // A linear search over logical columns; -1 when no column has the id or there is no list.
    for (int c = 0; m_pettyList && c < m_pettyList->columnCount(); ++c) {
        if (PettyColumnId(c) == columnId)
            return c;
    }
    return -1;
}

BOOL CPelkoraDlg::SetupPettyColumns()
{
    // Rebuilds the header from the stored layout. Unknown ids are logged and skipped, and the
    // function then returns FALSE. Each shown entry gets its logical column in index. A stored
    // width of 0 or more is used as it is; otherwise the item column fills the rest and the others
    // get automatic widths. Every row is cleared, so callers refill the list afterwards.
    if (!m_pettyList)
        return FALSE;
    QList<_COL_ID_WIDTH>& cols = m_app.Settings().PettyCashCols;
    // A layout without a single known column would leave an empty list.
    if (std::none_of(cols.cbegin(), cols.cend(), [](const _COL_ID_WIDTH& c) { return _COL_ID_WIDTH::IsKnownId(c.id); }))
        SetDefaultPettyCashColumns(0, cols);
    BOOL ok = TRUE;
    QList<qsizetype> shown;  // entries of cols that become columns, in order
    for (qsizetype i = 0; i < cols.size(); ++i) {
        // Every entry starts at -1, so skipped ones keep -1 and ApplyPettyColumnOrder passes over
        // them.
        cols[i].index = -1;
        if (!_COL_ID_WIDTH::IsKnownId(cols[i].id)) {
            gEventLog.Log(574, u"nColID=%d", cols[i].id);
            ok = FALSE;
            continue;
        }
        shown.append(i);
    }

    // Automatic widths, measured in the list's font. No column is narrower
    // than its title in the header needs, whatever the title's language.
    const QFontMetrics fm(m_pettyList->font());
    QHeaderView* header = m_pettyList->header();
    const QFontMetrics headerMetrics(header->font());
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The title's width plus the header margin on both sides.
    const auto titleWidth = [&](int id) {
        return headerMetrics.horizontalAdvance(GetPettyCashColumnTitle(id, FALSE)) + 2 * headerMargin;
    };
    const CAmountFormatter& formatter = m_app.Currency().GetFormatter();
    // Sizes a column for typical content: a date with two-digit day and month; 999.99 for a
    // currency with fraction digits, 99999 for one without; a short name for the user. Any other
    // id measures an empty sample, so it gets the padding or its title width, whichever is larger.
    const auto automatic = [&](int id) {
        QString sample;
        switch (id) {
        case _COL_ID_WIDTH::ColDate:
            sample = FormatPettyDate(OleDateTime(2000, 12, 25, 0, 0, 0));
            break;
        case _COL_ID_WIDTH::ColAmt:
            sample = formatter.GetFormat().numFracDig > 0
                         ? formatter.FormatAmount(999.99, CAmountFormatter::FA_WINDOW_TEXT)
                         : formatter.FormatAmount(99999.0, CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT);
            break;
        case _COL_ID_WIDTH::ColUser:
            sample = QStringLiteral("John");
            break;
        default:
            break;
        }
        // For example, a 60 px sample gives 72 px, but a title that needs 90 px wins.
        return std::max(fm.horizontalAdvance(sample) + kAutoWidthPadding, titleWidth(id));
    };
    QList<int> widths;
    int othersWidth = 0;
    for (const qsizetype i : shown) {
        const _COL_ID_WIDTH& c = cols.at(i);
        // -1 marks the item column for itemWidth below; a stored width of 0 is kept as 0.
        const int w = c.width >= 0 ? c.width : c.id == _COL_ID_WIDTH::ColItem ? -1 : automatic(c.id);
        widths.append(w);
        if (c.id != _COL_ID_WIDTH::ColItem)
            othersWidth += w;
    }
    // The item column takes what the others leave of the list's width, with
    // room for a vertical scroll bar.
    const int scrollBar = m_pettyList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pettyList);
    // For example, 500 px of contents, a 17 px scroll bar and 200 px of other columns leave 283 px
    // for the item column.
    int itemWidth = m_pettyList->contentsRect().width() - scrollBar - othersWidth;
    // When the other columns already fill the list, the item column is sized for a short sample
    // text instead.
    if (itemWidth <= 0)
        itemWidth = fm.horizontalAdvance(QStringLiteral("Some item")) + 4;
    itemWidth = std::max(itemWidth, titleWidth(_COL_ID_WIDTH::ColItem));

    // The busy flag makes the resize and move handlers ignore what this setup does to the header.
    m_pettyColumnsBusy = true;
    m_pettyList->clear();
    // Going through zero columns removes every old section before the new ones are made.
    m_pettyList->setColumnCount(0);
    m_pettyList->setColumnCount(int(shown.size()));
    QTreeWidgetItem* headerItem = m_pettyList->headerItem();
    for (int c = 0; c < int(shown.size()); ++c) {
        _COL_ID_WIDTH& entry = cols[shown.at(c)];
        entry.index = c;
        headerItem->setText(c, GetPettyCashColumnTitle(entry.id, FALSE));
        headerItem->setData(c, kColumnIdRole, entry.id);
        headerItem->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        header->resizeSection(c, widths.at(c) < 0 ? itemWidth : widths.at(c));
    }
    m_pettyColumnsBusy = false;
    m_pettyList->setHeaderHidden(false);
    return ok;
}

BOOL CPelkoraDlg::ApplyPettyColumnOrder()
{
    if (!m_pettyList)
        return FALSE;
    // The open edit is cancelled, not committed, because every row is rebuilt below.
    EndPettyCellEdit(FALSE, TRUE);
    QHeaderView* header = m_pettyList->header();
    m_pettyColumnsBusy = true;
    int visual = 0;
    // Stored entries with an index are placed in stored order at visual positions 0, 1, 2 and on:
    // with Amount at index 2 stored before Item at index 0, section 2 goes to visual 0, then
    // section 0 to visual 1.
    for (const _COL_ID_WIDTH& c : std::as_const(m_app.Settings().PettyCashCols)) {
        if (c.index >= 0 && c.index < header->count())
            header->moveSection(header->visualIndex(c.index), visual++);
    }
    m_pettyColumnsBusy = false;

    // Rows are rebuilt from m_pettyCash.items, so every cell's text follows its column's id.
    m_pettyList->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_pettyCash.items.size());
    for (const _PTTY_CASH_ITM& item : std::as_const(m_pettyCash.items)) {
        auto* row = new QTreeWidgetItem;
        FillPettyRow(row, item);
        rows.append(row);
    }
    m_pettyList->addTopLevelItems(rows);
    // TRUE only when the stored entries placed every section of the header.
    return visual == header->count() ? TRUE : FALSE;
}

BOOL CPelkoraDlg::SavePettyColumnLayout()
{
    // Replaces the stored layout with the header as shown, in visual order: each section's id,
    // current width and logical index. Any bad section returns FALSE before the settings change,
    // so the old layout stays. Saved widths are 0 or more, so SetupPettyColumns uses them as they
    // are next time.
    QHeaderView* header = m_pettyList ? m_pettyList->header() : nullptr;
    if (!header) {
        gEventLog.LogId(643);
        return FALSE;
    }
    const int count = header->count();
    if (count <= 0) {
        gEventLog.LogId(646);
        return FALSE;
    }
    QList<_COL_ID_WIDTH> cols;
    cols.reserve(count);
    for (int visual = 0; visual < count; ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0) {
            gEventLog.LogId(648);
            return FALSE;
        }
        const int id = PettyColumnId(column);
        if (!_COL_ID_WIDTH::IsKnownId(id)) {
            gEventLog.Log(649, u"c=%d, colID=%d", column, id);
            return FALSE;
        }
        cols.append(_COL_ID_WIDTH{id, header->sectionSize(column), column});
    }
    m_app.Settings().PettyCashCols = cols;
    return TRUE;
}

BOOL CPelkoraDlg::ResetPettyColumns(BOOL defaults)
{
    // defaults TRUE also replaces the chosen columns with the defaults. Either way every width
    // goes to -1, so SetupPettyColumns recomputes the automatic widths, and ApplyPettyColumnOrder
    // then refills the rows. Returns TRUE only when both succeed.
    const CWaitCursor wait;
    EndPettyCellEdit(FALSE, FALSE);
    QList<_COL_ID_WIDTH>& columns = m_app.Settings().PettyCashCols;
    if (defaults)
        SetDefaultPettyCashColumns(0, columns);
    if (m_pettyList)
        m_pettyList->clear();
    for (_COL_ID_WIDTH& c : columns)
        c.width = -1;
    const BOOL built = SetupPettyColumns();
    const BOOL filled = ApplyPettyColumnOrder();
    UpdatePettySelectionUi();
    return built && filled;
}

// Rows and cells

QString CPelkoraDlg::FormatPettyDate(const OleDateTime& date) const
{
    // Called for every row: one lookup of the user's locale serves the pattern and the text.
    const QLocale locale = UserDateLocale();
    return FormatPettyCashDate(date, locale, UserDatePattern(locale));
}

QString CPelkoraDlg::FormatPettyCell(int columnId, const _PTTY_CASH_ITM& item, int mode)
{
    // PettyCellShort gives the cell text. PettyCellDescription gives the words for a screen
    // reader: the date and the amount get their column titles, a negative amount gets the
    // localized negative word and its absolute value, the user gets a localized prefix. The item
    // name is the same in both modes.
    const bool describe = mode == PettyCellDescription;
    switch (columnId) {
    case _COL_ID_WIDTH::ColItem:
        return item.itmNm;
    case _COL_ID_WIDTH::ColDate: {
        const QString date = FormatPettyDate(item.dtAdd);
        if (describe && !date.isEmpty())
            return GetPettyCashColumnTitle(_COL_ID_WIDTH::ColDate, FALSE) + u' ' + date;
        return date;
    }
    case _COL_ID_WIDTH::ColAmt: {
        CAmountFormatter formatter;
        const bool own = item.GetAmountFormatter(&formatter) != FALSE;
        const auto text = [&](double amount) {
            // Without its currency's format the amount is still shown, as a plain number.
            return own ? formatter.FormatAmount(amount, CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT)
                       : QLocale::c().toString(amount, 'f', 2);
        };
        if (!describe)
            return text(item.amt);
        // With the item's own format the sign is judged in minor units, otherwise from the raw
        // double.
        const bool negative = own ? formatter.ToMinorUnits(item.amt) < 0 : item.amt < 0.0;
        return FormatString(u"%s: %s%s", GetPettyCashColumnTitle(_COL_ID_WIDTH::ColAmt, TRUE),
                            negative ? gStrings.GetString(IDS_ACC_NEGATIVE) + u' ' : QString(),
                            text(std::fabs(item.amt)));
    }
    case _COL_ID_WIDTH::ColUser: {
        // usrId 0 means no user. An id with no user, or a user with an empty name, gives an empty
        // cell in both modes.
        const _CNTD_BY_USER* user = item.usrId ? m_countedByUsers.FindUserById(item.usrId) : nullptr;
        if (!user || user->usrNm.isEmpty())
            return QString();
        return describe ? gStrings.GetString(IDS_ADDED_BY_WORDS) + u' ' + user->usrNm : user->usrNm;
    }
    default:
        return QString();
    }
}

void CPelkoraDlg::FillPettyRow(QTreeWidgetItem* row, const _PTTY_CASH_ITM& item)
{
    // Only values that changed are written, so an unchanged row is left alone.
    CPettyCashList::SetRowId(row, item.id);
    for (int c = 0; m_pettyList && c < m_pettyList->columnCount(); ++c) {
        const int id = PettyColumnId(c);
        const QString text = FormatPettyCell(id, item, PettyCellShort);
        const QString description = FormatPettyCell(id, item, PettyCellDescription);
        if (row->text(c) != text)
            row->setText(c, text);
        if (row->data(c, kDescriptionRole).toString() != description)
            row->setData(c, kDescriptionRole, description);
    }
}

BOOL CPelkoraDlg::UpdatePettyRow(int row, const _PTTY_CASH_ITM& item)
{
    // Row -1, or one past the end, has no item and returns FALSE.
    QTreeWidgetItem* r = m_pettyList ? m_pettyList->topLevelItem(row) : nullptr;
    if (!r)
        return FALSE;
    FillPettyRow(r, item);
    return TRUE;
}

BOOL CPelkoraDlg::PettyListAccName(QWidget* list, int item, QString& text, void* context)
{
    // Joins the non-empty descriptions of the row's cells in logical column order with ". ":
    // "Milk" and "Amount: 3.50" give "Milk. Amount: 3.50". FALSE when there is no row or every
    // description is empty.
    Q_UNUSED(context);
    auto* tree = qobject_cast<QTreeWidget*>(list);
    const QTreeWidgetItem* row = tree ? tree->topLevelItem(item) : nullptr;
    if (!row)
        return FALSE;
    QStringList parts;
    for (int c = 0; c < tree->columnCount(); ++c) {
        const QString part = row->data(c, kDescriptionRole).toString();
        if (!part.isEmpty())
            parts << part;
    }
    if (parts.isEmpty())
        return FALSE;
    text = parts.join(QStringLiteral(". "));
    return TRUE;
}

// Editing in place

bool CPelkoraDlg::IsPettyCellEditable(int row, int column) const
{
    // Columns without an id and the date column are never edited. Otherwise the cell must not be
    // empty and must be at least as wide as it is tall, 1.5 times for the user combo: with 20 px
    // rows a 25 px user cell fails (it needs 30) and a 25 px amount cell passes.
    const int id = PettyColumnId(column);
    if (!m_pettyList || id == 0 || id == _COL_ID_WIDTH::ColDate)
        return false;
    const QRect cell = m_pettyList->CellRect(row, column);
    if (cell.isEmpty())
        return false;
    // The combo box needs room for its button as well.
    const double needed = id == _COL_ID_WIDTH::ColUser ? 1.5 * cell.height() : cell.height();
    return cell.width() >= needed;
}

// Walks visual positions from the column's own position, wrapping around: direction 0 goes left,
// any other value goes right. Returns a logical column or -1.
int CPelkoraDlg::NextEditablePettyColumn(int row, int column, int direction) const
{
    if (!m_pettyList)
        return -1;
    const QHeaderView* header = m_pettyList->header();
    const int count = header->count();
    if (count <= 0)
        return -1;
    const int step = direction == 0 ? -1 : 1;
    // A negative column starts just outside the edge, so the first step lands on visual 0 going
    // right, or on the last column going left. With 4 columns, starting from visual 3 going right
    // tries 0, 1, 2 and then 3.
    int visual = column < 0 ? (step > 0 ? -1 : count) : header->visualIndex(column);
    // Every other column once, then the column itself again.
    for (int n = 0; n < count; ++n) {
        visual = (visual + step + count) % count;
        const int candidate = header->logicalIndex(visual);
        if (IsPettyCellEditable(row, candidate))
            return candidate;
    }
    return -1;
}

BOOL CPelkoraDlg::BeginPettyCellEdit(int row, int column)
{
    // Refuses while an edit is open, and when the row's id has no item.
    if (!m_pettyList || !m_cellEditor || m_cellEditor->IsActive())
        return FALSE;
    QTreeWidgetItem* r = m_pettyList->topLevelItem(row);
    const _PTTY_CASH_ITM* item = r ? m_pettyCash.FindPettyCashById(CPettyCashList::RowId(r)) : nullptr;
    if (!item)
        return FALSE;
    // The row is brought into view before a column is chosen, because the choice measures cell
    // rectangles; then the chosen cell is brought into view too.
    m_pettyList->EnsureCellVisible(row, std::max(column, 0));
    if (column < 0)
        column = NextEditablePettyColumn(row, -1, 1);
    if (column < 0 || !IsPettyCellEditable(row, column))
        return FALSE;
    m_pettyList->EnsureCellVisible(row, column);
    const QRect cell = m_pettyList->CellRect(row, column);
    const int id = PettyColumnId(column);
    const QString text = r->text(column);

    // The combo box offers the names of all counted-by users; a typed name is limited to
    // kUserNameLimit.
    if (id == _COL_ID_WIDTH::ColUser) {
        QStringList users;
        for (const _CNTD_BY_USER& u : std::as_const(m_countedByUsers.users))
            users << u.usrNm;
        m_cellEditor->Begin(PettyCellEditor::TypeCombo, item->id, id, cell, text, kUserNameLimit, 0, users);
        return TRUE;
    }
    int caret = 0;
    int limit = kItemNameLimit;
    if (id == _COL_ID_WIDTH::ColAmt) {
        limit = kAmountTextLimit;
        // The caret stands before the first digit, past a leading symbol.
        const auto digit = std::find_if(text.cbegin(), text.cend(), [](QChar ch) { return ch.isDigit(); });
        // For example, "$12.50" puts the caret at 1.
        caret = digit == text.cend() ? 0 : int(digit - text.cbegin());
    }
    m_cellEditor->Begin(PettyCellEditor::TypeEdit, item->id, id, cell, text, limit, caret);
    return TRUE;
}

BOOL CPelkoraDlg::EndPettyCellEdit(BOOL refocus, BOOL cancel)
{
    // With no open edit there is nothing to end, and it returns TRUE.
    if (!m_cellEditor || !m_cellEditor->IsActive())
        return TRUE;
    // Focus and the editor's row, column and type are read before Finish ends the edit.
    const bool listHadFocus = m_pettyList && m_pettyList->hasFocus();
    const int type = m_cellEditor->Type();
    const DWORD rowId = m_cellEditor->RowId();
    const int columnId = m_cellEditor->ColumnId();
    const QString text = m_cellEditor->Finish();
    if (type != PettyCellEditor::TypeEdit && type != PettyCellEditor::TypeCombo)
        gEventLog.Log(592, u"t=%d", type);

    BOOL ok = TRUE;
    // Unless cancelled, the trimmed text goes into the item. The item is saved at once only when
    // the list did not have focus; while it has focus, SavePettyCashItems(FALSE) skips, and the
    // save comes when the list loses focus.
    if (!cancel) {
        _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(rowId);
        if (!item) {
            // The item may have been removed while its cell was being edited.
            ok = FALSE;
        } else {
            ok = SetPettyCellValue(text.trimmed(), columnId, *item);
            if (!listHadFocus) {
                const QString logText = item->ToLogString();
                if (!SaveOnePettyItem(rowId)) {
                    gEventLog.Log(593, u"PCI={%s}", logText);
                    ok = FALSE;
                }
            }
            // A new item has its stored row id by now, and so has its row.
            const int row = m_pettyList ? m_pettyList->FindRow(item->id) : -1;
            if (!UpdatePettyRow(row, *item)) {
                gEventLog.Log(594, u"row=%d, PCI={%s}", row, item->ToLogString());
                ok = FALSE;
            }
        }
    }
    if (refocus && m_pettyList)
        m_pettyList->setFocus(Qt::OtherFocusReason);
    // Any committed amount edit recalculates the totals, even when the text could not be read.
    if (!cancel && columnId == _COL_ID_WIDTH::ColAmt)
        RecalcTotals(TRUE, nullptr);
    // Every failure beeps once, here.
    if (!ok)
        MessageBeep(MB_ICONHAND);
    return ok;
}

BOOL CPelkoraDlg::SetPettyCellValue(const QString& text, int columnId, _PTTY_CASH_ITM& item)
{
    // Empty text clears the field: an invalid date, a zero amount, no user. Otherwise a date must
    // parse in the user's pattern and locale, an amount with the item's own formatter, and a user
    // name must match or be added. A failure returns FALSE with the item unchanged. An item name
    // is taken as typed.
    switch (columnId) {
    case _COL_ID_WIDTH::ColItem:
        item.itmNm = text;
        return TRUE;
    case _COL_ID_WIDTH::ColDate: {
        if (text.isEmpty()) {
            item.dtAdd = OleDateTime::Invalid();
            return TRUE;
        }
        OleDateTime date;
        if (!ParseLocalizedDate(text, UserDatePattern(), m_app.Currency().GetUserCrtLocale(), date))
            return FALSE;
        item.dtAdd = date;
        return TRUE;
    }
    case _COL_ID_WIDTH::ColAmt: {
        if (text.isEmpty()) {
            item.amt = 0.0;
            return TRUE;
        }
        CAmountFormatter formatter;
        double amount = 0.0;
        // An amount that cannot be read keeps the one the item had.
        if (!item.GetAmountFormatter(&formatter) || !formatter.ParseAmount(text, amount, TRUE))
            return FALSE;
        item.amt = amount;
        return TRUE;
    }
    case _COL_ID_WIDTH::ColUser: {
        if (text.isEmpty()) {
            item.usrId = 0;
            return TRUE;
        }
        if (const _CNTD_BY_USER* user = FindCountedByUser(text)) {
            item.usrId = user->id;
            return TRUE;
        }
        // A name with no user yet becomes a new counted-by user; an id of 0 or less means adding
        // it failed.
        const int id = AddCountedByUser(text, TRUE);
        if (id <= 0) {
            gEventLog.Log(549, u"nm=\"%s\"", text);
            return FALSE;
        }
        item.usrId = DWORD(id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CPelkoraDlg::OnPettyNextCell(const PETTY_NEXT_CELL& next)
{
    if (!m_pettyList)
        return;
    // Row and column are looked up from ids when the message is handled; if either is gone by
    // then, the move ends.
    const int row = m_pettyList->FindRow(next.rowId);
    const int column = PettyColumnOf(next.columnId);
    if (row < 0 || column < 0)
        return;
    const int target = NextEditablePettyColumn(row, column, next.direction);
    if (target >= 0)
        BeginPettyCellEdit(row, target);
}

// Saving

BOOL CPelkoraDlg::SaveOnePettyItem(DWORD id)
{
    // Saves one item under its own country code, or the current one when the id has no item.
    const _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(id);
    const DWORD country = item ? item->ctryCd : m_app.Currency().GetCurrentCode();
    QList<_PTTY_CSH_STATUS_AND_ID> changes;
    const BOOL ok = m_pettyCash.SavePettyCash(m_app.Db(), country, id, &changes, FALSE);
    for (const _PTTY_CSH_STATUS_AND_ID& c : std::as_const(changes)) {
        // On an insert, the row that still carries the old id (for a new item, kUnsavedItemId)
        // gets the stored id, so FindRow finds it from then on.
        if (c.status == _STATUS_AND_ID::Insert && m_pettyList) {
            const int row = m_pettyList->FindRow(id);
            if (row >= 0)
                CPettyCashList::SetRowId(m_pettyList->topLevelItem(row), c.id);
        }
    }
    return ok;
}

BOOL CPelkoraDlg::SavePettyCashItems(BOOL force)
{
    // Without force, nothing is saved while the list has focus, and the result is TRUE;
    // EndPettyCellEdit and OnPettyListFocusLost depend on that. The result is SavePettyCash's;
    // problems syncing single rows are logged only.
    if (!force && m_pettyList && m_pettyList->hasFocus())
        return TRUE;
    QList<_PTTY_CSH_STATUS_AND_ID> changes;
    const BOOL ok = m_pettyCash.SavePettyCash(m_app.Db(), m_app.Currency().GetCurrentCode(), 0, &changes, FALSE);
    if (!ok)
        gEventLog.LogId(597);
    for (const _PTTY_CSH_STATUS_AND_ID& c : std::as_const(changes)) {
        switch (c.status) {
        case _STATUS_AND_ID::Update:
        case _STATUS_AND_ID::Insert:
        case _STATUS_AND_ID::ForceWrite: {
            int row = m_pettyList ? m_pettyList->FindRow(c.id) : -1;
            // A new item's row still carries the id it had before it was stored.
            if (row < 0 && c.status == _STATUS_AND_ID::Insert && m_pettyList) {
                // AddPettyCashItem allows only one unsaved item at a time, so this row is the one
                // just inserted.
                row = m_pettyList->FindRow(kUnsavedItemId);
                if (row >= 0)
                    CPettyCashList::SetRowId(m_pettyList->topLevelItem(row), c.id);
            }
            const _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(c.id);
            // Updated, inserted and force-written rows are refilled from the stored item.
            if (!item || !UpdatePettyRow(row, *item))
                gEventLog.Log(598, u"r=%d, PCI={%s}", row, item ? item->ToLogString() : QString());
            break;
        }
        case _STATUS_AND_ID::Delete: {
            // The row is normally gone with its item already.
            const int row = m_pettyList ? m_pettyList->FindRow(c.id) : -1;
            if (row >= 0) {
                QTreeWidgetItem* taken = m_pettyList->takeTopLevelItem(row);
                if (!taken)
                    gEventLog.Log(599, u"r=%d", row);
                delete taken;
            }
            break;
        }
        default:
            gEventLog.Log(600, u"s=%d, id=%d", c.status, int(c.id));
            break;
        }
    }
    return ok;
}

void CPelkoraDlg::OnPettyListFocusLost()
{
    // Unsaved changes are written when the focus leaves the list; a failure is logged and beeps.
    if (!SavePettyCashItems(FALSE)) {
        gEventLog.LogId(189);
        MessageBeep(MB_ICONHAND);
    }
}

// Adding and removing

BOOL CPelkoraDlg::AddPettyCashItem()
{
    // Refuses at kMaxPettyItems rows, or when an unsaved item already exists. Appends an item
    // dated now in the current currency and shows its row. It saves the item at once so it gets
    // its stored id, refills the row from the stored copy, then selects it and opens its first
    // editable cell. A failed save or refill still leaves the row added and selected, and returns
    // FALSE with a beep.
    if (!m_pettyList)
        return FALSE;
    const int count = m_pettyList->topLevelItemCount();
    if (count >= kMaxPettyItems) {
        gEventLog.Log(580, u"cnt=%d", count);
        MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    // Ending an open edit here can save that item before the new one is made.
    EndPettyCellEdit(FALSE, FALSE);
    const auto fail = [] {
        gEventLog.LogId(582);
        MessageBeep(MB_ICONHAND);
        return FALSE;
    };
    // Items are saved by row id: a second unsaved item would share the first one's.
    if (m_pettyCash.FindPettyCashById(kUnsavedItemId)) {
        gEventLog.LogId(581);
        return fail();
    }

    const CCountryCurrency& currency = m_app.Currency();
    _PTTY_CASH_ITM item;
    item.id = kUnsavedItemId;
    item.ctryCd = currency.GetCurrentCode();
    item.dtAdd = OleDateTime::GetCurrentTime();
    item.SetCurrencyFormat(currency.GetCurrencyFormat(), currency.GetCountryLcid());
    m_pettyCash.items.append(item);
    auto* row = new QTreeWidgetItem;
    FillPettyRow(row, item);
    m_pettyList->addTopLevelItem(row);

    BOOL ok = TRUE;
    if (!SaveOnePettyItem(kUnsavedItemId)) {
        gEventLog.Log(583, u"PCI={%s}", item.ToLogString());
        ok = FALSE;
    }
    const int index = m_pettyList->indexOfTopLevelItem(row);
    // RowId(row) is the stored id when SaveOnePettyItem succeeded, or still kUnsavedItemId when it
    // failed.
    if (const _PTTY_CASH_ITM* stored = m_pettyCash.FindPettyCashById(CPettyCashList::RowId(row))) {
        FillPettyRow(row, *stored);
    } else {
        gEventLog.Log(584, u"r=%d", index);
        ok = FALSE;
    }

    m_pettyList->clearSelection();
    m_pettyList->setCurrentItem(row);
    row->setSelected(true);
    m_pettyList->scrollToItem(row);
    m_pettyList->setFocus(Qt::OtherFocusReason);
    // Column -1 opens the first editable column from the left.
    BeginPettyCellEdit(index, -1);
    UpdatePettySelectionUi();
    return ok ? TRUE : fail();
}

QString CPelkoraDlg::PettyRemoveQuestion(const QList<DWORD>& ids, UINT& type)
{
    // Sets type to the message box flags and returns the text.
    type = MB_YESNOCANCEL | MB_ICONWARNING;
    if (ids.size() == 1) {
        // For one item the default is the second button, No, and the text gets the item's
        // non-empty name, its date and a nonzero amount joined with commas, then who added it.
        type |= MB_DEFBUTTON2;
        QString text = gStrings.GetString(IDS_ASK_REMOVE_PETTY_ITEM);
        const _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(ids.first());
        if (!item)
            return text;
        QStringList parts;
        if (!item->itmNm.trimmed().isEmpty())
            parts << item->itmNm.trimmed();
        const QString date = FormatPettyCell(_COL_ID_WIDTH::ColDate, *item, PettyCellShort);
        if (!date.isEmpty())
            parts << date;
        if (item->amt != 0.0)
            parts << FormatPettyCell(_COL_ID_WIDTH::ColAmt, *item, PettyCellShort);
        const QString user = FormatPettyCell(_COL_ID_WIDTH::ColUser, *item, PettyCellShort);
        // This newline and the next one leave a blank line between the question and the details.
        if (!parts.isEmpty() || !user.isEmpty())
            text += QStringLiteral("\n");
        if (!parts.isEmpty())
            text += u'\n' + parts.join(QStringLiteral(", "));
        if (!user.isEmpty())
            text += u'\n' + gStrings.GetString(IDS_PETTY_ADDED_BY) + u' ' + user;
        return text;
    }

    // For several items the default is Yes. The text gives the count, plus a total only when all
    // items found share one country code and the first has a format.
    type |= MB_DEFBUTTON1;
    QString text = FormatString(gStrings.GetString(IDS_ASK_REMOVE_PETTY_ITEMS), int(ids.size()));
    const _PTTY_CASH_ITM* first = nullptr;
    double total = 0.0;
    for (const DWORD id : ids) {
        const _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(id);
        if (!item)
            continue;
        if (first && item->ctryCd != first->ctryCd)
            return text;  // no total across currencies
        if (!first)
            first = item;
        total += item->amt;
    }
    CAmountFormatter formatter;
    if (first && first->GetAmountFormatter(&formatter))
        text += FormatString(u"\n\n%s: %s", gStrings.GetString(IDS_TOTAL),
                             formatter.FormatAmount(total, CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT));
    return text;
}

BOOL CPelkoraDlg::RemoveSelectedPettyCashItems()
{
    // Collects the ids of the selected rows; with none selected it returns TRUE.
    if (!m_pettyList)
        return FALSE;
    EndPettyCellEdit(FALSE, FALSE);
    QList<DWORD> ids;
    for (int i = 0; i < m_pettyList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_pettyList->topLevelItem(i);
        if (row->isSelected())
            ids.append(CPettyCashList::RowId(row));
    }
    if (ids.isEmpty())
        return TRUE;

    const _PTTY_CASH_ITM* only = ids.size() == 1 ? m_pettyCash.FindPettyCashById(ids.first()) : nullptr;
    // A single item that IsEmpty is removed without asking; anything else needs a Yes.
    if (!only || !only->IsEmpty()) {
        UINT type = 0;
        const QString question = PettyRemoveQuestion(ids, type);
        if (ShowMessageBox(this, question, QString(), type) != IDYES)
            return TRUE;
    }

    BOOL ok = TRUE;
    // Painting is off while the rows go, so the list repaints once at the end.
    m_pettyList->setUpdatesEnabled(false);
    // Each item leaves m_pettyCash.items and the list before the save, so the forced save usually
    // finds their rows already gone.
    for (const DWORD id : std::as_const(ids)) {
        const int index = m_pettyCash.FindPettyCashIndexById(id);
        const int row = m_pettyList->FindRow(id);
        if (index < 0) {
            gEventLog.Log(604, u"r=%d, id=%d", row, int(id));
            ok = FALSE;
            continue;
        }
        m_pettyCash.items.removeAt(index);
        QTreeWidgetItem* taken = row >= 0 ? m_pettyList->takeTopLevelItem(row) : nullptr;
        if (!taken) {
            gEventLog.Log(606, u"i=%d, cnt=%d", row, m_pettyList->topLevelItemCount());
            ok = FALSE;
        }
        delete taken;
    }
    m_pettyList->setUpdatesEnabled(true);
    // Forced, because the list may have the focus here and an unforced save would skip.
    if (!SavePettyCashItems(TRUE)) {
        gEventLog.LogId(192);
        ok = FALSE;
    }

    // The last remaining row becomes the selection; in an empty list topLevelItem(-1) is null, and
    // nothing is selected.
    if (QTreeWidgetItem* last = m_pettyList->topLevelItem(m_pettyList->topLevelItemCount() - 1)) {
        m_pettyList->clearSelection();
        m_pettyList->setCurrentItem(last);
        last->setSelected(true);
        m_pettyList->scrollToItem(last);
    }
    m_pettyList->setFocus(Qt::OtherFocusReason);
    RecalcTotals(TRUE, nullptr);
    UpdatePettySelectionUi();
    if (!ok)
        MessageBeep(MB_ICONHAND);
    return ok;
}

void CPelkoraDlg::OnPettyItemMenu(const QPoint& globalPos, int row, int column, bool fromKeyboard)
{
    // A menu opened from the keyboard stores column -1, so Edit opens the first editable cell; a
    // mouse menu stores the clicked column. Edit is enabled only on a row and, for the mouse, a
    // column. It beeps if the popup did not show.
    EndPettyCellEdit(FALSE, FALSE);
    m_pettyMenuRow = row;
    m_pettyMenuColumn = fromKeyboard ? -1 : column;
    Command(ID_PETTY_MENU_EDIT)->setEnabled(row >= 0 && (fromKeyboard || column >= 0));
    Command(ID_PETTY_MENU_REMOVE)->setEnabled(m_pettyList && !m_pettyList->selectedItems().isEmpty());

    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("133"));
    for (const int id : {ID_PETTY_MENU_EDIT, ID_PETTY_MENU_ADD, ID_PETTY_MENU_REMOVE})
        menu->addAction(Command(id));
    menu->addSeparator();
    menu->addAction(Command(ID_PETTY_MENU_SELECT_ALL));
    menu->setDefaultAction(Command(ID_PETTY_MENU_EDIT));
    menu->popup(globalPos);
    if (!menu->isVisible())
        MessageBeep(MB_ICONHAND);
}

// Selection note and layout

void CPelkoraDlg::UpdatePettySelectionUi()
{
    // Remove is enabled while anything is selected, and the Add button while there is room. The
    // note is empty for fewer than two selected rows, or when none of them has an item.
    if (!m_pettyList)
        return;
    const QList<QTreeWidgetItem*> selected = m_pettyList->selectedItems();
    const bool canRemove = !selected.isEmpty();
    const bool canAdd = m_pettyList->topLevelItemCount() < kMaxPettyItems;
    if (QWidget* remove = Control(IDC_REMOVE_PETTY_CASH))
        remove->setEnabled(canRemove);
    if (QAction* remove = Command(ID_EDIT_REMOVE_PETTY_CASH_ITEMS))
        remove->setEnabled(canRemove);
    // The add commands stay enabled at the limit and refuse with a beep.
    if (QWidget* add = Control(IDC_ADD_PETTY_CASH))
        add->setEnabled(canAdd);

    QString note;
    if (selected.size() >= 2) {
        const _PTTY_CASH_ITM* first = nullptr;
        bool mixed = false;
        double sum = 0.0;
        for (const QTreeWidgetItem* row : selected) {
            const _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(CPettyCashList::RowId(row));
            if (!item)
                continue;
            if (first && item->ctryCd != first->ctryCd) {
                mixed = true;
                break;
            }
            if (!first)
                first = item;
            CAmountFormatter f;
            // Each amount is rounded with its own currency's formatter before it is added, and
            // added as it stands when it has none.
            sum += item->GetAmountFormatter(&f) ? f.RoundAmount(item->amt) : item->amt;
        }
        CAmountFormatter formatter;
        QString amount = QStringLiteral("-");
        // Mixed currencies, or a first item without a format, show "-" in place of the sum.
        if (!mixed && first && first->GetAmountFormatter(&formatter))
            amount = formatter.FormatAmount(sum, CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT);
        // The sum is never broken over two lines.
        amount.replace(u' ', QChar(0x00A0));
        if (first)
            note = QString(gStrings.GetString(IDS_PETTY_SELECTED_SUM)).replace(QStringLiteral("#A#"), amount);
    }
    if (auto* label = qobject_cast<QLabel*>(Control(IDC_PETTY_SELECTION_NOTE))) {
        label->setText(note);
        label->setToolTip(note);
        PlaceSelectionNote();
    }
}

void CPelkoraDlg::PlaceSelectionNote()
{
    auto* note = qobject_cast<QLabel*>(Control(IDC_PETTY_SELECTION_NOTE));
    QWidget* group = Control(IDC_PETTY_CASH_GROUP);
    if (!note || !group || !m_pettyList)
        return;
    // The note stands under the list, inside the petty-cash group, as wide
    // as the list: one line, or as many as a sum too wide for one takes, the
    // list giving up the room.
    note->setWordWrap(true);
    const int width = m_pettyList->width();
    const int line = note->fontMetrics().height();
    const int inner = group->y() + group->height() - m_templateGroupBottomGap;
    // The note takes one line, or the height it needs at the list's width, but never more than
    // half the room below the list's top. With the inner bottom at 400, the list's top at 100 and
    // 16 px lines, most is 150; an empty note takes 16 px, so the list ends at 382 and is 282 px
    // tall.
    const int most = std::max(line, (inner - m_pettyList->y()) / 2);
    const int height = note->text().isEmpty() ? line : std::clamp(note->heightForWidth(width), line, most);
    const int top = inner - height;
    m_pettyList->resize(m_pettyList->width(), std::max(0, top - kNoteGap - m_pettyList->y()));
    note->setGeometry(m_pettyList->x(), top, width, height);
}

void CPelkoraDlg::SetPettyCashListExpanded(int mode)
{
    // mode -1 toggles and saves the choice to the settings and the profile; 0 collapses and any
    // other value expands, without saving.
    const bool expand = mode < 0 ? !m_pettyListExpanded : mode != 0;
    QWidget* group = Control(IDC_PETTY_CASH_GROUP);
    QWidget* add = Control(IDC_ADD_PETTY_CASH);
    QWidget* remove = Control(IDC_REMOVE_PETTY_CASH);
    QWidget* list = m_pettyList;
    if (group && add && remove && list) {
        const QList<QWidget*> moved = {group, add, remove, list};
        // The template's places, taken while the panel still stands there.
        if (m_pettyTemplateTops.isEmpty() && !m_pettyListExpanded) {
            for (const QWidget* w : moved)
                m_pettyTemplateTops.append(w->y());
        }
        int shift = 0;
        if (expand && m_pettyTemplateTops.size() == moved.size()) {
            // The highest of them starts at three quarters of the row area's top margin.
            const int margin = m_templateRowArea.y() - m_menuBarHeight;
            const int highest = *std::min_element(m_pettyTemplateTops.cbegin(), m_pettyTemplateTops.cend());
            // Expanded, all four widgets move up by shift; collapsed, shift is 0 and they go back.
            // For example, a 20 px menu bar, a row area starting at 60 (a margin of 40) and a
            // highest top of 300 give a shift of 300 - (20 + 30) = 250.
            shift = highest - (m_menuBarHeight + margin * 3 / 4);
        }
        const int listBottom = list->y() + list->height();
        const int groupBottom = group->y() + group->height();
        // The group and the two buttons only move; the list, fourth in the list of widgets, gets a
        // new top below.
        for (int i = 0; i < 3 && i < int(m_pettyTemplateTops.size()); ++i)
            moved[i]->move(moved[i]->x(), m_pettyTemplateTops.at(i) - shift);
        if (m_pettyTemplateTops.size() == moved.size()) {
            const int top = m_pettyTemplateTops.at(3) - shift;
            // The list's bottom stays where it was, so the list grows by the shift when expanded.
            list->setGeometry(list->x(), top, list->width(), std::max(0, listBottom - top));
        }
        // The group's bottom is kept as well, measured before the move.
        group->resize(group->width(), groupBottom - group->y());
        PlaceSelectionNote();
    }
    m_pettyListExpanded = expand ? TRUE : FALSE;
    // The logo shows only where the collapsed panel leaves room for it.
    if (QWidget* logo = Control(IDC_LOGO_FRAME))
        logo->setVisible(!expand);
    if (QAction* command = Command(ID_VIEW_EXPAND_PETTY_CASH_LIST))
        command->setChecked(expand);
    update();

    if (mode < 0) {
        m_app.Settings().opts.ExpandPettyCashLst = expand ? 1 : 0;
        if (!m_app.Profile().WriteDword(QStringLiteral("ExpandPettyCashLst"), expand ? 1 : 0))
            gEventLog.Log(675, u"v=%d", expand ? 1 : 0);
    }
}
