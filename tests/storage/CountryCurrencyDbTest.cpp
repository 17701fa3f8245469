/*
 * Tests ReadCountryDenominations, ReadCountryFormat, GetCountryCurrencyFormat and LoadCountryData.
 * These read a country's denomination rows from t2 and its currency format from t3, falling back
 * to the data that GetBuiltInCurrencyData gives. SetUp creates those two tables by hand plus a
 * settings file of its own, and helpers add rows and compare lists field by field. The tests cover
 * the order of the rows read and the refusal of unreadable rows and invalid formats, each with its
 * logged event code. They also cover the caller's digit limit and flags being kept, and the
 * fallbacks: built-in data when stored data cannot be used, code 1 for an unknown code, and the
 * user's locale for code 0.
 */
#include "storage/CountryCurrencyDb.h"

#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/LastError.h"
#include "foundation/UserLocale.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include "foundation/LogCapture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Matches the bracketed code at the start of a line, so 249 matches "[249] ..." but not "[2490]
// ...".
bool Logged(const QStringList& texts, int code)
{
    const QString head = QStringLiteral("[%1]").arg(code);
    for (const QString& t : texts) {
        if (t.startsWith(head))
            return true;
    }
    return false;
}

// GetBuiltInCurrencyData returns the code whose data it gave; checking that it equals code makes
// sure no other country's data was used instead.
_CURRENCY_FOTMAT_RAW BuiltInFormat(DWORD code, int digitLimit)
{
    _CURRENCY_FOTMAT_RAW f;
    EXPECT_EQ(GetBuiltInCurrencyData(code, &f, nullptr, digitLimit), code);
    return f;
}

QList<_DENOM_ITEM> BuiltInList(DWORD code)
{
    QList<_DENOM_ITEM> list;
    EXPECT_EQ(GetBuiltInCurrencyData(code, nullptr, &list, 3), code);
    return list;
}

// Keeps only the four stored fields of each row shown by the CCountryCurrency, in its order, so
// that the result can be compared with SameList.
QList<_DENOM_ITEM> RowsOf(const CCountryCurrency& cur)
{
    QList<_DENOM_ITEM> out;
    for (const _DENOM_GUI_ITEM& r : cur.Rows())
        out << _DENOM_ITEM{r.ctryCd, r.nm, r.amt, r.flgs};
    return out;
}

// Order matters and amounts are compared exactly, which holds because both sides come from the
// same literal or stored double.
bool SameList(const QList<_DENOM_ITEM>& a, const QList<_DENOM_ITEM>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].ctryCd != b[i].ctryCd || a[i].nm != b[i].nm || a[i].amt != b[i].amt || a[i].flgs != b[i].flgs)
            return false;
    }
    return true;
}

// A history database with the denomination and format tables as the program
// creates them, and a settings file of its own.
class CountryCurrencyDbTest : public ::testing::Test {
protected:
    // The tables get the columns the code reads: t2 holds one row per denomination with the
    // country code in f1, and t3 holds one format per country, with f1 unique.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_db.OpenFile(m_dir.filePath(QStringLiteral("history.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  &error))
            << error.toStdString();
        Run(u"CREATE TABLE `t2` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL, `f2` VARCHAR(48), "
            u"`f3` REAL, `f4` INTEGER)");
        Run(u"CREATE INDEX `i1` ON `t2`(`f1`)");
        Run(u"CREATE TABLE `t3` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL UNIQUE, `f2` VARCHAR(16), "
            u"`f3` INTEGER, `f4` INTEGER, `f5` VARCHAR(16), `f6` VARCHAR(16), `f7` INTEGER, `f8` REAL)");
        Run(u"CREATE UNIQUE INDEX `i2` ON `t3`(`f1`)");
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    // A failed ASSERT inside a helper ends only the helper, so the test goes on after a failed
    // statement but is marked failed with the SQLite error text.
    void Run(QStringView sql, const SqlParams& params = SqlParams())
    {
        QString error;
        ASSERT_TRUE(m_db.Exec(sql, params, nullptr, &error)) << error.toStdString();
    }

