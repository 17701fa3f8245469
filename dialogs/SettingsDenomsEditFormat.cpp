/*
 * Runs the currency-format editor for one country. BuildControls lays out the example, symbol,
 * digit, smallest-denomination and pattern controls and wires their change signals; OnInitDialog
 * titles the window, fills it and fixes its size. Each change handler writes into m_working at
 * once and redraws the two examples through CAmountFormatter, and the symbol handlers also rebuild
 * the pattern samples. The smallest denomination is held apart in m_smallest with a parsed flag,
 * so typed text that does not parse leaves the last good value in place. OnOK reads the edits
 * again, refuses the first fault with a message, and ends with IDOK only after every check and
 * warning passes.
 */
#include "dialogs/SettingsDenomsEditFormat.h"

#include "app/MessageBoxSeam.h"
#include "app/ShellServices.h"
#include "app/UiHelpers.h"
#include "app/UpDownButtons.h"
#include "foundation/AmountFormatter.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The title bar's icon, buttons and margins beside the caption.
constexpr int kCaptionFrameWidth = 140;

// The amount the pattern samples show.
constexpr double kSampleAmount = 1000.99999;

// The rows of the fractional-digits list, built once.
const std::vector<COMBO_ROW>& FractionalDigitRows()
{
    // Row 0 shows "-" for no fractional digits, and rows 1 to 5 carry their own count as data, so
    // the list offers 0 to 5.
    static const std::vector<COMBO_ROW> rows = [] {
        std::vector<COMBO_ROW> r{{0, QStringLiteral("-")}};
        for (DWORD d = 1; d <= 5; ++d)
            r.push_back({d, QString::number(d)});
        return r;
    }();
    return rows;
}

// The samples put two blanks where the formatter puts one, so the blank
// shows in a list.
struct PatternSample {
    // A printf-style pattern with two %s slots, one for the symbol and one for the number.
    const char16_t* format;
    // True when the symbol fills the first slot; false swaps the two arguments.
    bool symbolFirst;
};

// A pattern's index in this table is the value stored in posCurFmt, so its four rows match the 0
// to 3 range that OnOK accepts.
constexpr PatternSample kPositiveSamples[] = {
    {u"%s%s", true},
    {u"%s  %s", true},
    {u"%s%s", false},
    {u"%s  %s", false},
};

// Indexed by negCurFmt in the same way: sixteen rows for OnOK's 0 to 15 range. The sign or
// brackets come from the pattern, because the number is formatted always positive.
constexpr PatternSample kNegativeSamples[] = {
    {u"(%s%s)", true},  {u"-%s%s", true},   {u"%s-%s", true},     {u"%s%s-", true},
    {u"(%s%s)", false}, {u"-%s%s", false},  {u"%s-%s", false},    {u"%s%s-", false},
    {u"-%s  %s", false}, {u"-%s  %s", true}, {u"%s  %s-", false}, {u"%s  %s-", true},
    {u"%s  -%s", true}, {u"%s-  %s", false}, {u"(%s  %s)", true}, {u"(%s  %s)", false},
};

// Builds one combo row per sample, with the sample's index as its data, so a stored pattern number
// matches a row's data.
template <size_t N>
std::vector<COMBO_ROW> SampleRows(const PatternSample (&samples)[N], const QString& symbol, const QString& number)
{
    std::vector<COMBO_ROW> rows;
    for (size_t i = 0; i < N; ++i) {
        const PatternSample& s = samples[i];
        rows.push_back({DWORD(i), s.symbolFirst ? FormatString(s.format, symbol, number)
                                                : FormatString(s.format, number, symbol)});
    }
    return rows;
}

// White space and at least one digit 0-9, nothing else.
bool IsDigitsOnly(const QString& text)
{
    // Empty text and blanks alone give false; "1 2" gives true, and "1a" gives false.
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!c.isSpace())
            return false;
    }
    return digit;
}

int SelectedItemData(const QComboBox* combo)
{
    // Gives -1 when nothing is selected; otherwise the row's Qt::UserRole data, read as an
    // unsigned number.
    return combo->currentIndex() < 0 ? -1 : int(combo->currentData(Qt::UserRole).toUInt());
}

} // namespace

