/*
 * Tests reading a locale's money format into _CURRENCY_FOTMAT_RAW. ReadMonetaryConventions gathers
 * symbol, separators, digits and patterns from glibc, and takes from Qt what glibc lacks.
 * BuildRegionalFormat checks ranges, fills defaults, logs missing or bad values and keeps the
 * group separator apart from the decimal one. ReadUserRegionalFormat is run against locales
 * installed on the test machine, so results depend on them. LogCapture sees only entries written
 * after it is constructed, so it must exist before the call being checked.
 */
#include "foundation/CrtLocale.h"
#include "foundation/RegionalFormat.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// One row per locale: pos and neg are the program's pattern numbers, and step is the rounding
// amount.
struct RegionalCase {
    const char* locale;
    const char16_t* symbol;
    const char16_t* decimal;
    const char16_t* group;
    int digits;
    int pos;
    int neg;
    double step;
};

// glibc's monetary data of Debian's locales, mapped onto the program's patterns.
TEST(RegionalFormat, UnderSeveralLocales)
{
    // The country code comes out as 1 and the flags as 0 for every locale, and the 7 passed to the
    // read becomes lmtCntDig.
    const RegionalCase cases[] = {
        {"en_US.UTF-8", u"$", u".", u",", 2, 0, 1, 0.01},
        {"de_DE.UTF-8", u"€", u",", u".", 2, 3, 8, 0.01},
        {"ru_RU.UTF-8", u"₽", u",", u"\u202F", 2, 3, 8, 0.01},
        {"fr_FR.UTF-8", u"€", u",", u"\u202F", 2, 3, 8, 0.01},
        // glibc gives the full-width "￥" (U+FFE5).
        {"ja_JP.UTF-8", u"¥", u".", u",", 0, 0, 2, 1.0},
        {"nl_NL.UTF-8", u"€", u",", u".", 2, 1, 12, 0.01},
        // The codeset of the name does not matter: the texts are read as UTF-8.
        {"ru_RU.KOI8-R", u"₽", u",", u"\u202F", 2, 3, 8, 0.01},
    };
    for (const RegionalCase& c : cases) {
        SCOPED_TRACE(c.locale);
        _CURRENCY_FOTMAT_RAW f;
        ASSERT_TRUE(ReadUserRegionalFormat(QString::fromLatin1(c.locale), 7, f));
        EXPECT_EQ(f.ctryCd, 1u);
        EXPECT_EQ(f.curSym, QString::fromUtf16(c.symbol));
        EXPECT_EQ(f.decCurSym, QString::fromUtf16(c.decimal));
        EXPECT_EQ(f.curGrpSym, QString::fromUtf16(c.group));
        EXPECT_EQ(f.numFracDig, c.digits);
        EXPECT_EQ(f.posCurFmt, c.pos);
        EXPECT_EQ(f.negCurFmt, c.neg);
        EXPECT_DOUBLE_EQ(f.rndAmt, c.step);
        EXPECT_EQ(f.lmtCntDig, 7);
        EXPECT_EQ(f.flgs, 0u);
    }
}

TEST(RegionalFormat, FullWidthSymbolsTakeTheirNormalWidth)
{
    const struct {
        const char16_t* given;
        const char16_t* read;
    } cases[] = {
        {u"￥", u"¥"},
        {u"￠￡￢￣￤￥￦", u"¢£¬¯¦¥₩"},
        {u"＄", u"$"},
        {u"！～", u"!~"},
        {u"ＵＳ＄", u"US$"},
        {u"Ｒｓ．", u"Rs."},
        {u"HK＄", u"HK$"},
        // Neither full-width forms nor in their ranges: kept.
        {u"¥", u"¥"},
        {u"円", u"円"},
        {u"₩", u"₩"},
        {u"＀｟｡￧", u"＀｟｡￧"},
        {u"", u""},
    };
    // Full-width forms become their ordinary counterparts; other characters, including ones near
    // those ranges, pass through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(NormalWidthSymbol(QString::fromUtf16(c.given)), QString::fromUtf16(c.read))
            << QString::fromUtf16(c.given).toStdString();

    // Japan's symbol as either source gives it, read as the program reads it.
    EXPECT_EQ(LocaleCurrencySymbol(QStringLiteral("ja_JP")), QStringLiteral("¥"));
    // Both the symbol lookup and the full reading apply the same normalization.
    EXPECT_EQ(ReadMonetaryConventions(QStringLiteral("ja_JP.UTF-8")).symbol, QStringLiteral("¥"));
}

