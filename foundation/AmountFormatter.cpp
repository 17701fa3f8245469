/*
 * Converts between double amounts and text for one currency format. SetFormat checks the format
 * and derives the cached values the other methods read: the multiplier 10^numFracDig, the rounding
 * step in whole minor units with its half-step threshold, the largest count, and the order in
 * which ParseAmount strips the symbol and separator. FormatAmount rounds the magnitude to minor
 * units, groups the whole part by threes, and places the sign and symbol according to the positive
 * or negative pattern. ParseAmount undoes this and reads the number with strtod_l in the C locale.
 * Each double-to-integer conversion goes through TruncToInt64, so values out of range saturate.
 */
#include "foundation/AmountFormatter.h"

#include "foundation/LastError.h"

#include <QByteArray>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// 2^63 is exact in double and is the first value past the int64 maximum, so comparisons against it
// keep the casts in range.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// A rounding step within this much of a whole number of minor units is that
// whole number: 0.29 * 100 is 28.999999999999996 in double precision.
constexpr double kStepTolerance = 1e-6;

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
std::int64_t TruncToInt64(double d) noexcept
{
    if (std::isnan(d))
        return 0;
    if (d >= kTwoPow63)
        return kInt64Max;
    // -2^63 itself fits in int64, hence the strict comparison on the lower side.
    if (d < -kTwoPow63)
        return kInt64Min;
    return static_cast<std::int64_t>(d);
}

