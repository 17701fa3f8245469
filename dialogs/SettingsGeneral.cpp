/*
 * Builds and runs the General settings page: ten check boxes, two fixed lists and two number
 * fields bound to fields of the live settings record, plus a button that compacts the history
 * database. The kChecks table ties each check box id to its label and its record field, so
 * BuildControls, ShowOptions and OnOK all walk the same rows. kWrites lists the fourteen record
 * fields that go to the settings store after OK. On first show OnInitDialog fills the controls
 * from the record, OnApply refuses number fields that are out of range, and OnOK copies the
 * controls into the record and then writes it out.
 */
#include "dialogs/SettingsGeneral.h"

#include "app/MessageBoxSeam.h"
#include "app/UiHelpers.h"
#include "app/WaitCursor.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

// One check box of the page, with its control id, its untranslated label and the record field it
// shows; ShowOptions checks the box for any non-zero value, and OnOK stores back 1 or 0.
struct CheckOption {
    int id;
    const char* text;  // translated in the context of the page
    DWORD _APP_SETTINGS::*value;
};

// The check boxes in the order the page shows them.
const CheckOption kChecks[] = {
    {CSettingsGeneral::IDC_CLOSE_APP_AFTER_DONE,
     QT_TRANSLATE_NOOP("CSettingsGeneral",
                       "Close &application after showing a report when 'Done' button is pressed"),
     &_APP_SETTINGS::CloseAppAfterDoneBtn},
    {CSettingsGeneral::IDC_RESTORE_ON_START,
     QT_TRANSLATE_NOOP("CSettingsGeneral", "Restore cash count on start-up if '&Done' wasn't clicked before"),
     &_APP_SETTINGS::RestoreCshCntOnCncl},
    {CSettingsGeneral::IDC_REMEMBER_CNTD_BY,
     QT_TRANSLATE_NOOP("CSettingsGeneral", "Remember last 'Counted &By' user name"), &_APP_SETTINGS::RememberCntdBy},
    {CSettingsGeneral::IDC_ENTER_AS_TAB,
     QT_TRANSLATE_NOOP("CSettingsGeneral",
                       "'Return' key works as the '&Tab' key in the cash count fields to navigate to the next field"),
     &_APP_SETTINGS::EnterAsTab},
    {CSettingsGeneral::IDC_SKIP_RARE_DENOMS,
     QT_TRANSLATE_NOOP("CSettingsGeneral",
                       "&Skip rare denominations when using keyboard navigation through the cash count fields"),
     &_APP_SETTINGS::SkipRareDenoms},
    {CSettingsGeneral::IDC_DONE_AUTO_PRINT,
     QT_TRANSLATE_NOOP("CSettingsGeneral", "Automaticall&y print 'Cash Counting Report' when 'Done' is clicked"),
     &_APP_SETTINGS::DoneAutoPrntCashCnt},
    {CSettingsGeneral::IDC_PRINT_AUTO_POPUP,
     QT_TRANSLATE_NOOP("CSettingsGeneral", "Automatically pop &up Print dialog when displaying pages for printing"),
     &_APP_SETTINGS::PrintAutoPopupPrntDlg},
    {CSettingsGeneral::IDC_PREV_MORE_OPTIONS,
     QT_TRANSLATE_NOOP("CSettingsGeneral",
                       "Open '&Previous Cash Counts' selection window with 'More options' displayed"),
     &_APP_SETTINGS::PrevCashCntMoreOptionsDef},
    {CSettingsGeneral::IDC_CSV_MULTIROW_HEADER,
     QT_TRANSLATE_NOOP("CSettingsGeneral", "Allow multi-row headers in CS&V files"),
     &_APP_SETTINGS::CsvAllowMultirowHdr},
    {CSettingsGeneral::IDC_PREV_CLOSE_WHEN_DONE,
     QT_TRANSLATE_NOOP("CSettingsGeneral", "Close 'Previous Cash Counts' &window after report is generated"),
     &_APP_SETTINGS::PrevCashCntCloseWhenDone},
};

