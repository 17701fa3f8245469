// The count sheet of the main window: its rows, the totals and the layout
// that follows the rows.
#include "mainwnd/PelkoraDlg.h"

#include "app/DialogUnits.h"
#include "app/DisplayMonitors.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

// Shorthands for the formatter's flags. The amount fields go without the currency symbol, because
// the symbol labels beside them show it; the third shorthand also rounds to the currency's digits.
constexpr DWORD kNoSymbol = CAmountFormatter::FA_NO_SYMBOL;
constexpr DWORD kOmitZeroFraction = CAmountFormatter::FA_OMIT_ZERO_FRACTION;
constexpr DWORD kNoSymbolToDigits = CAmountFormatter::FA_NO_SYMBOL | CAmountFormatter::FA_ROUND_TO_DIGITS;
// A row's "price x" and "= amount": the symbol as a window shows it.
constexpr DWORD kRowAmount = CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT;

// Colours as COLORREF values, 0x00BBGGRR.
constexpr DWORD kOverColour = 0x008000;
// Used for a short difference, and also for the "-" shown when the drawer text is no amount or the
// petty-cash items mix currencies.
constexpr DWORD kShortColour = 0x0000FF;
// The total counted and the line amounts, and the count fields, are drawn in
// the button text colour with these bits flipped.
constexpr DWORD kAmountColourXor = 0x802030;
// ApplyColours flips these bits in the button text colour for the count edits. The result depends
// on the theme: a black text colour yields this value itself.
constexpr DWORD kCountColourXor = 0xA46322;

// Fixed gaps of the layout, in pixels.
constexpr int kRowsTopMargin = 16;
constexpr int kRowsBottomMargin = 16;
constexpr int kColumnGap = 16;
// Gap between a row's name column and its "price x" column.
constexpr int kNameToValueGap = 20;
constexpr int kValueToCountGap = 6;
constexpr int kCountToResultGap = 6;
// Vertical gap between consecutive rows of one column that are both rare or both not rare.
constexpr int kRowGap = 2;
// Used instead of kRowGap where rare rows are shown and rarity changes between consecutive rows of
// a column.
constexpr int kRareGroupGap = 8;
constexpr int kLabelsToSymbolGap = 8;
constexpr int kSymbolToFieldGap = 4;
// Gap from the right symbol column to the left edge of the counted-by block.
constexpr int kAmountsToCountedByGap = 56;
// Added to the content's right edge to give the client width.
constexpr int kRightMargin = 24;

// The low byte is red, the next green, the third blue; the top byte is dropped. For example,
// 0x123456 gives red 0x56, green 0x34 and blue 0x12.
QColor FromColorRef(DWORD ref) { return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)); }

// The inverse of FromColorRef; alpha is lost, so XOR arithmetic on the result only touches RGB.
DWORD ToColorRef(const QColor& c) { return DWORD(c.red()) | DWORD(c.green()) << 8 | DWORD(c.blue()) << 16; }

// Copies the widget's palette, changes one role and sets the palette back; a null widget is
// ignored.
void SetTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// Settings outside 1 to 9 fall back to 3, so 0 or 12 both give 3. Nine digits keep 999999999 below
// INT_MAX.
int CountDigitLimit(const _APP_SETTINGS& opts)
{
    return opts.LimitCountDigits >= 1 && opts.LimitCountDigits <= 9 ? int(opts.LimitCountDigits) : 3;
}

// Null when the count slot is empty, its widget has gone, or the widget is not a line edit;
// callers skip such rows.
QLineEdit* CountEdit(const _DENOM_GUI_ITEM& row)
{
    return qobject_cast<QLineEdit*>(row.wnd[_DENOM_GUI_ITEM::WndCount].data());
}

// Same as CountEdit, but for the name, value and result slots, which hold labels.
QLabel* RowLabel(const _DENOM_GUI_ITEM& row, int which) { return qobject_cast<QLabel*>(row.wnd[which].data()); }

bool IsRare(const _DENOM_ITEM& d) { return (d.flgs & _DENOM_ITEM::FlagRare) != 0; }

// The style's frame width for this edit, used to pad count and amount fields.
int EditFrameWidth(const QLineEdit* edit) { return edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit); }

// The width a text takes in the font: its advance, or the extent of its
// glyphs where they reach past it.
int TextWidth(const QFontMetrics& fm, const QString& text)
{
    return std::max(fm.horizontalAdvance(text), fm.boundingRect(QRect(), Qt::TextSingleLine, text).width());
}

// The font's internal leading: the part of its height above the em square.
int InternalLeading(const QFont& font)
{
    const QFontMetrics fm(font);
    // Clamped at zero, for fonts whose pixel size exceeds their line height.
    return std::max(0, fm.height() - QFontInfo(font).pixelSize());
}

// The width of a text with every digit drawn as the font's widest digit: an
// amount of that shape with any digits fits it.
int WidestDigitsWidth(const QFontMetrics& fm, const QString& text)
{
    // Only a strictly wider digit replaces the current one, so among equally wide digits the
    // lowest wins.
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest))
            widest = QChar(d);
    }
    QString sample = text;
    // Only ASCII digits are replaced; signs, separators and symbols are kept. For example, with 8
    // widest, "-1,204.50" is measured as "-8,888.88".
    for (QChar& c : sample) {
        if (c >= u'0' && c <= u'9')
            c = widest;
    }
    return TextWidth(fm, sample);
}

