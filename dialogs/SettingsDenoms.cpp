/*
 * Edits, per country, the currency format and the list of denominations, which are split between a
 * left and a right column list. m_pageCountry, m_pageFormat and m_pageDenoms hold the country
 * being shown. Switching countries stores them in m_workingCopies and loads the next country from
 * its working copy, then the database, then the built-in table. Edits to the selected row change
 * m_pageDenoms at once and move the row to its sorted place. OnApply must run before OnOK: it
 * turns every working copy into m_changes and validates them, and OnOK saves m_changes.
 */
#include "dialogs/SettingsDenoms.h"

#include "app/DialogResults.h"
#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/PopupMenuSeam.h"
#include "app/SystemInfo.h"
#include "app/UiHelpers.h"
#include "app/WaitCursor.h"
#include "dialogs/SettingsDenomsEditFormat.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/AmountFormatter.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryNames.h"
#include "foundation/CountryTable.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "storage/AppSettings.h"
#include "storage/CountryCurrencyDb.h"
#include "storage/HistoryDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The list icons are compiled into this library; they must be registered
// before the first one is loaded.
static void InitSettingsDenomsResources()
{
    // The lambda runs only once per process, on the first call, however many pages are built.
    static const bool registered = [] {
        Q_INIT_RESOURCE(SettingsDenomsImages);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// Items of the type list (their data).
enum : DWORD { KindCoin = 0, KindBanknote = 1 };

// These pixels are added to both the measured amount width and the measured "rare" width.
constexpr int kColumnPadding = 12;
// A face value as the lists and messages show it.
constexpr DWORD kListedAmount = CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT;

// A null row gives 0, and FindDenomination never matches 0, so a missing row never finds a
// denomination.
DWORD IdOf(const QTreeWidgetItem* item) { return item ? DWORD(item->data(0, Qt::UserRole).toUInt()) : 0; }

// Callers treat a negative result as "no row selected".
int FirstSelectedRow(const QTreeWidget* list) { return FindListItemByState(list, LVIS_SELECTED); }

// Every country's ids: 1, 2, 3 ... in list order.
QList<_DENOM_ITEM_WITH_ID> WithIds(const QList<_DENOM_ITEM>& list)
{
    // For example, a list of three becomes ids 1, 2 and 3. Ids are assigned anew each time a list
    // is read, so they are unique only within one country's list.
    QList<_DENOM_ITEM_WITH_ID> out;
    for (qsizetype i = 0; i < list.size(); ++i)
        out.append(_DENOM_ITEM_WITH_ID{DWORD(i + 1), list.at(i)});
    return out;
}

// An id for a new denomination: the next of one counter for the whole run,
// never 0, never 0xFFFFFFFF and never one the country's list holds.
DWORD NextDenominationId(const QList<_DENOM_ITEM_WITH_ID>& present)
{
    // The counter is shared by every call for the whole run. For example, with the counter at 0
    // and ids 1, 2 and 3 present, the loop tries 1, 2 and 3, finds each used, and returns 4.
    static DWORD counter = 0;
    for (;;) {
        ++counter;
        if (counter == 0 || counter == 0xFFFFFFFFu)
            continue;
        const bool used = std::any_of(present.cbegin(), present.cend(),
                                      [](const _DENOM_ITEM_WITH_ID& d) { return d.id == counter; });
        if (!used)
            return counter;
    }
}

// Formats are equal in everything but the digit limit; texts and the step exactly.
bool SameFormat(const _CURRENCY_FOTMAT_RAW& a, const _CURRENCY_FOTMAT_RAW& b)
{
    // rndAmt is compared with exact floating-point equality.
    return a.ctryCd == b.ctryCd && a.posCurFmt == b.posCurFmt && a.negCurFmt == b.negCurFmt &&
           a.numFracDig == b.numFracDig && a.flgs == b.flgs && a.rndAmt == b.rndAmt && a.curSym == b.curSym &&
           a.decCurSym == b.decCurSym && a.curGrpSym == b.curGrpSym;
}

// Lists are equal pair by pair in order: country, amount (as sameAmount
// tells), every flag and the name (case-sensitive).
template <typename SameAmount>
bool SameDenominations(const QList<_DENOM_ITEM_WITH_ID>& page, const QList<_DENOM_ITEM>& builtIn, SameAmount sameAmount)
{
    // Lists of different lengths are never equal, even when one holds the other.
    if (page.size() != builtIn.size())
        return false;
    for (qsizetype i = 0; i < page.size(); ++i) {
        const _DENOM_ITEM& a = page.at(i).di;
        const _DENOM_ITEM& b = builtIn.at(i);
        if (a.ctryCd != b.ctryCd || !sameAmount(a.amt, b.amt) || a.flgs != b.flgs || a.nm != b.nm)
            return false;
    }
    return true;
}

// An amount in billionths, the precision at which the page compares amounts
// against a format and counts their decimals.
std::int64_t Billionths(double x) { return std::int64_t(std::floor(x * 1e9 + 0.5)); }

// The decimal places of a positive amount as written: 0.25 has 2, 2.5 has 1,
// 0.1 has 1 (counted in billionths of its fraction).
int DecimalsAsWritten(double x)
{
    // For example, 0.25 gives a fraction of 250000000 billionths; seven zeros are stripped,
    // leaving 25 and 2 decimals. A whole number gives a fraction of 0, so 0 decimals.
    std::int64_t fraction = Billionths(x - std::floor(x));
    // A fraction that rounds up to a whole billion, such as 2.9999999999, counts as having no
    // decimals.
    if (fraction <= 0 || fraction >= 1000000000)
        return 0;
    int decimals = 9;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    return decimals;
}

// A format that amounts can be shown in and read back from.
bool IsUsableFormat(const _CURRENCY_FOTMAT_RAW& f)
{
    // A valid format must have a positive rounding step, a country, negative patterns in 0..15,
    // positive patterns in 0..3, and 0..9 decimals. Its decimal symbol must be distinct, and its
    // group symbol must differ from the currency symbol.
    return f.rndAmt > 0.0 && f.ctryCd != 0 && f.negCurFmt >= 0 && f.negCurFmt <= 15 && f.posCurFmt >= 0 &&
           f.posCurFmt <= 3 && f.numFracDig >= 0 && f.numFracDig <= 9 && f.HasDistinctDecimalSymbol() &&
           f.curGrpSym != f.curSym;
}

// A link's access key: Alt and the letter its text underlines ("<u>F</u>"),
// so that it follows the letter of the text's language.
QKeySequence LinkAccessKey(const QString& richText)
{
    // Only the first underlined character is used. For example, "Edit Currency <u>F</u>ormat"
    // gives Alt+F, and text with no <u> gives an empty key sequence that never fires.
    static const QRegularExpression underlined(QStringLiteral("<u>(.)</u>"));
    const QRegularExpressionMatch m = underlined.match(richText);
    return m.hasMatch() ? QKeySequence::mnemonic(QLatin1Char('&') + m.captured(1)) : QKeySequence();
}

QAction* AddMenuItem(QMenu& menu, int id, const QString& text, bool enabled)
{
    QAction* action = menu.addAction(text);
    // The command id is stored both as the object name and as the action data, so the chosen
    // action can be matched against the ID_ constants.
    action->setObjectName(QString::number(id));
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

} // namespace

CSettingsDenoms::CSettingsDenoms(const EditedSettings& target, QWidget* parent)
    : CSettingsPage(kTemplateId, tr("Denominations"), target, parent)
{
    // Must run before OnInitDialog loads the list icons.
    InitSettingsDenomsResources();
}

CSettingsDenoms::~CSettingsDenoms()
{
    // Each list's accessible-name server made in OnInitDialog is removed while this page is still
    // alive, because the servers call back into it.
    for (AccessibilityListView::CAccPropServer_ListView*& server : m_listNames)
        RemoveListViewAccNameServer(server);
    m_accNames.ClearAll();
}

// Any column other than 1 maps to the left list.
QTreeWidget* CSettingsDenoms::List(int column) const { return m_lists[column == 1 ? 1 : 0]; }

int CSettingsDenoms::ColumnOf(const QTreeWidget* list) const { return list == m_lists[1] ? 1 : 0; }

// A denomination's column comes only from the FlagRightColumn bit; the list it was drawn in does
// not matter.
int CSettingsDenoms::ColumnOf(const _DENOM_ITEM& item) { return (item.flgs & _DENOM_ITEM::FlagRightColumn) ? 1 : 0; }

_DENOM_ITEM_WITH_ID* CSettingsDenoms::FindDenomination(DWORD id)
{
    // The pointer points into m_pageDenoms, so it is valid only until that list is sorted,
    // appended to or erased from. An id of 0 never matches, so m_shownId == 0 means no row is
    // shown.
    for (_DENOM_ITEM_WITH_ID& d : m_pageDenoms) {
        if (d.id == id && id != 0)
            return &d;
    }
    return nullptr;
}

int CSettingsDenoms::DigitLimit() const
{
    // With no settings, or a stored value outside 1..9, the limit is 3.
    const DWORD v = m_target.opts ? m_target.opts->LimitCountDigits : 3;
    return v >= 1 && v <= 9 ? int(v) : 3;
}

const _CURRENCY_FOTMAT_RAW& CSettingsDenoms::SampleFormat() const
{
    // This format is the sample passed to the format editor; it falls back to
    // m_defaultSampleFormat when there is no current currency.
    return m_target.currency ? m_target.currency->GetCurrencyFormat() : m_defaultSampleFormat;
}

void CSettingsDenoms::BuildControls()
{
    m_country = MakeCombo(IDC_COUNTRY, false);
    m_country->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QPushButton* formatMenu = MakeButton(IDC_FORMAT_MENU, QStringLiteral("&..."));
    auto* editFormatLink = new QLabel(tr("<a href=\"format\">Edit Currency <u>F</u>ormat</a>"), this);
    editFormatLink->setObjectName(QString::number(IDC_EDIT_FORMAT_LINK));

    for (int column : {0, 1}) {
        auto* list = new QTreeWidget(this);
        list->setObjectName(QString::number(column == 0 ? IDC_LEFT_LIST : IDC_RIGHT_LIST));
        // The three columns are the name with its coin or banknote icon, the formatted amount, and
        // the "rare" mark.
        list->setColumnCount(3);
        list->setHeaderHidden(true);
        list->header()->setStretchLastSection(false);
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        KeepSelectionVisible(list);
        list->setMinimumSize(list->fontMetrics().averageCharWidth() * 34, list->fontMetrics().height() * 10);
        list->installEventFilter(this);
        m_lists[column] = list;

        // Each list has a single-shot 1 ms timer. start() restarts a running timer, so a burst of
        // selection signals leads to only one refresh once they stop.
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(1);
        timer->setTimerType(Qt::PreciseTimer);
        // RefreshSelection numbers the lists 1 and 2; 0 means "whichever list has the focus".
        connect(timer, &QTimer::timeout, this, [this, column] { RefreshSelection(column + 1); });
        m_refreshTimers[column] = timer;
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, column] { ScheduleRefresh(column); });
        // pos is in viewport coordinates; itemAt gives null over empty space, and the menu then
        // offers only Add.
        connect(list, &QTreeWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            ShowDenominationMenu(list, list->viewport()->mapToGlobal(pos), list->itemAt(pos));
        });
    }
    QPushButton* moveLeft = MakeButton(IDC_MOVE_LEFT, QStringLiteral("&<"));
    QPushButton* moveRight = MakeButton(IDC_MOVE_RIGHT, QStringLiteral("&>"));
    QPushButton* add = MakeButton(IDC_ADD, QStringLiteral("&+"));
    QPushButton* remove = MakeButton(IDC_REMOVE, QStringLiteral("&-"));
    for (QPushButton* b : {moveLeft, moveRight, add, remove, formatMenu})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 16);

    auto* group = new QGroupBox(tr("Selected Denomination"), this);
    m_name = new QLineEdit(group);
    m_name->setObjectName(QString::number(IDC_NAME));
    m_type = new QComboBox(group);
    m_type->setObjectName(QString::number(IDC_TYPE));
    m_rare = new QCheckBox(tr("&Rare amount"), group);
    m_rare->setObjectName(QString::number(IDC_RARE));
    m_value = new QLineEdit(group);
    m_value->setObjectName(QString::number(IDC_VALUE));
    // The field is as wide as kValueLimit nines plus 16 pixels, the longest text it accepts.
    m_value->setFixedWidth(m_value->fontMetrics().horizontalAdvance(QString(kValueLimit, u'9')) + 16);
    // LoadCountry replaces this text with the page format's symbol.
    auto* symbol = new QLabel(QStringLiteral("$"), group);
    symbol->setObjectName(QString::number(IDC_SYMBOL));
    symbol->setTextFormat(Qt::PlainText);
    auto* fields = new QGridLayout(group);
    fields->addWidget(MakeLabel(tr("Na&me:"), m_name, IDC_NAME_LABEL), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 4);
    fields->addWidget(MakeLabel(tr("&Type:"), m_type, IDC_TYPE_LABEL), 1, 0);
    fields->addWidget(m_type, 1, 1);
    fields->addWidget(m_rare, 1, 2, 1, 2);
    fields->addWidget(MakeLabel(tr("&Value:"), m_value, IDC_VALUE_LABEL), 2, 0);
    fields->addWidget(m_value, 2, 1);
    fields->addWidget(symbol, 2, 2);
    fields->setColumnStretch(4, 1);
    auto* note = new QLabel(tr("(Rare denominations can be hidden during the cash count.)"), group);
    note->setObjectName(QString::number(IDC_NOTE));
    SetNoteColour(note);
    fields->addWidget(note, 3, 0, 1, 5);

    m_infoIcon = new QLabel(this);
    m_infoIcon->setObjectName(QString::number(IDC_INFO_ICON));
    m_infoIcon->setAlignment(Qt::AlignCenter);
    auto* shareLink = new QLabel(tr("If you find inconsistencies in your country's currency, please correct "
                                    "them here and <a href=\"share\"><u>s</u>hare with us</a>."),
                                 this);
    shareLink->setObjectName(QString::number(IDC_SHARE_LINK));
    shareLink->setWordWrap(true);
    // Both links take the focus and open by keyboard as well as by mouse.
    for (QLabel* link : {editFormatLink, shareLink}) {
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setFocusPolicy(Qt::StrongFocus);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(MakeLabel(tr("&Country:"), m_country));
    top->addWidget(m_country, 1);
    top->addWidget(formatMenu);
    top->addWidget(editFormatLink);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(moveRight);
    buttons->addWidget(moveLeft);
    // A half-button gap separates the move pair from the add/remove pair.
    buttons->addSpacing(moveLeft->sizeHint().height() / 2);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* lists = new QGridLayout;
    lists->addWidget(MakeLabel(tr("Left Column:"), m_lists[0]), 0, 0);
    lists->addWidget(MakeLabel(tr("Right Column:"), m_lists[1]), 0, 2);
    lists->addWidget(m_lists[0], 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(m_lists[1], 1, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);

    auto* share = new QHBoxLayout;
    share->addWidget(m_infoIcon, 0, Qt::AlignTop);
    share->addWidget(shareLink, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(lists, 1);
    page->addWidget(group);
    page->addLayout(share);

    // Every field of the selected row leads to OnEditsChanged, which ignores the signals that
    // RefreshSelection itself causes.
    connect(m_country, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeCountry(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { OnEditsChanged(); });
    connect(m_value, &QLineEdit::textChanged, this, [this] { OnEditsChanged(); });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnEditsChanged(); });
    connect(m_rare, &QCheckBox::toggled, this, [this] { OnEditsChanged(); });
    // The filter catches Enter in these two fields (see eventFilter).
    m_name->installEventFilter(this);
    m_value->installEventFilter(this);
    connect(moveLeft, &QPushButton::clicked, this, [this] { OnBnClickedMoveLeft(); });
    connect(moveRight, &QPushButton::clicked, this, [this] { OnBnClickedMoveRight(); });
    connect(add, &QPushButton::clicked, this, [this] { OnBnClickedAddDenom(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnBnClickedRemoveDenom(); });
    connect(formatMenu, &QPushButton::clicked, this, [this] { OnBnClickedFormatMenu(); });
    connect(editFormatLink, &QLabel::linkActivated, this, [this] { OnEditCurrencyFormat(); });
    connect(shareLink, &QLabel::linkActivated, this, [this] { OnSendCurrencyFormat(); });
    // The links' access keys: Alt and the letter each link underlines. Like
    // the controls' mnemonics they work while the page shows, wherever the
    // focus is in the sheet.
    const auto linkKey = [this](const QLabel* link, std::function<void()> action) {
        auto* key = new QShortcut(LinkAccessKey(link->text()), this);
        // WindowShortcut makes the key work anywhere in the sheet's window, not only while a link
        // has the focus.
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, std::move(action));
    };
    linkKey(editFormatLink, [this] { OnEditCurrencyFormat(); });
    linkKey(shareLink, [this] { OnSendCurrencyFormat(); });
}

BOOL CSettingsDenoms::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    // A currency with country 0, or no currency at all, falls back to the user's country, and
    // event 694 is logged.
    m_pageCountry = m_target.currency ? m_target.currency->GetCountryCode() : 0;
    if (m_pageCountry == 0) {
        // The user's own country is shown, and stored, as its own code.
        gEventLog.LogId(694);
        m_pageCountry = GetUserCountryCode();
    }

    std::vector<COMBO_ROW> countries;
    // Only countries with built-in data are offered, plus the page's own country even when it has
    // none; entries with code DWORD(-1) are skipped.
    for (const _NAME_AND_CODE& c : GetSortedCountryList()) {
        if (c.code != DWORD(-1) && (c.code == m_pageCountry || FindBuiltInCountry(c.code)))
            countries.push_back({c.code, c.name});
    }
    FillComboBox(m_country, countries, m_pageCountry, FALSE);
    const COMBO_ROW kinds[] = {
        {KindCoin, gStrings.GetString(IDS_COIN)},
        {KindBanknote, gStrings.GetString(IDS_BANKNOTE)},
    };
    // DWORD(-1) matches no row, so the type combo starts with nothing selected.
    FillComboBox(m_type, kinds, DWORD(-1), FALSE);

    const int ids[2] = {IDI_LIST_COIN, IDI_LIST_BANKNOTE};
    for (int i = 0; i < 2; ++i) {
        // A failed icon load is logged (event 693); the rows then show no icon. The size falls
        // back to kListIconSize.
        m_icons[i] = LoadIconForDpi(ids[i], kListIconSize, kListIconSize, TRUE, kProgramIconModule);
        if (m_icons[i].isNull())
            gEventLog.Log(693, u"i=%d, h=0x%p", i, nullptr);
    }
    const QSize iconSize = m_icons[0].isNull() ? QSize(kListIconSize, kListIconSize)
                                               : m_icons[0].deviceIndependentSize().toSize();
    for (QTreeWidget* list : m_lists)
        list->setIconSize(iconSize);
    m_name->setMaxLength(kNameLimit);
    m_value->setMaxLength(kValueLimit);

    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QPixmap info = LoadIconForDpi(IDI_INFORMATION, small, small, FALSE, kSystemIconModule);
    if (info.isNull())
        gEventLog.Log(695, u"w=%d, h=%d", small, small);
    m_infoIcon->setPixmap(info);
    m_infoIcon->setFixedSize(small + 4, small + 4);

    // A failed load only shows a message; the page still opens, with whatever LoadCountry managed
    // to fill.
    if (!LoadCountry(m_pageCountry)) {
        gEventLog.LogId(326);
        ShowMessageBox(window(), FormatString(gStrings.GetString(IDS_ERR_LOAD_COUNTRY_PAGE), m_pageCountry, kSupportEmail),
                       QString(), MB_OK | MB_ICONERROR);
    }

    const struct {
        int id;
        int text;
    } names[] = {
        {IDC_MOVE_LEFT, IDS_ACC_MOVE_DENOM_LEFT},     {IDC_MOVE_RIGHT, IDS_ACC_MOVE_DENOM_RIGHT},
        {IDC_ADD, IDS_ACC_ADD_DENOMINATION},          {IDC_REMOVE, IDS_ACC_REMOVE_DENOMINATION},
        {IDC_FORMAT_MENU, IDS_ACC_MORE_OPTIONS},
    };
    for (const auto& n : names)
        m_accNames.SetAccessibleName(this, n.id, gStrings.GetString(n.text));
    for (int column : {0, 1})
        m_listNames[column] = CreateListViewAccNameServer(m_lists[column], &CSettingsDenoms::RowAccName, this);
    return TRUE;
}