// The values the page writes, in the order they are written.
const struct {
    const char16_t* name;
    // A member pointer into the settings record, so one loop can write every value; name is passed
    // to WriteDword as the value's key in the settings store.
    DWORD _APP_SETTINGS::*value;
} kWrites[] = {
    {u"CloseAppAfterDoneBtn", &_APP_SETTINGS::CloseAppAfterDoneBtn},
    {u"RestoreCshCntOnCncl", &_APP_SETTINGS::RestoreCshCntOnCncl},
    {u"RememberCntdBy", &_APP_SETTINGS::RememberCntdBy},
    {u"EnterAsTab", &_APP_SETTINGS::EnterAsTab},
    {u"SkipRareDenoms", &_APP_SETTINGS::SkipRareDenoms},
    {u"DoneAutoPrntCashCnt", &_APP_SETTINGS::DoneAutoPrntCashCnt},
    {u"PrintAutoPopupPrntDlg", &_APP_SETTINGS::PrintAutoPopupPrntDlg},
    {u"CountedByCheck", &_APP_SETTINGS::CountedByCheck},
    {u"MaxStoredCashCnts", &_APP_SETTINGS::MaxStoredCashCnts},
    {u"CsvAllowMultirowHdr", &_APP_SETTINGS::CsvAllowMultirowHdr},
    {u"PrevCashCntCloseWhenDone", &_APP_SETTINGS::PrevCashCntCloseWhenDone},
    {u"PrevCashCntMoreOptionsDef", &_APP_SETTINGS::PrevCashCntMoreOptionsDef},
    {u"LimitCountDigits", &_APP_SETTINGS::LimitCountDigits},
    {u"OpenRptsIn", &_APP_SETTINGS::OpenRptsIn},
};

// The rows of the two lists of fixed choices.
std::array<COMBO_ROW, 3> CountedByRows()
{
    // Item data 0, 1 and 2 are the only values OnOK accepts back into CountedByCheck, because it
    // tests v <= 2.
    return {{{0, gStrings.GetString(IDS_COUNTED_BY_CHECK_NONE)},
             {1, gStrings.GetString(IDS_COUNTED_BY_CHECK_WARN)},
             {2, gStrings.GetString(IDS_COUNTED_BY_CHECK_REQUIRE)}}};
}

std::array<COMBO_ROW, 3> OpenReportsRows()
{
    return {{{0, gStrings.GetString(IDS_OPEN_REPORTS_BROWSER)},
             {1, gStrings.GetString(IDS_OPEN_REPORTS_DEFAULT_APP)},
             {2, gStrings.GetString(IDS_OPEN_REPORTS_BUILT_IN)}}};
}

// Preset rows of the history-limit field; the last equals kMaxStoredCounts, so every preset passes
// the range check in OnApply.
const DWORD kMaxStoredChoices[] = {500, 1000, 5000, 10000, 20000, 25000, 50000, 100000, 500000, 999999};
const DWORD kDigitChoices[] = {1, 2, 3, 4, 5};

// The choices plus the current value when it is not among them, ascending.
template <size_t N>
void FillNumberCombo(QComboBox* combo, const DWORD (&choices)[N], DWORD current)
{
    QList<DWORD> values(std::begin(choices), std::end(choices));
    // A stored value missing from the presets is added so it can be selected; for example, current
    // 750 gives the rows 500, 750, 1000 and so on up to 999999.
    if (!values.contains(current))
        values.append(current);
    std::sort(values.begin(), values.end());
    std::vector<COMBO_ROW> rows;
    for (const DWORD v : values)
        rows.push_back({v, QString::number(v)});
    FillComboBox(combo, rows, current, FALSE);
    // The edit text is set explicitly, because ReadNumberField reads currentText on OK, not the
    // selected row's data.
    combo->setEditText(QString::number(current));
}

// A number field: an editable list that takes digits only, up to limit of them.
void MakeNumberField(QComboBox* combo, int limit)
{
    // The 6-digit length fits the history limit of 999999, and 3 digits fit the digit limit.
    combo->lineEdit()->setMaxLength(limit);
    // An empty text still passes this validator; ReadDigitsOnly refuses it on OK.
    combo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), combo));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Reserves room for limit characters, so the laid-out field fits the longest number allowed.
    combo->setMinimumContentsLength(limit);
}

} // namespace

CSettingsGeneral::CSettingsGeneral(const EditedSettings& target, QWidget* parent)
    : CSettingsPage(kTemplateId, tr("General"), target, parent)
{
}