    // Returns -1 when no integer could be read; EXPECT records that failure.
    int Scalar(QStringView sql)
    {
        int value = -1;
        EXPECT_EQ(m_db.Query(sql), 1);
        EXPECT_TRUE(m_db.GetColumnInt(0, value));
        m_db.FinalizeQuery();
        return value;
    }

    void AddDenom(DWORD code, const QString& name, double amt, DWORD flags)
    {
        Run(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (?, ?, ?, ?)",
            SqlParams().Int(code).Text(name).Double(amt).Int(flags));
    }

    // Column order of t3: f1 country, f2 symbol, f3 positive pattern, f4 negative pattern, f5
    // decimal symbol, f6 grouping symbol, f7 fraction digits, f8 rounding step. The digit limit
    // and flags have no column.
    void AddFormat(const _CURRENCY_FOTMAT_RAW& f)
    {
        Run(u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            SqlParams()
                .Int(f.ctryCd)
                .Text(f.curSym)
                .Int(f.posCurFmt)
                .Int(f.negCurFmt)
                .Text(f.decCurSym)
                .Text(f.curGrpSym)
                .Int(f.numFracDig)
                .Double(f.rndAmt));
    }

    // Replaces t2 by a view over the same rows whose second row cannot be
    // produced: reading stops with an error part-way through the country.
    void BreakDenominationsAfterFirstRow()
    {
        // Renaming keeps the rows under t2rows, and the view takes the name t2 so that the code
        // under test reads through it.
        Run(u"ALTER TABLE `t2` RENAME TO `t2rows`");
        // The row with the smallest f0 passes its name through. Every later row asks for abs of
        // the smallest 64-bit integer, which SQLite stops with an integer overflow error when that
        // row is stepped. The minimum is built by subtraction because 9223372036854775808 written
        // as a literal would be read as a real.
        Run(u"CREATE VIEW `t2` AS SELECT `f0`, `f1`, CASE WHEN `f0` > (SELECT min(`f0`) FROM `t2rows`) THEN abs(-9223372036854775807 - 1) "
            u"ELSE `f2` END AS `f2`, `f3`, `f4` FROM `t2rows`");
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
    std::unique_ptr<SettingsStore> m_settings;
};

TEST_F(CountryCurrencyDbTest, DenominationsSortByKindKeepingTheOrderBetweenKinds)
{
    AddDenom(44, QStringLiteral("Five \"fiver\" note"), 5, 4);
    AddDenom(7, QStringLiteral("Other country"), 0.1, 1);
    AddDenom(44, QStringLiteral("O'Brien's pound"), 1, 1);
    AddDenom(44, QStringLiteral("Pièce de ½ – €"), 0.5, 3);
    AddDenom(44, QStringLiteral("Ten"), 10, 4);

    // The list starts with a stale item to show that reading replaces its contents rather than
    // appending to them.
    QList<_DENOM_ITEM> list = {_DENOM_ITEM{1, QStringLiteral("stale"), 2, 1}};
    ASSERT_TRUE(ReadCountryDenominations(m_db, 44, list));
    // The row of country 7 is left out; the expected order differs from the insertion order only
    // in the second and third rows trading places.
    const QList<_DENOM_ITEM> expected = {
        {44, QStringLiteral("Five \"fiver\" note"), 5, 4},
        {44, QStringLiteral("Pièce de ½ – €"), 0.5, 3},
        {44, QStringLiteral("O'Brien's pound"), 1, 1},
        {44, QStringLiteral("Ten"), 10, 4},
    };
    EXPECT_TRUE(SameList(list, expected));
    EXPECT_TRUE(m_db.FinalizeQuery());
}

TEST_F(CountryCurrencyDbTest, DenominationsThatCannotAllBeReadAreRefused)
{
    QList<_DENOM_ITEM> list;
    {
        LogCapture log;
        EXPECT_FALSE(ReadCountryDenominations(m_db, 44, list));
        EXPECT_TRUE(list.isEmpty());
        EXPECT_TRUE(log.Texts().isEmpty());
    }

    AddDenom(44, QStringLiteral("One"), 1, 1);
    // A NULL name makes row 1 unreadable; event 304 names that row, with the item still zeroed.
    Run(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, NULL, 2, 1)");
    AddDenom(44, QStringLiteral("Five"), 5, 4);
    {
        LogCapture log;
        EXPECT_FALSE(ReadCountryDenominations(m_db, 44, list));
        EXPECT_TRUE(log.Texts().contains(QStringLiteral("[304] c=1, DI={ctryCd=0x0, nm=\"\", amt=0.000000, flgs=0x0}")))
            << log.Texts().join(QLatin1Char('\n')).toStdString();
    }

    Run(u"DELETE FROM `t2` WHERE `f2` IS NULL");
    // Reading now stops at the second row: the list keeps the one row already read, and 303 logs
    // nRR=2 and the code 44 as 0x2c.
    BreakDenominationsAfterFirstRow();
    {
        LogCapture log;
        EXPECT_FALSE(ReadCountryDenominations(m_db, 44, list));
        EXPECT_EQ(list.size(), 1);
        EXPECT_TRUE(log.Texts().contains(QStringLiteral("[303] nRR=2, nCountryCode=0x2c")));
    }

    // With no table or view named t2, the query itself fails, which is logged as 301.
    Run(u"DROP VIEW `t2`");
    {
        LogCapture log;
        EXPECT_FALSE(ReadCountryDenominations(m_db, 44, list));
        EXPECT_TRUE(Logged(log.Texts(), 301));
    }
}

TEST_F(CountryCurrencyDbTest, StoredFormatKeepsTheCallersLimitAndFlags)
{
    _CURRENCY_FOTMAT_RAW stored;
    stored.ctryCd = 48;
    stored.curSym = QStringLiteral("zł");
    stored.posCurFmt = 3;
    stored.negCurFmt = 8;
    stored.decCurSym = QStringLiteral(",");
    stored.curGrpSym = QStringLiteral("\u00A0");
    stored.numFracDig = 3;
    stored.rndAmt = 0.005;
    AddFormat(stored);

    // The constructor argument becomes lmtCntDig, as expected shows. It and flgs are not stored,
    // so reading must leave the caller's values in place.
    _CURRENCY_FOTMAT_RAW f(7);
    f.flgs = 0x20;
    ASSERT_TRUE(ReadCountryFormat(m_db, 48, f));
    _CURRENCY_FOTMAT_RAW expected = stored;
    expected.lmtCntDig = 7;
    expected.flgs = 0x20;
    EXPECT_EQ(f, expected);

    // There is no row for 49: the call returns FALSE, and f keeps the values read before.
    EXPECT_FALSE(ReadCountryFormat(m_db, 49, f));
    EXPECT_EQ(f, expected);
}

// Values a formatter cannot work with, and separators that would make amounts
// read back as other numbers, are refused; the caller's format and the row stay.
TEST_F(CountryCurrencyDbTest, StoredFormatIsChecked)
{
    struct Case {
        const char* name;
        DWORD code;
        const char16_t* sql;
        int event;
    } cases[] = {
        {"country code 0", 0, u"INSERT INTO `t3` VALUES (1, 0, '$', 0, 0, '.', ',', 2, 0.01)", 286},
        {"null symbol", 44, u"INSERT INTO `t3` VALUES (1, 44, NULL, 0, 0, '.', ',', 2, 0.01)", 250},
        {"null group separator", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '.', NULL, 2, 0.01)", 250},
        {"positive pattern 4", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 4, 0, '.', ',', 2, 0.01)", 249},
        {"negative pattern 16", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 16, '.', ',', 2, 0.01)", 249},
        {"negative pattern -1", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, -1, '.', ',', 2, 0.01)", 249},
        {"10 fraction digits", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '.', ',', 10, 0.01)", 249},
        {"negative digits", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '.', ',', -1, 0.01)", 249},
        {"negative step", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '.', ',', 2, -0.5)", 249},
        {"step beyond 64-bit minor units", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '.', ',', 2, 1e300)", 249},
        {"empty decimal symbol", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '', ',', 2, 0.01)", 249},
        {"decimal symbol is the currency symbol", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, '$', ',', 2, 0.01)",
         249},
        {"decimal symbol is the grouping symbol", 44, u"INSERT INTO `t3` VALUES (1, 44, '$', 0, 0, ',', ',', 2, 0.01)",
         249},
    };
    // Each case empties t3 and stores one bad row, then reads into a copy of the built-in 44
    // format so the test can show that a refusal leaves it unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(u"DELETE FROM `t3`");
        Run(QStringView(c.sql));
        _CURRENCY_FOTMAT_RAW f = BuiltInFormat(44, 3);
        const _CURRENCY_FOTMAT_RAW before = f;
        LogCapture log;
        EXPECT_FALSE(ReadCountryFormat(m_db, c.code, f));
        EXPECT_EQ(f, before);
        EXPECT_TRUE(Logged(log.Texts(), c.event)) << log.Texts().join(QLatin1Char('\n')).toStdString();
        // A refused row is only skipped, never removed from the table.
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM `t3`"), 1);
    }
}