BOOL CSettingsDenoms::RowAccName(QWidget* list, int item, QString& text, void* context)
{
    auto* page = static_cast<CSettingsDenoms*>(context);
    auto* tree = qobject_cast<QTreeWidget*>(list);
    // The row's id is looked up among the page's denominations, so a row with no match, or a
    // widget that is not a tree, gets no name.
    const _DENOM_ITEM_WITH_ID* d = tree ? page->FindDenomination(IdOf(tree->topLevelItem(item))) : nullptr;
    if (!d)
        return FALSE;
    const CAmountFormatter formatter(page->m_pageFormat);
    // The name takes the form "<Coin or Banknote>. <name>. <Value>: <amount>", plus the rare text
    // when the row is rare. The name part is left out when the name is empty.
    text = gStrings.GetString((d->di.flgs & _DENOM_ITEM::FlagCoin) ? IDS_COIN : IDS_BANKNOTE) + QStringLiteral(". ");
    if (!d->di.nm.isEmpty())
        text += FormatString(u"%s. ", d->di.nm);
    text += FormatString(u"%s: %s", gStrings.GetString(IDS_VALUE),
                         formatter.FormatAmount(d->di.amt, CAmountFormatter::FA_OMIT_ZERO_FRACTION));
    if (d->di.flgs & _DENOM_ITEM::FlagRare)
        text += FormatString(u". %s", gStrings.GetString(IDS_RARE_DENOMINATION));
    return TRUE;
}