// The texts of the extreme values the drawer amount, the total counted, the
// petty-cash total and the difference can show. The drawer amount is what
// its field takes: drawerChars characters, so at most that many nines, at
// least a minus and one nine fewer, or the stored amount the field is filled
// with. Every count may stand at its limit. Petty cash is money taken out of
// the drawer: its total is allowed either sign and the size of the largest
// drawer amount, or of the items at hand when they add up to more.
QStringList AmountFieldExtremes(const CAmountFormatter& formatter, const QList<_DENOM_GUI_ITEM>& rows,
                                const _APP_SETTINGS& opts, int drawerChars, double storedDrawer,
                                const QList<_PTTY_CASH_ITM>& petty, DWORD currentCode)
{
    // Amounts beyond 64-bit minor units are refused when typed.
    const double limit = 9.2e18 / formatter.GetMultiplier();
    // 9.2e18 lies just under the int64 maximum. With a multiplier of 100, amounts are held to
    // ±9.2e16.
    const auto clamp = [limit](double v) { return std::clamp(v, -limit, limit); };
    // nines(3) is 999; a zero or negative digit count gives 0.
    const auto nines = [](int digits) { return std::pow(10.0, std::max(digits, 0)) - 1.0; };

    // Every row that the sheet shows is assumed to hold the largest count. Rare rows count only
    // when they are included, as in LayOutCountSheet. Absolute values keep a negative row from
    // shrinking the bound.
    const double largestCount = nines(CountDigitLimit(opts));
    double maxTotal = 0.0;
    for (const _DENOM_GUI_ITEM& row : rows) {
        if (!IsRare(row) || opts.IncludeRareDenoms)
            maxTotal += std::fabs(row.amt) * largestCount;
    }
    constexpr DWORD noSymbol = CAmountFormatter::FA_NO_SYMBOL;
    constexpr DWORD noSymbolToDigits = noSymbol | CAmountFormatter::FA_ROUND_TO_DIGITS;
    // The field takes as many characters as the stored amount has once it shows it.
    const QString stored = formatter.FormatAmount(storedDrawer, noSymbolToDigits);
    // For example, drawerChars 6 against a stored "1234567.00" (10 characters) becomes 10, so the
    // nines text and the bounds widen to match.
    drawerChars = std::max(drawerChars, int(stored.size()));
    // With drawerChars 6, drawerMax is 999999 and drawerMin is -99999, since the minus takes one
    // character.
    const double drawerMax = clamp(std::max(nines(drawerChars), storedDrawer));
    const double drawerMin = clamp(std::min(-nines(drawerChars - 1), storedDrawer));
    double pettySum = 0.0;
    // Only items in the current currency are added, by absolute value, so both payouts and returns
    // widen the bound.
    for (const _PTTY_CASH_ITM& item : petty) {
        if (item.ctryCd == currentCode)
            pettySum += std::fabs(item.amt);
    }
    const double pettyMax = clamp(std::max(drawerMax, pettySum));
    // Order: largest total counted, the positive and negative petty-cash bounds, the highest
    // difference (drawer top with petty cash at its lowest), the lowest difference (drawer bottom
    // less the full count and petty cash), the stored drawer text, and a field's worth of nines.
    return {
        formatter.FormatAmount(clamp(maxTotal), noSymbol),
        formatter.FormatAmount(pettyMax, noSymbolToDigits),
        formatter.FormatAmount(-pettyMax, noSymbolToDigits),
        formatter.FormatAmount(clamp(drawerMax + pettyMax), noSymbolToDigits),
        formatter.FormatAmount(clamp(drawerMin - maxTotal - pettyMax), noSymbolToDigits),
        stored,
        QString(drawerChars, u'9'),
    };
}

// The anchored controls of the main window and how each follows the rows.
struct AnchoredControl {
    // The control's numeric id, which is also its object name as Control finds it.
    int id;
    // A _CTRL_OFFSET kind that selects how ApplyAnchors moves the control.
    int kind;
};

// RecordControlAnchors fails unless every listed control exists. The CountedByBlock entries
// together set the block whose right edge the others of that kind are measured from. ApplyAnchors
// walks the entries in this order.
constexpr AnchoredControl kAnchored[] = {
    {IDC_ROW_AREA, _CTRL_OFFSET::RowArea},
    {IDC_LBL_CASH_DRAWER, _CTRL_OFFSET::AmountLabel},
    {IDC_LBL_TOTAL_COUNTED, _CTRL_OFFSET::AmountLabel},
    {IDC_LBL_PETTY_CASH, _CTRL_OFFSET::AmountLabel},
    {IDC_LBL_DIFFERENCE, _CTRL_OFFSET::AmountLabel},
    {IDC_SYM_BEFORE_CASH_DRAWER, _CTRL_OFFSET::SymbolBefore},
    {IDC_SYM_BEFORE_TOTAL_COUNTED, _CTRL_OFFSET::SymbolBefore},
    {IDC_SYM_BEFORE_PETTY_CASH, _CTRL_OFFSET::SymbolBefore},
    {IDC_SYM_BEFORE_DIFFERENCE, _CTRL_OFFSET::SymbolBefore},
    {IDC_CASH_DRAWER_AMT, _CTRL_OFFSET::AmountField},
    {IDC_TOTAL_COUNTED, _CTRL_OFFSET::AmountField},
    {IDC_PETTY_CASH_TOTAL, _CTRL_OFFSET::AmountField},
    {IDC_DIFFERENCE, _CTRL_OFFSET::AmountField},
    {IDC_SYM_AFTER_CASH_DRAWER, _CTRL_OFFSET::SymbolAfter},
    {IDC_SYM_AFTER_TOTAL_COUNTED, _CTRL_OFFSET::SymbolAfter},
    {IDC_SYM_AFTER_PETTY_CASH, _CTRL_OFFSET::SymbolAfter},
    {IDC_SYM_AFTER_DIFFERENCE, _CTRL_OFFSET::SymbolAfter},
    {IDC_LBL_COUNTED_BY, _CTRL_OFFSET::CountedByBlock},
    {IDC_COUNTED_BY, _CTRL_OFFSET::CountedByBlock},
    {IDC_ADD_USER, _CTRL_OFFSET::CountedByBlock},
    {IDC_REMOVE_USER, _CTRL_OFFSET::CountedByBlock},
    {IDC_DONE, _CTRL_OFFSET::CountedByBlock},
    {IDC_PETTY_CASH_LIST, _CTRL_OFFSET::PettyCashList},
    {IDC_PETTY_SELECTION_NOTE, _CTRL_OFFSET::SelectionNote},
};

} // namespace

// The horizontal layout of the amount block, worked out for the current currency.
struct CPelkoraDlg::SheetColumns {
    // True when the format's posCurFmt is 0 or 1: the symbol goes in the left column and the right
    // one is zero wide.
    bool symbolBefore = true;
    int beforeX = 0;
    int beforeWidth = 0;
    int fieldX = 0;
    int fieldWidth = 0;
    int afterX = 0;
    int afterWidth = 0;
    // The right edge of whichever reaches further: the amount block with the counted-by block, or
    // a used row column.
    int contentRight = 0;
};

// Skips leading whitespace and one sign, reads digits up to the first non-digit, and stops at
// INT_MAX. For example, " 12ab" reads 12, "-5" reads 5, and an empty or null edit reads 0. The
// 64-bit value is checked after each digit, so it cannot overflow.
int ReadCountEdit(const QLineEdit* edit)
{
    if (!edit)
        return 0;
    const QString text = edit->text();
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return int(value);
}

