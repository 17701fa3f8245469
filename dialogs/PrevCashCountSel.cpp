/*
 * Lets the user pick which past cash counts to fetch (the last N, all, a named or custom date
 * range, who counted them, and up to four amount filters) and how to present them: printable, a
 * CSV opened at once, or a CSV saved to a chosen file. BuildControls creates the widgets and wires
 * their signals, and OnInitDialog fills them from stored settings. OK reads the range, filters and
 * option set into m_srch, picks the output file, saves the choices and calls Present, which
 * queries the history and hands the counts to the presenter. Two option sets are kept: m_sets[0]
 * for printable and m_sets[1] shared by both CSV forms. The checkbox and Include handlers write
 * straight into whichever set CurrentSet picks. The dialog stays open after presenting unless the
 * close-when-done setting is on.
 */
#include "dialogs/PrevCashCountSel.h"

#include "app/DesktopEntry.h"
#include "app/DpiScale.h"
#include "app/FileDialogs.h"
#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/ShellServices.h"
#include "app/UiHelpers.h"
#include "app/WaitCursor.h"
#include "foundation/CountryCurrency.h"
#include "foundation/DateTextParser.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "foundation/UserLocale.h"
#include "storage/AppSettings.h"
#include "storage/CountHistory.h"
#include "storage/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>
#include <span>

namespace {

// Settings keys for the user's choices: OnInitDialog reads them and SaveChoices writes them back
// after each successful OK.
const QString kDateRange = QStringLiteral("PrvCshLstSelDateRange");
const QString kPresentAs = QStringLiteral("PrvCshLstSelPrsntAs");
const QString kSetPrintable = QStringLiteral("PrvCshLstSelSCSPrnt");
const QString kSetCsv = QStringLiteral("PrvCshLstSelSCSCsv");
const QString kOpenForViewing = QStringLiteral("PrvCshLstOpen4View");
const QString kRangeFrom = QStringLiteral("PrvCshLstSelRangeFrom");
const QString kRangeTo = QStringLiteral("PrvCshLstSelRangeTo");
const QString kPresentOrder = QStringLiteral("PrvCshLstPresentOrder");

// Option sets used until stored ones are parsed: the first for printable output, the second for
// both CSV forms (see CurrentSet).
constexpr _HISTORY_SCS kDefaultPrintableSet{3, 0};
constexpr _HISTORY_SCS kDefaultCsvSet{3, 129};

// Option-set flags: amounts instead of names (bits 0-3 hold 1), coins apart
// from banknotes, no currency symbols.
constexpr DWORD kFlagAmounts = 0x1;
// OnBnClickedDenomNames clears all four bits and sets only bit 0, and OK clears bits 1-3 of both
// sets before saving.
constexpr DWORD kFlagNameBits = 0xF;
constexpr DWORD kFlagCoinBanknote = 0x80;
constexpr DWORD kFlagNoSymbols = 0x100;

// Dates under "Settings" are written as the US English locale writes a short
// date: month/day/year with the full year.
const QString kStoredDatePattern = QStringLiteral("M/d/yyyy");

// The comparison combos' rows and their texts.
constexpr int kCompareTexts[] = {IDS_CMP_EQUAL,   IDS_CMP_NOT_EQUAL, IDS_CMP_LESS,
                                 IDS_CMP_LESS_OR_EQUAL, IDS_CMP_GREATER, IDS_CMP_GREATER_OR_EQUAL};
// ComboRows makes each row's data its index here, and ReadRange indexes kLastN with that value
// directly, so the five "last N" rows must stay first and in kLastN's order.
constexpr int kRangeTexts[] = {IDS_RANGE_LAST_5,    IDS_RANGE_LAST_10,   IDS_RANGE_LAST_25,  IDS_RANGE_LAST_50,
                               IDS_RANGE_LAST_100,  IDS_RANGE_TODAY,     IDS_RANGE_YESTERDAY, IDS_RANGE_THIS_WEEK,
                               IDS_RANGE_LAST_WEEK, IDS_RANGE_THIS_MONTH, IDS_RANGE_LAST_MONTH, IDS_ALL_COUNTS,
                               IDS_RANGE_CUSTOM};
// Row data is the index, and CurrentSet maps every row after PresentPrintable to the CSV option
// set.
constexpr int kPresentTexts[] = {IDS_PRESENT_PRINTABLE, IDS_PRESENT_OPEN_CSV, IDS_PRESENT_SAVE_CSV};
// ShowOptionSet selects a row here with sci & 3, so only these four values round-trip through the
// combo.
constexpr int kIncludeTexts[] = {IDS_INCLUDE_TOTALS_ONLY, IDS_INCLUDE_FULL_COUNTS, IDS_INCLUDE_PETTY_CASH_ONLY,
                                 IDS_INCLUDE_ALL};
// Count for each "last N" range, indexed by the range value itself.
constexpr int kLastN[] = {5, 10, 25, 50, 100};

// The filter rows in the order OK checks them, with the message of each.
struct FilterRow {
    // Object-name ids of the row's label, comparison combo and amount edit; BuildControls names
    // the widgets with them.
    int label;
    int compare;
    int amount;
    const char* text;  // the label, translated where it is shown
    // String id of the message shown when the row's amount cannot be read.
    int error;
};
// The order matters: BuildControls lays out rows 1-4 in it, ReadFilters pairs index i with
// m_amount[i] and m_compare[i], and OK copies filters 0-3 into srchAmt, srchTotCntd, srchPttyCsh
// and srchDiff.
constexpr FilterRow kFilterRows[4] = {
    {CPrevCashCountSel::IDC_LBL_CASH_DRAWER, CPrevCashCountSel::IDC_CMP_CASH_DRAWER,
     CPrevCashCountSel::IDC_AMT_CASH_DRAWER, QT_TRANSLATE_NOOP("CPrevCashCountSel", "Cash drawer &amount:"),
     IDS_ERR_FILTER_CASH_DRAWER},
    {CPrevCashCountSel::IDC_LBL_TOTAL_COUNTED, CPrevCashCountSel::IDC_CMP_TOTAL_COUNTED,
     CPrevCashCountSel::IDC_AMT_TOTAL_COUNTED, QT_TRANSLATE_NOOP("CPrevCashCountSel", "Total co&unted:"),
     IDS_ERR_FILTER_TOTAL_COUNTED},
    {CPrevCashCountSel::IDC_LBL_PETTY_CASH, CPrevCashCountSel::IDC_CMP_PETTY_CASH,
     CPrevCashCountSel::IDC_AMT_PETTY_CASH, QT_TRANSLATE_NOOP("CPrevCashCountSel", "&Petty cash:"),
     IDS_ERR_FILTER_PETTY_CASH},
    {CPrevCashCountSel::IDC_LBL_DIFFERENCE, CPrevCashCountSel::IDC_CMP_DIFFERENCE,
     CPrevCashCountSel::IDC_AMT_DIFFERENCE, QT_TRANSLATE_NOOP("CPrevCashCountSel", "Di&fference:"),
     IDS_ERR_FILTER_DIFFERENCE},
};

// A filter row's label in the interface language.
QString FilterLabel(const FilterRow& row) { return QCoreApplication::translate("CPrevCashCountSel", row.text); }

// Builds combo rows whose data is the array index and whose text is the string with its first
// letter capitalized, so a combo's selected data is a position in the source array.
template <size_t N>
std::vector<COMBO_ROW> ComboRows(const int (&texts)[N])
{
    std::vector<COMBO_ROW> rows;
    for (size_t i = 0; i < N; ++i)
        rows.push_back({DWORD(i), CapitalizeFirstLetter(gStrings.GetString(texts[i]))});
    return rows;
}

QLocale UsersLocale() { return QLocale(UserLocale::Name()); }

// A date pattern for the pickers: the user's short date, with the full year.
QString PickerPattern()
{
    return GetShortDatePattern(UsersLocale());
}

// Keeps the date and replaces the time, so ranges cover whole days from 00:00:00 to 23:59:59.
OleDateTime DayAt(const OleDateTime& day, int hour, int minute, int second)
{
    return OleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), hour, minute, second);
}