_TEMP_DENOMS* CSettingsDenoms::FindWorkingCopy(DWORD code)
{
    for (_TEMP_DENOMS& w : m_workingCopies) {
        // Lookup is a linear search by country code; there is at most one copy per code, because
        // StoreWorkingCopy reuses an existing one.
        if (w.ctryCd == code)
            return &w;
    }
    return nullptr;
}

BOOL CSettingsDenoms::StoreWorkingCopy(DWORD code, const _CURRENCY_FOTMAT_RAW& format,
                                       const QList<_DENOM_ITEM_WITH_ID>& denoms)
{
    // Country 0 is never stored, so a page with no country leaves no working copy.
    if (code == 0)
        return FALSE;
    try {
        _TEMP_DENOMS* w = FindWorkingCopy(code);
        // The pointer into m_workingCopies is used before any other append, so it is still valid.
        if (!w) {
            m_workingCopies.append(_TEMP_DENOMS{code, {}, {}});
            w = &m_workingCopies.last();
        }
        w->denoms = denoms;
        w->format = format;
        return TRUE;
    } catch (...) {
        gEventLog.LogId(699);
        return FALSE;
    }
}

void CSettingsDenoms::SelectCountryInCombo(DWORD code) { SelectComboItemByData(m_country, code); }

BOOL CSettingsDenoms::LoadCountry(DWORD code)
{
    BOOL ok = TRUE;
    const int limit = DigitLimit();
    DWORD used = 0;
    // A working copy wins over the database and the table, so edits made before switching
    // countries come back unchanged.
    if (const _TEMP_DENOMS* w = FindWorkingCopy(code)) {
        m_pageFormat = w->format;
        m_pageDenoms = w->denoms;
        used = code;
    } else {
        // The database is used only when it exists and is open.
        CHistoryDb* db = m_target.db && m_target.db->IsOpen() ? m_target.db : nullptr;
        QList<_DENOM_ITEM> list;
        if (db && ReadCountryDenominations(*db, code, list)) {
            used = code;
        } else {
            // Codes are tried in order: the country itself, then 0, then 1. The first nonzero code
            // the table returns is the country whose denominations are shown, and it may differ
            // from the one requested.
            for (const DWORD c : {code, DWORD(0), DWORD(1)}) {
                used = GetBuiltInCurrencyData(c, nullptr, &list, limit);
                if (used != 0)
                    break;
            }
            if (used == 0)
                gEventLog.Log(324, u"ctryCd=0x%x, lmt=%d", code, limit);
        }
        _CURRENCY_FOTMAT_RAW format(limit);
        // Without a database, the table's format counts only if it belongs to this exact country.
        const BOOL formatRead = db ? GetCountryCurrencyFormat(*db, code, format, limit)
                                   : BOOL(GetBuiltInCurrencyData(code, &format, nullptr, limit) == code);
        // An unread format is logged (event 318) and replaced by the reset format for the digit
        // limit. The country still loads, but the result is FALSE.
        if (!formatRead) {
            gEventLog.Log(318, u"ctryCd=0x%x, lmt=%d", code, limit);
            format.Reset(limit);
            ok = FALSE;
        }
        m_pageFormat = format;
        m_pageDenoms = WithIds(list);
    }
    // Event 325 is logged when no source had denominations, and FALSE is returned before the lists
    // are refilled.
    if (used == 0) {
        gEventLog.Log(325, u"ctryCd=0x%x", code);
        return FALSE;
    }
    // When the table fell back to another country, the page and the combo move to that country.
    if (used != m_pageCountry) {
        m_pageCountry = used;
        SelectCountryInCombo(used);
    }
    // The format is stored under the country it is shown for.
    m_pageFormat.ctryCd = m_pageCountry;

    // The order matters: the sort decides row order, FillLists builds the rows, and
    // RefreshSelection(0) then clears or refills the fields from whichever list has the focus.
    SortPageDenominations();
    FillLists();
    Control<QLabel>(IDC_SYMBOL)->setText(CAmountFormatter::WindowSymbol(m_pageFormat.curSym));
    RefreshSelection(0);
    return ok;
}