void CSettingsGeneral::BuildControls()
{
    auto* page = new QVBoxLayout(this);
    // Adds the box of the kChecks row with this id, its label translated in the page's context;
    // the sequence of calls below, not the table, sets the order on the page.
    const auto check = [&](int id) {
        for (const CheckOption& c : kChecks) {
            if (c.id == id)
                page->addWidget(MakeCheck(c.id, QCoreApplication::translate("CSettingsGeneral", c.text)));
        }
    };
    // A label, the field and an optional trailing text on one row.
    const auto row = [&](const QString& text, QWidget* field, const QString& after = QString()) {
        auto* line = new QHBoxLayout;
        line->addWidget(MakeLabel(text, field));
        line->addWidget(field);
        if (!after.isEmpty())
            line->addWidget(MakeLabel(after, nullptr));
        line->addStretch(1);
        page->addLayout(line);
    };

    // Only the two number fields are editable; the fixed lists accept no typed text.
    m_countedByCheck = MakeCombo(IDC_COUNTED_BY_CHECK, false);
    m_digitLimit = MakeCombo(IDC_LIMIT_COUNT_DIGITS, true);
    MakeNumberField(m_digitLimit, 3);
    m_maxStored = MakeCombo(IDC_MAX_STORED_COUNTS, true);
    MakeNumberField(m_maxStored, 6);
    m_openReportsIn = MakeCombo(IDC_OPEN_REPORTS_IN, false);
    // The lists hold their rows from the start, so that the page is laid out
    // for the longest of them (they are filled again when the page shows).
    FillComboBox(m_countedByCheck, CountedByRows(), DWORD(-1), FALSE);
    FillComboBox(m_openReportsIn, OpenReportsRows(), DWORD(-1), FALSE);

    check(IDC_CLOSE_APP_AFTER_DONE);
    check(IDC_RESTORE_ON_START);
    check(IDC_REMEMBER_CNTD_BY);
    row(tr("When 'Done' is c&licked and there's no 'Counted By' name:"), m_countedByCheck);
    row(tr("Limit cash count &fields to:"), m_digitLimit, tr("digits"));
    check(IDC_ENTER_AS_TAB);
    check(IDC_SKIP_RARE_DENOMS);
    check(IDC_DONE_AUTO_PRINT);
    check(IDC_PRINT_AUTO_POPUP);
    row(tr("&Maximum number of stored cash counts in history:"), m_maxStored);
    check(IDC_PREV_MORE_OPTIONS);
    check(IDC_CSV_MULTIROW_HEADER);
    check(IDC_PREV_CLOSE_WHEN_DONE);
    row(tr("&Open reports in:"), m_openReportsIn);

    // The compact button and its note are created on the page and then reparented into this group
    // box so they sit inside its frame.
    auto* database = new QGroupBox(tr("Database"), this);
    auto* dbLayout = new QHBoxLayout(database);
    QPushButton* compact = MakeButton(IDC_COMPACT_DATABASE, tr("&Compact Database"));
    compact->setParent(database);
    QLabel* note = MakeLabel(tr("Defragments the database file to make it smaller and faster to use."), nullptr,
                             IDC_COMPACT_NOTE);
    note->setParent(database);
    note->setWordWrap(true);
    SetNoteColour(note);
    dbLayout->addWidget(compact, 0, Qt::AlignTop);
    dbLayout->addWidget(note, 1);
    page->addWidget(database);

    QPushButton* reset = AddResetToDefaults(page);

    // Both handlers are connected once, since CreateControls runs BuildControls only the first
    // time.
    connect(compact, &QPushButton::clicked, this, [this] { OnBnClickedCompactDatabase(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnBnClickedResetToDefaults(); });
}

void CSettingsGeneral::ShowOptions(const _APP_SETTINGS& opts)
{
    // Each box is looked up by id, so a table row without a built box is skipped instead of
    // dereferenced.
    for (const CheckOption& c : kChecks) {
        if (auto* box = Control<QCheckBox>(c.id))
            box->setChecked(opts.*c.value != 0);
    }
    // A stored value outside the rows shows the first row.
    FillComboBox(m_countedByCheck, CountedByRows(), opts.CountedByCheck, TRUE);
    FillComboBox(m_openReportsIn, OpenReportsRows(), opts.OpenRptsIn, TRUE);
}

BOOL CSettingsGeneral::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    // m_target.opts is dereferenced unchecked, so it must be set before the page is first shown.
    const _APP_SETTINGS& opts = *m_target.opts;
    ShowOptions(opts);
    // The number fields are filled here and not in ShowOptions, so a reset only replaces their
    // text and keeps the rows built from the stored values.
    FillNumberCombo(m_maxStored, kMaxStoredChoices, opts.MaxStoredCashCnts);
    FillNumberCombo(m_digitLimit, kDigitChoices, opts.LimitCountDigits);
    return TRUE;
}