double PowerOfTen(int n) noexcept
{
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

// The C locale for reading numbers, whatever the process locale is.
locale_t CNumericLocale()
{
    // Created on the first call and kept for the life of the process; strtod_l then reads "." as
    // the decimal point whatever LC_NUMERIC says.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

void RemoveAll(QString& text, const QString& what)
{
    if (!what.isEmpty())
        text.remove(what);
}

} // namespace

CAmountFormatter::CAmountFormatter()
{
    SetFormat(_CURRENCY_FOTMAT_RAW());
}

CAmountFormatter::CAmountFormatter(const _CURRENCY_FOTMAT_RAW& format)
{
    // The default is set first, so a refused format still leaves a working formatter.
    SetFormat(_CURRENCY_FOTMAT_RAW());
    SetFormat(format);
}

BOOL CAmountFormatter::IsValidFormat(const _CURRENCY_FOTMAT_RAW& format)
{
    // At most 9 digits keeps 10^numFracDig within the int64 divisor that FormatAmount uses.
    if (format.numFracDig < 0 || format.numFracDig > 9) {
        SetLastError(ERROR_SOME_NOT_MAPPED);
        return FALSE;
    }
    const double stepUnits = format.rndAmt * PowerOfTen(format.numFracDig);
    // The negated comparison also refuses a NaN product. Example: rndAmt 0.05 at 2 digits gives 5
    // units.
    if (!std::isfinite(format.rndAmt) || format.rndAmt < 0.0 || !(stepUnits < kTwoPow63)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL CAmountFormatter::SetFormat(const _CURRENCY_FOTMAT_RAW& format)
{
    if (!IsValidFormat(format))
        return FALSE;

    const double multiplier = PowerOfTen(format.numFracDig);
    const double product = format.rndAmt * multiplier;
    const double nearest = std::nearbyint(product);
    // The tolerance is 1e-6 plus a few ulps of the product, so large steps survive their rounding
    // error. Example: 0.29 at 2 digits gives 28.999999999999996, which becomes step 29 with
    // threshold 14.5.
    if (std::fabs(product - nearest) <= kStepTolerance + product * 4 * DBL_EPSILON) {
        m_stepUnits = static_cast<std::int64_t>(nearest);
        m_halfStep = nearest / 2;
    } else {
        // A truly fractional step is cut to whole minor units; the threshold
        // stays half the real step (0.25 at one digit: step 2, threshold 1.25).
        m_stepUnits = static_cast<std::int64_t>(product);
        m_halfStep = product / 2;
    }

    // SetFormat(GetFormat()) passes m_format itself, so copying it onto itself is skipped.
    if (&format != &m_format)
        m_format = format;
    m_multiplier = multiplier;
    // Example: lmtCntDig 3 gives a maximum count of 999.
    const int digits = m_format.lmtCntDig >= 1 && m_format.lmtCntDig <= 9 ? m_format.lmtCntDig : 3;
    m_maxCount = PowerOfTen(digits) - 1.0;
    m_symbolHasGroupSeparator = m_format.curGrpSym.isEmpty() || m_format.curSym.contains(m_format.curGrpSym);
    return TRUE;
}

std::int64_t CAmountFormatter::StepRoundedMinorUnits(double x) const
{
    // The magnitude is rounded half up first. Example: 0.125 at 2 digits gives 12.5 + 0.5, which
    // is 13.
    const std::int64_t v = TruncToInt64(std::fabs(x) * m_multiplier + 0.5);
    // A step of 0 (a step below one minor unit was cut to 0) or 1, or a value already on the step,
    // needs nothing more.
    if (m_stepUnits <= 0 || v % m_stepUnits == 0)
        return v;
    // Both are below 2^63, so q * step <= v + step fits in 64 unsigned bits.
    const auto step = static_cast<std::uint64_t>(m_stepUnits);
    std::uint64_t q = static_cast<std::uint64_t>(v) / step;
    // Example: with step 5, v 13 leaves remainder 3 and 2.5 <= 3, so the result is 15; v 12 leaves
    // 2 and gives 10. An exact half rounds up.
    if (m_halfStep <= double(static_cast<std::uint64_t>(v) % step))
        ++q;
    const std::uint64_t rounded = q * step;
    // Rounding up near the int64 maximum can exceed it, so the result saturates.
    return rounded > std::uint64_t(kInt64Max) ? kInt64Max : static_cast<std::int64_t>(rounded);
}

double CAmountFormatter::RoundMagnitude(double x) const
{
    return double(StepRoundedMinorUnits(x)) / m_multiplier;
}

double CAmountFormatter::RoundAmount(double x) const
{
    const double m = RoundMagnitude(x);
    // A negative x that rounds to zero returns +0, never -0.
    return x < 0 && m != 0.0 ? -m : m;
}

std::int64_t CAmountFormatter::ToMinorUnits(double x) const
{
    const double p = x * m_multiplier;
    // Rounds half away from zero on both sides. Example: -0.125 at 2 digits gives -12.5 - 0.5,
    // which truncates to -13.
    return p >= 0 ? TruncToInt64(p + 0.5) : TruncToInt64(p - 0.5);
}

BOOL CAmountFormatter::AmountsEqual(double a, double b) const
{
    // Comparing minor units rather than doubles makes 0.1 + 0.2 equal 0.3 at 2 digits: both give
    // 30.
    return ToMinorUnits(a) == ToMinorUnits(b);
}

bool CAmountFormatter::FitsMinorUnits(double x) const
{
    // This is the same expression StepRoundedMinorUnits truncates, so a value that passes here
    // does not saturate.
    return std::isfinite(x) && std::fabs(x) * m_multiplier + 0.5 < kTwoPow63;
}

QString CAmountFormatter::FormatAmount(double amount, DWORD flags) const
{
    const std::int64_t units = (flags & FA_ROUND_TO_DIGITS) ? TruncToInt64(std::fabs(amount) * m_multiplier + 0.5)
                                                            : StepRoundedMinorUnits(amount);
    // The divisor is exact because the multiplier is a power of ten no larger than 10^9.
    const auto divisor = static_cast<std::int64_t>(m_multiplier);
    const QString digits = QString::number(units / divisor);

    const QString& group = m_format.curGrpSym;
    QString number;
    number.reserve(digits.size() + (digits.size() / 3) * group.size() + m_format.decCurSym.size() + 10);
    // first is the length of the leading group. Example: "1234567" has first 1, so separators go
    // before positions 1 and 4, giving 1,234,567. For "123456", first is 0 and the result is
    // 123,456.
    const qsizetype first = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - first) % 3 == 0)
            number += group;
        number += digits[i];
    }
    if (m_format.numFracDig > 0) {
        // Example: 123456 units at 2 digits give whole part 1234 and fraction 56; a fraction of 5
        // is padded to "05".
        const std::int64_t fraction = units % divisor;
        if (fraction != 0 || !(flags & FA_OMIT_ZERO_FRACTION)) {
            number += m_format.decCurSym;
            number += QString::number(fraction).rightJustified(m_format.numFracDig, QLatin1Char('0'));
        }
    }

    // The sign follows the amount at minor-unit precision, not the printed
    // magnitude: with a step of 0.05, -0.02 prints as a negative 0.00.
    const bool positive = (flags & FA_ALWAYS_POSITIVE) || ToMinorUnits(amount) >= 0;
    const QString symbol = (flags & FA_NO_SYMBOL)    ? QString()
                           : (flags & FA_WINDOW_TEXT) ? WindowSymbol(m_format.curSym)
                                                      : m_format.curSym;
    // The blank appears only with a symbol, so patterns that use B leave no stray space without
    // one.
    const QString blank = (flags & FA_NO_SYMBOL) ? QString() : QStringLiteral(" ");
    const QString& S = symbol;
    const QString& B = blank;
    const QString& N = number;
    const QLatin1Char minus('-'), open('('), close(')');

    if (positive) {
        switch (m_format.posCurFmt) {
        case 0: return S + N;
        case 1: return S + B + N;
        case 2: return N + S;
        case 3: return N + B + S;
        // Only patterns 0 to 3 are handled; any other value gives empty text.
        default: return QString();
        }
    }
    // Example: pattern 8 with symbol "$" and number "1.00" gives "-1.00 $".
    switch (m_format.negCurFmt) {
    case 0: return open + S + N + close;
    case 1: return minus + S + N;
    case 2: return S + minus + N;
    case 3: return S + N + minus;
    case 4: return open + N + S + close;
    case 5: return minus + N + S;
    case 6: return N + minus + S;
    case 7: return N + S + minus;
    case 8: return minus + N + B + S;
    case 9: return minus + S + B + N;
    case 10: return N + B + S + minus;
    case 11: return S + B + N + minus;
    case 12: return S + B + minus + N;
    case 13: return N + minus + B + S;
    case 14: return open + S + B + N + close;
    case 15: return open + N + B + S + close;
    default: return QString();
    }
}

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// True for a letter written right to left and for the marks that could change
// the direction of the text after them.
bool TurnsTextAround(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// The text without the isolate marks WindowSymbol adds.
QString WithoutWindowMarks(QString text)
{
    text.remove(QChar(kFirstStrongIsolate));
    text.remove(QChar(kPopDirectionalIsolate));
    return text;
}

}  // namespace