void CSettingsDenoms::SortPageDenominations()
{
    // Coins before banknotes, each by face value; equal values keep their order.
    std::stable_sort(m_pageDenoms.begin(), m_pageDenoms.end(),
                     [](const _DENOM_ITEM_WITH_ID& a, const _DENOM_ITEM_WITH_ID& b) {
                         const bool coinA = (a.di.flgs & _DENOM_ITEM::FlagCoin) != 0;
                         const bool coinB = (b.di.flgs & _DENOM_ITEM::FlagCoin) != 0;
                         // For example, 0.05, 0.10 and 1 coins come first, then 5 and 10
                         // banknotes.
                         if (coinA != coinB)
                             return coinA;
                         return a.di.amt < b.di.amt;
                     });
}

QTreeWidgetItem* CSettingsDenoms::MakeRow(const _DENOM_ITEM_WITH_ID& d) const
{
    const CAmountFormatter formatter(m_pageFormat);
    // The id is stored in column 0 under Qt::UserRole, which is where IdOf reads it back.
    auto* item = new QTreeWidgetItem;
    item->setText(0, d.di.nm);
    item->setToolTip(0, d.di.nm);
    item->setText(1, formatter.FormatAmount(d.di.amt, kListedAmount));
    item->setText(2, (d.di.flgs & _DENOM_ITEM::FlagRare) ? gStrings.GetString(IDS_RARE) : QString());
    item->setIcon(0, QIcon(m_icons[(d.di.flgs & _DENOM_ITEM::FlagCoin) ? 0 : 1]));
    item->setData(0, Qt::UserRole, uint(d.id));
    return item;
}

void CSettingsDenoms::FillLists()
{
    // Refresh is off while rows are cleared and added, so the selection signals this causes start
    // no timer.
    m_refreshEnabled = FALSE;
    for (QTreeWidget* list : m_lists)
        list->clear();
    for (const _DENOM_ITEM_WITH_ID& d : m_pageDenoms)
        List(ColumnOf(d.di))->addTopLevelItem(MakeRow(d));
    m_refreshEnabled = TRUE;
    // The widths are measured after the rows are built, from the amounts in m_pageDenoms.
    SetColumnWidths();
}

void CSettingsDenoms::SetColumnWidths()
{
    const QFontMetrics fm(m_lists[0]->font());
    const CAmountFormatter formatter(m_pageFormat);
    int valueWidth = 0;
    for (const _DENOM_ITEM_WITH_ID& d : m_pageDenoms) {
        valueWidth = std::max(
            valueWidth, fm.horizontalAdvance(formatter.FormatAmount(d.di.amt, kListedAmount)));
    }
    // An empty list is measured using the formatted amount 100 instead.
    if (valueWidth == 0)
        valueWidth = fm.horizontalAdvance(formatter.FormatAmount(100.0, kListedAmount));
    const int rareWidth = fm.horizontalAdvance(gStrings.GetString(IDS_RARE));
    // Both lists get the same widths, so the amounts line up across the two columns.
    for (QTreeWidget* list : m_lists) {
        list->setColumnWidth(1, valueWidth + kColumnPadding);
        list->setColumnWidth(2, rareWidth + kColumnPadding);
    }
    FitNameColumns();
}

void CSettingsDenoms::FitNameColumns()
{
    for (QTreeWidget* list : m_lists) {
        // The name column takes what is left of the inner width after the always-shown scroll bar
        // and the two fixed columns, and never less than 0.
        const int client = list->width() - 2 * list->frameWidth();
        const int scrollBar = list->verticalScrollBar()->sizeHint().width();
        list->setColumnWidth(0, std::max(0, client - scrollBar - list->columnWidth(1) - list->columnWidth(2)));
    }
}