// Only the country code is kept from the original record; every edit goes to the m_working copy.
CSettingsDenomsEditFormat::CSettingsDenomsEditFormat(const _CURRENCY_FOTMAT_RAW& format, QWidget* parent,
                                                     const _CURRENCY_FOTMAT_RAW& sampleFormat, int digitLimit)
    : CDialog(parent), m_countryCode(format.ctryCd), m_working(format), m_sampleFormat(sampleFormat),
      m_digitLimit(digitLimit)
{
}

// Detaches the dragger that BuildControls attached.
CSettingsDenomsEditFormat::~CSettingsDenomsEditFormat() { m_dragger.Detach(); }

int CSettingsDenomsEditFormat::NumberOfDecimals(double x)
{
    // Zero, negatives and NaN all fail this test and give 0.
    if (!(x > 0.0))
        return 0;
    double a = 1.0;
    int n = 0;
    // Each pass lowers the bound a by a factor of ten until a no longer exceeds x: 0.05 passes at
    // a = 1 and at 0.1, then stops at 0.01, giving 2.
    while (x < a) {
        const double smaller = a / 10.0;
        // Stops when dividing no longer makes a smaller, so a tiny positive x cannot loop forever
        // once a reaches zero.
        if (!(smaller < a))
            break;
        a = smaller;
        ++n;
    }
    return n;
}