TEST_F(CountryCurrencyDbTest, CurrencyFormatFromTheDatabaseThenTheTable)
{
    _CURRENCY_FOTMAT_RAW stored = BuiltInFormat(44, 3);
    stored.curSym = QStringLiteral("GBP");
    AddFormat(stored);

    _CURRENCY_FOTMAT_RAW f;
    // The stored row wins over the built-in table, and the limit passed, 6, is set in the result.
    ASSERT_TRUE(GetCountryCurrencyFormat(m_db, 44, f, 6));
    EXPECT_EQ(f.curSym, QStringLiteral("GBP"));
    EXPECT_EQ(f.lmtCntDig, 6);

    // Country 7 has no stored format, so the built-in one is returned with the limit 2 asked for.
    ASSERT_TRUE(GetCountryCurrencyFormat(m_db, 7, f, 2));
    EXPECT_EQ(f, BuiltInFormat(7, 2));

    // A negative pattern of 99 is refused, so 44 falls back to its built-in format, here with
    // limit 4.
    Run(u"UPDATE `t3` SET `f4`=99 WHERE `f1`=44");
    ASSERT_TRUE(GetCountryCurrencyFormat(m_db, 44, f, 4));
    EXPECT_EQ(f, BuiltInFormat(44, 4));

    // Code 0 is never looked up in the table of stored formats.
    stored.ctryCd = 0;
    AddFormat(stored);
    EXPECT_TRUE(GetCountryCurrencyFormat(m_db, 0, f, 3));
    EXPECT_NE(f.curSym, QStringLiteral("GBP"));

    LogCapture log;
    const _CURRENCY_FOTMAT_RAW before = f;
    // 999 has neither a stored nor a built-in format: the call returns FALSE, f is unchanged, and
    // 247 logs the code 999 as 0x3e7 with the limit.
    EXPECT_FALSE(GetCountryCurrencyFormat(m_db, 999, f, 3));
    EXPECT_EQ(f, before);
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[247] nCountryCode=0x3e7, nCntryUsed=0x0, nCountFieldsLimit=3")));
}

