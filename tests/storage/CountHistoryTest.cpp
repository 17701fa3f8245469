/*
 * Checks saving, trimming and deleting counts in the history tables. A fixture opens a fresh
 * database file holding only the history tables, seeds counts with plain SQL at chosen second
 * offsets from kBase, and reads the stored dates back oldest first. The tests call
 * SaveCountToHistory with a maximum. They check that the oldest counts by date go with their
 * lines, that saved values and ids come back exactly, and that a refused insert rolls everything
 * back and trims nothing. The rest check TrimHistory, DeleteHistoryCount and GetTableRowCount,
 * including their log entries.
 */
#include "storage/CountHistory.h"

#include "foundation/LogCapture.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryTables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

// Lets googletest print QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Seconds of 2024-01-01 00:00:00 UTC, the date of the first seeded count.
constexpr std::int64_t kBase = 1704067200;

class CountHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The file is created empty and only the history tables are added, so rows can be seeded
        // directly.
        ASSERT_TRUE(m_db.OpenFile(m_dir.filePath(QStringLiteral("h.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(HistoryTables::Create(m_db));
    }

    // Stores counts dated kBase + the given offsets (seconds), in that order,
    // each with two denomination lines and one petty-cash line.
    void Seed(const QList<int>& offsets)
    {
        // One transaction around the inserts lets SQLite commit them together rather than row by
        // row, which matters for the thousand-count seed.
        ASSERT_TRUE(m_db.Exec(u"BEGIN TRANSACTION"));
        for (int off : offsets) {
            int id = 0;
            // The count row holds user, date in UTC seconds, drawer amount and country; the
            // returned id links the two denomination lines and the petty-cash line that follow.
            ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('seed', ?, 0, 1)",
                                  SqlParams().Int(kBase + off), &id));
            ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t7` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (?, 1, 0, 1, 'a'), (?, 2, 0, 1, 'b')",
                                  SqlParams().Int(id).Int(id)));
            // The petty line's date column is NULL, the form in which a saved line with an invalid
            // date is stored.
            ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t8` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`) VALUES (?, 'p', 1, 1, Null, '')",
                                  SqlParams().Int(id)));
        }
        ASSERT_TRUE(m_db.Exec(u"COMMIT TRANSACTION"));
    }

    // Dates (as offsets from kBase) of the stored counts, oldest first.
    QList<long long> StoredOffsets()
    {
        QList<long long> out;
        // Ordering ties by id keeps two counts from the same second in insertion order.
        int r = m_db.Query(u"SELECT `f2` FROM `t6` ORDER BY `f2`, `f0`");
        // Query and NextRow return 1 while a row is available.
        while (r == 1) {
            std::int64_t v = 0;
            m_db.GetColumnInt64(0, v);
            out << v - kBase;
            r = m_db.NextRow();
        }
        // The statement is finalized so it is not left open on the connection.
        m_db.FinalizeQuery();
        return out;
    }

    static _COUNT_ITEMS_4_PRINT MakeCount(int lines, int pettyLines)
    {
        _COUNT_ITEMS_4_PRINT c;
        c.usrNm = QStringLiteral("Front Desk");
        // Dated 100000 s after kBase, later than every seeded offset, so the new count is always
        // the newest and is never trimmed by its own save.
        c.dtWhen = CHistoryDb::SecondsToDate(kBase + 100000);
        c.drwAmt = 200.0;
        c.ctryCd = 1;
        for (int i = 0; i < lines; ++i) {
            _CURRENCY_COUNT_ITEM_4_PRINT l;
            // Line i has value 0.25 × (i + 1) and i + 3 pieces; for example, the second line is
            // 0.5 with 4 pieces.
            l.amt = 0.25 * (i + 1);
            l.nm = QStringLiteral("Coin %1").arg(i);
            l.flgs = 1;
            l.cnt = i + 3;
            c.cntCur << l;
        }
        for (int i = 0; i < pettyLines; ++i) {
            _PETTY_CASH_COUNT_ITEM_4_PRINT p;
            p.nm = QStringLiteral("Item %1").arg(i);
            p.amt = 5.0 + i;
            p.ctryCd = 1;
            p.dtAdd = CHistoryDb::SecondsToDate(kBase + 50000);
            p.usrNm = QStringLiteral("Ann");
            c.cntPttyCsh << p;
        }
        return c;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
};

struct TrimCase {
    int max;
    QList<int> stored;         // offsets of the seeded counts, in insertion order
    QList<long long> keptOld;  // offsets of the old counts left after the save, oldest first
};

TEST_F(CountHistoryTest, SaveTrimsTheOldestCountsByDate)
{
    // With the new count added, max 3 over dates 30, 10 and 20 drops only 10. Max 1 drops every
    // seeded count, and max 4 with three seeded drops none. In the last case max 2 leaves room for
    // just one of the two counts at 50.
    const QList<TrimCase> cases = {
        // The oldest by date goes, not the first stored.
        {3, {30, 10, 20}, {20, 30}},
        {1, {5, 1, 9, 7}, {}},
        {4, {3, 1, 2}, {1, 2, 3}},
        {2, {}, {}},
        // Two counts in the same second compete for the last place: the later stored wins.
        {2, {10, 50, 50, 40}, {50}},
    };
    for (const TrimCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "max=" << tc.max << " stored=" << tc.stored.size());
        // Each case starts from an empty count table.
        ASSERT_TRUE(m_db.Exec(u"DELETE FROM `t6`"));
        Seed(tc.stored);
        // The id of the last seeded count lets the tie case name the two counts at 50, which
        // received lastSeeded - 2 and lastSeeded - 1.
        const long long lastSeeded = HistoryTables::Scalar(m_db, QStringLiteral("SELECT MAX(`f0`) FROM `t6`"));

        _COUNT_ITEMS_4_PRINT c = MakeCount(2, 1);
        ASSERT_TRUE(SaveCountToHistory(m_db, c, tc.max));

        QList<long long> expected = tc.keptOld;
        // The new count at offset 100000 is always kept, after the surviving old counts.
        expected << 100000;
        EXPECT_EQ(StoredOffsets(), expected);
        const long long kept = expected.size();
        // Every kept count, seeded or new, has two denomination lines and one petty-cash line.
        EXPECT_EQ(HistoryTables::Rows(m_db, u"t7"), 2 * kept);
        EXPECT_EQ(HistoryTables::Rows(m_db, u"t8"), kept);
        // No line is left behind by a trimmed count.
        EXPECT_EQ(HistoryTables::Scalar(m_db, QStringLiteral("SELECT COUNT(1) FROM `t7` WHERE `f1` NOT IN (SELECT `f0` FROM `t6`)")), 0);
        EXPECT_EQ(HistoryTables::Scalar(m_db, QStringLiteral("SELECT COUNT(1) FROM `t8` WHERE `f1` NOT IN (SELECT `f0` FROM `t6`)")), 0);
        // Only for the tie case: the later-stored count at 50 stays and the earlier one is gone.
        if (tc.max == 2 && tc.stored.size() == 4) {
            EXPECT_EQ(HistoryTables::Scalar(m_db, QStringLiteral("SELECT COUNT(1) FROM `t6` WHERE `f0`=%1").arg(lastSeeded - 1)), 1);
            EXPECT_EQ(HistoryTables::Scalar(m_db, QStringLiteral("SELECT COUNT(1) FROM `t6` WHERE `f0`=%1").arg(lastSeeded - 2)), 0);
        }
    }
}

TEST_F(CountHistoryTest, SaveAtTheDefaultMaximumKeepsOneThousand)
{
    QList<int> offsets;
    for (int i = 0; i < 1000; ++i)
        offsets << i;
    Seed(offsets);
    _COUNT_ITEMS_4_PRINT c = MakeCount(1, 0);
    // 1000 seeded counts plus the new one exceed the maximum by one, so only offset 0, the oldest,
    // is removed.
    ASSERT_TRUE(SaveCountToHistory(m_db, c, 1000));
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t6"), 1000);
    EXPECT_EQ(StoredOffsets().first(), 1);
}

TEST_F(CountHistoryTest, SavedValuesReadBackExactly)
{
    // Local time is converted to UTC seconds on the way in.
    OleDateTime::SetLocalZone(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    _COUNT_ITEMS_4_PRINT c;
    c.usrNm = QStringLiteral("O'Brien Ж");
    c.dtWhen = OleDateTime(2024, 7, 1, 14, 30, 5);
    c.drwAmt = 1234.5;
    // 0x10001 needs more than 16 bits, so reading it back unchanged shows the full value is
    // stored.
    c.ctryCd = 0x10001;
    _CURRENCY_COUNT_ITEM_4_PRINT line;
    line.amt = 0.5;
    line.nm = QStringLiteral("Half-dollars 'rare'");
    line.flgs = 3;
    line.cnt = 7;
    c.cntCur << line;
    _PETTY_CASH_COUNT_ITEM_4_PRINT petty;
    // Quotes, semicolons and SQL keywords are stored as plain text; the read-back below compares
    // them exactly.
    petty.nm = QStringLiteral("Coffee; DROP TABLE t6; --'");
    // An amount with many decimals shows the value is stored as a double without rounding.
    petty.amt = 10.000000001;
    petty.ctryCd = 7;
    petty.usrNm = QStringLiteral("Łucja");
    c.cntPttyCsh << petty;  // its date is invalid
    const BOOL saved = SaveCountToHistory(m_db, c, 1000);
    // The zone is reset before the ASSERT so a failed save does not leave Berlin set for later
    // tests.
    OleDateTime::ResetLocalZone();
    ASSERT_TRUE(saved);

    // The save writes the new row ids into the record and links each line to the count.
    ASSERT_NE(c.id, 0u);
    EXPECT_EQ(c.cntCur[0].cntID, int(c.id));
    EXPECT_NE(c.cntCur[0].id, 0);
    EXPECT_EQ(c.cntPttyCsh[0].cntID, int(c.id));
    EXPECT_NE(c.cntPttyCsh[0].id, 0);

    ASSERT_EQ(m_db.Query(u"SELECT `f1`, `f2`, `f3`, `f4` FROM `t6` WHERE `f0`=?", SqlParams().Int(c.id)), 1);
    QString s;
    std::int64_t when = 0;
    double d = 0;
    int n = 0;
    m_db.GetColumnText(0, s);
    m_db.GetColumnInt64(1, when);
    m_db.GetColumnDouble(2, d);
    m_db.GetColumnInt(3, n);
    EXPECT_EQ(s, c.usrNm);
    EXPECT_EQ(when, 1719837005);  // 2024-07-01 12:30:05 UTC
    EXPECT_EQ(d, 1234.5);
    EXPECT_EQ(n, 0x10001);

    ASSERT_EQ(m_db.Query(u"SELECT `f1`, `f2`, `f3`, `f4`, `f5` FROM `t7` WHERE `f0`=?", SqlParams().Int(c.cntCur[0].id)), 1);
    m_db.GetColumnInt(0, n);
    EXPECT_EQ(n, int(c.id));
    m_db.GetColumnDouble(1, d);
    EXPECT_EQ(d, 0.5);
    m_db.GetColumnInt(2, n);
    EXPECT_EQ(n, 3);
    m_db.GetColumnInt(3, n);
    EXPECT_EQ(n, 7);
    m_db.GetColumnText(4, s);
    EXPECT_EQ(s, line.nm);

    ASSERT_EQ(m_db.Query(u"SELECT `f2`, `f3`, `f4`, `f5` IS NULL, `f6` FROM `t8` WHERE `f0`=?",
                         SqlParams().Int(c.cntPttyCsh[0].id)),
              1);
    m_db.GetColumnText(0, s);
    EXPECT_EQ(s, petty.nm);
    m_db.GetColumnDouble(1, d);
    EXPECT_EQ(d, 10.000000001);
    m_db.GetColumnInt(2, n);
    EXPECT_EQ(n, 7);
    m_db.GetColumnInt(3, n);
    // f5 IS NULL yields 1, so the invalid date of the petty line was stored as NULL.
    EXPECT_EQ(n, 1);
    m_db.GetColumnText(4, s);
    EXPECT_EQ(s, petty.usrNm);
    m_db.FinalizeQuery();
}

TEST_F(CountHistoryTest, CountWithoutDenominationLinesIsStored)
{
    // A count with only petty cash, and one with no lines at all, are still stored.
    _COUNT_ITEMS_4_PRINT c = MakeCount(0, 1);
    ASSERT_TRUE(SaveCountToHistory(m_db, c, 1000));
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t6"), 1);
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t8"), 1);

    _COUNT_ITEMS_4_PRINT bare = MakeCount(0, 0);
    ASSERT_TRUE(SaveCountToHistory(m_db, bare, 1000));
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t6"), 2);
}

TEST_F(CountHistoryTest, FailedInsertLeavesNothingAndTrimsNothing)
{
    struct FailCase {
        const char16_t* table;
        const char16_t* column;
        int failEvent;
    };
    // A trigger refuses one row of the table; each save runs at the maximum,
    // so a trim would have dropped the oldest count.
    const FailCase cases[] = {
        {u"t6", u"f1", 367},
        {u"t7", u"f5", 369},
        {u"t8", u"f2", 374},
    };
    // Three seeded counts at maximum 3 mean any successful save would trim offset 1.
    Seed({1, 2, 3});
    for (const FailCase& fc : cases) {
        SCOPED_TRACE(QString::fromUtf16(fc.table).toStdString());
        // The trigger aborts the insert of the one row whose chosen text column is 'boom', so the
        // failure falls on the count row, the second denomination line or the second petty line.
        ASSERT_TRUE(m_db.Exec(FormatString(u"CREATE TRIGGER `boom` BEFORE INSERT ON `%s` WHEN NEW.`%s`='boom' "
                                           u"BEGIN SELECT RAISE(ABORT, 'injected'); END",
                                           fc.table, fc.column)));
        _COUNT_ITEMS_4_PRINT c = MakeCount(3, 2);
        if (QStringView(fc.table) == u"t6")
            c.usrNm = QStringLiteral("boom");
        else if (QStringView(fc.table) == u"t7")
            c.cntCur[1].nm = QStringLiteral("boom");
        else
            c.cntPttyCsh[1].nm = QStringLiteral("boom");

        LogCapture log;
        // After the failed save there is no open transaction, the three old counts keep their six
        // lines and three petty lines, and the record holds no ids.
        EXPECT_FALSE(SaveCountToHistory(m_db, c, 3));
        EXPECT_FALSE(m_db.InTransaction());
        EXPECT_EQ(StoredOffsets(), (QList<long long>{1, 2, 3}));
        EXPECT_EQ(HistoryTables::Rows(m_db, u"t7"), 6);
        EXPECT_EQ(HistoryTables::Rows(m_db, u"t8"), 3);
        // The record names no row that a later count may receive.
        EXPECT_EQ(c.id, 0u);
        for (const auto& l : c.cntCur)
            EXPECT_EQ(l.id + l.cntID, 0);
        for (const auto& l : c.cntPttyCsh)
            EXPECT_EQ(l.id + l.cntID, 0);
        // Exactly one log entry carries the case's event number.
        const QString prefix = FormatString(u"[%d] ", fc.failEvent);
        EXPECT_TRUE(log.Texts().filter(prefix).size() == 1) << log.Texts().join(u'\n').toStdString();
        // When a line insert failed, an extra [371] entry records two flags whose values depend on
        // which table refused the row.
        if (fc.failEvent != 367) {
            EXPECT_EQ(log.Texts().filter(QStringLiteral("[371] ")).value(0),
                      fc.failEvent == 369 ? QStringLiteral("[371] bCnts=0, bPCI=1") : QStringLiteral("[371] bCnts=1, bPCI=0"));
        }
        // Dropping the trigger lets the next case install its own under the same name.
        ASSERT_TRUE(m_db.Exec(u"DROP TRIGGER `boom`"));
    }

    // The same count goes in once nothing refuses it.
    _COUNT_ITEMS_4_PRINT c = MakeCount(3, 2);
    ASSERT_TRUE(SaveCountToHistory(m_db, c, 3));
    // Now the save succeeds and trims the oldest seeded count, offset 1.
    EXPECT_EQ(StoredOffsets(), (QList<long long>{2, 3, 100000}));
}

TEST_F(CountHistoryTest, TrimHistoryArguments)
{
    // Dates 4, 2, 3 and 1 are seeded out of order, so trimming has to go by date.
    Seed({4, 2, 3, 1});
    EXPECT_FALSE(TrimHistory(m_db, -1, 4));
    EXPECT_FALSE(TrimHistory(m_db, 4, 4));
    EXPECT_FALSE(TrimHistory(m_db, 5, -1));
    // The three rejected calls leave all four counts.
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t6"), 4);
    EXPECT_TRUE(TrimHistory(m_db, 2, -1));
    // Keeping two leaves the newest by date, 3 and 4.
    EXPECT_EQ(StoredOffsets(), (QList<long long>{3, 4}));
    EXPECT_TRUE(TrimHistory(m_db, 0, 2));
    // Keeping zero removes every count along with its denomination lines.
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t6"), 0);
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t7"), 0);
}

TEST_F(CountHistoryTest, DeleteHistoryCountTakesItsLines)
{
    Seed({1, 2});
    // Id 1 is the count seeded first, at offset 1; its two denomination lines and its petty line
    // go with it.
    EXPECT_TRUE(DeleteHistoryCount(m_db, 1));
    EXPECT_EQ(StoredOffsets(), (QList<long long>{2}));
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t7"), 2);
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t8"), 1);
    // Deleting an id that no longer exists still returns TRUE.
    EXPECT_TRUE(DeleteHistoryCount(m_db, 1));

    ASSERT_TRUE(m_db.Exec(u"DROP TABLE `t7`"));
    ASSERT_TRUE(m_db.Exec(u"DROP TABLE `t8`"));
    ASSERT_TRUE(m_db.Exec(u"DROP TABLE `t6`"));
    LogCapture log;
    // With the tables gone the prepare fails, and the log entry names the result, the id and the
    // reason.
    EXPECT_FALSE(DeleteHistoryCount(m_db, 2));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[657] r=2, id=2, desc=DB prepare failed")).size(), 1)
        << log.Texts().join(u'\n').toStdString();
}

TEST_F(CountHistoryTest, TableRowCount)
{
    EXPECT_EQ(m_db.GetTableRowCount(u"t6"), 0);
    Seed({1, 2, 3});
    EXPECT_EQ(m_db.GetTableRowCount(u"t6"), 3);
    LogCapture log;
    // An unknown table gives -1 and one log entry naming the table.
    EXPECT_EQ(m_db.GetTableRowCount(u"nope"), -1);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[351] nm=\"nope\", nRR=2")).size(), 1);
    EXPECT_FALSE(m_db.Query(u"SELECT 1") == 2);  // no statement was left open
}

} // namespace
