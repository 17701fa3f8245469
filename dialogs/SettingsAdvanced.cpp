/*
 * Edits the Advanced settings: the event-log export limit and scope, the PBKDF2 rounds for
 * database exports, and the CSV encoding, delimiter and flags. ShowSettings fills the controls
 * from a settings record, either the edited one or a default-built one for Reset. OnApply only
 * checks the fields, stopping at the first fault, and it may ask once about a large round count.
 * OnOK then writes the clamped values into the edited settings and the "Settings" store. The
 * encoding shares CsvFmtFlgs with the three flag bits by taking its low byte.
 */
#include "dialogs/SettingsAdvanced.h"

#include "app/MessageBoxSeam.h"
#include "app/UiHelpers.h"
#include "app/UpDownEdit.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/CsvText.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "storage/AppSettings.h"
#include "storage/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The limits match the widest accepted numbers: 999999 has six digits and 999999999 has nine.
constexpr int kEntriesTextLimit = 6;
constexpr int kIterationsTextLimit = 9;
// Three characters is the most a custom delimiter field holds, whatever ValidateCsvDelimiter later
// accepts.
constexpr int kDelimiterTextLimit = 3;

} // namespace

CSettingsAdvanced::CSettingsAdvanced(const EditedSettings& target, QWidget* parent)
    : CSettingsPage(kTemplateId, tr("Advanced"), target, parent)
{
}

DWORD CSettingsAdvanced::DelimiterRow(DWORD csvFmtFlgs, const QString& delimiter)
{
    // The list-separator flag wins over the stored text, so the stored delimiter is ignored while
    // the row is "user default".
    if (csvFmtFlgs & CsvUserListSeparator)
        return DelimUserDefault;
    // Any text that is not exactly one character, such as "||", can only be a custom delimiter.
    if (delimiter.size() != 1)
        return DelimCustom;
    // For example, a stored "\t" gives DelimTab and "|" gives DelimCustom.
    switch (delimiter.at(0).unicode()) {
    case u'\t': return DelimTab;
    case u',': return DelimComma;
    case u';': return DelimSemicolon;
    default: return DelimCustom;
    }
}

