/*
 * Tests CAmountFormatter, which turns a double into currency text and back according to a raw
 * currency format. The format holds a symbol, positive and negative pattern indexes, decimal and
 * group separators, fraction digits and a rounding step. Amounts are handled as whole minor units,
 * 10 to the power of the fraction digits per unit, saturating at the int64 limits; the step rounds
 * the magnitude, and the sign is applied afterwards. Fmt builds a format from its parts, while
 * Dollar and OneDigit fill in the common dollar fields. SetFormat refuses bad digits or steps,
 * keeps the previous format and reports the reason through the last-error value.
 */
#include "foundation/AmountFormatter.h"

#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Fields not passed, such as lmtCntDig, keep the values of a default-constructed format.
_CURRENCY_FOTMAT_RAW Fmt(const char16_t* sym, int pos, int neg, const char16_t* dec, const char16_t* grp, int digits,
                          double step)
{
    _CURRENCY_FOTMAT_RAW f;
    f.curSym = QString::fromUtf16(sym);
    f.posCurFmt = pos;
    f.negCurFmt = neg;
    f.decCurSym = QString::fromUtf16(dec);
    f.curGrpSym = QString::fromUtf16(grp);
    f.numFracDig = digits;
    f.rndAmt = step;
    return f;
}

// Symbol first with no space, "." as decimal and "," as group separator; neg picks the negative
// pattern.
_CURRENCY_FOTMAT_RAW Dollar(int neg = 0, int digits = 2, double step = 0.01)
{
    return Fmt(u"$", 0, neg, u".", u",", digits, step);
}

// One fraction digit and a 0.1 step keep the pattern cases as short as "$1.1".
_CURRENCY_FOTMAT_RAW OneDigit(int pos, int neg)
{
    return Fmt(u"$", pos, neg, u".", u",", 1, 0.1);
}