// A date that is not valid gives an empty string, and OnInitDialog then leaves that picker at
// today; day 5 of month 3 is written "3/5/" plus the four-digit year.
QString StoredDateText(const OleDateTime& date)
{
    if (!date.IsValid())
        return QString();
    return QDate(date.GetYear(), date.GetMonth(), date.GetDay()).toString(kStoredDatePattern);
}

} // namespace

// The images are compiled into this library; they must be registered
// before the first one is loaded.
static void InitPrevCashCountSelResources()
{
    // A function-local static makes Q_INIT_RESOURCE run once per process, although every
    // construction of the dialog calls this.
    static const bool registered = [] {
        Q_INIT_RESOURCE(PrevCashCountSelImages);
        return true;
    }();
    Q_UNUSED(registered);
}

// A picker at or below its minimum is showing the blank "no date" value, so it yields a default
// OleDateTime; any other date comes back at midnight.
OleDateTime PickerDate(const QDateEdit* picker)
{
    if (!picker || picker->date() <= picker->minimumDate() || !picker->date().isValid())
        return OleDateTime();
    const QDate d = picker->date();
    return OleDateTime(d.year(), d.month(), d.day(), 0, 0, 0);
}

void ClearPickerDate(QDateEdit* picker)
{
    if (picker)
        picker->setDate(picker->minimumDate());
}

// Defaults before OnInitDialog: a count-based search in ascending order, with prstAs -1 until OK
// sets the presentation.
CPrevCashCountSel::CPrevCashCountSel(const PREV_COUNTS_SOURCES& sources, QWidget* parent)
    : CDialog(parent), m_sources(sources)
{
    InitPrevCashCountSelResources();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // ReadRange sets srchTp to 1 for the "last N" and "all" ranges and to 0 for date ranges.
    m_srch.srchTp = 1;
    m_srch.asc = 1;
    m_srch.scs = {3, 0};
    m_srch.prstAs = -1;
    m_sets[0] = kDefaultPrintableSet;
    m_sets[1] = kDefaultCsvSet;
    setWindowTitle(tr("Select Previous Cash Counts"));
}

CPrevCashCountSel::~CPrevCashCountSel()
{
    // Releases the accessible names set in OnInitDialog and the dragger attached in BuildControls.
    m_accNames.ClearAll();
    m_dragger.Detach();
}