QString CAmountFormatter::WindowSymbol(const QString& symbol)
{
    // Read letter by letter: it is asked for every amount a count row shows.
    for (qsizetype i = 0; i < symbol.size(); ++i) {
        char32_t c = symbol.at(i).unicode();
        // A surrogate pair is decoded so that a right-to-left letter outside the BMP is
        // recognised; an unpaired surrogate is tested on its own.
        if (symbol.at(i).isHighSurrogate() && i + 1 < symbol.size() && symbol.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(symbol.at(i), symbol.at(i + 1));
            ++i;
        }
        if (TurnsTextAround(c))
            return QChar(kFirstStrongIsolate) + symbol + QChar(kPopDirectionalIsolate);
    }
    return symbol;
}

BOOL CAmountFormatter::ParseAmount(const QString& text, double& value, BOOL round) const
{
    // An amount copied out of a window text may hold the symbol's isolate marks.
    QString t = WithoutWindowMarks(text);
    // A symbol that contains the separator ("kr." with ".") must go first, or
    // it would no longer be found.
    if (m_symbolHasGroupSeparator) {
        RemoveAll(t, m_format.curSym);
        RemoveAll(t, m_format.curGrpSym);
    } else {
        RemoveAll(t, m_format.curGrpSym);
        RemoveAll(t, m_format.curSym);
    }
    t = t.trimmed();

    bool negative = false;
    bool signAtStart = true;
    switch (m_format.negCurFmt) {
    case 0:
    case 4:
    case 14:
    case 15:
        // The amount is negative only when the text both starts and ends with a parenthesis, but
        // parentheses are removed anywhere. A typed minus then toggles the sign again: "(-5)"
        // under pattern 0 reads as 5.
        if (t.size() > 1 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
            negative = !negative;
        // Patterns 4 and 15 put the symbol after the number, so a minus is looked for at the end.
        signAtStart = m_format.negCurFmt == 0 || m_format.negCurFmt == 14;
        t.remove(QLatin1Char('('));
        t.remove(QLatin1Char(')'));
        t = t.trimmed();
        break;
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
    case 13:
        signAtStart = false;
        break;
    default:
        break;
    }
    // A minus anywhere else is dropped without changing the sign, and so is any '+'. Example: "5-"
    // under pattern 1 reads as 5.
    if (signAtStart ? t.startsWith(QLatin1Char('-')) : t.endsWith(QLatin1Char('-')))
        negative = !negative;
    t.remove(QLatin1Char('-'));
    t.remove(QLatin1Char('+'));
    t = t.trimmed();
    // The decimal symbol becomes '.', the point the C locale reads.
    if (!m_format.decCurSym.isEmpty())
        t.replace(m_format.decCurSym, QStringLiteral("."));

    double v = 0.0;
    bool whole = true;
    if (!t.isEmpty()) {
        // An embedded NUL ends the conversion early and so leaves text unread.
        const QByteArray bytes = t.toUtf8();
        char* end = nullptr;
        v = strtod_l(bytes.constData(), &end, CNumericLocale());
        // The result is whole only when every byte was consumed. Example: "12abc" gives 12 and
        // FALSE.
        whole = end == bytes.constData() + bytes.size();
    }
    // strtod accepts "inf" and "nan"; these, like values too large for minor units, give 0 and
    // FALSE.
    if (!FitsMinorUnits(v)) {
        value = 0.0;
        return FALSE;
    }
    if (round) {
        v = RoundAmount(v);
        // Rounding up to the step can pass the limit, so the check is made again.
        if (!FitsMinorUnits(v)) {
            value = 0.0;
            return FALSE;
        }
    }
    value = negative ? -v : v;
    return whole ? TRUE : FALSE;
}
