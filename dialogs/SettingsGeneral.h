#pragma once
// The General page of the settings sheet: fourteen of the program's options
// and the compaction of the history database.
//
// The two number fields (the counts kept in the history, the digits of the
// count fields) are editable lists whose list never grows from typing. Only
// decimal digits can be typed, and any other text the fields hold is refused
// on OK with the range message: a text such as "1,000" must never be read
// as its leading number, which for the history limit would delete all but
// one stored count at the next Done.
#include "dialogs/SettingsPage.h"

class QComboBox;

class CSettingsGeneral : public CSettingsPage {
    Q_OBJECT

public:
    enum : int { kTemplateId = 107 };
    enum : int {
        IDC_RESET_TO_DEFAULTS = 1018,
        IDC_COMPACT_DATABASE = 1068,
        IDC_COMPACT_NOTE = 1069,
        IDC_REMEMBER_CNTD_BY = 1096,
        IDC_COUNTED_BY_CHECK = 1097,
        IDC_ENTER_AS_TAB = 1098,
        IDC_SKIP_RARE_DENOMS = 1099,
        IDC_DONE_AUTO_PRINT = 1100,
        IDC_PRINT_AUTO_POPUP = 1101,
        IDC_MAX_STORED_COUNTS = 1102,
        IDC_RESTORE_ON_START = 1103,
        IDC_OPEN_REPORTS_IN = 1104,
        IDC_PREV_MORE_OPTIONS = 1114,
        IDC_LIMIT_COUNT_DIGITS = 1115,
        IDC_CSV_MULTIROW_HEADER = 1164,
        IDC_PREV_CLOSE_WHEN_DONE = 1176,
        IDC_CLOSE_APP_AFTER_DONE = 1178,
    };
    static constexpr DWORD kMaxStoredCounts = 999999;
    static constexpr DWORD kMaxCountDigits = 9;

    explicit CSettingsGeneral(const EditedSettings& target, QWidget* parent = nullptr);

    // After OK: the count-field digit limit changed, and whether it became smaller.
    BOOL DigitLimitChanged() const { return m_digitLimitChanged; }
    BOOL DigitLimitDecreased() const { return m_digitLimitDecreased; }

    BOOL OnApply() override;
    void OnOK() override;

    void OnBnClickedCompactDatabase();
    void OnBnClickedResetToDefaults();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;

private:
    // The check boxes and the two fixed lists from a settings record.
    void ShowOptions(const _APP_SETTINGS& opts);
    // The value of a number field, when it is all digits.
    static BOOL ReadNumberField(const QComboBox* combo, DWORD maximum, DWORD& value);

    QComboBox* m_countedByCheck = nullptr;  // 1097
    QComboBox* m_maxStored = nullptr;       // 1102
    QComboBox* m_digitLimit = nullptr;      // 1115
    QComboBox* m_openReportsIn = nullptr;   // 1104
    BOOL m_digitLimitChanged = FALSE;
    BOOL m_digitLimitDecreased = FALSE;
};