void CSettingsAdvanced::BuildControls()
{
    auto* page = new QVBoxLayout(this);

    auto* events = new QGroupBox(tr("Diagnotic Event Log"), this);
    auto* eventsLayout = new QGridLayout(events);
    m_eventTypes = MakeCombo(IDC_EVENT_TYPES, false);
    m_exportLimit = MakeCheck(IDC_EXPORT_LIMIT, tr("&Export no more than"));
    m_entries = new CUpDownEdit(this);
    m_entries->setObjectName(QString::number(IDC_EXPORT_ENTRIES));
    m_entries->SetRange(kMinExportEntries, 999999);
    m_entries->SetTextLimit(kEntriesTextLimit);
    eventsLayout->addWidget(MakeLabel(tr("&Include when exporting:"), m_eventTypes), 0, 0);
    eventsLayout->addWidget(m_eventTypes, 0, 1, 1, 2);
    eventsLayout->addWidget(m_exportLimit, 1, 0);
    auto* entriesRow = new QHBoxLayout;
    entriesRow->addWidget(m_entries);
    entriesRow->addWidget(MakeLabel(tr("last entries"), nullptr, IDC_LAST_ENTRIES_LABEL));
    entriesRow->addStretch(1);
    eventsLayout->addLayout(entriesRow, 1, 1, 1, 2);
    eventsLayout->setColumnStretch(2, 1);
    page->addWidget(events);

    auto* password = new QGroupBox(tr("Password Strength"), this);
    auto* passwordLayout = new QHBoxLayout(password);
    m_iterations = new CUpDownEdit(this);
    m_iterations->setObjectName(QString::number(IDC_PBKDF2_ITERATIONS));
    m_iterations->SetRange(kMinPbkdf2Iterations, 999999999);
    m_iterations->SetTextLimit(kIterationsTextLimit);
    QLabel* iterationsLabel =
        MakeLabel(tr("PBKDF2 iterations for user &password when encrypting database exports:"), m_iterations);
    iterationsLabel->setWordWrap(true);
    passwordLayout->addWidget(iterationsLabel, 1);
    passwordLayout->addWidget(m_iterations, 0, Qt::AlignVCenter);
    page->addWidget(password);

    auto* csv = new QGroupBox(tr("CSV Files"), this);
    auto* csvLayout = new QGridLayout(csv);
    m_encoding = MakeCombo(IDC_CSV_ENCODING, false);
    m_delimiter = MakeCombo(IDC_CSV_DELIMITER, false);
    m_customDelimiter = new QLineEdit(this);
    m_customDelimiter->setObjectName(QString::number(IDC_CSV_CUSTOM_DELIMITER));
    m_customDelimiter->setMaxLength(kDelimiterTextLimit);
    // The field is sized for four wide letters plus 12 pixels, which is enough for its
    // three-character limit.
    m_customDelimiter->setMaximumWidth(m_customDelimiter->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    m_hint = MakeCheck(IDC_CSV_DELIMITER_HINT, tr("Add delimiter &hint in the beginning of CSV file"));
    m_multiline = MakeCheck(IDC_CSV_MULTILINE_CELLS, tr("Allow &new-lines in CSV file cells"));
    csvLayout->addWidget(MakeLabel(tr("File encoding for creating CSV &files:"), m_encoding), 0, 0);
    csvLayout->addWidget(m_encoding, 0, 1, 1, 2);
    csvLayout->addWidget(MakeLabel(tr("CSV file cell &delimiter:"), m_delimiter), 1, 0);
    csvLayout->addWidget(m_delimiter, 1, 1);
    csvLayout->addWidget(m_customDelimiter, 1, 2, Qt::AlignLeft);
    csvLayout->addWidget(m_hint, 2, 0, 1, 3);
    csvLayout->addWidget(m_multiline, 3, 0, 1, 3);
    csvLayout->setColumnStretch(2, 1);
    page->addWidget(csv);

    QPushButton* reset = AddResetToDefaults(page);

    connect(m_exportLimit, &QCheckBox::clicked, this, [this] { OnBnClickedExportLimit(); });
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeCsvDelimiter(); });
    // Reset only refills the controls; nothing is stored until OnOK.
    connect(reset, &QPushButton::clicked, this, [this] { OnBnClickedResetToDefaults(); });
}

void CSettingsAdvanced::ShowSettings(const _APP_SETTINGS& opts)
{
    const COMBO_ROW eventTypes[] = {
        {0, gStrings.GetString(IDS_EVENTS_THIS_APP)},
        {1, gStrings.GetString(IDS_EVENTS_ALL)},
    };
    const COMBO_ROW encodings[] = {
        {0, gStrings.GetString(IDS_CSV_ENCODING_ANSI)},
        {1, gStrings.GetString(IDS_CSV_ENCODING_UTF8)},
        {2, gStrings.GetString(IDS_CSV_ENCODING_UTF16)},
    };
    const COMBO_ROW delimiters[] = {
        {DelimUserDefault, gStrings.GetString(IDS_CSV_DELIM_USER_DEFAULT)},
        {DelimComma, gStrings.GetString(IDS_CSV_DELIM_COMMA)},
        {DelimSemicolon, gStrings.GetString(IDS_CSV_DELIM_SEMICOLON)},
        {DelimTab, gStrings.GetString(IDS_CSV_DELIM_TAB)},
        {DelimCustom, gStrings.GetString(IDS_CSV_DELIM_CUSTOM)},
    };
    FillComboBox(m_eventTypes, eventTypes, opts.ExprtEvtLgType, FALSE);
    // The encoding row is the low byte of CsvFmtFlgs; the flag bits at 0x10000 and above do not
    // affect it.
    FillComboBox(m_encoding, encodings, opts.CsvFmtFlgs & 0xFF, FALSE);
    FillComboBox(m_delimiter, delimiters, DelimiterRow(opts.CsvFmtFlgs, opts.CsvCellDelim), FALSE);
    m_exportLimit->setChecked(opts.ExprtEvtLgEntries != 0);
    // A stored 0 means "no limit", so the box is unchecked and the field is blank rather than
    // showing 0.
    m_entries->SetText(opts.ExprtEvtLgEntries != 0 ? QString::number(opts.ExprtEvtLgEntries) : QString());
    m_iterations->SetText(QString::number(opts.Pbkdf2IterExpDb));
    m_customDelimiter->setText(opts.CsvCellDelim);
    m_multiline->setChecked((opts.CsvFmtFlgs & CsvMultilineCells) != 0);
    m_hint->setChecked((opts.CsvFmtFlgs & CsvDelimiterHint) != 0);
    // These two calls bring the enabled state of the entries field and the custom delimiter in
    // line with the values just shown.
    OnBnClickedExportLimit();
    OnCbnSelchangeCsvDelimiter();
}

