#pragma once
// "Select Previous Cash Counts": which stored counts to look for (the last
// N, all, a calendar period or a custom date range; who counted; four amount
// comparisons) and how to present them (a printable page, a CSV file opened
// at once, or a CSV file saved under a chosen name), with what to include.
//
// OK checks the choices in a fixed order, stopping at the first fault with
// its message and the focus on the control at fault; only when every check
// passed are the choices saved under "Settings" and the search run. The
// dialog stays open after a search unless "PrevCashCntCloseWhenDone" is on.
//
// The printable form and the CSV files each keep a set of display options
// of their own; the two CSV modes share one.
#include "app/AccNameHelper.h"
#include "app/Dialog.h"
#include "app/MenuBarDragger.h"
#include "foundation/OleDateTime.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdint>

class CCountryCurrency;
class CHistoryDb;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class SettingsStore;
struct _APP_SETTINGS;

// Presents the counts a search found; the main window is the one presenter.
class CPrevCountsPresenter {
public:
    virtual ~CPrevCountsPresenter() = default;
    // 1 shown or written; any other result: failed, and the user was told.
    virtual int PresentCountHistory(const QList<_COUNT_ITEMS_4_PRINT>* counts, const _HISTORY_SEARCH_PARAMS& srch) = 0;
};

// What the dialog works with; the application owns all of it, and it
// outlives the dialog.
struct PREV_COUNTS_SOURCES {
    CHistoryDb* db = nullptr;
    SettingsStore* profile = nullptr;          // the "Settings" values
    const _APP_SETTINGS* opts = nullptr;
    const CCountryCurrency* currency = nullptr;  // amounts typed into the filters
    QStringList countedBy;                     // the Counted-By users, in list order
    CPrevCountsPresenter* presenter = nullptr;   // null: no main window to present with
};

class CPrevCashCountSel : public CDialog {
    Q_OBJECT

public:
    enum : int { kTemplateId = 136 };
    enum : int {
        IDC_ICON_FRAME = 1001,
        IDC_RANGE = 1070,
        IDC_FROM = 1071,
        IDC_TO = 1072,
        IDC_LBL_FROM = 1120,
        IDC_LBL_TO = 1121,
        IDC_MORE_OPTIONS = 1095,
        IDC_COUNTED_BY = 1017,
        IDC_LBL_COUNTED_BY = 1113,
        IDC_LBL_CASH_DRAWER = 1109,
        IDC_CMP_CASH_DRAWER = 1075,
        IDC_AMT_CASH_DRAWER = 1012,
        IDC_LBL_TOTAL_COUNTED = 1110,
        IDC_CMP_TOTAL_COUNTED = 1076,
        IDC_AMT_TOTAL_COUNTED = 1077,
        IDC_LBL_PETTY_CASH = 1111,
        IDC_CMP_PETTY_CASH = 1078,
        IDC_AMT_PETTY_CASH = 1079,
        IDC_LBL_DIFFERENCE = 1112,
        IDC_CMP_DIFFERENCE = 1080,
        IDC_AMT_DIFFERENCE = 1014,
        IDC_INCLUDE = 1081,
        IDC_LBL_INCLUDE = 1177,
        IDC_DENOM_NAMES = 1176,
        IDC_CURRENCY_SYMBOLS = 1182,
        IDC_COIN_BANKNOTE = 1178,
        IDC_PRESENT_AS = 1174,
        IDC_LBL_PRESENT_AS = 1175,
        IDC_OPEN_FOR_VIEWING = 1164,
        IDC_LATEST_FIRST = 1108,
    };
    // Item data of the range combo.
    enum : int {
        RangeLast5 = 0, RangeLast10 = 1, RangeLast25 = 2, RangeLast50 = 3, RangeLast100 = 4,
        RangeToday = 5, RangeYesterday = 6, RangeThisWeek = 7, RangeLastWeek = 8,
        RangeThisMonth = 9, RangeLastMonth = 10, RangeAll = 11, RangeCustom = 12,
    };
    // Item data of "Present As".
    enum : int { PresentPrintable = 0, PresentOpenCsv = 1, PresentSaveCsv = 2 };
    enum : int { IDI_PREV_COUNTS = 137 };
    static constexpr int kIconSize = 122;
    // The gap between "&More Options" and the controls below it while the
    // dialog is collapsed.
    static constexpr int kCollapsedGap = 15;