void CSettingsDenomsEditFormat::BuildControls()
{
    // Each factory stores the control's enum id as its object name.
    const auto edit = [this](int id, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setReadOnly(readOnly);
        return e;
    };
    const auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    // The up-down is bound to its buddy edit; its Stepped signal is connected further down.
    const auto spin = [this](int id, QLineEdit* buddy) {
        auto* s = new CUpDownButtons(this);
        s->setObjectName(QString::number(id));
        s->SetBuddy(buddy);
        return s;
    };
    // The buddy makes the label's & mnemonic move the focus to the control.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    m_example1Edit = edit(IDC_EXAMPLE1, true);
    m_example2Edit = edit(IDC_EXAMPLE2, true);
    m_example1Spin = spin(IDC_EXAMPLE1_SPIN, m_example1Edit);
    m_example2Spin = spin(IDC_EXAMPLE2_SPIN, m_example2Edit);
    m_currencySymbol = edit(IDC_CURRENCY_SYMBOL, false);
    m_decimalSymbol = edit(IDC_DECIMAL_SYMBOL, false);
    m_groupingSymbol = edit(IDC_GROUPING_SYMBOL, false);
    m_fractionalDigits = combo(IDC_FRACTIONAL_DIGITS);
    m_smallestDenom = edit(IDC_SMALLEST_DENOM, false);
    m_smallestSpin = spin(IDC_SMALLEST_DENOM_SPIN, m_smallestDenom);
    m_positive = combo(IDC_POSITIVE_FORMAT);
    m_negative = combo(IDC_NEGATIVE_FORMAT);
    // Room for the longest sample: a full-length symbol, "  ", the number and brackets.
    for (QComboBox* c : {m_positive, m_negative}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // With kTextLimit at 16, this is 28 characters.
        c->setMinimumContentsLength(kTextLimit + 12);
    }
    // Room for the widest example, "-$1,234,567.12" in a long symbol.
    const int exampleWidth = m_example1Edit->fontMetrics().horizontalAdvance(QStringLiteral("(XXX 1,234,567.12345)")) + 12;
    m_example1Edit->setMinimumWidth(exampleWidth);
    m_example2Edit->setMinimumWidth(exampleWidth);
    // Each symbol edit fits kTextLimit capital X's, the most text OnInitDialog lets it hold, plus
    // 12 pixels.
    const int symbolWidth = m_currencySymbol->fontMetrics().horizontalAdvance(QString(kTextLimit, u'X')) + 12;
    for (QLineEdit* e : {m_currencySymbol, m_decimalSymbol, m_groupingSymbol, m_smallestDenom})
        e->setMinimumWidth(symbolWidth);

    auto* examples = new QGroupBox(tr("Examples:"), this);
    auto* exampleRows = new QGridLayout(examples);
    exampleRows->setHorizontalSpacing(0);
    exampleRows->addWidget(m_example1Edit, 0, 0);
    exampleRows->addWidget(m_example1Spin, 0, 1);
    exampleRows->addWidget(m_example2Edit, 1, 0);
    exampleRows->addWidget(m_example2Spin, 1, 1);
    m_example1Edit->setParent(examples);
    m_example2Edit->setParent(examples);
    m_example1Spin->setParent(examples);
    m_example2Spin->setParent(examples);

    // The smallest-denomination edit and its up-down sit side by side with no gap, and the stretch
    // pushes them to the left.
    auto* smallest = new QHBoxLayout;
    smallest->setSpacing(0);
    smallest->addWidget(m_smallestDenom);
    smallest->addWidget(m_smallestSpin);
    smallest->addStretch(1);

    auto* grid = new QGridLayout;
    int row = 0;
    // Puts a buddied label in column 0 and the control, or the layout holding it, in column 1,
    // then moves to the next row; the label's buddy is the control even when a layout is placed.
    const auto addRow = [&](const QString& text, QWidget* control, QLayout* layout = nullptr) {
        grid->addWidget(label(text, control), row, 0);
        if (layout)
            grid->addLayout(layout, row, 1);
        else
            grid->addWidget(control, row, 1, Qt::AlignLeft);
        ++row;
    };
    addRow(tr("Currency &symbol:"), m_currencySymbol);
    addRow(tr("Dec&imal symbol:"), m_decimalSymbol);
    addRow(tr("&Grouping symbol for thousands:"), m_groupingSymbol);
    addRow(tr("Number of &fractional digits:"), m_fractionalDigits);
    addRow(tr("Sm&allest available denomination:"), m_smallestDenom, smallest);
    addRow(tr("&Positive currency format:"), m_positive);
    addRow(tr("&Negative currency format:"), m_negative);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    // Defaults and Cancel are not auto-default, so Enter in the dialog goes to OK.
    QPushButton* defaults = buttons->addButton(tr("&Defaults"), QDialogButtonBox::ResetRole);
    defaults->setObjectName(QString::number(IDC_DEFAULTS));
    defaults->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    // accepted only calls OnOK, and OnOK's checks decide whether the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnBnClickedDefaults(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(examples);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // textChanged also fires on setText, which is why FillControls and ShowSmallestDenom block
    // these signals while they write.
    connect(m_currencySymbol, &QLineEdit::textChanged, this, [this] { OnEnChangeCurrencySymbol(); });
    connect(m_decimalSymbol, &QLineEdit::textChanged, this, [this] { OnEnChangeDecimalSymbol(); });
    connect(m_groupingSymbol, &QLineEdit::textChanged, this, [this] { OnEnChangeGroupingSymbol(); });
    connect(m_smallestDenom, &QLineEdit::textChanged, this, [this] { OnEnChangeSmallestDenom(); });
    connect(m_fractionalDigits, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeFractionalDigits(); });
    connect(m_positive, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangePositiveFormat(); });
    connect(m_negative, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeNegativeFormat(); });
    // The up-down signals pass a step count, and only its sign is used below.
    connect(m_example1Spin, &CUpDownButtons::Stepped, this, [this](int steps) { OnDeltaposExampleSpin1(steps); });
    connect(m_example2Spin, &CUpDownButtons::Stepped, this, [this](int steps) { OnDeltaposExampleSpin2(steps); });
    connect(m_smallestSpin, &CUpDownButtons::Stepped, this, [this](int steps) { OnDeltaposSmallestDenomSpin(steps); });

    AddOnlineManualKey(this);
    m_dragger.Attach(this);
}