// Only the locale's symbol is read in its normal width: one the user typed
// is the user's choice, full-width forms included.
TEST_F(CountryCurrencyDbTest, AStoredSymbolStaysAsTyped)
{
    // The built-in symbol for 81 is the normal-width yen sign; the stored full-width one must come
    // back unchanged from both readers.
    EXPECT_EQ(BuiltInFormat(81, 3).curSym, QStringLiteral("¥"));
    _CURRENCY_FOTMAT_RAW stored = BuiltInFormat(81, 3);
    stored.curSym = QStringLiteral("￥");
    AddFormat(stored);
    _CURRENCY_FOTMAT_RAW f;
    ASSERT_TRUE(GetCountryCurrencyFormat(m_db, 81, f, 3));
    EXPECT_EQ(f.curSym, QStringLiteral("￥"));
    CCountryCurrency cur;
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 81));
    EXPECT_EQ(cur.GetCurrencyFormat().curSym, QStringLiteral("￥"));
}

TEST_F(CountryCurrencyDbTest, LoadFromTheDatabase)
{
    // The digit limit comes from settings: 5 digits give a maximum count of 99999, and the maximum
    // total is the sum of the amounts, 5 + 1, times that count.
    ASSERT_TRUE(m_settings->WriteDword(QStringLiteral("LimitCountDigits"), 5));
    AddDenom(44, QStringLiteral("Note"), 5, 4);
    AddDenom(44, QStringLiteral("Coin"), 1, 1);
    _CURRENCY_FOTMAT_RAW stored = BuiltInFormat(44, 3);
    stored.curSym = QStringLiteral("GBP");
    AddFormat(stored);

    CCountryCurrency cur;
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 44));
    // Rows keep the stored order, Note before Coin.
    EXPECT_TRUE(SameList(RowsOf(cur), {{44, QStringLiteral("Note"), 5, 4}, {44, QStringLiteral("Coin"), 1, 1}}));
    EXPECT_EQ(cur.GetCurrencyFormat().curSym, QStringLiteral("GBP"));
    EXPECT_EQ(cur.GetCurrencyFormat().lmtCntDig, 5);
    EXPECT_EQ(cur.GetFormatter().GetMaxCount(), 99999.0);
    EXPECT_EQ(cur.GetMaxTotal(), 6.0 * 99999);
    EXPECT_EQ(cur.GetCountryCode(), 44u);
    // A code found as asked is not written back to settings.
    EXPECT_FALSE(m_settings->Exists(QStringLiteral("CntryCode")));
}

