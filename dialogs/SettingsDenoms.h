#pragma once
// The Denominations page of the settings sheet: per country, the coins and
// banknotes of the count sheet's two columns and the currency format.
//
// Every change stays in memory, in a working copy of each country visited,
// until the sheet's OK. Its checks (OnApply) collect the working copies,
// compare each with the built-in data and validate them, showing the first
// country at fault; its write (OnOK) stores them in one transaction. A
// country equal to the built-in data loses its stored rows and reads the
// built-in data again; the others get their format and their list stored.
//
// The page reaches the new-denomination dialog and the developers' feedback
// page through handlers that the main window hands it; without a handler
// those commands do nothing.
#include "app/AccNameHelper.h"
#include "dialogs/SettingsPage.h"
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "storage/CountryCurrencySave.h"

#include <QList>
#include <QPixmap>
#include <QPoint>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The working copy of one country.
struct _TEMP_DENOMS {
    DWORD ctryCd = 0;
    QList<_DENOM_ITEM_WITH_ID> denoms;
    _CURRENCY_FOTMAT_RAW format;
};

class CSettingsDenoms : public CSettingsPage {
    Q_OBJECT

public:
    enum : int { kTemplateId = 137 };
    enum : int {
        IDC_NAME_LABEL = 1045,
        IDC_COUNTRY = 1074,
        IDC_LEFT_LIST = 1075,
        IDC_MOVE_LEFT = 1076,
        IDC_MOVE_RIGHT = 1077,
        IDC_RIGHT_LIST = 1078,
        IDC_ADD = 1079,
        IDC_REMOVE = 1080,
        IDC_NAME = 1081,
        IDC_TYPE = 1082,
        IDC_RARE = 1083,
        IDC_VALUE = 1084,
        IDC_FORMAT_MENU = 1085,
        IDC_SYMBOL = 1086,
        IDC_TYPE_LABEL = 1118,
        IDC_VALUE_LABEL = 1119,
        IDC_INFO_ICON = 1153,
        IDC_SHARE_LINK = 1154,
        IDC_EDIT_FORMAT_LINK = 1185,
        IDC_NOTE = 1188,
    };
    // The two popup menus and their commands.
    enum : int { IDR_DENOM_MENU = 141, IDR_FORMAT_MENU = 145 };
    enum : int {
        ID_DENOM_MOVE = 32864,
        ID_DENOM_REMOVE = 32865,
        ID_DENOM_ADD = 32866,
        ID_RESET_ALL_DENOMS = 32867,
        ID_EDIT_CURRENCY_FORMAT = 32869,
        ID_COPY_CURRENCY_FORMAT = 32891,
        ID_SEND_CURRENCY_FORMAT = 32892,
    };
    // The list icons of a coin and a banknote, kListIconSize at 96 DPI.
    enum : int { IDI_LIST_COIN = 139, IDI_LIST_BANKNOTE = 140 };
    static constexpr int kListIconSize = 15;
    static constexpr int kNameLimit = 48;
    static constexpr int kValueLimit = 12;

    // Runs the new-denomination dialog for the country, its format and its
    // denominations, opened from column (0 left, 1 right, -1 none); result
    // receives the denomination when the dialog ends with IDOK.
    using AddDenominationHandler =
        std::function<int(DWORD code, const _CURRENCY_FOTMAT_RAW& format, const QList<_DENOM_ITEM_WITH_ID>& existing,
                          int column, QWidget* parent, _DENOM_ITEM& result)>;
    // Opens the developers' feedback page with the description.
    using FeedbackHandler = std::function<void(const QString& description)>;

    explicit CSettingsDenoms(const EditedSettings& target, QWidget* parent = nullptr);
    ~CSettingsDenoms() override;

    void SetAddDenominationHandler(AddDenominationHandler handler) { m_addDenomination = std::move(handler); }
    void SetFeedbackHandler(FeedbackHandler handler) { m_feedback = std::move(handler); }

    // Set by every edit, move, add, removal, reset and format edit, also
    // when nothing differs afterwards.
    BOOL Changed() const { return m_changed; }
    // After OK: the page had changes (the current currency must be loaded again).
    BOOL SavedChanges() const { return m_savedChanges; }

    BOOL OnApply() override;
    void OnOK() override;