BOOL CSettingsDenomsEditFormat::OnInitDialog()
{
    CDialog::OnInitDialog();
    setWindowTitle(FormatString(u"%s - %s", gStrings.GetString(IDS_CURRENCY_FORMAT),
                                CCountryCurrency::GetCountryName(m_countryCode)));
    // The limit holds for typing and pasting in all four edits, and the widths set in
    // BuildControls were measured for the same 16 characters.
    for (QLineEdit* e : {m_currencySymbol, m_decimalSymbol, m_groupingSymbol, m_smallestDenom})
        e->setMaxLength(kTextLimit);
    FillControls();
    // A fixed size, wide enough for the whole caption (title bars draw it in
    // bold), with room for the window's icon and buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    const QSize hint = sizeHint();
    // The width is the larger of the layout's hint and the bold caption plus kCaptionFrameWidth;
    // the height is the layout's.
    setFixedSize(std::max(hint.width(), QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + kCaptionFrameWidth),
                 hint.height());
    return TRUE;
}

void CSettingsDenomsEditFormat::FillControls()
{
    // The parsed flag stays false while the controls are filled, so ShowSmallestDenom and the
    // example up-downs ignore m_smallest until it is set from the record below.
    m_smallestParsed = FALSE;
    {
        // Blocked so that the setText calls below do not run the change handlers and write the
        // shown text back into m_working.
        const QSignalBlocker b1(m_currencySymbol), b2(m_decimalSymbol), b3(m_groupingSymbol), b4(m_smallestDenom);
        m_currencySymbol->setText(m_working.curSym);
        m_decimalSymbol->setText(m_working.decCurSym);
        m_groupingSymbol->setText(m_working.curGrpSym);

        // A record may hold more digits than the list offers; it keeps them.
        std::vector<COMBO_ROW> digits = FractionalDigitRows();
        // For example, a record with 7 digits lists -, 1 to 5 and 7, with 7 selected.
        if (m_working.numFracDig > 5 && m_working.numFracDig <= 9)
            digits.push_back({DWORD(m_working.numFracDig), QString::number(m_working.numFracDig)});
        // The selection value is clamped to 0 to 9, the range OnOK accepts.
        FillComboBox(m_fractionalDigits, digits, DWORD(std::clamp(m_working.numFracDig, 0, 9)), TRUE);
        FillPatternCombos();

        // The record's rounding step becomes the parsed value directly, without reading any text.
        m_smallest = m_working.rndAmt;
        m_smallestParsed = TRUE;
    }
    // Runs after the blockers are gone; it blocks the smallest-denomination edit itself.
    ShowSmallestDenom();
    UpdateExamples();
}

void CSettingsDenomsEditFormat::FillPatternCombos()
{
    // The samples take the symbols and separators being edited but the sample format's digits and
    // step, so the rows differ only in symbol, separators and order.
    _CURRENCY_FOTMAT_RAW sample = m_working;
    sample.numFracDig = m_sampleFormat.numFracDig;
    sample.rndAmt = m_sampleFormat.rndAmt;
    const CAmountFormatter formatter(sample);
    const QString number =
        formatter.FormatAmount(kSampleAmount, CAmountFormatter::FA_NO_SYMBOL | CAmountFormatter::FA_ALWAYS_POSITIVE);
    const QString symbol = CAmountFormatter::WindowSymbol(m_working.curSym);
    // Rebuilt on every symbol or separator change, and the stored pattern numbers choose the
    // selected rows.
    FillComboBox(m_positive, SampleRows(kPositiveSamples, symbol, number), DWORD(m_working.posCurFmt), TRUE);
    FillComboBox(m_negative, SampleRows(kNegativeSamples, symbol, number), DWORD(m_working.negCurFmt), TRUE);
}

void CSettingsDenomsEditFormat::UpdateExamples()
{
    // Both examples use the whole working format, digits, step and patterns included.
    const CAmountFormatter formatter(m_working);
    m_example1Edit->setText(formatter.FormatAmount(m_example1, CAmountFormatter::FA_WINDOW_TEXT));
    m_example2Edit->setText(formatter.FormatAmount(m_example2, CAmountFormatter::FA_WINDOW_TEXT));
}

BOOL CSettingsDenomsEditFormat::ParseSmallestDenom()
{
    double value = 0.0;
    // Parsed under the working format, so the current decimal and grouping symbols decide how the
    // text reads; on failure, m_smallest keeps its last good value.
    m_smallestParsed = CAmountFormatter(m_working).ParseAmount(m_smallestDenom->text().trimmed(), value, FALSE);
    if (m_smallestParsed)
        m_smallest = value;
    return m_smallestParsed;
}

