/*
 * Tests the currency object built from a country's format and denomination list. It covers how
 * rows are built, the maximum total and its sample, and what happens when a format is refused or a
 * country has no locale. It also checks how row widgets are deleted, lookups by value, name and
 * flags, and amount formatting and parsing. The last tests cover the text report. Most cases take
 * their input from the built-in country table through the two helpers below.
 */
#include "foundation/CountryCurrency.h"

#include "foundation/CountryTable.h"
#include "foundation/LastError.h"
#include "foundation/UserLocale.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

// Lets gtest show QString values in failure messages as quoted UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// GetBuiltInCurrencyData returns the code it resolved, so an equal return confirms the code is in
// the table before the list is used.
QList<_DENOM_ITEM> BuiltInList(DWORD code, int digitLimit = 3)
{
    QList<_DENOM_ITEM> list;
    EXPECT_EQ(GetBuiltInCurrencyData(code, nullptr, &list, digitLimit), code);
    return list;
}

// Same check as the list helper, but only the format output is asked for.
_CURRENCY_FOTMAT_RAW BuiltInFormat(DWORD code, int digitLimit = 3)
{
    _CURRENCY_FOTMAT_RAW f;
    EXPECT_EQ(GetBuiltInCurrencyData(code, &f, nullptr, digitLimit), code);
    return f;
}

// Every item made here carries country code 1; the name defaults to empty, which suffices where
// only value and flags matter.
_DENOM_ITEM Denom(double amt, DWORD flgs, const char* name = "")
{
    return _DENOM_ITEM{1, QString::fromUtf8(name), amt, flgs};
}

TEST(CountryCurrency, SetCountryBuildsRowsInListOrder)
{
    // A fresh object has no current country, so its code reads as zero.
    CCountryCurrency cur;
    EXPECT_EQ(cur.GetCurrentCode(), 0u);
    const QList<_DENOM_ITEM> list = BuiltInList(44);
    ASSERT_TRUE(cur.SetCountry(44, FALSE, BuiltInFormat(44), list));

    ASSERT_EQ(cur.Rows().size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const _DENOM_GUI_ITEM& row = cur.Rows().at(i);
        EXPECT_EQ(row.nm, list.at(i).nm);
        EXPECT_EQ(row.amt, list.at(i).amt);
        EXPECT_EQ(row.flgs, list.at(i).flgs);
        EXPECT_EQ(row.ctryCd, 44u);
        // Rows start with no widgets; the count sheet attaches them later.
        for (const QPointer<QObject>& w : row.wnd)
            EXPECT_TRUE(w.isNull());
    }
    EXPECT_EQ(cur.GetCurrencyFormat().curSym, BuiltInFormat(44).curSym);
    EXPECT_EQ(cur.GetFormatter().GetFormat(), BuiltInFormat(44));
    EXPECT_EQ(cur.GetCountryCode(), 44u);
    EXPECT_NE(cur.GetCountryLcid(), 0u);
    EXPECT_TRUE(cur.GetCountryCrtLocale().IsValid());
}

TEST(CountryCurrency, MaxTotalAndItsSample)
{
    struct Case {
        const char* name;
        QList<_DENOM_ITEM> list;
        int digitLimit;
        double rndAmt;
        double maxTotal;
        double sample;
    } cases[] = {
        // The US list sums to 189.91: times 999 gives 189720.09.
        {"US list", BuiltInList(1), 3, 0.01, 189.91 * 999, 999999.99},
        {"0.01 to 100 in tens", {Denom(0.01, 1), Denom(0.1, 1), Denom(1, 4), Denom(10, 4), Denom(100, 4)}, 3, 0.01,
         111.11 * 999, 999999.99},
        {"rounded total between 10^4 and 10^5", {Denom(0.01, 1), Denom(20, 4)}, 3, 0.01, 20.01 * 999, 99999.99},
        {"a total just at a power of ten", {Denom(1, 1)}, 1, 1, 9, 9},
        {"digit limit 9", {Denom(0.05, 1), Denom(1, 4)}, 9, 0.05, 1.05 * 999999999, 9999999999.95},
        {"no denominations", {}, 3, 0.01, 0, 0.99},
    };
    // The expected samples are the total's integer digits all set to nine plus the largest
    // fraction the rounding step allows, e.g. 0.95 for a step of 0.05 and 0.99 for 0.01; an empty
    // list still gives 0.99.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The format carries only the case's digit limit and rounding step, so the result depends
        // on the list alone.
        _CURRENCY_FOTMAT_RAW f(c.digitLimit);
        f.rndAmt = c.rndAmt;
        CCountryCurrency cur;
        cur.SetCountry(1, FALSE, f, c.list);
        EXPECT_NEAR(cur.GetMaxTotal(), c.maxTotal, 1e-6);
        EXPECT_NEAR(cur.GetMaxTotalSample(), c.sample, 1e-6);
    }
}