// QLineEdit::setText cuts text at maxLength, so the limit is first raised to the text's length; a
// restored count or amount longer than the limit stays whole.
void SetEditTextUntruncated(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    if (text.size() > edit->maxLength())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

// Never set below the current text length, since setMaxLength would otherwise cut the text already
// shown.
void SetEditTextLimit(QLineEdit* edit, int limit)
{
    if (edit)
        edit->setMaxLength(std::max(limit, int(edit->text().size())));
}

// Builds the frame option the way a line edit does for its style, so the result matches what the
// edit itself would ask for. For example, a 50-pixel text with no margins gives contents 55 wide
// before the style adds the frame.
QSize LineEditSizeForText(const QLineEdit* edit, int textWidth, int textHeight)
{
    // What a line edit keeps around its text: 2 pixels left and right, 1
    // above and below, a pixel for the caret, its text margins; the style
    // adds the frame.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->hasFrame() ? EditFrameWidth(edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QMargins m = edit->textMargins();
    const QSize contents(textWidth + 2 * 2 + 1 + m.left() + m.right(), textHeight + 2 * 1 + m.top() + m.bottom());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, edit);
}

// Finds the direct child named by the id's number, as kAnchored's controls are named, and measures
// the text in that control's font. Returns FALSE, leaving out as it was, when either the control
// or out is missing.
BOOL MeasureTextWidth(const QWidget* dialog, int controlId, const QString& text, QSize* out)
{
    const QWidget* control =
        dialog ? dialog->findChild<const QWidget*>(QString::number(controlId), Qt::FindDirectChildrenOnly) : nullptr;
    if (!control || !out)
        return FALSE;
    const QFontMetrics fm(control->font());
    *out = QSize(TextWidth(fm, text), fm.height());
    return TRUE;
}

// Sums count × amount over the rows that have count edits, adds the petty-cash items and works out
// the difference from the drawer text. With show it writes the fields and their colours; out
// receives the summary either way. While m_totalsEnabled is off it does nothing unless out is
// asked for, which lets the accessibility text still read the numbers.
void CPelkoraDlg::RecalcTotals(BOOL show, COUNT_SUMMARY* out)
{
    if (!m_totalsEnabled && !out)
        return;
    // Nothing to show before the window's controls exist.
    if (!m_cashDrawer || !m_totalCounted || !m_pettyCashTotal || !m_difference)
        show = FALSE;
    const CCountryCurrency& currency = m_app.Currency();
    const CAmountFormatter& formatter = currency.GetFormatter();
    COUNT_SUMMARY s;

    // Rows without a count edit (rare rows left out of the sheet) add nothing.
    for (const _DENOM_GUI_ITEM& row : currency.Rows()) {
        const QLineEdit* edit = CountEdit(row);
        if (!edit)
            continue;
        const double line = double(ReadCountEdit(edit)) * row.amt;
        s.totCntd += line;
        if (show) {
            if (QLabel* result = RowLabel(row, _DENOM_GUI_ITEM::WndResult))
                result->setText(FormatString(u"= %s", formatter.FormatAmount(line, kRowAmount)));
        }
    }

    // Petty cash counts only when every item is in the current currency.
    const DWORD currentCode = currency.GetCurrentCode();
    // The first foreign-currency item marks the sum mixed, zeroes it and stops. Each item adds its
    // amount rounded by its own formatter.
    for (const _PTTY_CASH_ITM& item : m_pettyCash.items) {
        if (item.ctryCd != currentCode) {
            s.mixedCurrencies = 1;
            s.pttyCsh = 0.0;
            break;
        }
        // An item whose formatter cannot be set up zeroes the sum and stops, but leaves
        // mixedCurrencies clear, so the field shows 0.
        if (!item.GetAmountFormatter()) {
            gEventLog.Log(938, u"CFR={%s}", item.ToLogString());
            s.pttyCsh = 0.0;
            break;
        }
        s.pttyCsh += item.formatter.RoundAmount(item.amt);
    }

    if (show)
        m_totalCounted->setText(formatter.FormatAmount(s.totCntd, kNoSymbol));

    // The colour of a balanced difference and of a valid petty-cash total.
    const QColor normal = palette().color(QPalette::Active, QPalette::WindowText);
    double drawer = 0.0;
    // The parser refuses what is not a finite amount of 64-bit minor units
    // ("inf", "nan", "1e300"), so only real amounts reach the difference.
    if (m_cashDrawer && formatter.ParseAmount(m_cashDrawer->text(), drawer, FALSE) && std::isfinite(drawer)) {
        s.drwAmt = drawer;
        s.drwAmtValid = 1;
        // For example, a drawer of 500, a count of 420.50 and petty cash of 80 give -0.50, which
        // is -50 minor units, so the state is Over.
        s.diff = drawer - s.totCntd - s.pttyCsh;
        // Compared in minor units rounded half away from zero: a cent that the
        // double arithmetic leaves as 0.0099999 still counts.
        const std::int64_t units = formatter.ToMinorUnits(s.diff);
        // Negative means more counted than the drawer amount accounts for (Over); positive means
        // Short.
        s.state = units == 0 ? COUNT_SUMMARY::Balanced : units < 0 ? COUNT_SUMMARY::Over : COUNT_SUMMARY::Short;
        if (show) {
            m_differenceColour = s.state == COUNT_SUMMARY::Balanced ? normal
                                 : s.state == COUNT_SUMMARY::Over   ? FromColorRef(kOverColour)
                                                                    : FromColorRef(kShortColour);
            m_difference->setText(formatter.FormatAmount(s.diff, kNoSymbolToDigits));
        }
    } else if (show) {
        m_differenceColour = FromColorRef(kShortColour);
        m_difference->setText(QStringLiteral("-"));
    }

    // The colours are kept in members so that ApplyColours can put them back after a relayout.
    if (show) {
        if (s.mixedCurrencies) {
            m_pettyCashColour = FromColorRef(kShortColour);
            m_pettyCashTotal->setText(QStringLiteral("-"));
        } else {
            m_pettyCashColour = normal;
            m_pettyCashTotal->setText(formatter.FormatAmount(s.pttyCsh, kNoSymbolToDigits));
        }
        SetTextColour(m_difference, QPalette::Text, m_differenceColour);
        SetTextColour(m_pettyCashTotal, QPalette::Text, m_pettyCashColour);
    }

    if (out)
        *out = s;
}

// Returns TRUE and recalculates only when the sender is one of the rows' count edits; anything
// else is left to other handlers.
BOOL CPelkoraDlg::OnCountEditChange(QObject* sender)
{
    if (!sender)
        return FALSE;
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        if (row.wnd[_DENOM_GUI_ITEM::WndCount] == sender) {
            RecalcTotals(TRUE, nullptr);
            return TRUE;
        }
    }
    return FALSE;
}