void CSettingsDenomsEditFormat::ShowSmallestDenom()
{
    // A value that did not parse is left as typed, so the edit is not overwritten while the user
    // types.
    if (!m_smallestParsed)
        return;
    _CURRENCY_FOTMAT_RAW shown = m_working;
    // This fixed copy has 5 fractional digits and patterns 0 and 1, so the value looks the same
    // whatever digits and patterns the user picked; only the separators follow the edits.
    shown.numFracDig = 5;
    shown.negCurFmt = 1;
    shown.posCurFmt = 0;
    const DWORD flags =
        CAmountFormatter::FA_NO_SYMBOL | CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_ROUND_TO_DIGITS;
    QString text = CAmountFormatter(shown).FormatAmount(m_smallest, flags).trimmed();
    // Only values below 1 have their trailing zeros trimmed.
    if (m_smallest < 1.0) {
        // last moves left over the trailing zeros: for a text such as "0.05000" it stops on the 5
        // at index 3, and the text is cut to four characters, "0.05".
        qsizetype last = text.size() - 1;
        while (last >= 0 && text.at(last) == u'0')
            --last;
        // "0.50000" ends after its 5, "0.00000" keeps one zero after the separator.
        if (last >= 0 && last < text.size() - 1)
            text.truncate(text.at(last).isDigit() ? last + 1 : last + 2);
    }
    // Showing the value in other separators does not change it: the text is
    // not read back, which could give another number while the decimal and
    // grouping symbols are being changed (both "," for a moment).
    const QSignalBlocker blocker(m_smallestDenom);
    m_smallestDenom->setText(text);
}

void CSettingsDenomsEditFormat::OnEnChangeCurrencySymbol()
{
    // The currency symbol does not appear in the smallest denomination, so that text is not
    // redrawn here.
    m_working.curSym = m_currencySymbol->text();
    UpdateExamples();
    FillPatternCombos();
}

void CSettingsDenomsEditFormat::OnEnChangeDecimalSymbol()
{
    // The samples need a separator to show; OK refuses the empty symbol.
    m_working.decCurSym = m_decimalSymbol->text().isEmpty() ? QStringLiteral(" ") : m_decimalSymbol->text();
    // The examples and samples follow every keystroke, including the blank used for an empty edit.
    UpdateExamples();
    FillPatternCombos();
    ShowSmallestDenom();
}

void CSettingsDenomsEditFormat::OnEnChangeGroupingSymbol()
{
    m_working.curGrpSym = m_groupingSymbol->text();
    UpdateExamples();
    FillPatternCombos();
    ShowSmallestDenom();
}

void CSettingsDenomsEditFormat::OnCbnSelchangeFractionalDigits()
{
    // With nothing selected, the -1 is clamped to 0.
    m_working.numFracDig = std::clamp(SelectedItemData(m_fractionalDigits), 0, 9);
    // The smallest denomination is read again and replaces rndAmt only when it parses and is not
    // negative; otherwise rndAmt keeps its previous value.
    if (ParseSmallestDenom() && m_smallest >= 0.0)
        m_working.rndAmt = m_smallest;
    UpdateExamples();
}

void CSettingsDenomsEditFormat::OnEnChangeSmallestDenom()
{
    // Zero is accepted into rndAmt here; OnOK refuses a value of 0 or less.
    if (ParseSmallestDenom() && m_smallest >= 0.0)
        m_working.rndAmt = m_smallest;
    UpdateExamples();
}

void CSettingsDenomsEditFormat::OnCbnSelchangePositiveFormat()
{
    // Can store -1 when nothing is selected; OnOK reads the selection again and refuses a value
    // out of range.
    m_working.posCurFmt = SelectedItemData(m_positive);
    UpdateExamples();
}

void CSettingsDenomsEditFormat::OnCbnSelchangeNegativeFormat()
{
    m_working.negCurFmt = SelectedItemData(m_negative);
    UpdateExamples();
}