// A face value of 1e306 times the count limit overflows to infinity, and the sample must come back
// as infinity instead of looping.
TEST(CountryCurrency, AbsurdFaceValueDoesNotHang)
{
    CCountryCurrency cur;
    cur.SetCountry(1, FALSE, _CURRENCY_FOTMAT_RAW(), {Denom(1e306, 4)});
    EXPECT_TRUE(std::isinf(cur.GetMaxTotal()));
    EXPECT_TRUE(std::isinf(cur.GetMaxTotalSample()));
}

TEST(CountryCurrency, RefusedFormatKeepsThePreviousCountry)
{
    CCountryCurrency cur;
    ASSERT_TRUE(cur.SetCountry(7, FALSE, BuiltInFormat(7), BuiltInList(7)));
    const qsizetype rows = cur.Rows().size();

    // Ten fractional digits is a value the object refuses, while the rest of the format is a valid
    // built-in one.
    _CURRENCY_FOTMAT_RAW bad = BuiltInFormat(44);
    bad.numFracDig = 10;
    // Clearing the error first shows that the failing call set ERROR_SOME_NOT_MAPPED itself.
    SetLastError(0);
    EXPECT_FALSE(cur.SetCountry(44, FALSE, bad, BuiltInList(44)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SOME_NOT_MAPPED));
    EXPECT_EQ(cur.GetCurrentCode(), 7u);
    EXPECT_EQ(cur.Rows().size(), rows);
    EXPECT_EQ(cur.GetCurrencyFormat(), BuiltInFormat(7));
    EXPECT_EQ(cur.GetFormatter().GetFormat(), BuiltInFormat(7));
}

// An unknown code has no locale: the country is still made current.
TEST(CountryCurrency, CountryWithoutLocaleIsCurrentButReported)
{
    CCountryCurrency cur;
    LogCapture log;
    _CURRENCY_FOTMAT_RAW f;
    f.ctryCd = 999;
    // The call reports failure, yet the code and the one row are still applied; only the locale
    // stays invalid, and the log line carries the code in hex.
    EXPECT_FALSE(cur.SetCountry(999, FALSE, f, {Denom(1, 1)}));
    EXPECT_EQ(cur.GetCurrentCode(), 999u);
    EXPECT_EQ(cur.Rows().size(), 1);
    EXPECT_FALSE(cur.GetCountryCrtLocale().IsValid());
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[526] ctryCd=0x3e7")));
}

TEST(CountryCurrency, UserCountryReadsAsCodeZero)
{
    CCountryCurrency cur;
    // TRUE marks the country as the user's own: GetCountryCode then reads 0 while GetCurrentCode
    // still gives 7.
    cur.SetCountry(7, TRUE, BuiltInFormat(7), BuiltInList(7));
    EXPECT_EQ(cur.GetCountryCode(), 0u);
    EXPECT_EQ(cur.GetCurrentCode(), 7u);
    EXPECT_TRUE(cur.IsUserCountry());
}