    explicit CPrevCashCountSel(const PREV_COUNTS_SOURCES& sources, QWidget* parent = nullptr);
    ~CPrevCashCountSel() override;

    // The search as OK filled it last.
    const _HISTORY_SEARCH_PARAMS& SearchParams() const { return m_srch; }
    // The live option sets: 0 the printable form, 1 the CSV files.
    const _HISTORY_SCS& OptionSet(int index) const { return m_sets[index == 0 ? 0 : 1]; }
    BOOL IsCollapsed() const { return m_collapsed; }

    void OnBnClickedOk();
    void OnBnClickedMoreOptions();
    void OnCbnSelchangeRange();
    void OnCbnSelchangePresentAs();
    void OnCbnSelchangeInclude();
    void OnBnClickedDenomNames();
    void OnBnClickedCoinBanknote();
    void OnBnClickedCurrencySymbols();

    // The start and end of a calendar range (RangeToday .. RangeLastMonth)
    // around now: from 00:00:00 of the first day to 23:59:59 of the last.
    // firstDayOfWeek: 0 Monday .. 6 Sunday. FALSE for any other range (event
    // 690) and for a month the calendar cannot give (event 689).
    static BOOL ComputeDateRange(int range, const OleDateTime& now, int firstDayOfWeek, OleDateTime& start,
                                 OleDateTime& end);
    // An option set as stored: sci in the high 32 bits, flgs sign-extended
    // in the low ones, as a decimal number.
    static QString FormatOptionSet(const _HISTORY_SCS& set);
    // The leading decimal number of the trimmed text; FALSE (set untouched)
    // when there is none or it does not fit 64 bits.
    static BOOL ParseOptionSet(const QString& text, _HISTORY_SCS& set);
    // "PrvCshLstOpen4View" when it is 0 or 1; else 1 when the desktop opens
    // CSV files with a spreadsheet program.
    static BOOL DecideOpenForViewing(DWORD stored);

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void done(int result) override;

private:
    // Shows the set of the presentation: "Include" and the three check boxes.
    void ShowOptionSet(const _HISTORY_SCS& set);
    // The set of the presentation that "Present As" shows now.
    _HISTORY_SCS& CurrentSet();
    // Reads "Include" and the three check boxes into the current set.
    void ReadOptionSet();
    // The 19 optional controls hidden, the dialog shrunk below "&More
    // Options" (collapse) or everything shown and the button hidden for good.
    BOOL SetCollapsed(bool collapse);
    void CentreOverOwner();
    // The presentation's range and filters from the controls; FALSE after
    // the message of the control at fault.
    BOOL ReadRange(int range, OleDateTime& start, OleDateTime& end);
    BOOL ReadFilters(_HISTORY_AMOUNT_FILTER (&filters)[4]);
    // Searches and presents; 1 when the presentation was shown.
    int Present();
    void SaveChoices(int range, int presentation, BOOL openForViewing);
    int SelectedData(const QComboBox* combo) const;

    PREV_COUNTS_SOURCES m_sources;
    _HISTORY_SEARCH_PARAMS m_srch;
    _HISTORY_SCS m_sets[2];
    BOOL m_collapsed = FALSE;
    _DPI_SCALE m_dpiScale;
    QPixmap m_icon;
    CMenuBarDragger m_dragger;
    CAccNameHelper m_accNames;

    QLabel* m_iconFrame = nullptr;
    QComboBox* m_range = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_moreOptions = nullptr;
    QComboBox* m_countedBy = nullptr;
    QComboBox* m_compare[4] = {};
    QLineEdit* m_amount[4] = {};
    QComboBox* m_include = nullptr;
    QCheckBox* m_denomNames = nullptr;
    QCheckBox* m_currencySymbols = nullptr;
    QCheckBox* m_coinBanknote = nullptr;
    QComboBox* m_presentAs = nullptr;
    QCheckBox* m_openForViewing = nullptr;
    QCheckBox* m_latestFirst = nullptr;
    QWidget* m_optional = nullptr;
    QSpacerItem* m_collapsedGap = nullptr;
    QList<QWidget*> m_optionalControls;
};

// A picker's day as the dialog reads it: invalid when the picker shows no
// date (its minimum, drawn blank).
OleDateTime PickerDate(const QDateEdit* picker);
void ClearPickerDate(QDateEdit* picker);
