/*
 * Checks searching the stored count history. A fixture saves five counts, A to E, into a fresh
 * history database. Each test then runs QueryCountHistory with a date range, a last-N limit, a
 * person or an amount filter, and compares the counts returned, newest first, as a string of
 * letters. Other tests check that found counts carry their denomination and petty-cash lines with
 * per-currency formats, that line texts survive storage, and that failures are reported. The last
 * tests check the comparison words, the range texts and rounding to hundredths.
 */
#include "storage/CountHistory.h"

#include "foundation/LogCapture.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryFixtures.h"
#include "storage/HistoryRecords.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include <limits>

using namespace HistoryRecords;

namespace {

// One small history, stored through the save in the local time of Berlin:
//   A Front Desk  2024-03-01 23:59:59  drawer 100.004  one 0.1 coin
//   B night'shift 2024-03-02 00:00:00  drawer 100.006  two 50 notes, petty cash 4.5
//   C Ann         2024-03-03 10:00:00  drawer 10       one 10 note, petty cash in two currencies
//   D Ann         2024-03-04 10:00:00  drawer 9.99     one 10 note: difference -0.01
//   E Bob         2024-03-05 10:00:00  drawer 0        five 1 coins
class CountHistoryQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixing the local zone makes the saved local times convert to the same UTC seconds on any
        // machine; TearDown restores it so later tests are not affected.
        OleDateTime::SetLocalZone(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
        ASSERT_TRUE(m_dir.isValid());
        _DB_INIT_INFO dii = HistoryFixtures::Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
        ASSERT_TRUE(m_db.Create(m_dir.filePath(QStringLiteral("h.db")), dii));

        const OleDateTime added(2024, 2, 1, 9, 0, 0);
        // Counts are saved in list order, so A gets the first id and E the last. The third count's
        // second petty line uses country 44 while the count uses 1, which makes C the
        // mixed-currency count.
        QList<_COUNT_ITEMS_4_PRINT> counts = {
            Count(u"Front Desk"_qs, OleDateTime(2024, 3, 1, 23, 59, 59), 100.004, 1, {Line(0.1, u"Dime"_qs, 1, 1)}),
            Count(u"night'shift"_qs, OleDateTime(2024, 3, 2, 0, 0, 0), 100.006, 1, {Line(50, u"Fifty"_qs, 0, 2)},
                  {Petty(u"Coffee"_qs, 4.5, 1, added, u"Ann"_qs)}),
            Count(u"Ann"_qs, OleDateTime(2024, 3, 3, 10, 0, 0), 10, 1, {Line(10, u"Ten"_qs, 0, 1)},
                  {Petty(u"Tea"_qs, 1, 1, added, u"Ann"_qs), Petty(u"Taxi"_qs, 2, 44, OleDateTime(), u""_qs)}),
            Count(u"Ann"_qs, OleDateTime(2024, 3, 4, 10, 0, 0), 9.99, 1, {Line(10, u"Ten"_qs, 0, 1)}),
            Count(u"Bob"_qs, OleDateTime(2024, 3, 5, 10, 0, 0), 0, 1, {Line(1, u"Dollar"_qs, 1, 5)}),
        };
        // A maximum of 1000 is far above five, so no save trims an earlier count.
        for (_COUNT_ITEMS_4_PRINT& c : counts)
            ASSERT_TRUE(SaveCountToHistory(m_db, c, 1000));
    }
    void TearDown() override { OleDateTime::ResetLocalZone(); }

    // The names of the counts found, as letters A-E.
    static QString Letters(const QList<_COUNT_ITEMS_4_PRINT>& counts)
    {
        QString out;
        for (const _COUNT_ITEMS_4_PRINT& c : counts)
            out += QChar(u'A' + int(c.id) - 1);
        return out;
    }