void CSettingsDenomsEditFormat::StepExample(double& amount, CUpDownButtons* spin, int steps)
{
    // Without a parsed value, there is no step to move by.
    if (!m_smallestParsed)
        return;
    // One event moves the amount by exactly one step, whatever the count: with a step of 0.05,
    // going up turns 1234567.123456789 into 1234567.173456789.
    amount += steps > 0 ? m_smallest : -m_smallest;
    UpdateExamples();
    spin->setFocus(Qt::OtherFocusReason);
}

void CSettingsDenomsEditFormat::OnDeltaposExampleSpin1(int steps) { StepExample(m_example1, m_example1Spin, steps); }

void CSettingsDenomsEditFormat::OnDeltaposExampleSpin2(int steps) { StepExample(m_example2, m_example2Spin, steps); }

void CSettingsDenomsEditFormat::OnDeltaposSmallestDenomSpin(int steps)
{
    if (!m_smallestParsed)
        return;
    // Up multiplies by ten and down divides by ten, clamped to kSmallestDenomMin and
    // kSmallestDenomMax: 0.05 goes up to 0.5, and 0 goes down to 0.00001 but stays 0 going up.
    m_smallest = steps > 0 ? std::min(m_smallest * 10.0, kSmallestDenomMax)
                           : std::max(m_smallest / 10.0, kSmallestDenomMin);
    // Written to rndAmt at once, then shown with the edit's signal blocked, so the edit's text is
    // not parsed back.
    m_working.rndAmt = m_smallest;
    ShowSmallestDenom();
    UpdateExamples();
    m_smallestDenom->setFocus(Qt::OtherFocusReason);
}

void CSettingsDenomsEditFormat::OnBnClickedDefaults()
{
    // The built-in record is built for the same digit limit the caller passed.
    _CURRENCY_FOTMAT_RAW builtIn(m_digitLimit);
    const DWORD used = GetBuiltInCurrencyData(m_countryCode, &builtIn, nullptr, m_digitLimit);
    // A return of 0, or of another country's code, means there is no built-in data for this
    // country: the event is logged with both codes, a beep sounds, and the edits stay as they are.
    if (used == 0 || used != m_countryCode) {
        gEventLog.Log(735, u"c1=0x%x, c2=0x%x", m_countryCode, used);
        MessageBeep(MB_ICONHAND);
        return;
    }
    // Defaults replaces the whole working format, and FillControls then redraws every control from
    // it.
    m_working = builtIn;
    FillControls();
}

void CSettingsDenomsEditFormat::Refuse(QWidget* control, int stringId)
{
    // The focus moves first, so the faulty control is active when the message closes; callers
    // return straight after, which keeps the dialog open.
    control->setFocus(Qt::OtherFocusReason);
    ShowMessageBox(this, gStrings.GetString(stringId), QString(), MB_OK | MB_ICONERROR);
}