TEST(CountryCurrency, UserLocaleAtConstruction)
{
    {
        // The scoped user locale is in force when the object is built, so the constructor reads
        // its user country, id and C library locale from it.
        ScopedUserLocale russia(QStringLiteral("ru_RU.UTF-8"));
        CCountryCurrency cur;
        EXPECT_EQ(cur.GetUserCountryCode(), 7u);
        EXPECT_EQ(cur.GetUserLcid(), 0x419u);
        EXPECT_TRUE(cur.GetUserCrtLocale().IsValid());
        EXPECT_EQ(cur.GetUserCrtLocale().Name(), QStringLiteral("ru_RU.UTF-8"));
    }
    // The variants of code 1 are the program's own numbers, not the locale's.
    ScopedUserLocale jamaica(QStringLiteral("en_JM.UTF-8"));
    CCountryCurrency cur;
    // The free function keeps the variant code; the object reports the base code 1 for the same
    // locale.
    EXPECT_EQ(GetUserCountryCode(), 0x10001u);
    EXPECT_EQ(cur.GetUserCountryCode(), 1u);
    EXPECT_EQ(cur.GetUserLcid(), 0x409u);
}

// The count sheet may already have deleted a widget (its parent went first);
// the row then holds null and nothing is deleted twice.
TEST(CountryCurrency, DestroyingRowsDeletesTheWidgetsOnce)
{
    CCountryCurrency cur;
    cur.SetCountry(1, FALSE, _CURRENCY_FOTMAT_RAW(), {Denom(1, 1), Denom(5, 4)});
    QObject parent;
    QList<QPointer<QObject>> made;
    for (_DENOM_GUI_ITEM& row : cur.Rows()) {
        for (QPointer<QObject>& w : row.wnd) {
            // Widgets are parented to a local object, so the final check on its children shows
            // none were left behind.
            w = new QObject(&parent);
            made << w;
        }
    }
    // made.at(2) is row 0's third widget, the slot read as WndCount; deleting it nulls the row's
    // QPointer, as a parent deleting first would.
    delete made.at(2).data();
    ASSERT_TRUE(cur.Rows().at(0).wnd[_DENOM_GUI_ITEM::WndCount].isNull());

    // An unrelated error is planted so the check shows the call sets ERROR_SUCCESS itself.
    SetLastError(ERROR_ACCESS_DENIED);
    // FALSE deletes the widgets but keeps the rows; the TRUE call below removes the rows as well.
    EXPECT_TRUE(cur.DestroyDenominationRows(FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(cur.Rows().size(), 2);
    for (const QPointer<QObject>& w : made)
        EXPECT_TRUE(w.isNull());
    for (const _DENOM_GUI_ITEM& row : cur.Rows())
        for (const QPointer<QObject>& w : row.wnd)
            EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(parent.children().isEmpty());

    EXPECT_TRUE(cur.DestroyDenominationRows(TRUE));
    EXPECT_TRUE(cur.Rows().isEmpty());
}

TEST(CountryCurrency, NewCountryDeletesTheOldRowsWidgets)
{
    CCountryCurrency cur;
    cur.SetCountry(1, FALSE, _CURRENCY_FOTMAT_RAW(), {Denom(1, 1)});
    // The widget has no parent, so only SetCountry can delete it when it replaces the rows.
    QPointer<QObject> w = new QObject;
    cur.Rows()[0].wnd[_DENOM_GUI_ITEM::WndName] = w;
    cur.SetCountry(44, FALSE, BuiltInFormat(44), BuiltInList(44));
    EXPECT_TRUE(w.isNull());
}

TEST(CountryCurrency, FindDenomination)
{
    CCountryCurrency cur;
    ASSERT_TRUE(cur.SetCountry(27, FALSE, BuiltInFormat(27), BuiltInList(27)));
    const QString oldCoin = QStringLiteral("5 rand coins (old)");
    struct Case {
        const char* name;
        double amount;
        const QString* nm;
        DWORD flags;
        bool found;
        QString rowName;
    } cases[] = {
        {"first of two equal values", 5.0, nullptr, 1, true, QStringLiteral("5 Rand Coins (New)")},
        {"name told apart, case ignored", 5.0, &oldCoin, 1, true, QStringLiteral("5 Rand Coins (Old)")},
        {"coin bit must match", 5.0, &oldCoin, 0, false, {}},
        {"column bit is not compared", 10.0, nullptr, 0, true, QStringLiteral("10 Rand Notes")},
        {"value at the currency's precision", 0.2049, nullptr, 1, true, QStringLiteral("20 Cent Coins")},
        {"value not listed", 0.01, nullptr, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1 shows that a found result wrote the index.
        qsizetype i = -1;
        EXPECT_EQ(cur.FindDenomination(c.amount, c.nm, c.flags, &i), c.found ? TRUE : FALSE);
        if (c.found) {
            ASSERT_GE(i, 0);
            EXPECT_EQ(cur.Rows().at(i).nm, c.rowName);
        }
        // GetDenominationName takes no name, so it is checked only for nameless cases; it gives
        // the same row name, or an empty string when nothing matches.
        if (!c.nm) {
            EXPECT_EQ(cur.GetDenominationName(c.amount, c.flags), c.rowName);
        }
    }
}

TEST(CountryCurrency, RareBitTakesPartInTheMatch)
{
    CCountryCurrency cur;
    cur.SetCountry(1, FALSE, BuiltInFormat(1), BuiltInList(1));
    // The half-dollar is stored with flags 3, so asking with the coin bit alone finds nothing and
    // the rare bit must be given too.
    EXPECT_EQ(cur.GetDenominationName(0.5, 1), QString());
    EXPECT_EQ(cur.GetDenominationName(0.5, 3), QStringLiteral("Half-dollars"));
    // Flags 4 pick the 1 dollar bill, not the 1 dollar coin of the same value.
    EXPECT_EQ(cur.GetDenominationName(1.0, 4), QStringLiteral("1 Dollar Bills"));
}

TEST(CountryCurrency, FormatAmountForCountryAndPettyCash)
{
    CCountryCurrency cur;
    cur.SetCountry(1, FALSE, BuiltInFormat(1), BuiltInList(1));

    _PTTY_CASH_ITM euro;
    euro.amt = -1234.5;
    euro.ctryCd = 49;
    euro.CFR = BuiltInFormat(49);
    // A petty cash item from another country is formatted with its own stored format, here the
    // German euro one.
    EXPECT_EQ(cur.FormatPettyCashAmount(euro, 0), QStringLiteral("-1.234,50 \u20AC"));

    // A stored format of the current country gives way to the current one.
    _PTTY_CASH_ITM dollar;
    dollar.amt = 1234.5;
    dollar.ctryCd = 1;
    dollar.CFR = BuiltInFormat(44);
    dollar.CFR.ctryCd = 1;
    EXPECT_EQ(cur.FormatPettyCashAmount(dollar, 0), QStringLiteral("$1,234.50"));
    // A negative amount in the US format is shown in parentheses.
    EXPECT_EQ(cur.FormatAmountForCountry(-2.0, dollar.CFR, 0), QStringLiteral("($2.00)"));
    // FA_NO_SYMBOL leaves only the number, in the Russian format's decimal comma.
    EXPECT_EQ(cur.FormatAmountForCountry(2.0, BuiltInFormat(7), CAmountFormatter::FA_NO_SYMBOL), QStringLiteral("2,00"));
}

TEST(CountryCurrency, CountryNames)
{
    EXPECT_EQ(CCountryCurrency::GetCountryName(1), QStringLiteral("United States"));
    EXPECT_EQ(CCountryCurrency::GetCountryName(0x30001), QStringLiteral("Dominican Republic"));
    // Code 0 and an unknown code both give an empty name.
    EXPECT_EQ(CCountryCurrency::GetCountryName(0), QString());
    EXPECT_EQ(CCountryCurrency::GetCountryName(999), QString());
}

TEST(CountryCurrency, CurrencyDataReport)
{
    CCountryCurrency cur;
    // The provider fixes the first line of the report, which only the TRUE form includes.
    cur.SetSystemInfoProvider([] { return QStringLiteral("Linux 6.1, x86_64"); });

    _CURRENCY_FOTMAT_RAW f = BuiltInFormat(1);
    // The format's code differs from the country code 1, so the report prints both as
    // code=1(65537).
    f.ctryCd = 0x10001;
    f.lmtCntDig = 4;
    QList<_DENOM_ITEM_WITH_ID> list;
    list << _DENOM_ITEM_WITH_ID{1, {1, QStringLiteral("Bills \"1\""), 1.0, 4}}
         << _DENOM_ITEM_WITH_ID{2, {1, QStringLiteral("Half-dollars"), 0.5, 3}}
         << _DENOM_ITEM_WITH_ID{3, {1, QStringLiteral("2 Dollar Bills"), 2.0, 6 | 0x10}}
         << _DENOM_ITEM_WITH_ID{4, {1, QStringLiteral("Pennies"), 0.01, 1}};

    // Numbers stay in the C locale whatever the process locale is.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QString text = cur.FormatCurrencyDataReport(TRUE, 1, f, list);
    std::setlocale(LC_ALL, before.c_str());

    // Coins (L) are listed before banknotes (R), each keeping its input order; flag bits read as
    // coin, bknt and rare, an unknown bit is printed as its number in parentheses, and quotes in
    // names are left as they are.
    EXPECT_EQ(text, QStringLiteral("Linux 6.1, x86_64\n\n"
                                   "ctry=United States code=1(65537) sym=$ dec=. grp=, frac=2 pos=$amt neg=($amt) "
                                   "rnd=0.010000 lmt=4\n"
                                   "Denoms (4):\n"
                                   "0.500000 \"Half-dollars\" L, coin, rare\n"
                                   "0.010000 \"Pennies\" L, coin\n"
                                   "1.000000 \"Bills \"1\"\" R, bknt\n"
                                   "2.000000 \"2 Dollar Bills\" R, bknt, rare, (16)\n"));

    // Once the codes are equal, code=1 prints alone; a positive pattern of 7 is printed as its
    // number, while 15 gives a template.
    f.ctryCd = 1;
    f.posCurFmt = 7;
    f.negCurFmt = 15;
    EXPECT_EQ(cur.FormatCurrencyDataReport(FALSE, 1, f, {}),
              QStringLiteral("ctry=United States code=1 sym=$ dec=. grp=, frac=2 pos=7 neg=(amt $) rnd=0.010000 lmt=4\n"
                             "Denoms (0):\n"));
    // A negative pattern of -1 is also printed as a number, and an unknown code shows an empty
    // country name.
    f.negCurFmt = -1;
    EXPECT_TRUE(cur.FormatCurrencyDataReport(FALSE, 999, f, {}).startsWith(QStringLiteral("ctry= code=999(1) ")));
    EXPECT_TRUE(cur.FormatCurrencyDataReport(FALSE, 999, f, {}).contains(QStringLiteral(" neg=-1 ")));
}

TEST(CountryCurrency, ParseAmountWithTheCurrentFormatter)
{
    CCountryCurrency cur;
    cur.SetCountry(49, FALSE, BuiltInFormat(49), BuiltInList(49));
    BOOL ok = FALSE;
    // TRUE rounds the result to the currency's two digits, as the next case shows with 1234.567
    // becoming 1234.57.
    EXPECT_DOUBLE_EQ(ParseAmount(cur, QStringLiteral("-1.234,567 \u20AC"), &ok, FALSE), -1234.567);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(ParseAmount(cur, QStringLiteral("1.234,567"), &ok, TRUE), 1234.57);
    EXPECT_TRUE(ok);
    // Trailing text makes ok FALSE, but the number read before it is still returned.
    EXPECT_DOUBLE_EQ(ParseAmount(cur, QStringLiteral("12abc"), &ok, FALSE), 12.0);
    EXPECT_FALSE(ok);
    // A null ok pointer is accepted.
    EXPECT_DOUBLE_EQ(ParseAmount(cur, QStringLiteral("7"), nullptr, FALSE), 7.0);
}

TEST(CountryCurrency, ReverseDenominations)
{
    QList<_DENOM_ITEM> list = {Denom(1, 1, "a"), Denom(2, 1, "b"), Denom(3, 4, "c")};
    ReverseDenominations(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).nm, QStringLiteral("c"));
    EXPECT_EQ(list.at(2).nm, QStringLiteral("a"));
}

} // namespace