void CPelkoraDlg::OnEnChangeCashDrawerAmount() { RecalcTotals(TRUE, nullptr); }

// Totals are switched off while the edits are cleared, because each clear fires textChanged and
// would otherwise recalculate once per row. The drawer field is refilled with the stored amount,
// and a single recalculation follows.
void CPelkoraDlg::ClearCount()
{
    m_storedCount.reset();
    m_totalsEnabled = FALSE;
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        if (QLineEdit* edit = CountEdit(row))
            edit->clear();
    }
    SetEditTextUntruncated(m_cashDrawer, m_app.Currency().GetFormatter().FormatAmount(m_app.PersistentData().drwAmt,
                                                                                      kNoSymbolToDigits));
    m_totalsEnabled = TRUE;
    RecalcTotals(TRUE, nullptr);
    FocusFirstCountEdit();
}

// Asks only when some count is above zero; any answer but Yes, Cancel included, keeps the sheet as
// it is.
void CPelkoraDlg::OnFileClearCashCount()
{
    if (!IsCountSheetEmpty(nullptr) &&
        ShowMessageBox(this, gStrings.GetString(IDS_ASK_CLEAR_COUNT), QString(), MB_YESNOCANCEL | MB_ICONQUESTION) !=
            IDYES)
        return;
    ClearCount();
}

// The accelerator clears without asking.
void CPelkoraDlg::OnAccelClearCashCount() { ClearCount(); }

// Rows without a count edit, and rare rows while they are excluded, are left out. Each item is
// keyed by currency code, amount and flags, and carries the count as ReadCountEdit reads it.
void CPelkoraDlg::CollectCountItems(QList<_COUNT_ITEM>& items)
{
    items.clear();
    const bool includeRare = m_app.Settings().opts.IncludeRareDenoms != 0;
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        const QLineEdit* edit = CountEdit(row);
        if (!edit || (IsRare(row) && !includeRare))
            continue;
        items.append(_COUNT_ITEM{row.ctryCd, row.amt, row.flgs, ReadCountEdit(edit)});
    }
}

// Empty means no collected count above zero; a sheet with no rows is empty too. items receives the
// collected list whether or not the sheet is empty.
BOOL CPelkoraDlg::IsCountSheetEmpty(QList<_COUNT_ITEM>* items)
{
    QList<_COUNT_ITEM> collected;
    CollectCountItems(collected);
    const bool empty =
        std::none_of(collected.cbegin(), collected.cend(), [](const _COUNT_ITEM& item) { return item.cnt > 0; });
    if (items)
        *items = std::move(collected);
    return empty ? TRUE : FALSE;
}

// A row takes the first item whose code, flags and amount match, with the amount compared as exact
// doubles; rows without a match keep their text. Counts below 1 clear the field, and counts longer
// than the digit limit are shown whole.
void CPelkoraDlg::ApplyCountItems(const QList<_COUNT_ITEM>& items, BOOL recalc)
{
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        const auto match = std::find_if(items.cbegin(), items.cend(), [&row](const _COUNT_ITEM& item) {
            return item.ctryCd == row.ctryCd && item.amt == row.amt && item.flgs == row.flgs;
        });
        if (match == items.cend())
            continue;
        if (QLineEdit* edit = CountEdit(row))
            SetEditTextUntruncated(edit, match->cnt >= 1 ? QString::number(match->cnt) : QString());
    }
    if (recalc)
        RecalcTotals(TRUE, nullptr);
}

// Focuses the first row that has a count edit, passing over rare rows while SkipRareDenoms is set.
// Returns FALSE when no row qualifies.
BOOL CPelkoraDlg::FocusFirstCountEdit()
{
    const bool skipRare = m_app.Settings().opts.SkipRareDenoms != 0;
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        QLineEdit* edit = CountEdit(row);
        if (!edit || (skipRare && IsRare(row)))
            continue;
        edit->setFocus(Qt::OtherFocusReason);
        return TRUE;
    }
    return FALSE;
}

// Click focus takes skipped rare fields out of the Tab chain but keeps them reachable by mouse.
void CPelkoraDlg::ApplyRareTabStops()
{
    const bool skipRare = m_app.Settings().opts.SkipRareDenoms != 0;
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        if (QLineEdit* edit = CountEdit(row))
            edit->setFocusPolicy(skipRare && IsRare(row) ? Qt::ClickFocus : Qt::StrongFocus);
    }
}

// Takes the template geometry once; later calls return at once until m_ctrlLayout is cleared, as
// SetSheetPointSize does. Any missing control fails it, and the layout is stored only at the end,
// so a failed call leaves it empty and the next call tries again.
BOOL CPelkoraDlg::RecordControlAnchors()
{
    if (!m_ctrlLayout.isEmpty())
        return TRUE;
    const QWidget* rowArea = Control(IDC_ROW_AREA);
    const QWidget* list = Control(IDC_PETTY_CASH_LIST);
    const QWidget* group = Control(IDC_PETTY_CASH_GROUP);
    if (!rowArea || !list || !group)
        return FALSE;
    m_templateRowArea = rowArea->geometry();
    m_templateClientSize = TemplateClientSize();
    // The template row area's bottom, from which the amount and counted-by controls are measured
    // so that they follow the rows.
    const int baseY = m_templateRowArea.y() + m_templateRowArea.height();

    QRect block;
    for (const AnchoredControl& a : kAnchored) {
        if (a.kind != _CTRL_OFFSET::CountedByBlock)
            continue;
        const QWidget* w = Control(a.id);
        if (!w)
            return FALSE;
        // Starting from an empty rect, the union is the bounding box of the counted-by controls
        // alone.
        block |= w->geometry();
    }
    const int blockRight = block.x() + block.width();

    QList<_CTRL_OFFSET> layout;
    for (const AnchoredControl& a : kAnchored) {
        const QWidget* w = Control(a.id);
        if (!w)
            return FALSE;
        const QRect g = w->geometry();
        _CTRL_OFFSET o;
        o.id = a.id;
        o.kind = a.kind;
        // Counted-by controls keep their x as an offset from the block's right edge, zero or
        // negative, so ApplyAnchors can pin the block to the content's right edge.
        o.dx = a.kind == _CTRL_OFFSET::CountedByBlock ? g.x() - blockRight : g.x();
        // The row area and the petty-cash list keep their absolute top; everything else is
        // measured from the template row bottom.
        o.dy = a.kind == _CTRL_OFFSET::RowArea || a.kind == _CTRL_OFFSET::PettyCashList ? g.y() : g.y() - baseY;
        o.cx = g.width();
        o.cy = g.height();
        // The distance from the control's bottom to the template client bottom, from which
        // ApplyAnchors sizes the petty-cash list.
        o.dy2 = m_templateClientSize.height() - (g.y() + g.height());
        layout.append(o);
    }
    m_ctrlLayout = layout;
    // The space between the list's bottom and its group box's bottom, kept when the group grows.
    m_templateGroupBottomGap = (group->y() + group->height()) - (list->y() + list->height());
    return TRUE;
}