void CPrevCashCountSel::BuildControls()
{
    // Widgets are named with their numeric id so OnCbnSelchangeRange can find them with findChild;
    // a negative id leaves the widget unnamed.
    const auto named = [](QWidget* w, int id) {
        if (id >= 0)
            w->setObjectName(QString::number(id));
        return w;
    };
    const auto label = [this, &named](const QString& text, QWidget* buddy, int id) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        named(l, id);
        return l;
    };
    const auto combo = [this, &named](int id, bool editable) {
        auto* c = new QComboBox(this);
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        named(c, id);
        return c;
    };
    const auto picker = [this, &named](int id) {
        auto* p = new QDateEdit(this);
        p->setCalendarPopup(true);
        p->setDisplayFormat(PickerPattern());
        // The minimum stands for "no date" and shows blank.
        p->setSpecialValueText(QStringLiteral(" "));
        named(p, id);
        return p;
    };
    const auto check = [this, &named](const QString& text, int id) {
        auto* c = new QCheckBox(text, this);
        named(c, id);
        return c;
    };

    // Its size and picture are set in OnInitDialog once the DPI scale is known.
    m_iconFrame = new QLabel(this);
    named(m_iconFrame, IDC_ICON_FRAME);
    m_iconFrame->setAlignment(Qt::AlignCenter);
    m_range = combo(IDC_RANGE, false);
    m_from = picker(IDC_FROM);
    m_to = picker(IDC_TO);
    m_moreOptions = new QPushButton(tr("&More Options"), this);
    named(m_moreOptions, IDC_MORE_OPTIONS);
    // Not auto-default, so Enter still goes to OK and does not expand the options.
    m_moreOptions->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(label(tr("&Range:"), m_range, -1), 0, 0);
    top->addWidget(m_range, 0, 1, 1, 2);
    top->addWidget(label(tr("&From:"), m_from, IDC_LBL_FROM), 1, 0);
    top->addWidget(m_from, 1, 1);
    top->addWidget(label(tr("&To:"), m_to, IDC_LBL_TO), 2, 0);
    top->addWidget(m_to, 2, 1);
    top->addWidget(m_moreOptions, 3, 1, 1, 2, Qt::AlignRight);
    top->setColumnStretch(2, 1);
    auto* head = new QHBoxLayout;
    head->addWidget(m_iconFrame, 0, Qt::AlignTop);
    head->addLayout(top, 1);

    // The optional part.
    m_optional = new QWidget(this);
    auto* options = new QGridLayout(m_optional);
    options->setContentsMargins(0, 0, 0, 0);
    // Every widget passed through here is reparented into the optional panel and recorded;
    // SetCollapsed requires exactly 19: 2 for Counted by, 3 for each of 4 filter rows, 2 for
    // Include and 3 checkboxes.
    const auto optional = [this](QWidget* w) {
        w->setParent(m_optional);
        m_optionalControls.append(w);
        return w;
    };
    m_countedBy = combo(IDC_COUNTED_BY, true);
    options->addWidget(optional(label(tr("Counted b&y:"), m_countedBy, IDC_LBL_COUNTED_BY)), 0, 0);
    options->addWidget(optional(m_countedBy), 0, 1, 1, 2);
    // The four filter rows go in grid rows 1-4, each as label, comparison combo and amount edit.
    for (int i = 0; i < 4; ++i) {
        const FilterRow& row = kFilterRows[i];
        m_compare[i] = combo(row.compare, false);
        m_amount[i] = new QLineEdit(this);
        named(m_amount[i], row.amount);
        options->addWidget(optional(label(FilterLabel(row), m_compare[i], row.label)), 1 + i, 0);
        options->addWidget(optional(m_compare[i]), 1 + i, 1);
        options->addWidget(optional(m_amount[i]), 1 + i, 2);
    }
    m_include = combo(IDC_INCLUDE, false);
    options->addWidget(optional(label(tr("Incl&ude:"), m_include, IDC_LBL_INCLUDE)), 5, 0);
    options->addWidget(optional(m_include), 5, 1, 1, 2);
    m_denomNames = check(tr("Display &denomination names instead of amounts"), IDC_DENOM_NAMES);
    m_currencySymbols = check(tr("Display currency &symbols"), IDC_CURRENCY_SYMBOLS);
    m_coinBanknote = check(tr("Add co&in vs banknote distinction"), IDC_COIN_BANKNOTE);
    options->addWidget(optional(m_denomNames), 6, 0, 1, 3);
    options->addWidget(optional(m_currencySymbols), 7, 0, 1, 3);
    options->addWidget(optional(m_coinBanknote), 8, 0, 1, 3);
    options->setColumnStretch(2, 1);

    m_presentAs = combo(IDC_PRESENT_AS, false);
    auto* present = new QHBoxLayout;
    present->addWidget(label(tr("Pr&esent As:"), m_presentAs, IDC_LBL_PRESENT_AS));
    present->addWidget(m_presentAs, 1);
    m_openForViewing = check(tr("Open file for &viewing"), IDC_OPEN_FOR_VIEWING);
    m_latestFirst = check(tr("Present counts from the &latest to the oldest"), IDC_LATEST_FIRST);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    // Qt's own Russian leaves the button in Latin letters.
    ok->setText(tr("OK"));
    // Named with the standard id so the id-based lookups reach it like every other control.
    named(ok, IDOK);
    ok->setDefault(true);
    // Cancel is not auto-default, so Enter goes only to OK.
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    named(cancel, IDCANCEL);
    cancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    // The fixed-size constraint makes the window follow the layout, so hiding the optional panel
    // shrinks the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(head);
    // Zero high while expanded; SetCollapsed gives it a height that keeps a gap where the panel
    // was.
    m_collapsedGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addItem(m_collapsedGap);
    layout->addWidget(m_optional);
    layout->addLayout(present);
    layout->addWidget(m_openForViewing);
    layout->addWidget(m_latestFirst);
    layout->addWidget(buttons);

    // OK does not close the dialog by itself; OnBnClickedOk ends it only after a successful
    // presentation with close-when-done on, so several reports can be made in a row.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    connect(m_moreOptions, &QPushButton::clicked, this, [this] { OnBnClickedMoreOptions(); });
    // activated fires only on user picks, not on selections made in code, so OnInitDialog calls
    // OnCbnSelchangeRange itself.
    connect(m_range, &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
    connect(m_presentAs, &QComboBox::activated, this, [this] { OnCbnSelchangePresentAs(); });
    connect(m_include, &QComboBox::activated, this, [this] { OnCbnSelchangeInclude(); });
    connect(m_denomNames, &QCheckBox::clicked, this, [this] { OnBnClickedDenomNames(); });
    connect(m_coinBanknote, &QCheckBox::clicked, this, [this] { OnBnClickedCoinBanknote(); });
    connect(m_currencySymbols, &QCheckBox::clicked, this, [this] { OnBnClickedCurrencySymbols(); });

    AddOnlineManualKey(this);
    m_dragger.Attach(this);
}