BOOL CSettingsDenoms::RepositionRow(DWORD id)
{
    const _DENOM_ITEM_WITH_ID* d = FindDenomination(id);
    if (!d) {
        // An unknown id is logged (event 701) and beeped; no row is touched.
        gEventLog.Log(701, u"id=%d", int(id));
        MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    m_refreshEnabled = FALSE;
    for (QTreeWidget* list : m_lists) {
        // Rows are scanned from the bottom up, so removing one does not shift the rows still to be
        // checked. Both lists are scanned because a move changes the column.
        for (int row = list->topLevelItemCount() - 1; row >= 0; --row) {
            if (IdOf(list->topLevelItem(row)) == id)
                delete list->takeTopLevelItem(row);
        }
    }
    // Sorting may move elements within m_pageDenoms, so d is not used after this point and the
    // item is looked up again below.
    SortPageDenominations();
    // The rows of a column stand in the order of the page's list.
    int position = 0;
    int column = 0;
    // For example, in the sorted list [A left, B right, C left], C goes to the left list at
    // position 1, because one earlier item (A) is in that column.
    for (const _DENOM_ITEM_WITH_ID& other : m_pageDenoms) {
        if (other.id == id) {
            column = ColumnOf(other.di);
            break;
        }
    }
    for (const _DENOM_ITEM_WITH_ID& other : m_pageDenoms) {
        if (other.id == id)
            break;
        if (ColumnOf(other.di) == column)
            ++position;
    }
    QTreeWidget* list = List(column);
    QTreeWidgetItem* item = MakeRow(*FindDenomination(id));
    list->insertTopLevelItem(position, item);
    // Selecting the new row happens while refresh is off, so the fields are not refilled; callers
    // refresh them themselves where needed.
    list->setCurrentItem(item);
    list->scrollToItem(item);
    m_refreshEnabled = TRUE;
    return TRUE;
}

void CSettingsDenoms::ScheduleRefresh(int list)
{

    // Rows being repositioned keep the controls as they are.
    if (m_refreshEnabled)
        m_refreshTimers[list]->start();
}

// which is 1 or 2 for the left or right list; any other value means the list that holds the focus.
// With no list found, the fields are cleared and disabled.
void CSettingsDenoms::RefreshSelection(int which)
{
    if (!m_refreshEnabled)
        return;
    QTreeWidget* list = nullptr;
    if (which == 1 || which == 2) {
        list = m_lists[which - 1];
    } else {
        const QWidget* focus = window()->focusWidget();
        for (QTreeWidget* l : m_lists) {
            if (focus && (focus == l || l->isAncestorOf(focus)))
                list = l;
        }
    }
    const _DENOM_ITEM_WITH_ID* shown = nullptr;
    if (list) {
        const int row = FirstSelectedRow(list);
        shown = row >= 0 ? FindDenomination(IdOf(list->topLevelItem(row))) : nullptr;
    }

    // m_editsTaken is cleared while the fields are filled, so their change signals do not run
    // ApplyControls against the row being shown.
    m_editsTaken = FALSE;
    if (shown) {
        m_shownId = shown->id;
        m_name->setText(shown->di.nm);
        SelectComboItemByData(m_type, (shown->di.flgs & _DENOM_ITEM::FlagCoin) ? KindCoin : KindBanknote);
        m_rare->setChecked((shown->di.flgs & _DENOM_ITEM::FlagRare) != 0);
        // The value is shown without a symbol, because the label beside the field already shows
        // it.
        m_value->setText(CAmountFormatter(m_pageFormat)
                             .FormatAmount(shown->di.amt, CAmountFormatter::FA_NO_SYMBOL |
                                                              CAmountFormatter::FA_OMIT_ZERO_FRACTION));
    } else {
        m_shownId = 0;
        m_name->clear();
        SelectComboItemByData(m_type, DWORD(-1));
        m_rare->setChecked(false);
        m_value->clear();
    }
    m_editsTaken = TRUE;

    const bool isShown = shown != nullptr;
    for (const int id : {int(IDC_NAME), int(IDC_TYPE), int(IDC_RARE), int(IDC_VALUE), int(IDC_NAME_LABEL),
                         int(IDC_TYPE_LABEL), int(IDC_VALUE_LABEL), int(IDC_NOTE)})
        Control(id)->setEnabled(isShown);
    // Add needs only a loaded country, not a selected row.
    Control(IDC_ADD)->setEnabled(m_pageCountry != 0);
    Control(IDC_REMOVE)->setEnabled(isShown);
    // shown is dereferenced only when isShown is true, thanks to the && short-circuit.
    Control(IDC_MOVE_RIGHT)->setEnabled(isShown && ColumnOf(shown->di) == 0);
    Control(IDC_MOVE_LEFT)->setEnabled(isShown && ColumnOf(shown->di) == 1);
}

void CSettingsDenoms::OnEditsChanged()
{
    // Signals raised while RefreshSelection fills the fields are ignored.
    if (!m_editsTaken)
        return;
    ApplyControls();
    m_changed = TRUE;
}

void CSettingsDenoms::ApplyControls()
{
    // With no row shown, m_shownId is 0 and nothing is applied.
    _DENOM_ITEM_WITH_ID* d = FindDenomination(m_shownId);
    if (!d)
        return;
    _DENOM_ITEM read;
    read.ctryCd = m_pageCountry;
    // The name is trimmed and cut to kNameLimit characters before it is compared and stored.
    read.nm = m_name->text().trimmed().left(kNameLimit);
    const DWORD kind = SelectedData(m_type, DWORD(-1));
    // With no type selected, the row is treated as a banknote, because only KindCoin sets
    // FlagCoin.
    read.flgs = (kind == KindCoin ? DWORD(_DENOM_ITEM::FlagCoin) : 0u) |
                (m_rare->isChecked() ? DWORD(_DENOM_ITEM::FlagRare) : 0u);
    CAmountFormatter(m_pageFormat).ParseAmount(m_value->text(), read.amt, TRUE);

    const DWORD kindBits = _DENOM_ITEM::FlagCoin | _DENOM_ITEM::FlagRare;
    // Amounts are compared exactly. When nothing differs, the row is not moved, so typing that
    // changes nothing leaves the selection alone.
    if (d->di.ctryCd == read.ctryCd && d->di.amt == read.amt && d->di.nm == read.nm &&
        (d->di.flgs & kindBits) == read.flgs)
        return;
    // The column is not one of the edits: the stored bits 2 and up stay.
    d->di.ctryCd = read.ctryCd;
    // RepositionRow receives the id, not d, because the sort it runs may move the element d points
    // to.
    d->di.nm = read.nm;
    d->di.amt = read.amt;
    d->di.flgs = (d->di.flgs & ~kindBits) | read.flgs;
    RepositionRow(d->id);
}

bool CSettingsDenoms::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_name || watched == m_value) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed here, so the sheet never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the edit and keeps the sheet open.
            ApplyControls();
            return true;
        }
    }
    for (int column : {0, 1}) {
        QTreeWidget* list = m_lists[column];
        if (watched != list)
            continue;
        // Resizing a list refits its name column to the new width.
        if (event->type() == QEvent::Resize) {
            FitNameColumns();
        } else if (event->type() == QEvent::FocusIn) {
            // The last focused list is where Add inserts when the focus is elsewhere.
            m_lastFocusedList = column;
            RefreshSelection(column + 1);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Menu) {
                ShowDenominationMenuForKeyboard(list);
                return true;
            }
            if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
                // The shown row is refreshed from this list first, so the removal acts on this
                // list's selection rather than the other list's. The key is consumed either way.
                RefreshSelection(column + 1);
                if (!RemoveShown())
                    MessageBeep(MB_ICONHAND);
                return true;
            }
        }
    }
    return CSettingsPage::eventFilter(watched, event);
}