// Lays the sheet out at the current font, optionally fits it to the monitor's work area, then
// resizes the window around its kept centre.
BOOL CPelkoraDlg::CreateDenominationRows()
{
    QSize clientSize;
    if (!LayOutCountSheet(&clientSize))
        return FALSE;
    if (m_fitOnRebuild)
        FitSheetToWorkArea(clientSize);
    ResizeKeepingCentre(clientSize);
    return TRUE;
}

// Destroys the rows and creates label, value, count edit and result widgets for each shown
// denomination. It then sizes the amount block, places the rows in one or two columns, moves the
// anchored controls, and rebuilds tab order and colours. clientSize receives the client area the
// result needs; it is untouched on failure.
BOOL CPelkoraDlg::LayOutCountSheet(QSize* clientSize)
{
    CCountryCurrency& currency = m_app.Currency();
    const CAmountFormatter& formatter = currency.GetFormatter();
    const _CURRENCY_FOTMAT_RAW& format = currency.GetCurrencyFormat();
    const _APP_SETTINGS& opts = m_app.Settings().opts;

    const BOOL formatValid = CAmountFormatter::IsValidFormat(format);
    // An invalid format is only logged here; the layout goes on with it, and fail adds the extra
    // log entry only in that case.
    if (!formatValid)
        gEventLog.Log(562, u"CFR={%s}", format.ToLogString());
    const auto fail = [&] {
        gEventLog.LogId(1035);
        if (!formatValid)
            gEventLog.LogId(1034);
        return FALSE;
    };
    // The anchors must be recorded before the old rows go, since every placement below is taken
    // from them.
    if (!RecordControlAnchors() || !m_cashDrawer)
        return fail();

    currency.DestroyDenominationRows(FALSE);
    QList<_DENOM_GUI_ITEM>& rows = currency.Rows();

    // The amount block: labels, symbol column, fields, symbol column.
    const DialogUnits du(font());
    QSize extent;
    MeasureTextWidth(this, IDC_SYM_BEFORE_CASH_DRAWER, format.curSym, &extent);
    const int symbolWidth = extent.width();
    // The longest sample total also caps what the drawer field accepts.
    const QString bound = formatter.FormatAmount(currency.GetMaxTotalSample(), kNoSymbol);
    const QString mostNegative = formatter.FormatAmount(-currency.GetMaxTotal(), kNoSymbol);
    SetEditTextLimit(m_cashDrawer, int(bound.size()));
    // The four fields share one width: that of the widest text any of them
    // can show, so that none ever loses digits off its left edge.
    QStringList amountTexts{bound, mostNegative};
    // maxLength is read after SetEditTextLimit, so the drawer's character count reflects the bound
    // or any longer text already there.
    amountTexts << AmountFieldExtremes(formatter, rows, opts, m_cashDrawer->maxLength(), m_app.PersistentData().drwAmt,
                                       m_pettyCash.items, currency.GetCurrentCode());
    const QFontMetrics fieldMetrics(m_cashDrawer->font());
    int amountTextWidth = 0;
    for (const QString& text : amountTexts)
        amountTextWidth = std::max(amountTextWidth, WidestDigitsWidth(fieldMetrics, text));
    // Four pixels of slack on top of the widest text.
    amountTextWidth += 4;

    const _CTRL_OFFSET* labels = nullptr;
    int blockWidth = 0;
    // The cash-drawer label's entry sets where the columns begin. blockWidth is the largest
    // negative dx, which is the distance from the block's left edge to its right edge.
    for (const _CTRL_OFFSET& o : m_ctrlLayout) {
        if (o.id == IDC_LBL_CASH_DRAWER)
            labels = &o;
        if (o.kind == _CTRL_OFFSET::CountedByBlock)
            blockWidth = std::max(blockWidth, -o.dx);
    }
    SheetColumns c;
    c.symbolBefore = format.posCurFmt == 0 || format.posCurFmt == 1;
    c.beforeX = labels->dx + labels->cx + kLabelsToSymbolGap;
    // At least 8 dialog units, so a narrow or empty symbol still leaves a column.
    c.beforeWidth = c.symbolBefore ? std::max(symbolWidth, du.X(8)) : 0;
    c.fieldX = c.beforeX + c.beforeWidth + kSymbolToFieldGap;
    c.fieldWidth = LineEditSizeForText(m_cashDrawer, amountTextWidth, 0).width();
    c.afterX = c.fieldX + c.fieldWidth + kSymbolToFieldGap;
    c.afterWidth = c.symbolBefore ? 0 : symbolWidth;
    // The right edge the counted-by block reaches. For example, afterX 300, afterWidth 0 and
    // blockWidth 120 give 300 + 56 + 120 = 476.
    const int amountRight = c.afterX + c.afterWidth + kAmountsToCountedByGap + blockWidth;

    // The rows.
    const int digits = CountDigitLimit(opts);
    const QString nines(digits, u'9');
    // 10 to the power of digits, less one: 3 digits give 999, the largest count a field accepts.
    double largestCount = 1.0;
    for (int d = 0; d < digits; ++d)
        largestCount *= 10.0;
    largestCount -= 1.0;
    const bool includeRare = opts.IncludeRareDenoms != 0;
    const bool skipRare = opts.SkipRareDenoms != 0;
    const QFontMetrics fm(font());
    // Rows are at least one line plus internal leading tall.
    const int labelHeight = fm.height() + InternalLeading(font());

    // A shown row: its index into rows, its column (0 or 1) and its height.
    struct Placed {
        qsizetype index;
        int column;
        int height;
    };
    QList<Placed> placed;
    int widestName[2] = {0, 0};
    int widestValue[2] = {0, 0};
    int widestResult[2] = {0, 0};
    int countWidth = 0;
    int countHeight = 0;
    // A failed reservation is logged with the row count and fails before any row widget is
    // created.
    try {
        placed.reserve(rows.size());
    } catch (const std::bad_alloc&) {
        gEventLog.Log(563, u"cnt=%u", unsigned(rows.size()));
        return fail();
    }

    // Digits only, empty allowed; the validator is owned by each count edit.
    const QRegularExpression digitsOnly(QStringLiteral("[0-9]*"));

    for (qsizetype i = 0; i < rows.size(); ++i) {
        _DENOM_GUI_ITEM& row = rows[i];
        // Excluded rare rows get no widgets, so CountEdit returns null for them everywhere else.
        if (IsRare(row) && !includeRare)
            continue;
        const int column = (row.flgs & _DENOM_ITEM::FlagRightColumn) ? 1 : 0;

        auto* name = new QLabel(this);
        // Object names use the index into the full row list, so hidden rows leave gaps in the
        // numbering.
        name->setObjectName(QString::number(IDC_ROW_NAME_BASE + i));
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setText(row.nm);

        auto* value = new QLabel(this);
        value->setObjectName(QString::number(IDC_ROW_VALUE_BASE + i));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setText(FormatString(u"%s x", formatter.FormatAmount(row.amt, kRowAmount)));

        auto* count = new QLineEdit(this);
        count->setObjectName(QString::number(IDC_ROW_COUNT_BASE + i));
        count->setAlignment(Qt::AlignCenter);
        count->setValidator(new QRegularExpressionValidator(digitsOnly, count));
        count->setMaxLength(digits);
        count->setFocusPolicy(IsRare(row) && skipRare ? Qt::ClickFocus : Qt::StrongFocus);

        auto* result = new QLabel(this);
        result->setObjectName(QString::number(IDC_ROW_RESULT_BASE + i));
        result->setTextFormat(Qt::PlainText);
        result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        result->setWordWrap(false);

        row.wnd[_DENOM_GUI_ITEM::WndName] = name;
        row.wnd[_DENOM_GUI_ITEM::WndValue] = value;
        row.wnd[_DENOM_GUI_ITEM::WndCount] = count;
        row.wnd[_DENOM_GUI_ITEM::WndResult] = result;
        // textChanged also fires when text is set from code, which is why ClearCount switches
        // totals off first.
        connect(count, &QLineEdit::textChanged, this, [this, count] { OnCountEditChange(count); });

        // Measured on the first shown row only, since every count edit shares the font and digit
        // limit.
        if (countWidth == 0) {
            const int frame = EditFrameWidth(count);
            const int ninesWidth = TextWidth(fm, nines);
            const QSize needed = LineEditSizeForText(count, ninesWidth, fm.height());
            // At least the nines plus four frame widths, or whatever the style needs, whichever is
            // larger.
            countWidth = std::max(ninesWidth + 4 * frame, needed.width());
            countHeight = std::max(labelHeight + 2 * frame, needed.height());
        }
        widestName[column] = std::max(widestName[column], TextWidth(fm, row.nm));
        widestValue[column] = std::max(widestValue[column], TextWidth(fm, value->text()));
        // Sized for the row amount times the largest count, so a full field never clips its
        // result.
        widestResult[column] = std::max(
            widestResult[column],
            TextWidth(fm, FormatString(u"= %s", formatter.FormatAmount(row.amt * largestCount, kRowAmount))));
        placed.append(Placed{i, column, std::max(labelHeight, countHeight)});
    }

    // Columns: the first starts under the amount labels; the second follows
    // it, or ends where the amount block ends when that is further right.
    bool used[2] = {false, false};
    for (const Placed& p : placed)
        used[p.column] = true;
    int columnX[2];
    int columnRight[2];
    const int valueOffset[2] = {widestName[0] + kNameToValueGap, widestName[1] + kNameToValueGap};
    int countOffset[2];
    int resultOffset[2];
    for (int k = 0; k < 2; ++k) {
        countOffset[k] = valueOffset[k] + widestValue[k] + kValueToCountGap;
        resultOffset[k] = countOffset[k] + countWidth + kCountToResultGap;
    }
    columnX[0] = labels->dx;
    // An unused first column has zero width, so the second then starts at the labels' x.
    columnRight[0] = used[0] ? columnX[0] + resultOffset[0] + widestResult[0] : columnX[0];
    columnX[1] = used[0] ? columnRight[0] + kColumnGap : labels->dx;
    columnRight[1] = columnX[1] + resultOffset[1] + widestResult[1];
    // When the amount block reaches further right, the second column is shifted right so that its
    // end lines up with the block's. For example, a column ending at 400 against an amountRight of
    // 476 moves 76 pixels.
    if (used[1] && amountRight > columnRight[1]) {
        columnX[1] += amountRight - columnRight[1];
        columnRight[1] = amountRight;
    }
    c.contentRight = amountRight;
    for (int k = 0; k < 2; ++k) {
        if (used[k])
            c.contentRight = std::max(c.contentRight, columnRight[k]);
    }

    // Rows top to bottom per column, each control on the row's bottom line.
    const int top = m_templateRowArea.y() + kRowsTopMargin;
    int nextTop[2] = {top, top};
    const Placed* previous[2] = {nullptr, nullptr};
    int lowest = top;
    for (const Placed& p : placed) {
        const _DENOM_GUI_ITEM& row = rows.at(p.index);
        const int k = p.column;
        // The first row of a column gets no gap.
        if (previous[k]) {
            const bool rareChanges = IsRare(rows.at(previous[k]->index)) != IsRare(row);
            nextTop[k] += includeRare && rareChanges ? kRareGroupGap : kRowGap;
        }
        const int y = nextTop[k];
        const int bottom = y + p.height;
        const int x = columnX[k];
        RowLabel(row, _DENOM_GUI_ITEM::WndName)->setGeometry(x, y, widestName[k], p.height);
        RowLabel(row, _DENOM_GUI_ITEM::WndValue)->setGeometry(x + valueOffset[k], y, widestValue[k], p.height);
        // The edit sits on the row's bottom line; p.height is at least countHeight, so it stays
        // inside the row.
        CountEdit(row)->setGeometry(x + countOffset[k], bottom - countHeight, countWidth, countHeight);
        RowLabel(row, _DENOM_GUI_ITEM::WndResult)->setGeometry(x + resultOffset[k], y, widestResult[k], p.height);
        // The new widgets are created hidden as children of a visible dialog, so each is shown
        // here.
        for (const QPointer<QObject>& w : row.wnd)
            static_cast<QWidget*>(w.data())->show();
        nextTop[k] = bottom;
        previous[k] = &p;
        lowest = std::max(lowest, bottom);
    }

    // The row area never ends above its template bottom.
    const int templateRowBottom = m_templateRowArea.y() + m_templateRowArea.height();
    // An empty sheet keeps the template row bottom.
    const int rowBottom = std::max(placed.isEmpty() ? 0 : lowest + kRowsBottomMargin, templateRowBottom);
    // The space the template had below its row area is kept below the new one.
    const int clientHeight = rowBottom + (m_templateClientSize.height() - templateRowBottom);
    ApplyAnchors(c, rowBottom, clientHeight);

    // Tab order: the count fields in row order, then the amount block and the rest.
    QWidget* previousInChain = nullptr;
    // Links each widget after the previous one; a missing control is skipped without breaking the
    // chain.
    const auto chain = [&previousInChain](QWidget* w) {
        if (!w)
            return;
        if (previousInChain)
            QWidget::setTabOrder(previousInChain, w);
        previousInChain = w;
    };
    for (const Placed& p : placed)
        chain(CountEdit(rows.at(p.index)));
    for (const int id : {IDC_CASH_DRAWER_AMT, IDC_TOTAL_COUNTED, IDC_PETTY_CASH_TOTAL, IDC_DIFFERENCE, IDC_COUNTED_BY,
                         IDC_ADD_USER, IDC_REMOVE_USER, IDC_DONE, IDC_PETTY_CASH_LIST, IDC_ADD_PETTY_CASH,
                         IDC_REMOVE_PETTY_CASH})
        chain(Control(id));

    // The new row labels and edits take their colours here.
    ApplyColours();
    *clientSize = QSize(c.contentRight + kRightMargin, clientHeight);
    return TRUE;
}