BOOL CPrevCashCountSel::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDpiScale(m_dpiScale, this);
    // The frame is sized from kIconSize times the DPI scale; for example, a size of 32 at scale
    // 1.5 gives 48 pixels.
    m_icon = LoadIconForDpi(IDI_PREV_COUNTS, kIconSize, kIconSize, FALSE, kProgramIconModule);
    const QSize iconSize(int(std::lround(kIconSize * m_dpiScale.x)), int(std::lround(kIconSize * m_dpiScale.y)));
    m_iconFrame->setFixedSize(iconSize);
    // A missing icon is only logged; the frame keeps its size and stays blank.
    if (m_icon.isNull())
        gEventLog.Log(686, u"id=%d", int(IDI_PREV_COUNTS));
    else
        m_iconFrame->setPixmap(m_icon.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    const SettingsStore* profile = m_sources.profile;
    // Without a profile every read returns its fallback, so the dialog opens with defaults.
    const auto stored = [profile](const QString& name, DWORD fallback) {
        return profile ? profile->GetDword(name, fallback) : fallback;
    };
    FillComboBox(m_range, ComboRows(kRangeTexts), stored(kDateRange, 0), TRUE);
    const std::vector<COMBO_ROW> comparisons = ComboRows(kCompareTexts);
    for (QComboBox* c : m_compare)
        FillComboBox(c, comparisons, 0, TRUE);
    FillComboBox(m_presentAs, ComboRows(kPresentTexts), stored(kPresentAs, 0), TRUE);
    FillComboBox(m_include, ComboRows(kIncludeTexts), 0, TRUE);

    // ParseOptionSet changes a set only when the stored text starts with digits, so a missing or
    // bad value keeps the defaults.
    if (profile) {
        ParseOptionSet(profile->GetString(kSetPrintable, QString()), m_sets[0]);
        ParseOptionSet(profile->GetString(kSetCsv, QString()), m_sets[1]);
    }
    // Runs after Present As is filled, so it shows the set for the restored presentation.
    ShowOptionSet(CurrentSet());

    // The fallback DWORD(-1) means "never chosen", which makes DecideOpenForViewing ask the
    // system.
    m_openForViewing->setChecked(DecideOpenForViewing(stored(kOpenForViewing, DWORD(-1))) != FALSE);

    // Both pickers start at today; a stored date replaces it only when it parses with
    // kStoredDatePattern and lies after the picker's minimum.
    const QDate today = OleDateTime::GetCurrentTime().ToLocal().date();
    for (QDateEdit* p : {m_from, m_to}) {
        p->setDate(today);
        const QString text = profile ? profile->GetString(p == m_from ? kRangeFrom : kRangeTo, QString()) : QString();
        const QDate date = QDate::fromString(text.trimmed(), kStoredDatePattern);
        if (date.isValid() && date > p->minimumDate())
            p->setDate(date);
    }
    // A fallback of 1 checks "latest to oldest" on first use.
    m_latestFirst->setChecked(stored(kPresentOrder, 1) == 1);

    m_countedBy->clear();
    // An empty list still gets one blank row.
    if (m_sources.countedBy.isEmpty())
        m_countedBy->addItem(QString());
    else
        m_countedBy->addItems(m_sources.countedBy);
    // Nobody is chosen: the search covers every person until one is.
    m_countedBy->setCurrentIndex(-1);
    m_countedBy->clearEditText();

    // Each amount edit's accessible name is the IDS_ACC_VALUE_FOR text plus its row label without
    // '&' and ':', so "Total co&unted:" becomes "Total counted".
    const QString valueFor = gStrings.GetString(IDS_ACC_VALUE_FOR);
    for (int i = 0; i < 4; ++i) {
        QString name = FilterLabel(kFilterRows[i]);
        name.remove(QLatin1Char('&')).remove(QLatin1Char(':'));
        m_accNames.SetAccessibleName(this, kFilterRows[i].amount, valueFor + u' ' + name);
    }

    // The restored range selection emits no activated signal, so the pickers are enabled or
    // disabled here.
    OnCbnSelchangeRange();
    // "Open for viewing" matters only for a saved CSV; OK forces viewing for the open-CSV form
    // anyway.
    m_openForViewing->setEnabled(SelectedData(m_presentAs) == PresentSaveCsv);

    const _APP_SETTINGS* opts = m_sources.opts;
    // With the options-by-default setting the button is hidden and the panel stays expanded for
    // good; otherwise the panel collapses, and a failed collapse is only logged and leaves it
    // expanded.
    if (opts && opts->PrevCashCntMoreOptionsDef) {
        m_moreOptions->hide();
        m_collapsed = FALSE;
    } else if (!SetCollapsed(true)) {
        gEventLog.LogId(687);
    }
    m_range->setFocus(Qt::OtherFocusReason);
    return FALSE;
}