void CSettingsDenoms::OnCbnSelchangeCountry()
{
    // An index below 0 means the combo was cleared; there is no country to switch to.
    if (m_country->currentIndex() < 0)
        return;
    const CWaitCursor wait;
    // The current page is stored before m_pageCountry changes, so its edits come back when the
    // user returns to it. A failed store is only logged and beeped.
    if (!StoreWorkingCopy(m_pageCountry, m_pageFormat, m_pageDenoms)) {
        gEventLog.Log(698, u"ctryCd=0x%x, cnt=%d, CFR={%s}", m_pageCountry, int(m_pageDenoms.size()),
                      m_pageFormat.ToLogString());
        MessageBeep(MB_ICONHAND);
    }
    // The new country is read from the combo's item data.
    m_pageCountry = DWORD(m_country->currentData(Qt::UserRole).toUInt());
    if (!LoadCountry(m_pageCountry)) {
        gEventLog.Log(327, u"ctryCd=0x%x", m_pageCountry);
        MessageBeep(MB_ICONHAND);
    }
}

void CSettingsDenoms::MoveSelected(int fromColumn)
{
    QTreeWidget* from = List(fromColumn);
    const int row = FirstSelectedRow(from);
    // The item the list shows as selected is the one moved; when there is none, event 709 or 708
    // (depending on the column) is logged and beeped.
    _DENOM_ITEM_WITH_ID* d = row >= 0 ? FindDenomination(IdOf(from->topLevelItem(row))) : nullptr;
    if (!d) {
        gEventLog.LogId(fromColumn == 0 ? 709 : 708);
        MessageBeep(MB_ICONHAND);
        return;
    }
    if (fromColumn == 0)
        d->di.flgs |= _DENOM_ITEM::FlagRightColumn;
    else
        d->di.flgs &= ~DWORD(_DENOM_ITEM::FlagRightColumn);
    RepositionRow(d->id);
    // 2 - fromColumn names the other list in RefreshSelection's numbering: from 0 it is list 2,
    // the right one.
    RefreshSelection(2 - fromColumn);

    QTreeWidget* focus = from;
    if (from->topLevelItemCount() > 0) {
        // The source list keeps the same row index, clamped to its new end. For example, moving
        // row 3 of four leaves three rows, and row 2 becomes selected. An emptied list hands the
        // focus to the other list.
        from->setCurrentItem(from->topLevelItem(std::min(row, from->topLevelItemCount() - 1)));
    } else {
        focus = List(1 - fromColumn);
    }
    focus->setFocus(Qt::OtherFocusReason);
    RefreshSelection(ColumnOf(focus) + 1);
    m_changed = TRUE;
}

void CSettingsDenoms::OnBnClickedMoveRight() { MoveSelected(0); }

void CSettingsDenoms::OnBnClickedMoveLeft() { MoveSelected(1); }

// Removes the row that m_shownId refers to. Returns FALSE when no denomination is shown.
BOOL CSettingsDenoms::RemoveShown()
{
    const DWORD id = m_shownId;
    if (!FindDenomination(id))
        return FALSE;
    QTreeWidget* list = nullptr;
    int row = -1;
    for (QTreeWidget* l : m_lists) {
        // The loop stops at the first matching row, so the row is taken from one list only.
        for (int r = 0; r < l->topLevelItemCount() && !list; ++r) {
            if (IdOf(l->topLevelItem(r)) == id) {
                list = l;
                row = r;
            }
        }
    }
    m_pageDenoms.erase(std::remove_if(m_pageDenoms.begin(), m_pageDenoms.end(),
                                      [id](const _DENOM_ITEM_WITH_ID& d) { return d.id == id; }),
                       m_pageDenoms.end());
    m_shownId = 0;
    if (list) {
        // The row is deleted with refresh off; the refresh below then shows the newly selected
        // neighbour. An emptied list sends the focus to Add.
        m_refreshEnabled = FALSE;
        delete list->takeTopLevelItem(row);
        m_refreshEnabled = TRUE;
        if (list->topLevelItemCount() > 0) {
            list->setCurrentItem(list->topLevelItem(std::min(row, list->topLevelItemCount() - 1)));
            list->setFocus(Qt::OtherFocusReason);
        } else {
            Control(IDC_ADD)->setFocus(Qt::OtherFocusReason);
        }
        RefreshSelection(ColumnOf(list) + 1);
    }
    m_changed = TRUE;
    return TRUE;
}

void CSettingsDenoms::OnBnClickedRemoveDenom()
{
    if (!RemoveShown())
        MessageBeep(MB_ICONHAND);
}

void CSettingsDenoms::OnBnClickedAddDenom()
{
    const QWidget* focus = window()->focusWidget();
    // When the focus is not on a list, as after clicking the button, the list focused last is
    // used.
    int column = m_lastFocusedList;
    if (focus == m_lists[0])
        column = 0;
    else if (focus == m_lists[1])
        column = 1;
    AddToColumn(column);
}

void CSettingsDenoms::AddToColumn(int column)
{
    _DENOM_ITEM added;
    // A missing callback counts as result -1.
    const int result =
        m_addDenomination ? m_addDenomination(m_pageCountry, m_pageFormat, m_pageDenoms, column, this, added) : -1;
    // Cancel returns quietly; only -1 and IDABORT are logged (event 713).
    if (result != IDOK) {
        if (result == -1 || result == IDABORT)
            gEventLog.Log(713, u"r=%d", result);
        return;
    }
    const DWORD id = NextDenominationId(m_pageDenoms);
    m_pageDenoms.append(_DENOM_ITEM_WITH_ID{id, added});
    if (!RepositionRow(id)) {
        gEventLog.Log(714, u"{%s}", added.ToLogString());
        MessageBeep(MB_ICONHAND);
    }
    // The focus goes to the column the added item belongs to, which may not be the column it was
    // added from.
    QTreeWidget* list = List(ColumnOf(added));
    list->setFocus(Qt::OtherFocusReason);
    RefreshSelection(ColumnOf(added) + 1);
    m_changed = TRUE;
}

void CSettingsDenoms::ShowDenominationMenu(QTreeWidget* list, const QPoint& globalPos, QTreeWidgetItem* row)
{
    const int column = ColumnOf(list);
    // The menu acts on the row it was opened on.
    const bool rowUnderPoint = row != nullptr;
    // A right-click on a row first selects and shows that row, so m_shownId, and so Move and
    // Remove, refer to it.
    if (row) {
        list->setCurrentItem(row);
        RefreshSelection(column + 1);
    }
    QMenu menu(this);
    menu.setObjectName(QString::number(IDR_DENOM_MENU));
    // Move and Remove are enabled only when the click was on a row that maps to a denomination.
    const bool onRow = rowUnderPoint && m_shownId != 0;
    AddMenuItem(menu, ID_DENOM_MOVE,
                gStrings.GetString(column == 0 ? IDS_MENU_MOVE_TO_RIGHT : IDS_MENU_MOVE_TO_LEFT), onRow);
    AddMenuItem(menu, ID_DENOM_ADD, tr("&Add Denomination..."), m_pageCountry != 0);
    menu.addSeparator();
    AddMenuItem(menu, ID_DENOM_REMOVE, tr("&Remove Denomination"), onRow);
    switch (TrackPopupMenu(menu, globalPos, this)) {
    // Move passes the list's own column, so it moves away from the list the menu was opened on.
    case ID_DENOM_MOVE: MoveSelected(column); break;
    case ID_DENOM_ADD: AddToColumn(column); break;
    case ID_DENOM_REMOVE:
        if (!RemoveShown())
            MessageBeep(MB_ICONHAND);
        break;
    default: break;
    }
}