// Moves each anchored control relative to the new row bottom and content edge, resizes the
// petty-cash group to its list, and places the selection note last, since it depends on the list's
// final geometry.
void CPelkoraDlg::ApplyAnchors(const SheetColumns& c, int rowBottom, int clientHeight)
{
    const QString symbol = CAmountFormatter::WindowSymbol(m_app.Currency().GetCurrencyFormat().curSym);
    for (const _CTRL_OFFSET& o : m_ctrlLayout) {
        QWidget* w = Control(o.id);
        if (!w)
            continue;
        const int y = rowBottom + o.dy;
        switch (o.kind) {
        case _CTRL_OFFSET::RowArea:
            // The row area stretches from its template origin to the content's right edge and the
            // new row bottom.
            w->setGeometry(o.dx, o.dy, c.contentRight - o.dx, rowBottom - o.dy);
            break;
        case _CTRL_OFFSET::AmountLabel:
        case _CTRL_OFFSET::BottomKept:
            w->setGeometry(o.dx, o.kind == _CTRL_OFFSET::BottomKept ? clientHeight - o.dy2 - o.cy : y, o.cx, o.cy);
            break;
        case _CTRL_OFFSET::SymbolBefore:
        case _CTRL_OFFSET::SymbolAfter: {
            const bool before = o.kind == _CTRL_OFFSET::SymbolBefore;
            // Only the side chosen by the format shows the symbol; the other has its text cleared
            // and is hidden.
            const bool shown = before == c.symbolBefore;
            w->setGeometry(before ? c.beforeX : c.afterX, y, before ? c.beforeWidth : c.afterWidth, o.cy);
            static_cast<QLabel*>(w)->setText(shown ? symbol : QString());
            w->setVisible(shown);
            break;
        }
        case _CTRL_OFFSET::AmountField:
            w->setGeometry(c.fieldX, y, c.fieldWidth, o.cy);
            break;
        case _CTRL_OFFSET::CountedByBlock:
            // The counted-by block keeps its template offset from the content's right edge.
            w->setGeometry(c.contentRight + o.dx, y, o.cx, o.cy);
            break;
        case _CTRL_OFFSET::PettyCashList: {
            // The expanded list keeps the top it was moved up to.
            const int top = m_pettyListExpanded ? w->y() : o.dy;
            // The list fills down to its template distance from the client bottom, never to a
            // negative height.
            w->setGeometry(o.dx, top, o.cx, std::max(0, clientHeight - o.dy2 - top));
            break;
        }
        default:
            break;
        }
    }

    // The group box of the petty-cash list grows with the list; the list
    // gives the note on its selected items the room under it.
    QWidget* list = Control(IDC_PETTY_CASH_LIST);
    QWidget* group = Control(IDC_PETTY_CASH_GROUP);
    if (list && group)
        group->resize(group->width(), list->y() + list->height() + m_templateGroupBottomGap - group->y());
    PlaceSelectionNote();
}