TEST(AmountFormatter, FormatTable)
{
    using F = CAmountFormatter;
    // Negative zero and -0.004 print as positive because they hold no minor unit. By contrast,
    // -0.02 with a 0.05 step holds -2 units, so it keeps its parentheses after the step rounds the
    // magnitude to 0. Positive patterns beyond 0..3 and negative patterns beyond 0..15 give empty
    // text.
    struct Case {
        _CURRENCY_FOTMAT_RAW fmt;
        double amount;
        DWORD flags;
        const char16_t* expected;
    } cases[] = {
        // Positive patterns.
        {OneDigit(0, 0), 1.1, 0, u"$1.1"},
        {OneDigit(1, 0), 1.1, 0, u"$ 1.1"},
        {OneDigit(2, 0), 1.1, 0, u"1.1$"},
        {OneDigit(3, 0), 1.1, 0, u"1.1 $"},
        // Negative patterns.
        {OneDigit(0, 0), -1.1, 0, u"($1.1)"},
        {OneDigit(0, 1), -1.1, 0, u"-$1.1"},
        {OneDigit(0, 2), -1.1, 0, u"$-1.1"},
        {OneDigit(0, 3), -1.1, 0, u"$1.1-"},
        {OneDigit(0, 4), -1.1, 0, u"(1.1$)"},
        {OneDigit(0, 5), -1.1, 0, u"-1.1$"},
        {OneDigit(0, 6), -1.1, 0, u"1.1-$"},
        {OneDigit(0, 7), -1.1, 0, u"1.1$-"},
        {OneDigit(0, 8), -1.1, 0, u"-1.1 $"},
        {OneDigit(0, 9), -1.1, 0, u"-$ 1.1"},
        {OneDigit(0, 10), -1.1, 0, u"1.1 $-"},
        {OneDigit(0, 11), -1.1, 0, u"$ 1.1-"},
        {OneDigit(0, 12), -1.1, 0, u"$ -1.1"},
        {OneDigit(0, 13), -1.1, 0, u"1.1- $"},
        {OneDigit(0, 14), -1.1, 0, u"($ 1.1)"},
        {OneDigit(0, 15), -1.1, 0, u"(1.1 $)"},
        // Patterns out of range give nothing.
        {OneDigit(4, 0), 1.1, 0, u""},
        {OneDigit(0, 16), -1.1, 0, u""},
        {OneDigit(0, -1), -1.1, 0, u""},
        // Zero and negative zero are positive.
        {Dollar(), 0.0, 0, u"$0.00"},
        {Dollar(), -0.0, 0, u"$0.00"},
        {Dollar(), 0.0, F::FA_OMIT_ZERO_FRACTION, u"$0"},
        {Dollar(), -0.004, 0, u"$0.00"},
        // Flags.
        {Dollar(1), -1234.5, 0, u"-$1,234.50"},
        {Dollar(0), -1234.5, 0, u"($1,234.50)"},
        {Dollar(14), -1234.5, F::FA_NO_SYMBOL, u"(1,234.50)"},
        {Fmt(u"$", 3, 0, u".", u",", 2, 0.01), 1234.5, F::FA_NO_SYMBOL, u"1,234.50"},
        {Dollar(1), -1234.5, F::FA_ALWAYS_POSITIVE, u"$1,234.50"},
        {Dollar(), 12.0, F::FA_OMIT_ZERO_FRACTION, u"$12"},
        {Dollar(), 12.5, F::FA_OMIT_ZERO_FRACTION, u"$12.50"},
        {Dollar(0, 2, 0.05), 1.02, F::FA_ROUND_TO_DIGITS, u"$1.02"},
        {Dollar(0), -1234.567, F::FA_NO_SYMBOL | F::FA_ROUND_TO_DIGITS, u"(1,234.57)"},
        // Grouping.
        {Dollar(), 123, 0, u"$123.00"},
        {Dollar(), 1234, 0, u"$1,234.00"},
        {Dollar(), 123456, 0, u"$123,456.00"},
        {Dollar(), 1000000, 0, u"$1,000,000.00"},
        {Fmt(u"$", 0, 0, u".", u"", 2, 0.01), 1000000, 0, u"$1000000.00"},
        {Fmt(u"$", 0, 0, u".", u"'", 2, 0.01), 1234, 0, u"$1'234.00"},
        {Fmt(u"$", 0, 0, u".", u"::", 2, 0.01), 1234567, 0, u"$1::234::567.00"},
        {Fmt(u"\u20AC", 3, 8, u",", u"\u00A0", 2, 0.01), -1234567.891, 0, u"-1\u00A0234\u00A0567,89 \u20AC"},
        // Fraction digits.
        {Dollar(0, 0, 1), 1234.6, 0, u"$1,235"},
        {Dollar(0, 3, 0.001), 1.5, 0, u"$1.500"},
        {Dollar(0, 3, 0.001), 0.007, 0, u"$0.007"},
        {Dollar(0, 9, 0), 0.123456789, 0, u"$0.123456789"},
        // Rounding to the step; the sign follows the amount, not the printed magnitude.
        {Dollar(0, 2, 0.05), 0.024, 0, u"$0.00"},
        {Dollar(0, 2, 0.05), 0.025, 0, u"$0.05"},
        {Dollar(0, 2, 0.05), 1.02, 0, u"$1.00"},
        {Dollar(0, 2, 0.05), 1.03, 0, u"$1.05"},
        {Dollar(0, 2, 0.05), -0.02, 0, u"($0.00)"},
        {Dollar(0, 2, 0.5), 1.25, 0, u"$1.50"},
        {Dollar(0, 2, 1), 2.5, 0, u"$3.00"},
        {Dollar(0, 0, 50), 125, 0, u"$150"},
        {Dollar(0, 0, 50), 124, 0, u"$100"},
        {Dollar(0, 2, 0), 1.005 + 1e-9, 0, u"$1.01"},
        // A step that is a whole number of minor units only after rounding the product.
        {Dollar(0, 2, 0.29), 0.29, 0, u"$0.29"},
        {Dollar(0, 2, 0.29), 0.43, 0, u"$0.29"},
        {Dollar(0, 2, 0.29), 0.44, 0, u"$0.58"},
        {Dollar(0, 2, 0.58), 0.87, 0, u"$1.16"},
        // A truly fractional step is cut to whole minor units (2), its threshold stays 1.25.
        {Dollar(0, 1, 0.25), 0.3, 0, u"$0.2"},
        {Dollar(0, 1, 0.25), 0.4, 0, u"$0.4"},
        // Beyond 2^63 minor units the magnitude saturates rather than overflowing.
        {Dollar(), 1e300, 0, u"$92,233,720,368,547,758.07"},
    };
    // With step 0.29, 0.43 is 1.48 steps and rounds down to $0.29, and 0.44 is 1.52 steps and
    // rounds up to $0.58. With step 0.58, 0.87 is 1.5 steps and goes up to $1.16.
    // FA_ROUND_TO_DIGITS ignores the step, so 1.02 with step 0.05 prints $1.02 instead of $1.00.
    // 1.005 is held just below the half cent in binary, hence the added 1e-9.
    for (const Case& c : cases) {
        // A fresh formatter per case, so no case inherits another's state.
        const CAmountFormatter f(c.fmt);
        // The failure message prints amount, flags, patterns and step, since the table gives cases
        // no names.
        EXPECT_EQ(f.FormatAmount(c.amount, c.flags), QString::fromUtf16(c.expected))
            << "amount " << c.amount << " flags " << c.flags << " pos " << c.fmt.posCurFmt << " neg "
            << c.fmt.negCurFmt << " step " << c.fmt.rndAmt;
    }
}

