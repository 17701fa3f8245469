#pragma once
// The currency-format editor: one country's currency symbol, decimal and
// grouping symbols, fractional digits, smallest available denomination (the
// rounding step) and positive and negative patterns, with live examples.
// Every change goes into a working copy at once; OK checks the whole format
// in a fixed order, one message per fault, and the caller takes the working
// copy after IDOK. Nothing is stored here.
//
// The smallest denomination is read as typed, never rounded to the format's
// own step: 0.05 under one fractional digit stays 0.05 (and OK offers to
// adjust the digits), 0.000001 stays too low rather than becoming 0.
#include "app/Dialog.h"
#include "app/MenuBarDragger.h"
#include "foundation/CurrencyFormat.h"
#include "foundation/WinTypes.h"

class CUpDownButtons;
class QComboBox;
class QLineEdit;

class CSettingsDenomsEditFormat : public CDialog {
    Q_OBJECT

public:
    enum : int { kTemplateId = 146 };
    enum : int {
        IDC_CURRENCY_SYMBOL = 1084,
        IDC_DECIMAL_SYMBOL = 1085,
        IDC_GROUPING_SYMBOL = 1086,
        IDC_EXAMPLE1 = 1087,
        IDC_FRACTIONAL_DIGITS = 1088,
        IDC_SMALLEST_DENOM = 1089,
        IDC_POSITIVE_FORMAT = 1090,
        IDC_NEGATIVE_FORMAT = 1091,
        IDC_EXAMPLE2 = 1092,
        IDC_EXAMPLE1_SPIN = 1093,
        IDC_EXAMPLE2_SPIN = 1094,
        IDC_DEFAULTS = 1095,
        IDC_SMALLEST_DENOM_SPIN = 1096,
    };
    static constexpr int kTextLimit = 16;
    // The range of the smallest denomination's up-down.
    static constexpr double kSmallestDenomMin = 0.00001;
    static constexpr double kSmallestDenomMax = 1000000.0;

    // format: the country's format; the dialog edits a copy and reads only
    // the country code of the original. sampleFormat: the current currency's
    // format, whose fractional digits and step the pattern samples use.
    // digitLimit: the digit limit of the built-in format that Defaults takes.
    CSettingsDenomsEditFormat(const _CURRENCY_FOTMAT_RAW& format, QWidget* parent,
                              const _CURRENCY_FOTMAT_RAW& sampleFormat, int digitLimit);
    ~CSettingsDenomsEditFormat() override;

    // The edited format; the caller takes it after IDOK.
    const _CURRENCY_FOTMAT_RAW& GetWorkingFormat() const { return m_working; }

    // The number of decimals of a positive amount as this editor counts them:
    // the places before its first significant digit plus one (0.05 gives 2,
    // 0.25 gives 1, 1 and above 0, 0 or less 0).
    static int NumberOfDecimals(double x);

    void OnEnChangeCurrencySymbol();
    void OnEnChangeDecimalSymbol();
    void OnEnChangeGroupingSymbol();
    void OnCbnSelchangeFractionalDigits();
    void OnEnChangeSmallestDenom();
    void OnCbnSelchangePositiveFormat();
    void OnCbnSelchangeNegativeFormat();
    // steps: +1 for the up arrow (larger), -1 for the down arrow.
    void OnDeltaposExampleSpin1(int steps);
    void OnDeltaposExampleSpin2(int steps);
    void OnDeltaposSmallestDenomSpin(int steps);
    void OnBnClickedDefaults();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillControls();
    void FillPatternCombos();
    void UpdateExamples();
    // Reads 1089 into the parsed value; the parsed flag is the result.
    BOOL ParseSmallestDenom();
    // Shows the parsed value in 1089 (nothing when it did not parse).
    void ShowSmallestDenom();
    // Moves an example amount by the smallest denomination (when it parsed)
    // and focuses its up-down.
    void StepExample(double& amount, CUpDownButtons* spin, int steps);
    // Focuses the control and shows the error text; the dialog stays open.
    void Refuse(QWidget* control, int stringId);

    DWORD m_countryCode;
    _CURRENCY_FOTMAT_RAW m_working;
    _CURRENCY_FOTMAT_RAW m_sampleFormat;
    int m_digitLimit;
    CMenuBarDragger m_dragger;
    double m_example1 = 1234567.123456789;
    double m_example2 = -1234567.123456789;
    BOOL m_smallestParsed = FALSE;
    double m_smallest = 0.0;

    QLineEdit* m_currencySymbol = nullptr;
    QLineEdit* m_decimalSymbol = nullptr;
    QLineEdit* m_groupingSymbol = nullptr;
    QComboBox* m_fractionalDigits = nullptr;
    QLineEdit* m_smallestDenom = nullptr;
    QComboBox* m_positive = nullptr;
    QComboBox* m_negative = nullptr;
    QLineEdit* m_example1Edit = nullptr;
    QLineEdit* m_example2Edit = nullptr;
    CUpDownButtons* m_example1Spin = nullptr;
    CUpDownButtons* m_example2Spin = nullptr;
    CUpDownButtons* m_smallestSpin = nullptr;
};