void CSettingsDenoms::ShowDenominationMenuForKeyboard(QTreeWidget* list)
{
    const int row = FirstSelectedRow(list);
    QPoint at(4, 4);
    if (row >= 0) {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        // The menu opens just right of the icon, at the vertical centre of the selected row; with
        // no selection it opens near the viewport's top-left corner.
        at = QPoint(rect.left() + list->iconSize().width() + 8, rect.center().y());
    }
    ShowDenominationMenu(list, list->viewport()->mapToGlobal(at), row >= 0 ? list->topLevelItem(row) : nullptr);
}

void CSettingsDenoms::OnBnClickedFormatMenu()
{
    auto* button = Control<QPushButton>(IDC_FORMAT_MENU);
    QMenu menu(this);
    menu.setObjectName(QString::number(IDR_FORMAT_MENU));
    AddMenuItem(menu, ID_RESET_ALL_DENOMS, tr("&Reset All Denominations..."), true);
    menu.addSeparator();
    AddMenuItem(menu, ID_EDIT_CURRENCY_FORMAT, tr("Edit Currency &Format..."), true);
    menu.addSeparator();
    AddMenuItem(menu, ID_COPY_CURRENCY_FORMAT, tr("&Copy Currency Format"), true);
    AddMenuItem(menu, ID_SEND_CURRENCY_FORMAT, tr("Send Currency Format To &Developers..."), true);
    // The menu opens under the button's bottom-left corner.
    const int command = TrackPopupMenu(menu, button->mapToGlobal(button->rect().bottomLeft()), this);
    FocusFirstEnabled(this, IDC_FORMAT_MENU, IDC_LEFT_LIST);
    switch (command) {
    case ID_RESET_ALL_DENOMS: OnResetAllDenominations(); break;
    case ID_EDIT_CURRENCY_FORMAT: OnEditCurrencyFormat(); break;
    case ID_COPY_CURRENCY_FORMAT: OnCopyCurrencyFormat(); break;
    case ID_SEND_CURRENCY_FORMAT: OnSendCurrencyFormat(); break;
    default: break;
    }
}

void CSettingsDenoms::OnResetAllDenominations()
{
    const QString question =
        FormatString(gStrings.GetString(IDS_ASK_RESET_DENOMINATIONS), CCountryCurrency::GetCountryName(m_pageCountry));
    if (ShowMessageBox(window(), question, QString(), MB_YESNOCANCEL | MB_ICONINFORMATION) != IDYES)
        return;
    const CWaitCursor wait;
    BOOL ok = TRUE;
    // The page is stored first so a working copy exists for this country; the reset then
    // overwrites its format and list in place.
    if (!StoreWorkingCopy(m_pageCountry, m_pageFormat, m_pageDenoms)) {
        gEventLog.Log(717, u"ctryCd=0x%x", m_pageCountry);
        MessageBeep(MB_ICONHAND);
    }
    if (_TEMP_DENOMS* w = FindWorkingCopy(m_pageCountry)) {
        QList<_DENOM_ITEM> list;
        // The reset applies only when the table returns this exact country. The list gets ids 1, 2
        // and so on again, and LoadCountry then reads it back from the working copy.
        if (GetBuiltInCurrencyData(m_pageCountry, &w->format, &list, DigitLimit()) == m_pageCountry) {
            w->denoms = WithIds(list);
            if (!LoadCountry(m_pageCountry)) {
                gEventLog.Log(328, u"ctryCd=0x%x", m_pageCountry);
                ok = FALSE;
            }
        } else {
            ok = FALSE;
        }
    } else {
        gEventLog.Log(718, u"p1=0x%x, p2=0x%x", m_pageCountry, unsigned(m_workingCopies.size()));
        ok = FALSE;
    }
    // The page counts as changed once the user said Yes, whether or not the reset succeeded.
    m_changed = TRUE;
    if (!ok)
        MessageBeep(MB_ICONHAND);
}

void CSettingsDenoms::OnEditCurrencyFormat()
{
    CSettingsDenomsEditFormat editor(m_pageFormat, this, SampleFormat(), DigitLimit());
    const int result = editor.DoModal();
    if (result != IDOK) {
        if (result == -1 || result == IDABORT)
            gEventLog.Log(719, u"r=%d", result);
        return;
    }
    // The new format is always kept; the check below only warns.
    const _CURRENCY_FOTMAT_RAW& format = editor.GetWorkingFormat();
    // Decimals are counted as the amounts are written: a quarter has two.
    const bool rounded = std::any_of(m_pageDenoms.cbegin(), m_pageDenoms.cend(), [&format](const _DENOM_ITEM_WITH_ID& d) {
        // For example, with a rounding step of 0.05, an amount of 0.01 gives 10000000 billionths,
        // which is less than 50000000, so the user is warned. With one decimal place allowed, 0.25
        // (which has 2) also triggers the warning.
        return d.di.amt > 0.0 &&
               (Billionths(d.di.amt) < Billionths(format.rndAmt) || DecimalsAsWritten(d.di.amt) > format.numFracDig);
    });
    if (rounded)
        ShowMessageBox(window(), gStrings.GetString(IDS_WARN_FORMAT_ROUNDS_DENOMINATIONS), QString(),
                       MB_OK | MB_ICONWARNING);
    // The new format is stored with the current list, and LoadCountry then shows it from the
    // working copy, refreshing the amounts and the symbol.
    if (!StoreWorkingCopy(m_pageCountry, format, m_pageDenoms)) {
        gEventLog.Log(720, u"ctryCd=0x%x, CFR={%s}", m_pageCountry, format.ToLogString());
        MessageBeep(MB_ICONHAND);
    }
    if (!LoadCountry(m_pageCountry)) {
        gEventLog.Log(329, u"ctryCd=0x%x", m_pageCountry);
        MessageBeep(MB_ICONHAND);
    }
    m_changed = TRUE;
}

QString CSettingsDenoms::CurrencyReport() const
{
    if (m_target.currency)
        return m_target.currency->FormatCurrencyDataReport(FALSE, m_pageCountry, m_pageFormat, m_pageDenoms);
    // Without a current currency, a locally built CCountryCurrency writes the report.
    const CCountryCurrency own;
    return own.FormatCurrencyDataReport(FALSE, m_pageCountry, m_pageFormat, m_pageDenoms);
}

void CSettingsDenoms::OnCopyCurrencyFormat()
{
    QString text = CurrencyReport();
    // Line ends become CR LF for the clipboard. An empty report counts as a failure, just like a
    // failed copy.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (text.isEmpty() || !CopyTextToClipboard(text)) {
        gEventLog.Log(716, u"fmt=\"%s\", ctryCd=0x%x, CFR={%s}", text, m_pageCountry, m_pageFormat.ToLogString());
        MessageBeep(MB_ICONHAND);
    }
}