    // Search type 1 limits the search to a number of newest counts; a limit of 0 returns every
    // count, as the cases below show.
    static _HISTORY_SEARCH_PARAMS LastN(int n)
    {
        _HISTORY_SEARCH_PARAMS s;
        s.srchTp = 1;
        s.lastN = n;
        return s;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
};

TEST_F(CountHistoryQueryTest, SearchesFindTheMatchingCountsNewestFirst)
{
    // Search type 0 selects counts whose time lies between the two dates, both ends included.
    auto range = [](OleDateTime from, OleDateTime to) {
        _HISTORY_SEARCH_PARAMS s;
        s.srchTp = 0;
        s.dtFrom = from;
        s.dtTo = to;
        return s;
    };
    auto by = [](const QString& name) {
        _HISTORY_SEARCH_PARAMS s = LastN(0);
        s.cntdBy = name;
        return s;
    };
    // The member pointer picks which of the four amount filters to set, so one helper covers
    // drawer, total, petty cash and difference; cmp uses the codes 0 to 5 for =, <>, <, <=, > and
    // >=, as checked in ComparisonsAndRanges.
    auto filter = [](_HISTORY_AMOUNT_FILTER _HISTORY_SEARCH_PARAMS::*which, int cmp, double amt) {
        _HISTORY_SEARCH_PARAMS s = LastN(0);
        (s.*which).cmp = cmp;
        (s.*which).amt = amt;
        return s;
    };
    // Totals are A 0.1, B 100, C 10, D 10 and E 5. For the drawer cases, A's 100.004 rounds to
    // 100.00 and B's 100.006 to 100.01, so only A equals 100 and only B exceeds it. For total >
    // 50, the newest-first scan sees E, D and C fail before B passes.
    const struct {
        const char* what;
        _HISTORY_SEARCH_PARAMS srch;
        const char16_t* found;
    } cases[] = {
        {"one day holds 23:59:59, not 00:00:00 of the next",
         range(OleDateTime(2024, 3, 1, 0, 0, 0), OleDateTime(2024, 3, 1, 23, 59, 59)), u"A"},
        {"an invalid range date means all counts", range(OleDateTime(2024, 3, 1, 0, 0, 0), OleDateTime()), u"EDCBA"},
        {"last 0 is every count", LastN(0), u"EDCBA"},
        {"last 3", LastN(3), u"EDC"},
        {"the person ignoring case", by(u"front desk"_qs), u"A"},
        {"a name with an apostrophe", by(u"NIGHT'SHIFT"_qs), u"B"},
        {"drawer = 100 at two decimals", filter(&_HISTORY_SEARCH_PARAMS::srchAmt, 0, 100), u"A"},
        {"drawer > 100", filter(&_HISTORY_SEARCH_PARAMS::srchAmt, 4, 100), u"B"},
        {"total = 0.1 (one 0.1 piece)", filter(&_HISTORY_SEARCH_PARAMS::srchTotCntd, 0, 0.1), u"A"},
        {"three failing counts in a row, then a passing one", filter(&_HISTORY_SEARCH_PARAMS::srchTotCntd, 4, 50), u"B"},
        {"total <= 10 keeps the two counts of exactly 10", filter(&_HISTORY_SEARCH_PARAMS::srchTotCntd, 3, 10), u"EDCA"},
        {"total <> 10", filter(&_HISTORY_SEARCH_PARAMS::srchTotCntd, 1, 10), u"EBA"},
        {"petty cash >= 0 leaves out the mixed currencies", filter(&_HISTORY_SEARCH_PARAMS::srchPttyCsh, 5, 0), u"EDBA"},
        {"petty cash = 4.5", filter(&_HISTORY_SEARCH_PARAMS::srchPttyCsh, 0, 4.5), u"B"},
        {"petty cash <= 4.5 keeps 4.5", filter(&_HISTORY_SEARCH_PARAMS::srchPttyCsh, 3, 4.5), u"EDBA"},
        {"petty cash <> 4.5", filter(&_HISTORY_SEARCH_PARAMS::srchPttyCsh, 1, 4.5), u"EDA"},
        // -0.01 is a cent short, not balanced.
        {"difference = 0", filter(&_HISTORY_SEARCH_PARAMS::srchDiff, 0, 0), u"C"},
        {"difference < 0", filter(&_HISTORY_SEARCH_PARAMS::srchDiff, 2, 0), u"EDB"},
        {"difference <= 0 keeps the balanced count", filter(&_HISTORY_SEARCH_PARAMS::srchDiff, 3, 0), u"EDCB"},
        {"difference <> 0", filter(&_HISTORY_SEARCH_PARAMS::srchDiff, 1, 0), u"EDBA"},
        {"difference = -0.01", filter(&_HISTORY_SEARCH_PARAMS::srchDiff, 0, -0.01), u"D"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        QList<_COUNT_ITEMS_4_PRINT> out;
        // The trailing 3 is the digit limit handed to each petty line's format, as
        // CountsComeWithTheirLinesAndFormats shows with 5.
        EXPECT_TRUE(QueryCountHistory(m_db, tc.srch, out, 3));
        EXPECT_EQ(Letters(out), QString::fromUtf16(tc.found));
    }
}

TEST_F(CountHistoryQueryTest, MixedCurrenciesFailEveryPettyCashFilter)
{
    // Every comparison from 0 to 5 is tried against 0, 1 and 3; 1 is C's first petty line and 3
    // the sum of both its lines, yet C never appears because its lines are in two currencies.
    for (int cmp = 0; cmp <= 5; ++cmp) {
        for (double amt : {0.0, 1.0, 3.0}) {
            _HISTORY_SEARCH_PARAMS s = LastN(0);
            s.srchPttyCsh = {cmp, amt};
            QList<_COUNT_ITEMS_4_PRINT> out;
            ASSERT_TRUE(QueryCountHistory(m_db, s, out, 3));
            EXPECT_FALSE(Letters(out).contains(u'C')) << cmp << " " << amt;
        }
    }
}

TEST_F(CountHistoryQueryTest, CountsComeWithTheirLinesAndFormats)
{
    QList<_COUNT_ITEMS_4_PRINT> out;
    // The digit limit 5 is the value later read back as lmtCntDig of the petty lines.
    ASSERT_TRUE(QueryCountHistory(m_db, LastN(0), out, 5));
    ASSERT_EQ(Letters(out), u"EDCBA"_qs);

    // Results are newest first, so A, the oldest, sits at index 4 and C at index 2.
    const _COUNT_ITEMS_4_PRINT& a = out[4];
    EXPECT_EQ(a.usrNm, u"Front Desk"_qs);
    EXPECT_EQ(a.dtWhen, OleDateTime(2024, 3, 1, 23, 59, 59));
    EXPECT_DOUBLE_EQ(a.drwAmt, 100.004);
    ASSERT_EQ(a.cntCur.size(), 1);
    // Each line is linked back to its count through cntID.
    EXPECT_EQ(a.cntCur[0].cntID, int(a.id));
    EXPECT_EQ(a.cntCur[0].nm, u"Dime"_qs);
    EXPECT_EQ(a.cntCur[0].flgs, 1u);
    EXPECT_EQ(a.cntCur[0].cnt, 1);

    const _COUNT_ITEMS_4_PRINT& c = out[2];
    ASSERT_EQ(c.cntPttyCsh.size(), 2);
    EXPECT_EQ(c.cntPttyCsh[0].nm, u"Tea"_qs);
    EXPECT_EQ(c.cntPttyCsh[0].dtAdd, OleDateTime(2024, 2, 1, 9, 0, 0));
    EXPECT_EQ(c.cntPttyCsh[1].cntID, int(c.id));
    // The taxi line was saved with an invalid date and comes back invalid, not as some fixed date.
    EXPECT_FALSE(c.cntPttyCsh[1].dtAdd.IsValid());
    // Each line carries its own currency's format, with the digit limit given.
    EXPECT_EQ(c.cntPttyCsh[0].cfrLd, 1);
    // cfrLd is 1 for the country-44 line as well, and that line's format is the one of country 44.
    EXPECT_EQ(c.cntPttyCsh[1].cfrLd, 1);
    EXPECT_EQ(c.cntPttyCsh[1].CFR.ctryCd, 44u);
    EXPECT_EQ(c.cntPttyCsh[1].CFR.lmtCntDig, 5);

    // With mixed currencies the totals report mixed and give petty cash and difference as 0.
    const COUNT_TOTALS t = ComputeCountTotals(c);
    EXPECT_TRUE(t.mixed);
    EXPECT_EQ(t.pttyCsh, 0.0);
    EXPECT_EQ(t.diff, 0.0);
}

// Names that begin with what UTF-16 would take for a byte-order mark come
// back from the lines as they were stored.
TEST_F(CountHistoryQueryTest, LineTextsComeBackExactly)
{
    const QString denomination = QChar(0xFEFF) + u"Dime"_qs;
    const QString item = QChar(0xFFFE) + u"Tea"_qs;
    const QString user = QString(QChar(0xFEFF));
    _COUNT_ITEMS_4_PRINT f = Count(u"Fay"_qs, OleDateTime(2024, 3, 6, 10, 0, 0), 0, 1, {Line(0.1, denomination, 1, 1)},
                                   {Petty(item, 1, 1, OleDateTime(2024, 2, 1, 9, 0, 0), user)});
    ASSERT_TRUE(SaveCountToHistory(m_db, f, 1000));

    QList<_COUNT_ITEMS_4_PRINT> out;
    // The new count is dated after every fixture count, so last 1 returns it alone.
    ASSERT_TRUE(QueryCountHistory(m_db, LastN(1), out, 3));
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(out[0].cntCur.size(), 1);
    EXPECT_EQ(out[0].cntCur[0].nm, denomination);
    ASSERT_EQ(out[0].cntPttyCsh.size(), 1);
    EXPECT_EQ(out[0].cntPttyCsh[0].nm, item);
    EXPECT_EQ(out[0].cntPttyCsh[0].usrNm, user);
}

TEST_F(CountHistoryQueryTest, FailuresAreReported)
{
    // An unknown kind of search leaves the caller's list as it was.
    _HISTORY_SEARCH_PARAMS bad = LastN(0);
    bad.srchTp = 2;
    // The list is filled beforehand so the test can see that a rejected search type leaves it
    // untouched.
    QList<_COUNT_ITEMS_4_PRINT> out = {Count(u"keep"_qs, OleDateTime(), 0, 1, {})};
    {
        LogCapture log;
        EXPECT_FALSE(QueryCountHistory(m_db, bad, out, 3));
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].usrNm, u"keep"_qs);
        // The log entry carries the rejected type value after t=.
        EXPECT_TRUE(log.Texts().join(u'\n').contains(u"[305] t=2"_qs));
    }

