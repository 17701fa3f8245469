#pragma once
// The Advanced page of the settings sheet: the event-log export, the key
// derivation rounds of database exports and the form of CSV files.
//
// The two number fields take decimal digits only, and OK refuses any other
// text: a sign or trailing letters must never reach the stored number ("-1"
// would otherwise pass as four billion rounds of key derivation).
#include "dialogs/SettingsPage.h"

class CUpDownEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CSettingsAdvanced : public CSettingsPage {
    Q_OBJECT

public:
    enum : int { kTemplateId = 161 };
    enum : int {
        IDC_RESET_TO_DEFAULTS = 1018,
        IDC_PBKDF2_ITERATIONS = 1084,       // its arrows are the up-down 1166
        IDC_CSV_DELIMITER = 1102,
        IDC_EXPORT_ENTRIES = 1106,          // its arrows are the up-down 1161
        IDC_EVENT_TYPES = 1157,
        IDC_EXPORT_LIMIT = 1158,
        IDC_LAST_ENTRIES_LABEL = 1159,
        IDC_CSV_MULTILINE_CELLS = 1164,
        IDC_CSV_DELIMITER_HINT = 1176,
        IDC_CSV_ENCODING = 1179,
        IDC_CSV_CUSTOM_DELIMITER = 1180,
    };
    // Rows of the delimiter list (item data).
    enum : DWORD { DelimUserDefault = 1, DelimComma = 2, DelimSemicolon = 3, DelimTab = 4, DelimCustom = 5 };
    // Bits of CsvFmtFlgs besides the encoding in the low byte.
    enum : DWORD { CsvMultilineCells = 0x10000, CsvUserListSeparator = 0x20000, CsvDelimiterHint = 0x40000 };

    static constexpr std::uint64_t kMinExportEntries = 100;
    static constexpr DWORD kMinPbkdf2Iterations = 10000;
    static constexpr DWORD kLargePbkdf2Iterations = 2000000;

    explicit CSettingsAdvanced(const EditedSettings& target, QWidget* parent = nullptr);

    // The delimiter row that the settings stand for.
    static DWORD DelimiterRow(DWORD csvFmtFlgs, const QString& delimiter);

    BOOL OnApply() override;
    void OnOK() override;

    void OnBnClickedExportLimit();
    void OnCbnSelchangeCsvDelimiter();
    void OnBnClickedResetToDefaults();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;

private:
    void ShowSettings(const _APP_SETTINGS& opts);

    QComboBox* m_eventTypes = nullptr;    // 1157
    QCheckBox* m_exportLimit = nullptr;   // 1158
    CUpDownEdit* m_entries = nullptr;     // 1106
    CUpDownEdit* m_iterations = nullptr;  // 1084
    QComboBox* m_encoding = nullptr;      // 1179
    QComboBox* m_delimiter = nullptr;     // 1102
    QLineEdit* m_customDelimiter = nullptr;  // 1180
    QCheckBox* m_multiline = nullptr;     // 1164
    QCheckBox* m_hint = nullptr;          // 1176
};