// Clears the accessible names whenever the dialog closes, whatever the result.
void CPrevCashCountSel::done(int result)
{
    m_accNames.ClearAll();
    CDialog::done(result);
}

// Returns -1 for a null combo or no selection; otherwise the row's data, which ComboRows made the
// array index.
int CPrevCashCountSel::SelectedData(const QComboBox* combo) const
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    return int(combo->currentData(Qt::UserRole).toUInt());
}

// Option sets

QString CPrevCashCountSel::FormatOptionSet(const _HISTORY_SCS& set)
{
    // Packs sci into the high 32 bits and flgs into the low 32 bits as one decimal number: sci 3
    // with flgs 129 gives 3 * 4294967296 + 129 = 12884902017.
    const std::uint64_t high = std::uint64_t(std::uint32_t(set.sci)) << 32;
    const std::uint64_t low = std::uint64_t(std::int64_t(std::int32_t(set.flgs)));
    return QString::number(high | low);
}

BOOL CPrevCashCountSel::ParseOptionSet(const QString& text, _HISTORY_SCS& set)
{
    // Only the leading ASCII digits after trimming are read and the rest is ignored; no digits, or
    // a number too large for 64 bits, returns FALSE with the set untouched.
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    while (digits < trimmed.size() && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 0x80)
        ++digits;
    bool ok = false;
    const std::uint64_t value = digits > 0 ? trimmed.left(digits).toULongLong(&ok) : 0;
    if (!ok)
        return FALSE;
    // Splits the number as FormatOptionSet packed it: 12884902017 gives sci 3 and flgs 129.
    set.sci = int(std::uint32_t(value >> 32));
    set.flgs = DWORD(value & 0xFFFFFFFFu);
    return TRUE;
}

_HISTORY_SCS& CPrevCashCountSel::CurrentSet()
{
    // No Present As selection (-1) gives the printable set; any later row gives the shared CSV
    // set.
    return m_sets[SelectedData(m_presentAs) > PresentPrintable ? 1 : 0];
}

void CPrevCashCountSel::ShowOptionSet(const _HISTORY_SCS& set)
{
    // Two checkboxes show inverted flags: an unset kFlagAmounts means names are shown, and an
    // unset kFlagNoSymbols means symbols are shown.
    SelectComboItemByData(m_include, DWORD(set.sci & 3));
    m_denomNames->setChecked((set.flgs & kFlagAmounts) == 0);
    m_coinBanknote->setChecked((set.flgs & kFlagCoinBanknote) != 0);
    m_currencySymbols->setChecked((set.flgs & kFlagNoSymbols) == 0);
}

void CPrevCashCountSel::OnCbnSelchangeInclude()
{
    const int data = SelectedData(m_include);
    // No Include selection is stored as 0.
    CurrentSet().sci = data < 0 ? 0 : data;
}

void CPrevCashCountSel::OnBnClickedDenomNames()
{
    DWORD& flags = CurrentSet().flgs;
    // Clears bits 0-3 and sets bit 0 only when names are off; flags 0x8F with names checked become
    // 0x80.
    flags = (flags & ~kFlagNameBits) | (m_denomNames->isChecked() ? 0u : kFlagAmounts);
}

void CPrevCashCountSel::OnBnClickedCoinBanknote()
{
    DWORD& flags = CurrentSet().flgs;
    flags = m_coinBanknote->isChecked() ? flags | kFlagCoinBanknote : flags & ~kFlagCoinBanknote;
}

void CPrevCashCountSel::OnBnClickedCurrencySymbols()
{
    DWORD& flags = CurrentSet().flgs;
    flags = m_currencySymbols->isChecked() ? flags & ~kFlagNoSymbols : flags | kFlagNoSymbols;
}

void CPrevCashCountSel::ReadOptionSet()
{
    // Copies all four option controls into the current set, so the set matches the screen even if
    // a handler never ran.
    OnCbnSelchangeInclude();
    OnBnClickedDenomNames();
    OnBnClickedCoinBanknote();
    OnBnClickedCurrencySymbols();
}

void CPrevCashCountSel::OnCbnSelchangePresentAs()
{
    m_openForViewing->setEnabled(SelectedData(m_presentAs) == PresentSaveCsv);
    // Shows the newly chosen presentation's set; the previous set keeps the values its handlers
    // already wrote.
    ShowOptionSet(CurrentSet());
}