void CSettingsDenomsEditFormat::OnOK()
{
    // The symbols are read from the edits again, so an empty decimal symbol is seen as empty here,
    // not as the blank the change handler keeps.
    m_working.curSym = m_currencySymbol->text();
    m_working.curGrpSym = m_groupingSymbol->text();
    m_working.decCurSym = m_decimalSymbol->text();
    // The checks run in this order, and the first fault ends OK with its own message.
    if (m_working.decCurSym.isEmpty())
        return Refuse(m_decimalSymbol, IDS_ERR_NO_DECIMAL_SYMBOL);
    // The smallest denomination must parse and be above zero.
    if (!ParseSmallestDenom() || m_smallest <= 0.0)
        return Refuse(m_smallestDenom, IDS_ERR_SMALLEST_DENOMINATION);
    m_working.rndAmt = m_smallest;
    // The digits and both patterns are read from the combos again; the -1 for no selection fails
    // each range.
    m_working.numFracDig = SelectedItemData(m_fractionalDigits);
    if (m_working.numFracDig < 0 || m_working.numFracDig > 9)
        return Refuse(m_fractionalDigits, IDS_ERR_FRACTION_DIGITS);
    m_working.posCurFmt = SelectedItemData(m_positive);
    // 0 to 3 and 0 to 15 are the index ranges of kPositiveSamples and kNegativeSamples.
    if (m_working.posCurFmt < 0 || m_working.posCurFmt > 3)
        return Refuse(m_positive, IDS_ERR_POSITIVE_FORMAT);
    m_working.negCurFmt = SelectedItemData(m_negative);
    if (m_working.negCurFmt < 0 || m_working.negCurFmt > 15)
        return Refuse(m_negative, IDS_ERR_NEGATIVE_FORMAT);
    // The three symbols must differ pairwise, compared as exact text; an empty currency symbol
    // with an empty grouping symbol is refused by the second test, before the empty-symbol warning
    // is reached.
    if (m_working.curSym == m_working.decCurSym)
        return Refuse(m_decimalSymbol, IDS_ERR_DECIMAL_IS_CURRENCY_SYMBOL);
    if (m_working.curSym == m_working.curGrpSym)
        return Refuse(m_currencySymbol, IDS_ERR_CURRENCY_IS_GROUPING_SYMBOL);
    if (m_working.decCurSym == m_working.curGrpSym)
        return Refuse(m_decimalSymbol, IDS_ERR_DECIMAL_IS_GROUPING_SYMBOL);

    // A step with six or more decimals, such as 0.000001, is refused.
    const int decimals = NumberOfDecimals(m_working.rndAmt);
    if (decimals >= 6)
        return Refuse(m_smallestDenom, IDS_ERR_SMALLEST_DENOMINATION_TOO_LOW);
    // unit is 10 raised to the number of fractional digits, so 1 / unit is the smallest amount the
    // format can show.
    double unit = 1.0;
    for (int i = 0; i < m_working.numFracDig; ++i)
        unit *= 10.0;
    // A step finer than the format shows, such as 0.05 under one digit (0.05 < 0.1), asks whether
    // to adjust: Yes raises the digits to NumberOfDecimals, here 2; No keeps them; Cancel leaves
    // the dialog open.
    if (m_working.rndAmt < 1.0 / unit) {
        m_fractionalDigits->setFocus(Qt::OtherFocusReason);
        const int answer =
            ShowMessageBox(this, FormatString(gStrings.GetString(IDS_ASK_ADJUST_FRACTION_DIGITS), decimals), QString(),
                           MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            // decimals is at least 1 here, because the step is below 1 / unit and so below 1; it
            // is at most 5, so a row from 1 to 5 exists to select.
            m_working.numFracDig = decimals;
            SelectComboItemByData(m_fractionalDigits, DWORD(decimals));
            UpdateExamples();
        }
    }

    // The warnings do not refuse anything; they are gathered and shown in one message.
    QStringList warnings;
    // An empty or blank-only currency symbol gets a warning; the digit test below does not flag
    // it, since IsDigitsOnly needs a digit.
    if (m_working.curSym.trimmed().isEmpty())
        warnings << gStrings.GetString(IDS_WARN_NO_CURRENCY_SYMBOL);
    if (IsDigitsOnly(m_working.curSym))
        warnings << gStrings.GetString(IDS_WARN_CURRENCY_SYMBOL_DIGITS);
    if (IsDigitsOnly(m_working.decCurSym))
        warnings << gStrings.GetString(IDS_WARN_DECIMAL_SYMBOL_DIGITS);
    if (IsDigitsOnly(m_working.curGrpSym))
        warnings << gStrings.GetString(IDS_WARN_GROUPING_SYMBOL_DIGITS);
    if (!warnings.isEmpty()) {
        QString text = gStrings.GetString(IDS_WARNINGS_HEADER) + QStringLiteral("\n\n");
        for (const QString& w : warnings)
            text += FormatString(u"- %s.\n", w);
        text += QStringLiteral("\n") + gStrings.GetString(IDS_ASK_CONTINUE);
        // No is the default button, and any answer but Yes keeps the dialog open with the format
        // as edited.
        if (ShowMessageBox(this, text, QString(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // Reached only when every check passed and any warnings were accepted; the caller then takes
    // m_working.
    EndDialog(IDOK);
}