void CSettingsDenoms::OnSendCurrencyFormat()
{
    const int limit = DigitLimit();
    _CURRENCY_FOTMAT_RAW builtIn(limit);
    QList<_DENOM_ITEM> list;
    const DWORD used = GetBuiltInCurrencyData(m_pageCountry, &builtIn, &list, limit);
    bool failed = false;
    bool equal = false;
    if (used != m_pageCountry) {
        gEventLog.Log(1031, u"ctr=%d, c2=%d, CFR={%s}, cfs=%d", m_pageCountry, used, m_pageFormat.ToLogString(), -1);
        failed = true;
    } else if (!CAmountFormatter::IsValidFormat(builtIn)) {
        gEventLog.Log(1032, u"ctr=%d, CFR={%s}, cfs=%d", m_pageCountry, builtIn.ToLogString(), -1);
        failed = true;
    } else {
        const CAmountFormatter formatter(builtIn);
        // Amounts are compared in the built-in format's minor units, not as exact doubles.
        equal = SameFormat(m_pageFormat, builtIn) &&
                SameDenominations(m_pageDenoms, list, [&formatter](double a, double b) {
                    return formatter.ToMinorUnits(a) == formatter.ToMinorUnits(b);
                });
    }
    // When nothing differs from the table, the user is told to correct the data first and nothing
    // is sent.
    if (equal) {
        ShowMessageBox(window(), gStrings.GetString(IDS_INFO_CORRECT_FORMAT_FIRST), QString(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A failed table lookup is logged (event 1033) and beeped, but the report is still sent.
    if (failed) {
        gEventLog.LogId(1033);
        MessageBeep(MB_ICONHAND);
    }
    const QString text = CurrencyReport();
    if (text.isEmpty()) {
        gEventLog.Log(529, u"ctryCd=0x%x, CFR={%s}", m_pageCountry, m_pageFormat.ToLogString());
        MessageBeep(MB_ICONHAND);
        return;
    }
    // Without a feedback callback the report is built but goes nowhere.
    if (m_feedback)
        m_feedback(text);
}

BOOL CSettingsDenoms::Collect()
{
    // The page is stored first so the working copies include the country being shown.
    if (!StoreWorkingCopy(m_pageCountry, m_pageFormat, m_pageDenoms)) {
        gEventLog.Log(725, u"ctryCd=0x%x, cnt=%d, CFR={%s}", m_pageCountry, int(m_pageDenoms.size()),
                      m_pageFormat.ToLogString());
        return FALSE;
    }
    m_changes.Clear();
    const int limit = DigitLimit();
    for (const _TEMP_DENOMS& w : m_workingCopies) {
        // Data the table gives for another country counts as equal.
        _CURRENCY_FOTMAT_RAW builtIn(limit);
        QList<_DENOM_ITEM> list;
        // A country missing from the table has nothing to differ from, so both its format and its
        // list count as default.
        const bool known = GetBuiltInCurrencyData(w.ctryCd, &builtIn, &list, limit) == w.ctryCd;
        bool sameFormat = true;
        if (known)
            sameFormat = SameFormat(w.format, builtIn);
        else
            gEventLog.Log(723, u"ctryCd=0x%x", w.ctryCd);
        if (sameFormat) {
            m_changes.defaultFormats.append(w.ctryCd);
        } else {
            _CURRENCY_FOTMAT_RAW format = w.format;
            // The saved format always carries the working copy's country code.
            format.ctryCd = w.ctryCd;
            m_changes.formatSaves.append(format);
        }

        bool sameDenoms = true;
        if (known)
            sameDenoms = SameDenominations(w.denoms, list, [](double a, double b) { return a == b; });
        else
            gEventLog.Log(724, u"ctryCd=0x%x", w.ctryCd);
        if (sameDenoms)
            m_changes.defaultDenoms.append(w.ctryCd);
        else
            m_changes.denomSaves.append(_SAVE_DENOMS_4_CNTRY{w.ctryCd, w.denoms});
    }
    return TRUE;
}

// Returns the index in m_workingCopies of the first country at fault, with its message, or -1 when
// all pass. Each country is checked in order: a usable format, then at least one denomination that
// is not rare, then positive amounts.
int CSettingsDenoms::Validate(QString& message) const
{
    for (qsizetype i = 0; i < m_workingCopies.size(); ++i) {
        const _TEMP_DENOMS& w = m_workingCopies.at(i);
        const QString country = CCountryCurrency::GetCountryName(w.ctryCd);
        if (!IsUsableFormat(w.format)) {
            message = FormatString(gStrings.GetString(IDS_ERR_COUNTRY_FORMAT), country, kSupportEmail);
            return int(i);
        }
        const bool common = std::any_of(w.denoms.cbegin(), w.denoms.cend(), [](const _DENOM_ITEM_WITH_ID& d) {
            return (d.di.flgs & _DENOM_ITEM::FlagRare) == 0;
        });
        if (!common) {
            // An empty list gets its own message; a list that holds only rare denominations gets
            // the other one.
            message = FormatString(
                gStrings.GetString(w.denoms.isEmpty() ? IDS_ERR_NO_DENOMINATION : IDS_ERR_NO_COMMON_DENOMINATION),
                country);
            return int(i);
        }
        const CAmountFormatter formatter(w.format);
        QString zeros;
        for (const _DENOM_ITEM_WITH_ID& d : w.denoms) {
            // Amounts at or below zero, or whose RoundMagnitude under the country's format is not
            // above zero, are all gathered into one message, one line each.
            if (d.di.amt <= 0.0 || formatter.RoundMagnitude(d.di.amt) <= 0.0)
                zeros += FormatString(u"- %s = %s\n", d.di.nm,
                                      formatter.FormatAmount(d.di.amt, kListedAmount));
        }
        if (!zeros.isEmpty()) {
            message = FormatString(gStrings.GetString(IDS_ERR_DENOMINATIONS_NOT_POSITIVE), country, zeros);
            return int(i);
        }
    }
    return -1;
}

BOOL CSettingsDenoms::OnApply()
{
    const CWaitCursor wait;
    if (!Collect()) {
        gEventLog.LogId(721);
        ActivateSettingsPage(kTemplateId);
        ShowMessageBox(window(), FormatString(gStrings.GetString(IDS_ERR_COLLECT_DENOMINATIONS), kSupportEmail),
                       QString(), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    QString message;
    const int fault = Validate(message);
    if (fault < 0)
        return TRUE;
    // Failing to switch to this page is only logged (event 722).
    if (!ActivateSettingsPage(kTemplateId))
        gEventLog.LogId(722);
    const DWORD code = m_workingCopies.at(fault).ctryCd;
    // Collect has just stored the shown page, so jumping to the faulty country loses no edits.
    // m_pageCountry is set first so LoadCountry moves the combo only if the table falls back to
    // another country.
    m_pageCountry = code;
    SelectCountryInCombo(code);
    if (!LoadCountry(code))
        gEventLog.Log(330, u"ctryCd=0x%x", code);
    ShowMessageBox(window(), message, QString(), MB_OK | MB_ICONERROR);
    return FALSE;
}

void CSettingsDenoms::OnOK()
{
    // m_changes is the set built by the last OnApply. Without a database, saving counts as
    // successful only when there is nothing to save.
    const BOOL saved = m_target.db ? SaveCurrencyDataChanges(*m_target.db, m_changes) : m_changes.IsEmpty();
    if (!saved) {
        gEventLog.LogId(726);
        ShowMessageBox(window(), FormatString(gStrings.GetString(IDS_ERR_SAVE_DENOMINATIONS), kSupportEmail),
                       QString(), MB_OK | MB_ICONERROR);
    }
    // Records whether anything on the page was edited, even when the save just failed.
    m_savedChanges = m_changed;
}