TEST(AmountFormatter, ParseTable)
{
    const auto kr = Fmt(u"kr.", 3, 8, u",", u".", 2, 0.01);
    // The euro format groups with a no-break space, U+00A0.
    const auto euro = Fmt(u"\u20AC", 3, 8, u",", u"\u00A0", 2, 0.01);
    // Under pattern 0, two negative marks at the start, as in "(-5)", give a positive 5. A sign
    // where the pattern puts none ("5-" under 0, "-5" under 15) is accepted but leaves the amount
    // positive. Text that stops early, like "12abc" or "1.2.3", returns FALSE yet keeps the value
    // read so far, 12 or 1.2. Text left with only symbol, separators and signs reads as 0.
    struct Case {
        _CURRENCY_FOTMAT_RAW fmt;
        const char16_t* text;
        BOOL round;
        BOOL ok;
        double value;
    } cases[] = {
        {Dollar(0), u"$1,234.50", FALSE, TRUE, 1234.5},
        {Dollar(0), u"  1234.5  ", FALSE, TRUE, 1234.5},
        {Dollar(0), u"+5", FALSE, TRUE, 5},
        {Dollar(0), u"1e3", FALSE, TRUE, 1000},
        // Parenthesised patterns: sign at the start for 0 and 14, at the end for 4 and 15.
        {Dollar(0), u"(1,234.50)", FALSE, TRUE, -1234.5},
        {Dollar(0), u"($1,234.50)", FALSE, TRUE, -1234.5},
        {Dollar(0), u"(-5)", FALSE, TRUE, 5},
        {Dollar(0), u"-5", FALSE, TRUE, -5},
        {Dollar(0), u"5-", FALSE, TRUE, 5},
        {Dollar(14), u"($ 5)", FALSE, TRUE, -5},
        {Dollar(4), u"(5$)", FALSE, TRUE, -5},
        {Dollar(4), u"5-", FALSE, TRUE, -5},
        {Dollar(15), u"-5", FALSE, TRUE, 5},
        {Dollar(0), u"(", FALSE, TRUE, 0},
        // Sign at the end.
        {Dollar(3), u"1.5-", FALSE, TRUE, -1.5},
        {Dollar(3), u"-1.5", FALSE, TRUE, 1.5},
        {Dollar(13), u"1.5- $", FALSE, TRUE, -1.5},
        // Sign at the start.
        {Dollar(1), u"-$1.5", FALSE, TRUE, -1.5},
        {Dollar(2), u"$-1.5", FALSE, TRUE, -1.5},
        {Dollar(12), u"$ -1.5", FALSE, TRUE, -1.5},
        {Dollar(1), u"1.5-", FALSE, TRUE, 1.5},
        {Dollar(1), u"(5)", FALSE, FALSE, 0},
        // A symbol that contains the group separator goes first.
        {kr, u"kr. 1.234,50", FALSE, TRUE, 1234.5},
        {kr, u"-1.234,50 kr.", FALSE, TRUE, -1234.5},
        {euro, u"1\u00A0234,50 \u20AC", FALSE, TRUE, 1234.5},
        {Fmt(u"US$", 0, 1, u".", u"", 2, 0.01), u"-US$1234.5", FALSE, TRUE, -1234.5},
        // Rounding.
        {Dollar(0), u"1.234", TRUE, TRUE, 1.23},
        {Dollar(0, 2, 0.05), u"1.03", TRUE, TRUE, 1.05},
        {Dollar(0, 2, 0.05), u"1.03", FALSE, TRUE, 1.03},
        {Dollar(1, 2, 0.05), u"-1.03", TRUE, TRUE, -1.05},
        // Unread text; empty text.
        {Dollar(0), u"12abc", FALSE, FALSE, 12},
        {Dollar(0), u"1.2.3", FALSE, FALSE, 1.2},
        {Dollar(0), u"", FALSE, TRUE, 0},
        {Dollar(0), u" $ , - ", FALSE, TRUE, 0},
    };
    for (const Case& c : cases) {
        const CAmountFormatter f(c.fmt);
        // Seeded with -999 so every case shows that ParseAmount wrote the value, failures
        // included.
        double v = -999;
        EXPECT_EQ(f.ParseAmount(QString::fromUtf16(c.text), v, c.round), c.ok) << QString::fromUtf16(c.text).toStdString();
        EXPECT_DOUBLE_EQ(v, c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

// A window text sets apart a symbol that holds a letter written right to
// left, and only such a symbol; the amount reads back as it was.
TEST(AmountFormatter, AWindowTextSetsApartASymbolWrittenRightToLeft)
{
    // Besides right-to-left letters, an explicit right-to-left mark U+200F and override U+202E
    // also set a symbol apart, as does a character outside the Basic Multilingual Plane held as a
    // surrogate pair.
    const struct {
        const char16_t* symbol;
        bool setApart;
    } symbols[] = {
        {u"$", false},        {u"E£", false},       {u"zł", false},        {u"₪", false},
        {u"ج.م.", true},     {u"ریال", true},       {u"\u05E9\"\u05D7", true}, {u"\u200Fx", true},
        {u"x\u202E", true},  {u"\U0001E922", true},
    };
    for (const auto& c : symbols) {
        const QString symbol = QString::fromUtf16(c.symbol);
        SCOPED_TRACE(symbol.toStdString());
        // A set-apart symbol comes back between U+2068 FIRST STRONG ISOLATE and U+2069 POP
        // DIRECTIONAL ISOLATE.
        const QString shown = CAmountFormatter::WindowSymbol(symbol);
        EXPECT_EQ(shown, c.setApart ? QChar(0x2068) + symbol + QChar(0x2069) : symbol);
        for (const int pos : {0, 3}) {
            const CAmountFormatter f(Fmt(c.symbol, pos, 1, u".", u",", 2, 0.01));
            const QString text = f.FormatAmount(-1234.5, CAmountFormatter::FA_WINDOW_TEXT);
            QString plain = f.FormatAmount(-1234.5);
            EXPECT_EQ(text, plain.replace(symbol, shown));
            double value = 0.0;
            // Parsing reads through the isolate marks and returns the exact amount.
            EXPECT_TRUE(f.ParseAmount(text, value, FALSE)) << text.toStdString();
            EXPECT_EQ(value, -1234.5);
        }
    }
}

TEST(AmountFormatter, ParseIgnoresTheProcessLocale)
{
    // The string setlocale returns can be overwritten by its next call, so it is copied before the
    // locale changes; a null return falls back to "C".
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Tries two locales that write a decimal comma, and skips when neither is installed.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const CAmountFormatter f(Fmt(u"\u20AC", 3, 8, u",", u".", 2, 0.01));
    double v = 0;
    const BOOL ok = f.ParseAmount(QStringLiteral("1.234,56 \u20AC"), v, FALSE);
    // Restores the locale right after the parse, so only that call runs under it.
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(ok);
    // "." is read as the format's group separator and "," as its decimal mark, whatever the C
    // library locale says.
    EXPECT_DOUBLE_EQ(v, 1234.56);
}

TEST(AmountFormatter, MinorUnitsRoundHalfAwayFromZeroOnBothSigns)
{
    // The default format has two fraction digits, so one unit is a cent: 1.234 is 123 units, and
    // NaN gives 0.
    const CAmountFormatter f;
    struct {
        double x;
        std::int64_t units;
    } cases[] = {
        {0.01, 1},   {-0.01, -1},  {1.0, 100},   {-1.0, -100}, {0.005, 1},
        {-0.005, -1}, {1.234, 123}, {-1.234, -123}, {-0.004, 0}, {-0.0, 0},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.ToMinorUnits(c.x), c.units) << c.x;

    // Equality compares minor units: -0.004 is 0 cents and equals 0, and 0.1 + 0.2, slightly above
    // 0.3 in binary, still makes 30 cents.
    EXPECT_FALSE(f.AmountsEqual(-0.01, 0));
    EXPECT_TRUE(f.AmountsEqual(-0.004, 0));
    EXPECT_TRUE(f.AmountsEqual(0.1 + 0.2, 0.3));
    EXPECT_TRUE(f.AmountsEqual(-(0.1 + 0.2), -0.3));
}

TEST(AmountFormatter, RoundAmountKeepsTheSign)
{
    const CAmountFormatter f(Dollar(0, 2, 0.05));
    // RoundMagnitude returns the rounded absolute value: 1.03 is 20.6 steps of 0.05, rounding to
    // 21 steps, 1.05. RoundAmount then puts the sign back.
    EXPECT_DOUBLE_EQ(f.RoundMagnitude(-1.03), 1.05);
    EXPECT_DOUBLE_EQ(f.RoundAmount(-1.03), -1.05);
    EXPECT_DOUBLE_EQ(f.RoundAmount(1.02), 1.0);
    // A result of zero is positive zero, even from a negative input.
    EXPECT_FALSE(std::signbit(f.RoundAmount(-0.01)));
    EXPECT_FALSE(std::signbit(f.RoundAmount(-0.0)));
    EXPECT_DOUBLE_EQ(CAmountFormatter(Dollar(0, 2, 0.29)).RoundMagnitude(0.29), 0.29);
}

TEST(AmountFormatter, ParseRefusesWhatHasNoMinorUnits)
{
    const CAmountFormatter f;
    // "1e400" overflows to infinity, and ±1e17 would need 1e19 cents, past the int64 maximum of
    // about 9.22e18.
    for (const char16_t* text : {u"inf", u"-inf", u"nan", u"infinity", u"1e400", u"1e17", u"-1e17"}) {
        for (BOOL round : {FALSE, TRUE}) {
            double v = -999;
            EXPECT_FALSE(f.ParseAmount(QString::fromUtf16(text), v, round)) << QString::fromUtf16(text).toStdString();
            // Refused text also resets the value to 0.
            EXPECT_EQ(v, 0.0) << QString::fromUtf16(text).toStdString();
        }
    }
    double v = 0;
    EXPECT_TRUE(f.ParseAmount(QStringLiteral("1e16"), v, TRUE));
    // 1e16 is 1e18 cents, still inside the int64 range.
    EXPECT_EQ(f.ToMinorUnits(v), 1000000000000000000LL);
}

TEST(AmountFormatter, SetFormatDerivesMultiplierCountAndSymbolFlag)
{
    struct {
        int digits, limit;
        double multiplier, maxCount;
    } cases[] = {
        {0, 1, 1, 9}, {2, 3, 100, 999}, {9, 9, 1e9, 999999999}, {3, 0, 1000, 999}, {2, 10, 100, 999},
    };
    // The multiplier is 10 to the power of the digits. The maximum count is 10 to the power of the
    // limit, minus 1, for limits 1..9; limits 0 and 10 act as 3 and give 999. GetFormat still
    // returns the limit exactly as given.
    for (const auto& c : cases) {
        auto fmt = Dollar(0, c.digits, 0);
        fmt.lmtCntDig = c.limit;
        CAmountFormatter f;
        ASSERT_TRUE(f.SetFormat(fmt));
        EXPECT_EQ(f.GetMultiplier(), c.multiplier);
        EXPECT_EQ(f.GetMaxCount(), c.maxCount);
        EXPECT_EQ(f.GetFormat(), fmt);
    }
    // "$" holds no ","; "kr." holds the "." group separator, and an empty group separator also
    // reports true.
    EXPECT_FALSE(CAmountFormatter(Dollar()).SymbolHasGroupSeparator());
    EXPECT_TRUE(CAmountFormatter(Fmt(u"kr.", 0, 0, u",", u".", 2, 0.01)).SymbolHasGroupSeparator());
    EXPECT_TRUE(CAmountFormatter(Fmt(u"$", 0, 0, u".", u"", 2, 0.01)).SymbolHasGroupSeparator());

    // Handing the formatter its own format must succeed and keep the derived multiplier.
    CAmountFormatter self(Dollar(0, 3, 0.005));
    EXPECT_TRUE(self.SetFormat(self.GetFormat()));
    EXPECT_EQ(self.GetMultiplier(), 1000);
}

TEST(AmountFormatter, RefusedFormatChangesNothing)
{
    // Three digits, step 0.005, limit 5 and negative pattern 5 with symbol "kr" give multiplier
    // 1000 and maximum count 99999.
    auto good = Dollar(5, 3, 0.005);
    good.curSym = QStringLiteral("kr");
    good.lmtCntDig = 5;
    struct {
        int digits;
        double step;
        DWORD error;
    } bad[] = {
        {10, 0.01, ERROR_SOME_NOT_MAPPED},
        {-1, 0.01, ERROR_SOME_NOT_MAPPED},
        {2, std::nan(""), ERROR_INVALID_PARAMETER},
        {2, HUGE_VAL, ERROR_INVALID_PARAMETER},
        {2, -0.01, ERROR_INVALID_PARAMETER},
        {2, 1e17, ERROR_INVALID_PARAMETER},
    };
    for (const auto& b : bad) {
        CAmountFormatter f(good);
        auto refused = Dollar(1, b.digits, b.step);
        refused.lmtCntDig = 9;
        // Clears the last-error value, so the code checked next can only come from SetFormat.
        SetLastError(0);
        EXPECT_FALSE(f.SetFormat(refused)) << b.digits << " " << b.step;
        EXPECT_EQ(GetLastError(), b.error);
        EXPECT_EQ(f.GetFormat(), good);
        EXPECT_EQ(f.GetMultiplier(), 1000);
        EXPECT_EQ(f.GetMaxCount(), 99999);
        // The kept format still applies: -1.2344 is 1234.4 thousandths, 246.88 steps of 5, rounded
        // to 247 steps, 1.235, which pattern 5 prints as "-1.235kr".
        EXPECT_EQ(f.FormatAmount(-1.2344), QStringLiteral("-1.235kr"));

        // Built from a refused format: the complete US-dollar default.
        const CAmountFormatter fresh(refused);
        EXPECT_EQ(fresh.GetFormat(), _CURRENCY_FOTMAT_RAW());
        EXPECT_EQ(fresh.GetMultiplier(), 100);
        EXPECT_EQ(fresh.GetMaxCount(), 999);
    }
}

} // namespace