    // An unknown drawer-amount comparison is not sent to the database as broken SQL.
    _HISTORY_SEARCH_PARAMS badCmp = LastN(0);
    // Comparison code 9 lies outside 0 to 5; unlike the unknown search type, this failure empties
    // the list.
    badCmp.srchAmt = {9, 1.0};
    EXPECT_FALSE(QueryCountHistory(m_db, badCmp, out, 3));
    EXPECT_TRUE(out.isEmpty());

    // Without the petty-cash table the counts still come, with their denomination lines.
    ASSERT_TRUE(m_db.Exec(u"ALTER TABLE `t8` RENAME TO `t8x`"));
    LogCapture log;
    // The call reports failure, yet the counts and their denomination lines are still returned,
    // each with no petty-cash lines.
    EXPECT_FALSE(QueryCountHistory(m_db, LastN(0), out, 3));
    EXPECT_EQ(Letters(out), u"EDCBA"_qs);
    for (const _COUNT_ITEMS_4_PRINT& c : out) {
        EXPECT_EQ(c.cntCur.size(), 1);
        EXPECT_TRUE(c.cntPttyCsh.isEmpty());
    }
    EXPECT_TRUE(log.Texts().join(u'\n').contains(u"[312] "_qs));

    // Without the count table nothing is found.
    ASSERT_TRUE(m_db.Exec(u"ALTER TABLE `t6` RENAME TO `t6x`"));
    // With the count table renamed, the query fails and returns an empty list.
    EXPECT_FALSE(QueryCountHistory(m_db, LastN(0), out, 3));
    EXPECT_TRUE(out.isEmpty());
}