BOOL CSettingsAdvanced::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    ShowSettings(*m_target.opts);
    return TRUE;
}

// A default-built record holds the defaults that the controls show after Reset.
void CSettingsAdvanced::OnBnClickedResetToDefaults() { ShowSettings(_APP_SETTINGS()); }

void CSettingsAdvanced::OnBnClickedExportLimit()
{
    const bool on = m_exportLimit->isChecked();
    m_entries->setEnabled(on);
    if (QWidget* label = Control(IDC_LAST_ENTRIES_LABEL))
        label->setEnabled(on);
}

void CSettingsAdvanced::OnCbnSelchangeCsvDelimiter()
{
    // With no row selected, SelectedData gives 0, which is not DelimCustom, so the field is
    // disabled.
    m_customDelimiter->setEnabled(SelectedData(m_delimiter, 0) == DelimCustom);
}

BOOL CSettingsAdvanced::OnApply()
{
    std::uint64_t value = 0;
    // The entries field is checked only while the limit box is on. Text with anything but digits,
    // or a number under 100, is refused.
    if (m_exportLimit->isChecked() &&
        (!ReadDigitsOnly(m_entries->Text(), value) || value < kMinExportEntries))
        return Refuse(m_entries, FormatString(gStrings.GetString(IDS_ERR_EVENT_LOG_ENTRIES_MIN), int(kMinExportEntries)),
                      MB_OK | MB_ICONERROR);

    // The same variable now holds the round count, which must lie between 10000 and 0xFFFFFFFF so
    // that it fits the DWORD it is stored in.
    if (!ReadDigitsOnly(m_iterations->Text(), value) || value < kMinPbkdf2Iterations || value > 0xFFFFFFFFu)
        return Refuse(m_iterations, FormatString(gStrings.GetString(IDS_ERR_PBKDF2_MIN), int(kMinPbkdf2Iterations)),
                      MB_OK | MB_ICONERROR);
    // Over 2000000 rounds the user must confirm. The page is shown and the field focused first, so
    // the question points at the field. Any answer but Yes keeps the sheet open.
    if (value > kLargePbkdf2Iterations) {
        ActivateSettingsPage(TemplateId());
        m_iterations->setFocus(Qt::OtherFocusReason);
        if (ShowMessageBox(window(), gStrings.GetString(IDS_ASK_PBKDF2_LARGE), QString(),
                           MB_YESNOCANCEL | MB_ICONWARNING) != IDYES)
            return FALSE;
    }

    // The default of DWORD(-1) makes an empty selection fail this check, just like any row past 2.
    if (SelectedData(m_encoding, DWORD(-1)) > 2)
        return Refuse(m_encoding, gStrings.GetString(IDS_ERR_SELECT_CSV_ENCODING), MB_OK | MB_ICONERROR);

    const DWORD row = SelectedData(m_delimiter, 0);
    if (row == DelimCustom) {
        QString delimiter = m_customDelimiter->text();
        // ValidateCsvDelimiter receives the text by reference and may change it.
        if (!ValidateCsvDelimiter(delimiter, TRUE)) {
            // The repaired text is shown; the next OK takes it.
            m_customDelimiter->setText(delimiter);
            return Refuse(m_customDelimiter, gStrings.GetString(IDS_WARN_CSV_DELIMITER_CORRECTED),
                          MB_OK | MB_ICONWARNING);
        }
    } else if (row < DelimUserDefault || row > DelimCustom) {
        return Refuse(m_delimiter, gStrings.GetString(IDS_ERR_SELECT_CSV_DELIMITER), MB_OK | MB_ICONERROR);
    }
    return TRUE;
}