void CSettingsGeneral::OnBnClickedResetToDefaults()
{
    // A default-constructed record supplies the default values; only the controls change, and
    // nothing is stored until OK.
    const _APP_SETTINGS defaults;
    ShowOptions(defaults);
    m_digitLimit->setEditText(QString::number(defaults.LimitCountDigits));
    m_maxStored->setEditText(QString::number(defaults.MaxStoredCashCnts));
}

BOOL CSettingsGeneral::ReadNumberField(const QComboBox* combo, DWORD maximum, DWORD& value)
{
    std::uint64_t v = 0;
    // Refuses a missing field, text that is not all digits, 0 and anything above maximum: "" and
    // "1,000" fail in ReadDigitsOnly, "0" fails on v < 1, and "1000000" fails against 999999.
    // value is assigned only on success.
    if (!combo || !ReadDigitsOnly(combo->currentText(), v) || v < 1 || v > maximum)
        return FALSE;
    value = DWORD(v);
    return TRUE;
}

BOOL CSettingsGeneral::OnApply()
{
    DWORD value = 0;
    // The history limit is checked first, so when both fields are wrong only its message shows;
    // each message carries its field's upper bound.
    if (!ReadNumberField(m_maxStored, kMaxStoredCounts, value))
        return Refuse(m_maxStored, FormatString(gStrings.GetString(IDS_ERR_MAX_STORED_COUNTS), int(kMaxStoredCounts)),
                      MB_OK | MB_ICONERROR);
    if (!ReadNumberField(m_digitLimit, kMaxCountDigits, value))
        return Refuse(m_digitLimit, FormatString(gStrings.GetString(IDS_ERR_LIMIT_COUNT_DIGITS), int(kMaxCountDigits)),
                      MB_OK | MB_ICONERROR);
    return TRUE;
}

void CSettingsGeneral::OnOK()
{
    _APP_SETTINGS& opts = *m_target.opts;
    for (const CheckOption& c : kChecks) {
        if (const auto* box = Control<QCheckBox>(c.id))
            opts.*c.value = box->isChecked() ? 1 : 0;
    }
    // With no row selected the DWORD(-1) fallback fails v <= 2, so the stored choice is kept.
    if (const DWORD v = SelectedData(m_countedByCheck, DWORD(-1)); v <= 2)
        opts.CountedByCheck = v;
    if (const DWORD v = SelectedData(m_openReportsIn, DWORD(-1)); v <= 2)
        opts.OpenRptsIn = v;
    // OnApply has already accepted this text; if the read fails, MaxStoredCashCnts keeps its old
    // value.
    ReadNumberField(m_maxStored, kMaxStoredCounts, opts.MaxStoredCashCnts);
    DWORD digits = opts.LimitCountDigits;
    // The flags go up only on a real change: typing the current number again leaves them alone,
    // while going from 5 to 3 sets both.
    if (ReadNumberField(m_digitLimit, kMaxCountDigits, digits) && digits != opts.LimitCountDigits) {
        m_digitLimitChanged = TRUE;
        if (digits < opts.LimitCountDigits)
            m_digitLimitDecreased = TRUE;
        opts.LimitCountDigits = digits;
    }

    bool allWritten = true;
    for (const auto& w : kWrites)
        allWritten = m_target.profile->WriteDword(QString::fromUtf16(w.name), opts.*w.value) && allWritten;
    if (!allWritten) {
        // A failed write is only logged and signalled with a beep; the record in memory keeps the
        // new values.
        gEventLog.LogId(736);
        MessageBeep(MB_ICONHAND);
    }
}

void CSettingsGeneral::OnBnClickedCompactDatabase()
{
    QString error;
    BOOL compacted = FALSE;
    {
        // The wait cursor lives only for the vacuum, so the normal cursor is back before any error
        // box appears.
        const CWaitCursor wait;
        // With no database the result is FALSE and error stays empty, so the error path still
        // runs.
        compacted = m_target.db ? m_target.db->Vacuum(&error) : FALSE;
    }
    if (compacted)
        return;
    gEventLog.Log(489, u"%s", error);
    ShowMessageBox(window(), FormatString(gStrings.GetString(IDS_ERR_COMPACT_DATABASE), kSupportEmail, error), QString(),
                   MB_OK | MB_ICONERROR);
}
