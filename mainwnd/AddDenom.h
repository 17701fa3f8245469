#pragma once
// The dialog that defines one new coin or banknote of a country: its name,
// its kind, whether it is rare and its face value. The value is checked
// against the country's currency format and the country's denominations;
// the dialog hands back the new denomination (Result) and stores nothing
// but the kind chosen last ("AddDenomType").
//
// The value is checked as typed: a number, above 0, not below the smallest
// step of the currency. Only then is it rounded to the step, and the result
// and the search for an equal denomination use the rounded value.
#include "app/Dialog.h"
#include "app/MenuBarDragger.h"
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QPixmap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class SettingsStore;

class CAddDenom : public CDialog {
    Q_OBJECT

public:
    enum : int { kTemplateId = 144 };
    enum : int {
        IDC_ICON_FRAME = 1001,
        IDC_NAME = 1081,
        IDC_KIND = 1082,
        IDC_RARE = 1083,
        IDC_VALUE = 1084,
        IDC_SYMBOL = 1086,
    };
    // Rows of the kind list (item data).
    enum : DWORD { KindCoin = 0, KindBanknote = 1 };
    // Icons of the two kinds.
    enum : int { IDI_COIN = 142, IDI_BANKNOTE = 143 };
    static constexpr int kNameLimit = 48;
    static constexpr int kValueLimit = 12;
    static constexpr int kIconSize = 39;

    // column: 0 the left column, 1 the right one, -1 none. existing: the
    // country's denominations. profile: where "AddDenomType" lives; null
    // means the application's settings.
    CAddDenom(DWORD countryCode, const _CURRENCY_FOTMAT_RAW& format, const QList<_DENOM_ITEM_WITH_ID>& existing,
              int column, QWidget* parent = nullptr, SettingsStore* profile = nullptr);
    ~CAddDenom() override;

    // The new denomination; valid when the dialog ended with IDOK.
    const _DENOM_ITEM& Result() const { return m_result; }

    void OnBnClickedAdd();
    void OnCbnSelchangeType();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    DWORD SelectedKind() const;
    void ShowKindIcon();
    SettingsStore* Profile() const;

    DWORD m_countryCode;
    _CURRENCY_FOTMAT_RAW m_format;
    QList<_DENOM_ITEM_WITH_ID> m_existing;
    int m_column;
    SettingsStore* m_profile;
    _DENOM_ITEM m_result;
    _DPI_SCALE m_dpiScale;
    QPixmap m_icons[2];  // coin, banknote
    CMenuBarDragger m_dragger;

    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QCheckBox* m_rare = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_iconFrame = nullptr;
};