TEST_F(CountryCurrencyDbTest, LoadFromTheBuiltInTable)
{
    ASSERT_TRUE(m_settings->WriteDword(QStringLiteral("LimitCountDigits"), 12));  // out of range: 3
    CCountryCurrency cur;
    // Country 7 has nothing stored, so both the list and the format come from the table, with the
    // limit 3 that replaces the out-of-range 12.
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 7));
    EXPECT_TRUE(SameList(RowsOf(cur), BuiltInList(7)));
    EXPECT_EQ(cur.GetCurrencyFormat(), BuiltInFormat(7, 3));
    EXPECT_EQ(cur.GetCountryCode(), 7u);
}

TEST_F(CountryCurrencyDbTest, TruncatedDenominationsFallBackToTheTable)
{
    AddDenom(44, QStringLiteral("First"), 0.01, 1);
    AddDenom(44, QStringLiteral("Second"), 0.02, 1);
    AddDenom(44, QStringLiteral("Third"), 0.05, 1);
    BreakDenominationsAfterFirstRow();

    CCountryCurrency cur;
    LogCapture log;
    // The load still succeeds: after logging 303 it drops the partial list and uses the whole
    // built-in list of 44, not the single row read.
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 44));
    EXPECT_TRUE(Logged(log.Texts(), 303));
    EXPECT_TRUE(SameList(RowsOf(cur), BuiltInList(44)));
}