TEST(RegionalFormat, QtFillsWhatGlibcLacks)
{
    CCrtLocale probe;
    // The test needs glibc to lack en_JM, so it is skipped wherever the locale is installed.
    if (probe.Create(QStringLiteral("en_JM.UTF-8")))
        GTEST_SKIP() << "this system has an en_JM locale";
    const MonetaryConventions m = ReadMonetaryConventions(QStringLiteral("en_JM.UTF-8"));
    EXPECT_EQ(m.symbol, QStringLiteral("$"));
    EXPECT_EQ(m.decimal, QStringLiteral("."));
    EXPECT_EQ(m.group, QStringLiteral(","));
    EXPECT_EQ(m.fracDigits, 2);
    EXPECT_EQ(m.posPattern, 0);
    EXPECT_EQ(m.negPattern, 0);  // Qt writes ($1,234.50)
}

// Under a locale whose decimal separator is "," the group separator must not
// stay ","; otherwise "12,50" reads back as 1250 and 1234.5 prints as 1,234,50.
TEST(RegionalFormat, GroupSeparatorNeverEqualsTheDecimalSeparator)
{
    // Each of these locales uses "," as its decimal separator, so each would clash with a ","
    // group.
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "pt_BR.UTF-8"}) {
        _CURRENCY_FOTMAT_RAW f;
        ASSERT_TRUE(ReadUserRegionalFormat(QString::fromLatin1(locale), 3, f)) << locale;
        EXPECT_EQ(f.decCurSym, QStringLiteral(",")) << locale;
        EXPECT_NE(f.curGrpSym, f.decCurSym) << locale;
    }

    MonetaryConventions m;
    m.symbol = QStringLiteral("€");
    m.decimal = QStringLiteral(",");
    m.group = QStringLiteral(",");
    m.fracDigits = 2;
    m.posPattern = 3;
    m.negPattern = 8;
    _CURRENCY_FOTMAT_RAW f;
    // The group "," equals the decimal ",", so it is replaced by a no-break space, U+00A0.
    ASSERT_TRUE(BuildRegionalFormat(m, 3, f));
    EXPECT_EQ(f.curGrpSym, QStringLiteral("\u00A0"));

    // Without a group separator of its own the default "," would clash the same way.
    m.group.reset();
    // With no group given, the default "," clashes the same way and is replaced. Once the decimal
    // is ".", the default "," stays.
    ASSERT_TRUE(BuildRegionalFormat(m, 3, f));
    EXPECT_EQ(f.curGrpSym, QStringLiteral("\u00A0"));
    m.decimal = QStringLiteral(".");
    ASSERT_TRUE(BuildRegionalFormat(m, 3, f));
    EXPECT_EQ(f.curGrpSym, QStringLiteral(","));
}

TEST(RegionalFormat, MissingValuesTakeDefaultsAndAreLogged)
{
    // Created before the read, so it captures only the entries that this read writes.
    LogCapture log;
    _CURRENCY_FOTMAT_RAW f(5);
    f.curSym = QStringLiteral("old");
    ASSERT_TRUE(ReadUserRegionalFormat(QStringLiteral("C"), 4, f));
    // f starts with different contents, yet it ends equal to a fresh default built with 4, so the
    // read sets every field.
    EXPECT_EQ(f, _CURRENCY_FOTMAT_RAW(4));
    EXPECT_EQ(log.Texts(), QStringList({QStringLiteral("[292] lcid=0x400"), QStringLiteral("[293] lcid=0x400"),
                                        QStringLiteral("[295] lcid=0x400"), QStringLiteral("[297] lcid=0x400"),
                                        QStringLiteral("[299] lcid=0x400")}));
}