TEST(CountHistorySearchText, ComparisonsAndRanges)
{
    const struct {
        int cmp;
        const char16_t* sql;
        const char16_t* words;
    } cmps[] = {{0, u"=", u"Equal to"},       {1, u"<>", u"Not equal to"},
                {2, u"<", u"Less than"},      {3, u"<=", u"Less than or equal to"},
                {4, u">", u"Greater than"},   {5, u">=", u"Greater than or equal to"},
                {-1, u"", u""},               {6, u"", u""}};
    // Codes outside 0 to 5, here -1 and 6, give empty text for both the SQL operator and the
    // words.
    for (const auto& c : cmps) {
        EXPECT_EQ(GetSqlCompareOperator(c.cmp), QString::fromUtf16(c.sql)) << c.cmp;
        EXPECT_EQ(GetCompareOperatorText(c.cmp, TRUE), QString::fromUtf16(c.words)) << c.cmp;
    }
    // FALSE gives the same words in lower case.
    EXPECT_EQ(GetCompareOperatorText(3, FALSE), u"less than or equal to"_qs);

    // A US locale fixes the short date format, so the range shows month/day/year with the times
    // left out.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    _HISTORY_SEARCH_PARAMS s;
    s.srchTp = 1;
    s.lastN = 25;
    EXPECT_EQ(FormatSearchRangeText(s, us), u"Last 25 counts"_qs);
    s.lastN = 0;
    EXPECT_EQ(FormatSearchRangeText(s, us), u"All counts"_qs);
    s.srchTp = 0;
    s.dtFrom = OleDateTime(2024, 3, 1, 0, 0, 0);
    s.dtTo = OleDateTime(2024, 3, 31, 23, 59, 59);
    EXPECT_EQ(FormatSearchRangeText(s, us), u"[3/1/2024 - 3/31/2024]"_qs);
}

TEST(CountHistorySearchText, HundredthsRoundHalfAwayFromZero)
{
    // Amounts beyond the int64 range clamp to its ends instead of wrapping.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // 0.125 rounds up to 13 and -0.125 down to -13. 9.99 - 10 is not exactly -0.01 as a double,
    // yet still gives -1. NaN gives 0.
    const struct {
        double amount;
        std::int64_t hundredths;
    } cases[] = {{-1.234, -123}, {1.234, 123},   {0.125, 13},    {-0.125, -13}, {9.99 - 10, -1},
                 {0.0, 0},       {1e300, kMax}, {-1e300, kMin}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AmountToHundredths(c.amount), c.hundredths) << c.amount;
}

} // namespace