TEST_F(CountryCurrencyDbTest, BadStoredFormatFallsBackToTheCountrysOwn)
{
    ASSERT_TRUE(m_settings->WriteDword(QStringLiteral("LimitCountDigits"), 4));
    // Patterns 9 and 99 are refused with 249, so the format of 44 is the built-in one with the
    // limit 4 from settings. The formatter built from it shows -1.5 as a minus sign, the pound
    // sign and 1.50.
    Run(u"INSERT INTO `t3` VALUES (1, 44, 'X', 9, 99, '.', ',', 2, 0.01)");
    CCountryCurrency cur;
    LogCapture log;
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 44));
    EXPECT_TRUE(Logged(log.Texts(), 249));
    EXPECT_EQ(cur.GetCurrencyFormat(), BuiltInFormat(44, 4));
    EXPECT_EQ(cur.GetFormatter().FormatAmount(-1.5), QStringLiteral("-\u00A31.50"));
}

// Everything after the fallback is about code 1, its stored format included.
TEST_F(CountryCurrencyDbTest, UnknownCodeBecomesCodeOne)
{
    ASSERT_TRUE(m_settings->WriteDword(QStringLiteral("CntryCode"), 999));
    _CURRENCY_FOTMAT_RAW stored = BuiltInFormat(1, 3);
    stored.curSym = QStringLiteral("US$");
    AddFormat(stored);

    CCountryCurrency cur;
    LogCapture log;
    // For 999 the load logs 241 with cnt=0 and lmt=3 and carries on with code 1; 245 is not
    // logged.
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 999));
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[241] nCountryCode=0x3e7, cnt=0, lmt=3")))
        << log.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Logged(log.Texts(), 245));
    EXPECT_EQ(cur.GetCountryCode(), 1u);
    EXPECT_TRUE(SameList(RowsOf(cur), BuiltInList(1)));
    // The stored format of 1 wins over its built-in one, and the settings are rewritten to 1.
    EXPECT_EQ(cur.GetCurrencyFormat().curSym, QStringLiteral("US$"));
    EXPECT_EQ(m_settings->GetDword(QStringLiteral("CntryCode"), 0), 1u);
}

TEST_F(CountryCurrencyDbTest, CodeZeroIsTheUsersCountry)
{
    // ScopedUserLocale sets a Russian user locale for this test; code 0 resolves to 7, while
    // GetCountryCode keeps 0.
    ScopedUserLocale russia(QStringLiteral("ru_RU.UTF-8"));
    CCountryCurrency cur;
    ASSERT_TRUE(LoadCountryData(m_db, *m_settings, cur, 0));
    EXPECT_EQ(cur.GetCurrentCode(), 7u);
    EXPECT_TRUE(cur.IsUserCountry());
    EXPECT_EQ(cur.GetCountryCode(), 0u);
    EXPECT_TRUE(SameList(RowsOf(cur), BuiltInList(7)));
}

// A country stored in the database that the program does not know: its rows
// are used, but without a format or a locale the load reports failure.
TEST_F(CountryCurrencyDbTest, StoredCountryUnknownToTheTable)
{
    AddDenom(999, QStringLiteral("Shell"), 1, 1);
    CCountryCurrency cur;
    {
        LogCapture log;
        // The stored row is used, yet 247, 245 and 246 are logged, 241 is not, and the load
        // returns FALSE.
        EXPECT_FALSE(LoadCountryData(m_db, *m_settings, cur, 999));
        EXPECT_TRUE(Logged(log.Texts(), 247));
        EXPECT_TRUE(Logged(log.Texts(), 245));
        EXPECT_TRUE(Logged(log.Texts(), 246));
        EXPECT_FALSE(Logged(log.Texts(), 241));
    }
    EXPECT_EQ(cur.GetCurrentCode(), 999u);
    // The format stays the default one with limit 3, and the settings are not written.
    EXPECT_EQ(cur.GetCurrencyFormat(), _CURRENCY_FOTMAT_RAW(3));
    EXPECT_EQ(cur.Rows().size(), 1);
    EXPECT_FALSE(m_settings->Exists(QStringLiteral("CntryCode")));
}

} // namespace