TEST(RegionalFormat, ValuesOutOfRangeFailTheRead)
{
    MonetaryConventions m;
    m.symbol = QStringLiteral("$");
    m.decimal = QStringLiteral(".");
    // Three values are out of range: 12 digits, positive pattern -1 and negative pattern 16. Each
    // is logged with its number and its raw text.
    m.fracDigits = 12;
    m.fracDigitsText = QStringLiteral("12");
    m.posPattern = -1;
    m.posPatternText = QStringLiteral("p_cs_precedes=1 p_sep_by_space=7");
    m.negPattern = 16;
    m.negPatternText = QStringLiteral("x");
    _CURRENCY_FOTMAT_RAW f;
    f.curSym = QStringLiteral("kept");
    LogCapture log;
    EXPECT_FALSE(BuildRegionalFormat(m, 3, f));
    // A failed build leaves the earlier contents of f in place.
    EXPECT_EQ(f.curSym, QStringLiteral("kept"));
    EXPECT_EQ(log.Texts(),
              QStringList({QStringLiteral("[294] lcid=0x400, v=12, buff=\"12\""),
                           QStringLiteral("[296] lcid=0x400, v=-1, buff=\"p_cs_precedes=1 p_sep_by_space=7\""),
                           QStringLiteral("[298] lcid=0x400, v=16, buff=\"x\"")}));

    // One value out of range is enough.
    m.fracDigits = 2;
    // All three values are valid here, while positive pattern 4 lies outside the 0 to 3 that the
    // positive mapping yields.
    m.posPattern = 0;
    m.negPattern = 1;
    EXPECT_TRUE(BuildRegionalFormat(m, 3, f));
    m.posPattern = 4;
    EXPECT_FALSE(BuildRegionalFormat(m, 3, f));
}

struct PosixCase {
    int csPrecedes;
    int sepBySpace;
    int signPosn;
    int expected;
};

TEST(RegionalFormat, PosixConventionsMapOntoPatterns)
{
    // Each row is cs_precedes, sep_by_space, sign_posn and the expected pattern. For example,
    // {1,1,0} is the symbol first, a space and a sign in parentheses, which gives 14. Rows with a
    // value outside its POSIX range give -1.
    const PosixCase negative[] = {
        {1, 0, 0, 0},  {1, 1, 0, 14}, {1, 0, 1, 1},  {1, 1, 1, 9},  {1, 2, 1, 1},  {1, 0, 2, 3},
        {1, 1, 2, 11}, {1, 0, 3, 1},  {1, 0, 4, 2},  {1, 2, 4, 12}, {0, 0, 0, 4},  {0, 1, 0, 15},
        {0, 0, 1, 5},  {0, 1, 1, 8},  {0, 0, 2, 7},  {0, 1, 2, 10}, {0, 0, 3, 6},  {0, 2, 3, 13},
        {2, 0, 1, -1}, {1, 3, 1, -1}, {1, 0, 5, -1}, {-1, 0, 1, -1},
    };
    for (const PosixCase& c : negative) {
        EXPECT_EQ(NegativePatternFromPosix(c.csPrecedes, c.sepBySpace, c.signPosn), c.expected)
            << c.csPrecedes << c.sepBySpace << c.signPosn;
    }
    // A sep_by_space of 2 with the symbol first maps like 1, giving pattern 1.
    const PosixCase positive[] = {{1, 0, 0, 0}, {1, 1, 0, 1}, {1, 2, 0, 1}, {0, 0, 0, 2}, {0, 1, 0, 3}, {2, 0, 0, -1},
                                  {0, 3, 0, -1}};
    for (const PosixCase& c : positive)
        EXPECT_EQ(PositivePatternFromPosix(c.csPrecedes, c.sepBySpace), c.expected) << c.csPrecedes << c.sepBySpace;
}

} // namespace