// The frame rect is read before the resize, so the window's old centre anchors the new size. The
// frame size is the client size plus the frame's extra.
void CPelkoraDlg::ResizeKeepingCentre(const QSize& clientSize)
{
    const QRect before = FrameRect();
    const QSize frameSize = clientSize + FrameExtra();
    setFixedSize(clientSize);
    MoveAroundKeptCentre(before, frameSize);
}

void CPelkoraDlg::MoveAroundKeptCentre(const QRect& frame, const QSize& frameSize)
{
    // Where a frame of the new size goes, given the previous frame and the centre kept from
    // earlier placements.
    QPoint topLeft = m_keptCentre.Place(frame, frameSize);
    // The work area of the monitor the window is on, which before the window
    // is shown need not be the screen Qt would give it.
    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    // When no monitor holds the rect, the spot is logged and used unclamped.
    const int m = MonitorFromRect(monitors, QRect(topLeft, frameSize));
    if (m >= 0)
        topLeft = KeepInsideWorkArea(monitors[m].rcWork, topLeft, frameSize);
    else
        gEventLog.LogId(572);
    if (topLeft != pos())
        move(topLeft);
    // Records the final frame so later resizes keep centring on it.
    m_keptCentre.Placed(QRect(topLeft, frameSize));
}

// Shrinks the font a point at a time until the window fits the work area, or grows it back up to
// the start-up size while it still fits; clientSize follows the font it ends at. A missing monitor
// or empty work area leaves everything as it is.
void CPelkoraDlg::FitSheetToWorkArea(QSize& clientSize)
{
    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    const int m = MonitorFromRect(monitors, FrameRect());
    if (m < 0 || monitors[m].rcWork.isEmpty()) {
        gEventLog.LogId(545);
        return;
    }
    const QSize work = monitors[m].rcWork.size();
    const QSize frame = FitFrameExtra();
    // Start-up judges the window in its template's size before its rows
    // exist, then with them: a rebuilt sheet must pass both.
    const auto judged = [&](const QSize& client) { return client.expandedTo(TemplateClientSize()) + frame; };
    const auto fits = [&](const QSize& client) {
        const QSize window = judged(client);
        return window.width() <= work.width() && window.height() <= work.height();
    };
    int points = font().pointSize();
    if (!fits(clientSize)) {
        // As at start-up: one point smaller until the window fits.
        while (!fits(clientSize) && points > CPelkoraApp::kMinMainWindowPointSize) {
            const QSize window = judged(clientSize);
            gEventLog.LogInfo("[1049] Rescaling main wnd: attempt=%d, szMainWnd={%d, %d}, szScr={%d, %d}",
                              m_rescale->initialPointSize - points, window.width(), window.height(), work.width(),
                              work.height());
            QSize smaller;
            // When a smaller size cannot be laid out, the current size is laid out again and its
            // client size kept. For example, starting at 10 points with a minimum of 7, the loop
            // tries 9, 8 and 7 and stops at the first that fits.
            if (!SetSheetPointSize(points - 1, &smaller)) {
                SetSheetPointSize(points, &clientSize);
                break;
            }
            --points;
            clientSize = smaller;
        }
    } else {
        // A sheet that fits in a larger font gets it back, up to the size
        // start-up begins with.
        while (points < m_rescale->initialPointSize) {
            QSize larger;
            // A larger size that fails or does not fit is undone by laying out the current size
            // again.
            if (!SetSheetPointSize(points + 1, &larger) || !fits(larger)) {
                SetSheetPointSize(points, &clientSize);
                break;
            }
            ++points;
            clientSize = larger;
        }
    }
    m_rescale->currentPointSize = font().pointSize();
}