void CPrevCashCountSel::OnCbnSelchangeRange()
{
    // The pickers and their labels are usable only for the custom range; they are found by the
    // object names set in BuildControls.
    const bool custom = SelectedData(m_range) == RangeCustom;
    for (int id : {int(IDC_FROM), int(IDC_TO), int(IDC_LBL_FROM), int(IDC_LBL_TO)}) {
        if (QWidget* w = findChild<QWidget*>(QString::number(id)))
            w->setEnabled(custom);
    }
}

BOOL CPrevCashCountSel::DecideOpenForViewing(DWORD stored)
{
    // 0 or 1 is the user's earlier choice and is kept; otherwise viewing is on only if the
    // system's default CSV application has a desktop entry in the Spreadsheet category, and any
    // lookup failure turns it off.
    if (stored == 0 || stored == 1)
        return BOOL(stored);
    QString desktopId;
    DesktopEntry entry;
    if (QueryDefaultApplication(QStringLiteral("text/csv"), desktopId) != ERROR_SUCCESS ||
        !FindDesktopEntry(desktopId, entry))
        return FALSE;
    return entry.categories.contains(QStringLiteral("Spreadsheet"), Qt::CaseInsensitive) ? TRUE : FALSE;
}

// More Options

BOOL CPrevCashCountSel::SetCollapsed(bool collapse)
{
    // Refuses unless the panel, the spacer and exactly 19 optional controls exist; a FALSE return
    // makes OnInitDialog log it.
    if (!m_optional || !m_collapsedGap || m_optionalControls.size() != 19)
        return FALSE;
    for (QWidget* w : m_optionalControls)
        w->setVisible(!collapse);
    m_optional->setVisible(!collapse);
    m_moreOptions->setVisible(collapse);
    // The layout's own spacing lies between the button and the controls below.
    const int spacing = std::max(0, layout()->spacing());
    m_collapsedGap->changeSize(0, collapse ? std::max(0, kCollapsedGap - 2 * spacing) : 0, QSizePolicy::Minimum,
                               QSizePolicy::Fixed);
    // Applying the layout at once lets the adjustSize in CentreOverOwner see the new size.
    layout()->invalidate();
    layout()->activate();
    m_collapsed = collapse ? TRUE : FALSE;
    CentreOverOwner();
    return TRUE;
}

void CPrevCashCountSel::OnBnClickedMoreOptions()
{
    // The button is hidden when the options are always expanded, so a stray click then does
    // nothing.
    if (m_moreOptions->isHidden())
        return;
    SetCollapsed(false);
}