    // The country shown and its data.
    DWORD PageCountry() const { return m_pageCountry; }
    const _CURRENCY_FOTMAT_RAW& PageFormat() const { return m_pageFormat; }
    const QList<_DENOM_ITEM_WITH_ID>& PageDenominations() const { return m_pageDenoms; }
    // The denomination in the "Selected Denomination" controls; 0 for none.
    DWORD ShownId() const { return m_shownId; }
    // What the last collection found.
    const CurrencyDataChanges& CollectedChanges() const { return m_changes; }

    void OnCbnSelchangeCountry();
    void OnBnClickedMoveLeft();
    void OnBnClickedMoveRight();
    void OnBnClickedAddDenom();
    void OnBnClickedRemoveDenom();
    void OnBnClickedFormatMenu();
    void OnResetAllDenominations();
    void OnEditCurrencyFormat();
    void OnCopyCurrencyFormat();
    void OnSendCurrencyFormat();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A list's place: 0 the left list, 1 the right one.
    QTreeWidget* List(int column) const;
    int ColumnOf(const QTreeWidget* list) const;
    static int ColumnOf(const _DENOM_ITEM& item);
    _DENOM_ITEM_WITH_ID* FindDenomination(DWORD id);
    int DigitLimit() const;
    const _CURRENCY_FOTMAT_RAW& SampleFormat() const;

    // The country's data into the page: its working copy, else the stored
    // data, else the built-in data. FALSE when anything failed.
    BOOL LoadCountry(DWORD code);
    BOOL StoreWorkingCopy(DWORD code, const _CURRENCY_FOTMAT_RAW& format, const QList<_DENOM_ITEM_WITH_ID>& denoms);
    _TEMP_DENOMS* FindWorkingCopy(DWORD code);
    void SelectCountryInCombo(DWORD code);

    // Both lists from the page denominations, with the column widths.
    void FillLists();
    void SetColumnWidths();
    void FitNameColumns();
    QTreeWidgetItem* MakeRow(const _DENOM_ITEM_WITH_ID& d) const;
    // Takes the denomination's row out of the lists and inserts it again at
    // its sorted place in its column, selected and visible.
    BOOL RepositionRow(DWORD id);
    void SortPageDenominations();

    // Selection changes arrive in bursts: one refresh after them.
    void ScheduleRefresh(int list);
    // The "Selected Denomination" controls and the buttons from the first
    // selected row of the list: 1 left, 2 right, 0 the list with the focus.
    void RefreshSelection(int list);
    // The controls into the shown denomination.
    void ApplyControls();
    void OnEditsChanged();
    void MoveSelected(int fromColumn);
    BOOL RemoveShown();
    void AddToColumn(int column);
    // row: the row under the menu point, which the menu then acts on; null for none.
    void ShowDenominationMenu(QTreeWidget* list, const QPoint& globalPos, QTreeWidgetItem* row);
    void ShowDenominationMenuForKeyboard(QTreeWidget* list);

    // The four change sets from every working copy; FALSE when the page's
    // data could not be kept.
    BOOL Collect();
    // The first working copy at fault and its message; -1 when none is.
    int Validate(QString& message) const;

    // The page country's currency data as text (no system information).
    QString CurrencyReport() const;
    static BOOL RowAccName(QWidget* list, int item, QString& text, void* context);

    AddDenominationHandler m_addDenomination;
    FeedbackHandler m_feedback;

    QList<_TEMP_DENOMS> m_workingCopies;
    DWORD m_pageCountry = 0;
    _CURRENCY_FOTMAT_RAW m_pageFormat;
    QList<_DENOM_ITEM_WITH_ID> m_pageDenoms;
    DWORD m_shownId = 0;
    QPixmap m_icons[2];  // coin, banknote
    QTreeWidget* m_lists[2] = {nullptr, nullptr};
    QComboBox* m_country = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_rare = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_infoIcon = nullptr;
    CAccNameHelper m_accNames;
    AccessibilityListView::CAccPropServer_ListView* m_listNames[2] = {nullptr, nullptr};
    BOOL m_changed = FALSE;
    BOOL m_savedChanges = FALSE;
    BOOL m_editsTaken = TRUE;
    BOOL m_refreshEnabled = TRUE;
    CurrencyDataChanges m_changes;
    int m_lastFocusedList = -1;
    QTimer* m_refreshTimers[2] = {nullptr, nullptr};
    _CURRENCY_FOTMAT_RAW m_defaultSampleFormat;
};