// Sets the font, lays out the template again in it and records its anchors afresh. The list's
// expansion is switched off while the anchors are taken, so they come from the template tops, and
// then restored before the sheet is laid out.
BOOL CPelkoraDlg::SetSheetPointSize(int points, QSize* clientSize)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    // The template again in the new font, its anchors and the petty-cash
    // panel's places taken from it as at the window's initialisation.
    LayOutTemplateControls();
    const bool expanded = m_pettyListExpanded;
    m_pettyListExpanded = FALSE;
    m_pettyTemplateTops.clear();
    m_ctrlLayout.clear();
    if (!RecordControlAnchors())
        return FALSE;
    SetPettyCashListExpanded(expanded ? 1 : 0);
    return LayOutCountSheet(clientSize);
}

// Recolours the totals, the selection note and every row from the active palette. Computed colours
// follow the theme because they are XORed with the button text colour.
void CPelkoraDlg::ApplyColours()
{
    const QPalette& p = palette();
    const QColor buttonText = p.color(QPalette::Active, QPalette::WindowText);
    const QColor amountColour = FromColorRef(ToColorRef(buttonText) ^ kAmountColourXor);
    const QColor countColour = FromColorRef(ToColorRef(buttonText) ^ kCountColourXor);
    // The platform's dark shadow and button shadow colours, as Qt maps them.
    const QColor nameColour = p.color(QPalette::Active, QPalette::Shadow);
    const QColor rareNameColour = p.color(QPalette::Active, QPalette::Dark);

    SetTextColour(m_totalCounted, QPalette::Text, amountColour);
    // Before the first shown recalculation these colours are invalid, so the button text colour
    // stands in.
    SetTextColour(m_difference, QPalette::Text, m_differenceColour.isValid() ? m_differenceColour : buttonText);
    SetTextColour(m_pettyCashTotal, QPalette::Text, m_pettyCashColour.isValid() ? m_pettyCashColour : buttonText);
    SetTextColour(Control(IDC_PETTY_SELECTION_NOTE), QPalette::WindowText, rareNameColour);
    for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
        SetTextColour(RowLabel(row, _DENOM_GUI_ITEM::WndName), QPalette::WindowText,
                      IsRare(row) ? rareNameColour : nameColour);
        SetTextColour(RowLabel(row, _DENOM_GUI_ITEM::WndResult), QPalette::WindowText, amountColour);
        SetTextColour(CountEdit(row), QPalette::Text, countColour);
    }
}

// Works out the totals without touching the fields and gives screen readers the field's amount as
// words: a sign word before the magnitude, or "not available" where there is no number. Returns
// FALSE for ids it does not handle and for an unreadable drawer text.
BOOL CPelkoraDlg::GetAmountFieldAccValue(int controlId, QString& text)
{
    COUNT_SUMMARY s;
    RecalcTotals(FALSE, &s);
    const CAmountFormatter& formatter = m_app.Currency().GetFormatter();
    const auto amount = [&formatter](double v) {
        QString t;
        // The sign is taken from the rounded minor units, so an amount that rounds to zero gets no
        // sign word.
        if (formatter.ToMinorUnits(v) < 0)
            t = gStrings.GetString(IDS_ACC_NEGATIVE) + u' ';
        return t + formatter.FormatAmount(std::fabs(v), kOmitZeroFraction);
    };
    switch (controlId) {
    case IDC_CASH_DRAWER_AMT:
        // A text that is no amount is best read as it stands.
        if (!s.drwAmtValid)
            return FALSE;
        text = amount(s.drwAmt);
        return TRUE;
    case IDC_TOTAL_COUNTED:
        text = amount(s.totCntd);
        return TRUE;
    case IDC_PETTY_CASH_TOTAL:
        text = s.mixedCurrencies ? gStrings.GetString(IDS_ACC_NOT_AVAILABLE) : amount(s.pttyCsh);
        return TRUE;
    case IDC_DIFFERENCE:
        if (!s.drwAmtValid) {
            text = gStrings.GetString(IDS_ACC_NOT_AVAILABLE);
            return TRUE;
        }
        // The difference is spoken as a magnitude followed by over or under; a balanced one has no
        // word.
        text = formatter.FormatAmount(std::fabs(s.diff), kOmitZeroFraction);
        if (s.state == COUNT_SUMMARY::Over)
            text += u' ' + gStrings.GetString(IDS_ACC_OVER);
        else if (s.state == COUNT_SUMMARY::Short)
            text += u' ' + gStrings.GetString(IDS_ACC_UNDER);
        return TRUE;
    default:
        return FALSE;
    }
}

// A static callback. context must be the dialog, and the control's object name must be its numeric
// id. A null argument or a non-numeric name returns FALSE.
BOOL CPelkoraDlg::AmountFieldAccValue(QWidget* control, QString& text, void* context)
{
    auto* dlg = static_cast<CPelkoraDlg*>(context);
    if (!dlg || !control)
        return FALSE;
    bool ok = false;
    const int id = control->objectName().toInt(&ok);
    return ok ? dlg->GetAmountFieldAccValue(id, text) : FALSE;
}