void CPrevCashCountSel::CentreOverOwner()
{
    // Resizes to the layout, then centres the frame over the owner's window if it is visible,
    // otherwise over the available area of this screen or the primary one; an empty area leaves
    // the position alone.
    adjustSize();
    QRect area;
    if (const QWidget* owner = parentWidget(); owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    const QSize size = frameGeometry().size();
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// OK

BOOL CPrevCashCountSel::ComputeDateRange(int range, const OleDateTime& now, int firstDayOfWeek, OleDateTime& start,
                                         OleDateTime& end)
{
    OleDateTime first;
    OleDateTime last;
    switch (range) {
    case RangeToday:
        first = last = now;
        break;
    case RangeYesterday:
        first = last = now.AddDays(-1);
        break;
    case RangeThisWeek:
    case RangeLastWeek: {
        // With GetDayOfWeek giving 1 for Sunday and 2 for Monday, (2 + 5) % 7 = 0 maps Monday to 0
        // and Sunday to 6, the same scale as firstDayOfWeek.
        const int weekday = (now.GetDayOfWeek() + 5) % 7;  // 0 Monday .. 6 Sunday
        // Days back to the start of the week: with Monday (0) as first day and a Thursday (3),
        // back is 3, or 10 for last week, and the range ends six days after its first day.
        int back = weekday - firstDayOfWeek;
        if (back < 0)
            back += 7;
        if (range == RangeLastWeek)
            back += 7;
        first = now.AddDays(-back);
        last = first.AddDays(6);
        break;
    }
    case RangeThisMonth:
    case RangeLastMonth: {
        int month = now.GetMonth();
        int year = now.GetYear();
        // Last month from January becomes December of the year before.
        if (range == RangeLastMonth && --month < 1) {
            month = 12;
            --year;
        }
        const int days = GetDaysInMonth(month, year);
        // A month length of 0 means no valid month, so the range fails and is logged.
        if (days == 0) {
            if (range == RangeThisMonth)
                gEventLog.Log(689, u"dt=%s", now.FormatC());
            else
                gEventLog.Log(689, u"m=%d, y=%d", month, year);
            return FALSE;
        }
        first = OleDateTime(year, month, 1, 0, 0, 0);
        last = OleDateTime(year, month, days, 0, 0, 0);
        break;
    }
    default:
        gEventLog.Log(690, u"c=%d", range);
        return FALSE;
    }
    // Whole days: the start at midnight, the end at 23:59:59.
    start = DayAt(first, 0, 0, 0);
    end = DayAt(last, 23, 59, 59);
    return start.IsValid() && end.IsValid() ? TRUE : FALSE;
}

BOOL CPrevCashCountSel::ReadRange(int range, OleDateTime& start, OleDateTime& end)
{
    // Both outputs are reset first, so the count-based ranges return them default-constructed.
    start = OleDateTime();
    end = OleDateTime();
    // Both dates are needed; if they are reversed the user is asked, and only Yes continues with
    // the reversed range, while anything else returns to From.
    if (range == RangeCustom) {
        const OleDateTime from = PickerDate(m_from);
        if (!from.IsValid()) {
            m_from->setFocus(Qt::OtherFocusReason);
            ShowMessageBox(this, gStrings.GetString(IDS_ERR_NO_FROM_DATE), QString(), MB_OK | MB_ICONERROR);
            return FALSE;
        }
        const OleDateTime to = PickerDate(m_to);
        if (!to.IsValid()) {
            m_to->setFocus(Qt::OtherFocusReason);
            ShowMessageBox(this, gStrings.GetString(IDS_ERR_NO_TO_DATE), QString(), MB_OK | MB_ICONERROR);
            return FALSE;
        }
        start = DayAt(from, 0, 0, 0);
        end = DayAt(to, 23, 59, 59);
        if (start > end && ShowMessageBox(this, gStrings.GetString(IDS_ASK_TO_BEFORE_FROM), QString(),
                                          MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
            m_from->setFocus(Qt::OtherFocusReason);
            return FALSE;
        }
        m_srch.srchTp = 0;
        return TRUE;
    }
    // "Last N" and "all" search by count rather than date, and a lastN of 0 stands for all.
    if (range >= RangeLast5 && range <= RangeLast100) {
        m_srch.lastN = kLastN[range];
        m_srch.srchTp = 1;
        return TRUE;
    }
    if (range == RangeAll) {
        m_srch.lastN = 0;
        m_srch.srchTp = 1;
        return TRUE;
    }

    m_srch.srchTp = 0;
    BOOL found = FALSE;
    const OleDateTime now = OleDateTime::GetCurrentTime();
    if (range == RangeThisWeek || range == RangeLastWeek) {
        const QLocale locale = UsersLocale();
        // Qt numbers Monday 1 to Sunday 7, so subtracting 1 gives the 0-Monday scale
        // ComputeDateRange expects.
        const int firstDay = int(locale.firstDayOfWeek()) - 1;
        if (firstDay < 0)
            gEventLog.Log(688, u"lcid=0x%x, buff=\"%s\"", 0x400, locale.name());
        else
            found = ComputeDateRange(range, now, firstDay, start, end);
    } else {
        found = ComputeDateRange(range, now, 0, start, end);
    }
    if (found)
        return TRUE;
    // Any range that could not be computed is logged and reported with the support address.
    gEventLog.Log(691, u"r=%d", range);
    ShowMessageBox(this, FormatString(gStrings.GetString(IDS_ERR_DATE_RANGE), QString::fromUtf16(kSupportEmail)),
                   QString(), MB_OK | MB_ICONERROR);
    return FALSE;
}

// An empty amount leaves its filter default-constructed, which leaves that row unused; a non-empty
// amount needs a comparison and a currency, otherwise parsed stays FALSE and the row's error is
// shown. The first failing row stops the check.
BOOL CPrevCashCountSel::ReadFilters(_HISTORY_AMOUNT_FILTER (&filters)[4])
{
    for (int i = 0; i < 4; ++i) {
        _HISTORY_AMOUNT_FILTER& f = filters[i];
        const QString text = m_amount[i]->text().trimmed();
        f = _HISTORY_AMOUNT_FILTER();
        if (text.isEmpty())
            continue;
        const int cmp = SelectedData(m_compare[i]);
        BOOL parsed = FALSE;
        const double amount =
            m_sources.currency && cmp >= 0 ? ParseAmount(*m_sources.currency, text, &parsed, TRUE) : 0.0;
        if (!parsed) {
            m_amount[i]->setFocus(Qt::OtherFocusReason);
            ShowMessageBox(this, gStrings.GetString(kFilterRows[i].error), QString(), MB_OK | MB_ICONERROR);
            return FALSE;
        }
        f.cmp = cmp;
        f.amt = amount;
    }
    return TRUE;
}

void CPrevCashCountSel::OnOK() { OnBnClickedOk(); }

// Range, filters and presentation are checked in that order; any failure returns with the dialog
// open and nothing saved.
void CPrevCashCountSel::OnBnClickedOk()
{
    const int range = SelectedData(m_range);
    OleDateTime start;
    OleDateTime end;
    if (!ReadRange(range, start, end))
        return;
    _HISTORY_AMOUNT_FILTER filters[4];
    if (!ReadFilters(filters))
        return;
    const int presentation = SelectedData(m_presentAs);
    if (presentation < 0) {
        m_presentAs->setFocus(Qt::OtherFocusReason);
        ShowMessageBox(this, gStrings.GetString(IDS_ERR_PRESENT_AS), QString(), MB_OK | MB_ICONERROR);
        return;
    }
    // The option set is read from the screen before bits 1-3 are cleared in both sets, so saved
    // and searched flags carry only bit 0 of the name bits.
    ReadOptionSet();
    // Only bit 0 of the name bits means anything.
    for (_HISTORY_SCS& set : m_sets)
        set.flgs &= ~DWORD(0xE);

    m_srch.dtFrom = start;
    m_srch.dtTo = end;
    // The trimmed edit text is used, so a name typed but not picked from the list still filters,
    // and an empty one covers everyone.
    m_srch.cntdBy = m_countedBy->currentText().trimmed();
    m_srch.prstAs = presentation;
    m_srch.file.clear();
    // The checkbox state is saved as is, even for the open-CSV form, which forces viewing below.
    const BOOL openForViewing = m_openForViewing->isChecked() ? TRUE : FALSE;
    m_srch.open4View = openForViewing;
    m_srch.scs = CurrentSet();
    // Checked "latest to oldest" means a descending search, asc 0.
    m_srch.asc = m_latestFirst->isChecked() ? 0 : 1;

    // The suggested name puts the range text in place of #RANGE#; a dialog result of 1 returns
    // silently, any other non-zero result is logged, and only 0 goes on with the chosen path.
    if (presentation == PresentSaveCsv) {
        QString name = gStrings.GetString(IDS_PREV_COUNTS_FILE_NAME);
        name.replace(QStringLiteral("#RANGE#"), FormatSearchRangeText(m_srch, UsersLocale()));
        name = MakeSafeFileName(name, TRUE) + QStringLiteral(".csv");
        QString path;
        const int chosen = ShowSaveFileDialog(path, this, OFN_FILEMUSTEXIST, QStringLiteral("csv"),
                                              gStrings.GetString(IDS_CSV_FILE_FILTER), 0, name, QString(),
                                              gStrings.GetString(IDS_CSV_SAVE_TITLE));
        if (chosen == 1)
            return;
        if (chosen != 0) {
            gEventLog.Log(955, u"r=%d", chosen);
            return;
        }
        m_srch.file = path;
    } else if (presentation == PresentOpenCsv) {
        // Without the private temp folder the error is logged, a beep sounds and nothing is
        // presented.
        const QString folder = PrivateTempFolder::Path();
        if (folder.isEmpty()) {
            gEventLog.Log(960, u"err=%d", int(GetLastError()));
            MessageBeep(MB_ICONHAND);
            return;
        }
        QString name = gStrings.GetString(IDS_PREV_COUNTS_FILE_NAME);
        // The file that opens at once has one fixed name, with the program's title.
        name.replace(QStringLiteral("#RANGE#"), QString::fromUtf16(kEventSourceTitle));
        // The same path is built each time, in the private temp folder.
        m_srch.file = folder + QLatin1Char('/') + MakeSafeFileName(name, TRUE) + QStringLiteral(".csv");
        m_srch.open4View = 1;
    }

    m_srch.srchAmt = filters[0];
    m_srch.srchTotCntd = filters[1];
    m_srch.srchPttyCsh = filters[2];
    m_srch.srchDiff = filters[3];

    // Choices are saved before presenting, so they persist even if the presentation fails.
    SaveChoices(range, presentation, openForViewing);

    // Only a presenter result of 1 with close-when-done on closes the dialog; otherwise it stays
    // open for another report.
    if (Present() == 1 && m_sources.opts && m_sources.opts->PrevCashCntCloseWhenDone)
        EndDialog(IDOK);
}

void CPrevCashCountSel::SaveChoices(int range, int presentation, BOOL openForViewing)
{
    SettingsStore* profile = m_sources.profile;
    // Without a profile nothing is saved.
    if (!profile)
        return;
    profile->WriteDword(kDateRange, DWORD(range));
    profile->WriteDword(kPresentOrder, m_latestFirst->isChecked() ? 1 : 0);
    // A blank picker is written as an empty string through StoredDateText.
    profile->WriteString(kRangeFrom, StoredDateText(PickerDate(m_from)));
    profile->WriteString(kRangeTo, StoredDateText(PickerDate(m_to)));
    profile->WriteString(kSetPrintable, FormatOptionSet(m_sets[0]));
    profile->WriteString(kSetCsv, FormatOptionSet(m_sets[1]));
    profile->WriteDword(kPresentAs, DWORD(presentation));
    profile->WriteDword(kOpenForViewing, DWORD(openForViewing));
}

// The query runs under a wait cursor; without settings the digit limit is 3. A missing database or
// a failed query is logged and reported, a missing presenter is logged, and only a presenter
// result of 1 returns 1; other non-zero results are logged.
int CPrevCashCountSel::Present()
{
    QList<_COUNT_ITEMS_4_PRINT> counts;
    BOOL found = FALSE;
    {
        const CWaitCursor wait;
        const int digitLimit = m_sources.opts ? int(m_sources.opts->LimitCountDigits) : 3;
        found = m_sources.db && QueryCountHistory(*m_sources.db, m_srch, counts, digitLimit);
    }
    if (!found) {
        gEventLog.Log(183, u"SRCH={%s}", m_srch.ToLogString());
        ShowMessageBox(this,
                       FormatString(gStrings.GetString(IDS_ERR_GENERATE_REPORT_VIEW), QString::fromUtf16(kSupportEmail)),
                       QString(), MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!m_sources.presenter) {
        gEventLog.LogId(962);
        return 0;
    }
    const int result = m_sources.presenter->PresentCountHistory(&counts, m_srch);
    if (result == 1)
        return 1;
    if (result != 0)
        gEventLog.Log(561, u"rz=%d, cnt=%d, SRCH={%s}", result, int(counts.size()), m_srch.ToLogString());
    return 0;
}