void CSettingsAdvanced::OnOK()
{
    _APP_SETTINGS& opts = *m_target.opts;
    std::uint64_t value = 0;
    // Text that does not parse leaves the stored count unchanged. Otherwise it is clamped: for
    // example, 50 becomes 100, and anything over 0xFFFFFFFF becomes 0xFFFFFFFF.
    if (!m_exportLimit->isChecked())
        opts.ExprtEvtLgEntries = 0;
    else if (ReadDigitsOnly(m_entries->Text(), value))
        opts.ExprtEvtLgEntries = value < kMinExportEntries ? kMinExportEntries : std::min<std::uint64_t>(value, 0xFFFFFFFFu);

    const DWORD eventTypes = SelectedData(m_eventTypes, 0);
    // Only rows 0 and 1 exist; any other value is stored as 0.
    opts.ExprtEvtLgType = eventTypes <= 1 ? eventTypes : 0;

    // The round count is clamped here too, so a value OnApply would refuse never gets stored.
    if (ReadDigitsOnly(m_iterations->Text(), value))
        opts.Pbkdf2IterExpDb = DWORD(std::clamp<std::uint64_t>(value, kMinPbkdf2Iterations, 0xFFFFFFFFu));

    const DWORD row = SelectedData(m_delimiter, 0);
    DWORD flags = SelectedData(m_encoding, 0) & 0xFF;
    if (m_multiline->isChecked())
        flags |= CsvMultilineCells;
    if (row == DelimUserDefault)
        flags |= CsvUserListSeparator;
    if (m_hint->isChecked())
        flags |= CsvDelimiterHint;
    opts.CsvFmtFlgs = flags;
    // For the user-default row the previous CsvCellDelim stays as it was. DelimComma and any
    // unexpected row fall to the default case and store ",".
    switch (row) {
    case DelimUserDefault: break;
    case DelimSemicolon: opts.CsvCellDelim = QStringLiteral(";"); break;
    case DelimTab: opts.CsvCellDelim = QStringLiteral("\t"); break;
    case DelimCustom: opts.CsvCellDelim = m_customDelimiter->text(); break;
    default: opts.CsvCellDelim = QStringLiteral(","); break;
    }

    SettingsStore& profile = *m_target.profile;
    // Each write is placed before "&& allWritten" so it still runs after an earlier one has
    // failed; the flag only gathers the results.
    bool allWritten = profile.WriteDword(QStringLiteral("ExprtEvtLgEntries"), DWORD(opts.ExprtEvtLgEntries));
    allWritten = profile.WriteDword(QStringLiteral("ExprtEvtLgType"), opts.ExprtEvtLgType) && allWritten;
    allWritten = profile.WriteDword(QStringLiteral("Pbkdf2IterExpDb"), opts.Pbkdf2IterExpDb) && allWritten;
    allWritten = profile.WriteDword(QStringLiteral("CsvFmtFlgs"), opts.CsvFmtFlgs) && allWritten;
    // While the list separator is in use, the stored delimiter text is left as it is.
    if (row != DelimUserDefault)
        allWritten = profile.WriteString(QStringLiteral("CsvCellDelim"), opts.CsvCellDelim) && allWritten;
    // A failed write is only logged (event 755) and signalled with a beep; the sheet still closes.
    if (!allWritten) {
        gEventLog.LogId(755);
        MessageBeep(MB_ICONHAND);
    }
}
