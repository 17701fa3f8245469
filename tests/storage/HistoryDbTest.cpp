/*
 * Tests the history database wrapper around SQLite: opening and reopening files, running
 * statements with and without bound values, stepping and finalizing queries, reading columns by
 * index or by name, and reporting errors both as text and as coded event-log entries. Each fixture
 * test gets a fresh read-write file in its own temporary directory. EventWatch checks the event
 * log only for entries added since it was made, so each test sees just the codes its own calls
 * logged. Other tests check the pieces the database layer uses: whole-second UTC date conversion,
 * locale-independent SQL formatting, the case-insensitive collation, reserved-id skipping and the
 * value key.
 */
#include "storage/HistoryDb.h"

#include "foundation/EventLog.h"
#include "foundation/EventStore.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <clocale>
#include <climits>
#include <sqlite3.h>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Sees what the event log wrote since it was made (or last asked), by the
// site code at the head of an entry's text.
class EventWatch {
public:
    // The log's current size becomes the starting offset, so entries written before the watch
    // existed are never matched.
    EventWatch() : m_offset(QFileInfo(Path()).size()) {}

    // Reads only the bytes appended since the last call and moves the offset past them even when
    // the code is absent, so a later call cannot match the same entry twice. It returns false if
    // the log cannot be opened or the seek fails.
    bool Logged(int code)
    {
        QFile f(Path());
        if (!f.open(QIODevice::ReadOnly) || !f.seek(m_offset))
            return false;
        const QByteArray added = f.readAll();
        m_offset += added.size();
        // Matches "[code] " with the trailing blank, so code 25 does not match an entry for 259.
        return added.contains(QStringLiteral("[%1] ").arg(code).toUtf8());
    }

private:
    static QString Path() { return gEventLog.Store()->Path(); }
    // Byte position in the log file up to which entries have already been examined.
    qint64 m_offset;
};

// Members are destroyed in reverse order of declaration, so m_db goes before m_dir removes the
// temporary directory holding its file.
class HistoryDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Kept so tests can reopen the same file or open it from a second connection.
        m_path = m_dir.filePath(QStringLiteral("history.db"));
        QString error;
        // SQLITE_OPEN_CREATE makes the file on the first open; any failure message is shown with
        // the assertion.
        ASSERT_TRUE(m_db.OpenFile(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error)) << error.toStdString();
    }

    // A fatal assertion inside a helper returns only from the helper, so the calling test goes on
    // after a failed statement.
    void Run(QStringView sql)
    {
        QString error;
        ASSERT_TRUE(m_db.Exec(sql, nullptr, &error)) << error.toStdString();
    }

    // Query returns 1 when a row is ready, so n stays -1 when the count cannot be read. Finalizing
    // releases the statement before the next query.
    int CountRows(QStringView table)
    {
        int n = -1;
        if (m_db.Query(CHistoryDb::FormatSql(u"SELECT COUNT(1) FROM `%s`", table)) == 1)
            m_db.GetColumnInt(0, n);
        m_db.FinalizeQuery();
        return n;
    }

    QTemporaryDir m_dir;
    QString m_path;
    CHistoryDb m_db;
};

TEST_F(HistoryDbTest, OpenSetsForeignKeysAndReopensCleanly)
{
    Run(u"CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256))");
    Run(u"CREATE TABLE `t7` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, "
        u"`f1` INTEGER NOT NULL REFERENCES `t6`(`f0`) ON DELETE CASCADE)");
    int id = 0;
    // The first row in a fresh AUTOINCREMENT table gets id 1, which the next insert uses as its
    // reference.
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t6` (`f1`) VALUES ('a')", &id));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t7` (`f1`) VALUES (1)", &id));
    // No row 99 exists in t6, so the foreign key refuses this insert.
    EXPECT_FALSE(m_db.Exec(u"INSERT INTO `t7` (`f1`) VALUES (99)"));

    // Reopening closes the old connection; the keys are on for the new one too.
    ASSERT_TRUE(m_db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    QString path;
    ASSERT_TRUE(m_db.GetPath(path));
    EXPECT_EQ(path, m_path);
    int changes = -1;
    // Deleting the parent cascades to the t7 row. The one reported change is the direct delete,
    // and the empty t7 proves that keys are enforced on the reopened connection.
    ASSERT_TRUE(m_db.ExecCount(u"DELETE FROM `t6` WHERE `f0`=1", &changes));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(CountRows(u"t7"), 0);
    EXPECT_TRUE(m_db.Vacuum());
}

TEST_F(HistoryDbTest, FailedOpenLeavesNothingOpen)
{
    EventWatch events;
    QString error;
    // Cleared first so that the operating-system code seen in the error comes from this open
    // alone.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(m_db.OpenFile(m_dir.filePath(QStringLiteral("missing.db")), SQLITE_OPEN_READWRITE, &error));
    EXPECT_FALSE(m_db.IsOpen());
    QString path;
    EXPECT_FALSE(m_db.GetPath(path));
    // CANTOPEN, with the operating system's "file not found" as the last error.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Failed to open database: sql(14:14:2) "))) << error.toStdString();
    EXPECT_TRUE(events.Logged(259));
    // With no connection left there is no SQLite message to describe.
    EXPECT_EQ(m_db.ErrorDescription(), QStringLiteral("<pDb=Null>"));

    // A lone high surrogate has no UTF-8 form, so the open fails before SQLite is called.
    const QString lone = m_dir.filePath(QStringLiteral("bad")) + QChar(0xD800);
    EXPECT_FALSE(m_db.OpenFile(lone, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot convert database file name to UTF-8"));
}

TEST_F(HistoryDbTest, UriLikeRelativePathIsAPlainFile)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    CHistoryDb db;
    // Opened relative to the temporary directory; if the text were read as a URI the data would
    // stay in memory and no file would appear.
    const bool opened = db.OpenFile(QStringLiteral("file:x.db?mode=memory"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const bool wrote = opened && db.Exec(u"CREATE TABLE a (x)");
    db.Close();
    // The working directory is restored before any expectation runs, so later tests never inherit
    // it.
    QDir::setCurrent(previous);
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("file:x.db?mode=memory"))));
}

TEST_F(HistoryDbTest, BoundValuesKeepQuotesUnicodeAndPrecision)
{
    Run(u"CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` REAL, "
        u"`f3` INTEGER, `f4` INTEGER, `f5` BLOB)");
    // Pasted into SQL this text would end the statement. Bound as a value, it is stored byte for
    // byte.
    const QString tricky = QStringLiteral("O'Brien'); DROP TABLE `t5`; -- \"x\"");
    const QString unicode = QStringLiteral("Ёлка Gruß 日本 \U0001F600");
    // The explicit length 4 keeps the embedded zero byte and everything after it.
    const QByteArray bytes("\x00\x01'\xff", 4);
    const double amount = 1234.123456789;
    // 2^40 is outside the 32-bit range, so it checks the 64-bit bind and reader.
    const std::int64_t big = std::int64_t(1) << 40;

    const QStringView insert = u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (?, ?, ?, ?, ?)";
    int id = 0;
    // Values are bound in chain order to the five placeholders, and Null() leaves f4 as SQL NULL.
    ASSERT_TRUE(m_db.Exec(insert, SqlParams().Text(tricky).Double(amount).Int(big).Null().Blob(bytes), &id));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(m_db.Exec(insert, SqlParams().Text(unicode).Double(-0.000000001).Int(-1).Int(7).Blob(QByteArray()), &id));
    // A null QString is bound as an empty text, not as NULL, as the typeof check below shows.
    ASSERT_TRUE(m_db.Exec(insert, SqlParams().Text(QString()).Null().Null().Null().Null(), &id));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(CountRows(u"t5"), 3);

    QString text;
    double d = 0;
    std::int64_t n = 0;
    QByteArray blob;
    ASSERT_EQ(m_db.Query(u"SELECT * FROM `t5` WHERE `f1`=?", SqlParams().Text(tricky)), 1);
    EXPECT_TRUE(m_db.GetColumnText(1, text));
    EXPECT_EQ(text, tricky);
    EXPECT_TRUE(m_db.GetColumnDouble(2, d));
    // Exact equality holds because REAL is stored as an 8-byte double.
    EXPECT_EQ(d, amount);
    EXPECT_TRUE(m_db.GetColumnInt64(3, n));
    EXPECT_EQ(n, big);
    EXPECT_TRUE(m_db.GetColumnBlob(5, blob));
    EXPECT_EQ(blob, bytes);

    // The parameter list is gone before the later rows are stepped to.
    ASSERT_EQ(m_db.Query(u"SELECT `f1`, typeof(`f1`), typeof(`f5`) FROM `t5` WHERE `f0`>? ORDER BY `f0`",
                         SqlParams().Int(1)),
              1);
    // WHERE f0>1 yields rows 2 and 3. Row 2's empty blob still reports typeof "blob".
    EXPECT_TRUE(m_db.GetColumnText(0, text));
    EXPECT_EQ(text, unicode);
    EXPECT_TRUE(m_db.GetColumnText(2, text));
    EXPECT_EQ(text, QStringLiteral("blob"));
    ASSERT_EQ(m_db.NextRow(), 1);
    EXPECT_TRUE(m_db.GetColumnText(0, text));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(m_db.GetColumnText(1, text));
    EXPECT_EQ(text, QStringLiteral("text"));  // an empty text, not NULL
    EXPECT_EQ(m_db.NextRow(), 0);
    EXPECT_TRUE(m_db.FinalizeQuery());
}

// A text may begin with what UTF-16 input would take for a byte-order mark;
// it is stored and read as it is. Files whose texts went in as UTF-16 read
// the same.
TEST_F(HistoryDbTest, TextsKeepALeadingByteOrderMarkAndOldFilesReadTheSame)
{
    const QString marks[] = {
        QChar(0xFEFF) + QStringLiteral("Front Desk"),
        QChar(0xFFFE) + QStringLiteral("Front Desk"),
        QString(QChar(0xFEFF)),
    };
    // Each text is bound as a value and read back unchanged, with no mark stripped and no byte
    // order flipped.
    Run(u"CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY, `f1` VARCHAR(256))");
    for (const QString& t : marks)
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t4` (`f1`) VALUES (?)", SqlParams().Text(t)));
    ASSERT_EQ(m_db.Query(u"SELECT `f1` FROM `t4` ORDER BY `f0`"), 1);
    for (const QString& t : marks) {
        QString back;
        EXPECT_TRUE(m_db.GetColumnText(0, back));
        EXPECT_EQ(back, t);
        m_db.NextRow();
    }
    // The 0xFFFE-led text is found by an equality match, so lookups and reads agree.
    ASSERT_EQ(m_db.Query(u"SELECT count(*) FROM `t4` WHERE `f1`=?", SqlParams().Text(marks[1])), 1);
    int n = 0;
    EXPECT_TRUE(m_db.GetColumnInt(0, n));
    EXPECT_EQ(n, 1);
    m_db.FinalizeQuery();

    // Written as earlier versions did: UTF-16 text into a UTF-8 file, and a
    // file in UTF-16 for good measure.
    const QString texts[] = {QStringLiteral("O'Brien"), QStringLiteral(u"Żółć € 𝄞"), QStringLiteral(u"Ёлка"), QString()};
    // A raw SQLite handle builds the file directly, skipping the wrapper, so only reading goes
    // through CHistoryDb.
    for (const char* encoding : {"UTF-8", "UTF-16le"}) {
        SCOPED_TRACE(encoding);
        const QString path = m_dir.filePath(QStringLiteral("old-%1.db").arg(QLatin1String(encoding)));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const QByteArray setup = QByteArray("PRAGMA encoding='") + encoding + "'; CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY, `f1` VARCHAR(256))";
        ASSERT_EQ(sqlite3_exec(raw, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        for (const QString& t : texts) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare16_v2(raw, u"INSERT INTO `t4` (`f1`) VALUES (?)", -1, &st, nullptr), SQLITE_OK);
            // SQLite binds NULL for a null pointer, so the empty text gets a pointer to an empty
            // literal. The length is in bytes, two per UTF-16 unit.
            sqlite3_bind_text16(st, 1, t.isEmpty() ? static_cast<const void*>(u"") : t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        sqlite3_close(raw);

        CHistoryDb old;
        ASSERT_TRUE(old.OpenFile(path, SQLITE_OPEN_READWRITE, nullptr));
        ASSERT_EQ(old.Query(u"SELECT `f1` FROM `t4` ORDER BY `f0`"), 1);
        for (const QString& t : texts) {
            // The "stale" preset shows the reader overwrites its output, including with an empty
            // text.
            QString back = QStringLiteral("stale");
            EXPECT_TRUE(old.GetColumnText(0, back));
            EXPECT_EQ(back, t);
            old.NextRow();
        }
        ASSERT_EQ(old.Query(u"SELECT count(*) FROM `t4` WHERE `f1`=?", SqlParams().Text(texts[1])), 1);
        EXPECT_TRUE(old.GetColumnInt(0, n));
        EXPECT_EQ(n, 1);
    }
}

TEST_F(HistoryDbTest, ValuesMustMatchTheParameters)
{
    EventWatch events;
    Run(u"CREATE TABLE a (x, y)");
    QString error;
    // One value for two placeholders is refused before stepping, and event 269 is logged.
    EXPECT_FALSE(m_db.Exec(u"INSERT INTO a VALUES (?, ?)", SqlParams().Text(u"only one"), nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("DB bind failed: 1 values for 2 parameters"));
    EXPECT_TRUE(events.Logged(269));
    // A null parameter list counts as no values, so placeholders still make the statement fail.
    EXPECT_FALSE(m_db.Exec(u"INSERT INTO a VALUES (?, ?)", nullptr, &error));
    // Query reports errors as 2, apart from 1 for a row and 0 for none.
    EXPECT_EQ(m_db.Query(u"SELECT * FROM a WHERE x=?", SqlParams(), &error), 2);
    EXPECT_EQ(error, QStringLiteral("DB bind failed: 0 values for 1 parameters"));
    // Neither failed insert left a row behind.
    EXPECT_EQ(CountRows(u"a"), 0);
}

TEST_F(HistoryDbTest, SqlTextWithEscapedValues)
{
    struct Case {
        QString in, escaped;
    } cases[] = {
        {QStringLiteral("O'Brien"), QStringLiteral("O''Brien")},
        {QString(), QString()},
        {QStringLiteral("''"), QStringLiteral("''''")},
        {QStringLiteral("Д'Артаньян"), QStringLiteral("Д''Артаньян")},
    };
    Run(u"CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256))");
    for (const Case& c : cases) {
        EXPECT_EQ(SqlEscape(c.in), c.escaped);
        // Escaped text is pasted inside quotes, so doubled apostrophes read back as single ones.
        const QString sql = CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`) VALUES ('%s')", u"t4", u"f1", SqlEscape(c.in));
        int id = 0;
        ASSERT_TRUE(m_db.Exec(sql, &id)) << sql.toStdString();
        ASSERT_EQ(m_db.Query(CHistoryDb::FormatSql(u"SELECT `f1` FROM `t4` WHERE `f0`=%d", id)), 1);
        QString back;
        EXPECT_TRUE(m_db.GetColumnText(0, back));
        EXPECT_EQ(back, c.in);
    }
    // The length counts input characters: the first 3 are "a'b", and the quote among them is
    // doubled.
    EXPECT_EQ(SqlEscape(u"a'b'c", 3), QStringLiteral("a''b"));
    EXPECT_EQ(SqlEscape(u"a'b'c", -1), QStringLiteral("a''b''c"));
    // A null pointer with length -1 gives an empty result instead of reading memory.
    EXPECT_EQ(SqlEscape(nullptr, -1), QString());
}

TEST_F(HistoryDbTest, QueryStatementLifecycle)
{
    Run(u"CREATE TABLE a (x)");
    Run(u"INSERT INTO a VALUES (1), (2)");

    // No row: the statement stays open, so its columns are still known.
    EXPECT_EQ(m_db.Query(u"SELECT x FROM a WHERE x > 5"), 0);
    // The column name is looked up without regard to case, and it works even though no row was
    // returned.
    EXPECT_EQ(m_db.GetColumnIndex(u"X"), 0);
    // A second query finalizes the first itself.
    ASSERT_EQ(m_db.Query(u"SELECT x FROM a ORDER BY x"), 1);
    EXPECT_EQ(m_db.NextRow(), 1);
    EXPECT_EQ(m_db.NextRow(), 0);
    // Past the end it stays at the end instead of starting over.
    EXPECT_EQ(m_db.NextRow(), 0);
    EXPECT_TRUE(m_db.FinalizeQuery());
    // A second finalize with nothing open still succeeds.
    EXPECT_TRUE(m_db.FinalizeQuery());

    QString error;
    EXPECT_EQ(m_db.NextRow(&error), 2);
    EXPECT_EQ(error, QStringLiteral("No open query"));
    int n = 5;
    // On failure the output is reset to 0, so the preset 5 cannot be mistaken for a value.
    EXPECT_FALSE(m_db.GetColumnInt(0, n, &error));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(error, QStringLiteral("No open query"));

    // Empty SQL gives SQLite no statement to prepare.
    EXPECT_EQ(m_db.Query(u"", &error), 2);
    EXPECT_TRUE(error.startsWith(QStringLiteral("DB prepare failed: "))) << error.toStdString();
    // Exec is meant for statements that return no rows, so a SELECT fails at the step.
    EXPECT_FALSE(m_db.Exec(u"SELECT x FROM a", nullptr, &error));  // returns rows
    EXPECT_TRUE(error.startsWith(QStringLiteral("DB step failed: "))) << error.toStdString();
}

TEST_F(HistoryDbTest, ColumnReadersAndNullValues)
{
    EventWatch events;
    // Columns 0 to 5 hold NULL, an empty text, a text with leading digits, a real, a plain text
    // and one day in seconds.
    ASSERT_EQ(m_db.Query(u"SELECT NULL, '', '12abc', 3.75, 'text', 86400"), 1);
    QString text = QStringLiteral("stale");
    QString error;
    int n = -1;
    double d = -1;
    OleDateTime date = OleDateTime(2000, 1, 1, 0, 0, 0);

    // NULL is refused as text and the output cleared, yet it is accepted as 0 by the integer
    // reader and as an invalid date by the date reader.
    EXPECT_FALSE(m_db.GetColumnText(0, text, &error));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("DB column_text16 error: sql("))) << error.toStdString();
    EXPECT_TRUE(m_db.GetColumnInt(0, n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(m_db.GetColumnDate(0, date));
    EXPECT_EQ(date.GetStatus(), OleDateTime::invalid);

    EXPECT_TRUE(m_db.GetColumnText(1, text));
    EXPECT_EQ(text, QString());
    // "12abc" reads as 12 because SQLite's conversion keeps the leading digits. Likewise 3.75
    // reads as the integer 3.
    EXPECT_TRUE(m_db.GetColumnInt(2, n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(m_db.GetColumnDouble(3, d));
    EXPECT_EQ(d, 3.75);
    EXPECT_TRUE(m_db.GetColumnInt(3, n));
    EXPECT_EQ(n, 3);

    date = OleDateTime(2000, 1, 1, 0, 0, 0);
    // A text cannot be a date. The reader fails, marks the date invalid and logs event 337.
    EXPECT_FALSE(m_db.GetColumnDate(4, date, &error));
    EXPECT_EQ(error, QStringLiteral("Wrong data type for column '4'"));
    EXPECT_EQ(date.GetStatus(), OleDateTime::invalid);
    EXPECT_TRUE(events.Logged(337));
    // 86400 seconds past the epoch is 1970-01-02 at midnight.
    EXPECT_TRUE(m_db.GetColumnDate(5, date));
    EXPECT_EQ(date, OleDateTime(1970, 1, 2, 0, 0, 0));

    // Indexes 6 and -1 fall outside the six columns, so both reads fail.
    EXPECT_FALSE(m_db.GetColumnInt(6, n, &error));
    EXPECT_FALSE(m_db.GetColumnText(-1, text, &error));
}

TEST_F(HistoryDbTest, ReadersByName)
{
    EventWatch events;
    Run(u"CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY, `f1` VARCHAR(256), `f2` INTEGER, `f3` REAL)");
    Run(u"INSERT INTO `t6` VALUES (7, 'Front Desk', 0, 100.5)");
    // The Cyrillic alias tests case-insensitive name lookup outside ASCII.
    ASSERT_EQ(m_db.Query(u"SELECT `f0`, `f1` AS `Имя`, `f2`, `f3` FROM `t6`"), 1);

    QString text;
    int n = 0;
    std::int64_t n64 = 0;
    double d = 0;
    OleDateTime date;
    EXPECT_TRUE(m_db.GetColumnIntByName(u"F0", n));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(m_db.GetColumnTextByName(u"иМЯ", text));
    EXPECT_EQ(text, QStringLiteral("Front Desk"));
    EXPECT_TRUE(m_db.GetColumnInt64ByName(u"f0", n64));
    EXPECT_EQ(n64, 7);
    EXPECT_TRUE(m_db.GetColumnDoubleByName(u"F3", d));
    EXPECT_EQ(d, 100.5);
    // The stored 0 reads as a date at the epoch itself.
    EXPECT_TRUE(m_db.GetColumnDateByName(u"f2", date));
    EXPECT_EQ(date, OleDateTime(1970, 1, 1, 0, 0, 0));

    QString error;
    text = QStringLiteral("stale");
    n = 5;
    date = OleDateTime(2000, 1, 1, 0, 0, 0);
    EXPECT_FALSE(m_db.GetColumnTextByName(u"x", text, &error));
    EXPECT_EQ(error, QStringLiteral("DB no such columm: 'x'"));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(events.Logged(282));
    // Failed reads by name reset their outputs, just as the index readers do.
    EXPECT_FALSE(m_db.GetColumnIntByName(u"f9", n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(m_db.GetColumnDateByName(u"f9", date));
    EXPECT_EQ(date.GetStatus(), OleDateTime::invalid);

    m_db.FinalizeQuery();
    // Once the query is finalized, name lookup has no statement to search.
    EXPECT_EQ(m_db.GetColumnIndex(u"f0", &error), -1);
    EXPECT_EQ(error, QStringLiteral("No query"));
}

TEST_F(HistoryDbTest, ErrorDescriptionOfFailingStatements)
{
    EventWatch events;
    Run(u"CREATE TABLE p (id INTEGER PRIMARY KEY)");
    Run(u"CREATE TABLE c (pid INTEGER REFERENCES p(id))");
    QString error;

    // Set beforehand to show that a failing Exec leaves the operating-system last error as it was.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(m_db.Exec(u"INSERT INTO missing VALUES (1)", nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("DB prepare failed: sql(1:1:5) no such table: missing"));
    EXPECT_TRUE(events.Logged(266));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // Extended result codes are on: both codes are 787, the foreign-key kind of constraint 19.
    int lastId = 42;
    EXPECT_FALSE(m_db.Exec(u"INSERT INTO c VALUES (9)", &lastId, &error));
    EXPECT_EQ(error, QStringLiteral("DB step failed: sql(787:787:5) FOREIGN KEY constraint failed"));
    // The out id keeps its old value when the insert fails.
    EXPECT_EQ(lastId, 42);
    EXPECT_TRUE(events.Logged(267));
    // ErrorDescription is the same "sql(...)" part without the step prefix.
    EXPECT_EQ(m_db.ErrorDescription(), QStringLiteral("sql(787:787:5) FOREIGN KEY constraint failed"));

    EXPECT_EQ(m_db.Query(u"SELECT nosuch FROM p", &error), 2);
    EXPECT_EQ(error, QStringLiteral("DB prepare failed: sql(1:1:5) no such column: nosuch"));
    EXPECT_TRUE(events.Logged(252));

    m_db.Close();
    EXPECT_FALSE(m_db.Exec(u"VACUUM", nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("No open database"));
    EXPECT_TRUE(events.Logged(264));
    EXPECT_EQ(m_db.Query(u"SELECT 1", &error), 2);
    EXPECT_EQ(error, QStringLiteral("No open database"));
    EXPECT_TRUE(events.Logged(251));
}

TEST_F(HistoryDbTest, CloseReleasesTheConnectionEvenWithAStatementLeftOpen)
{
    ASSERT_EQ(m_db.Query(u"PRAGMA locking_mode=EXCLUSIVE"), 1);
    Run(u"CREATE TABLE a (x)");  // the first write takes the lock for the connection's lifetime
    sqlite3_stmt* outside = nullptr;
    // Prepared on the raw handle, so the wrapper does not track this statement.
    ASSERT_EQ(sqlite3_prepare_v2(m_db.Handle(), "SELECT 1", -1, &outside, nullptr), SQLITE_OK);

    QString error;
    EXPECT_TRUE(m_db.Close(&error)) << error.toStdString();
    EXPECT_FALSE(m_db.IsOpen());
    // Closing an already closed database also reports success.
    EXPECT_TRUE(m_db.Close());

    CHistoryDb other;
    ASSERT_TRUE(other.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    EXPECT_FALSE(other.Exec(u"INSERT INTO a VALUES (1)"));  // the lock lives on with the statement
    sqlite3_finalize(outside);
    EXPECT_TRUE(other.Exec(u"INSERT INTO a VALUES (1)", nullptr, &error)) << error.toStdString();
}

// Milliseconds are added as a fraction of a day, so 499 ms is 499/86400000 days.
OleDateTime At(int y, int mo, int d, int h, int mi, int s, double extraMs = 0)
{
    return OleDateTime(y, mo, d, h, mi, s).AddDays(extraMs / 86400000.0);
}

// Dates are stored as whole seconds around 1970 UTC and rounded to the nearest second: 0.499 s
// gives 0 and 0.501 s gives 1. Just before the epoch, -1 + 0.499 = -0.501 s gives -1 and -0.499 s
// gives 0.
TEST_F(HistoryDbTest, DatesAsWholeUtcSeconds)
{
    struct Case {
        OleDateTime date;
        QString text;
    } cases[] = {
        {At(1970, 1, 1, 0, 0, 0), QStringLiteral("0")},
        {At(1969, 12, 31, 23, 59, 59), QStringLiteral("-1")},
        {At(1970, 1, 1, 0, 0, 0, 499), QStringLiteral("0")},
        {At(1970, 1, 1, 0, 0, 0, 501), QStringLiteral("1")},
        {At(1969, 12, 31, 23, 59, 59, 499), QStringLiteral("-1")},
        {At(1969, 12, 31, 23, 59, 59, 501), QStringLiteral("0")},
        {At(2024, 3, 1, 23, 59, 59), QStringLiteral("1709337599")},
        {At(1899, 12, 30, 0, 0, 0), QStringLiteral("-2209161600")},
        {At(1899, 12, 29, 6, 0, 0), QStringLiteral("-2209226400")},
        {At(1899, 12, 29, 5, 59, 59, 501), QStringLiteral("-2209226400")},
    };
    Run(u"CREATE TABLE d (s INTEGER)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(c.date.IsValid());
        // 1899-12-30 lies exactly kEpochOffset seconds before 1970. 1899-12-29 06:00 is 18 hours,
        // or 64800 s, earlier again: -2209226400.
        EXPECT_EQ(CHistoryDb::DateToSqlText(&c.date), c.text);
        // Stored through a bound value and read back: the date to the second.
        ASSERT_TRUE(m_db.Exec(u"DELETE FROM d"));
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO d VALUES (?)", SqlParams().Date(c.date)));
        ASSERT_EQ(m_db.Query(u"SELECT s FROM d"), 1);
        OleDateTime back;
        ASSERT_TRUE(m_db.GetColumnDate(0, back));
        EXPECT_EQ(CHistoryDb::DateToSeconds(back), c.text.toLongLong());
        EXPECT_EQ(back, CHistoryDb::SecondsToDate(c.text.toLongLong()));
        // Whole-second storage loses at most half a second; the small margin allows for
        // floating-point error.
        EXPECT_LT(std::abs(back.DaysSince(c.date)) * 86400.0, 0.5 + 1e-6);
    }
    const OleDateTime invalid;
    // Invalid, null and missing dates all become the SQL literal Null.
    EXPECT_EQ(CHistoryDb::DateToSqlText(&invalid), QStringLiteral("Null"));
    const OleDateTime null = OleDateTime::Null();
    EXPECT_EQ(CHistoryDb::DateToSqlText(&null), QStringLiteral("Null"));
    EXPECT_EQ(CHistoryDb::DateToSqlText(nullptr), QStringLiteral("Null"));
    EXPECT_EQ(CHistoryDb::kEpochOffset, 2209161600);
    // LLONG_MAX seconds is beyond any representable date, so the result is invalid instead of a
    // wrapped value.
    EXPECT_FALSE(CHistoryDb::SecondsToDate(LLONG_MAX).IsValid());
}

TEST(HistoryDbTimeZone, LocalAndUtcConversions)
{
    OleDateTime::SetLocalZone(QTimeZone("Europe/Berlin"));
    const OleDateTime summer(2024, 7, 1, 12, 0, 0);
    const OleDateTime winter(2024, 1, 1, 0, 30, 0);
    // Berlin is UTC+2 in July and UTC+1 in January, so 00:30 on New Year's Day converts to the
    // year before.
    EXPECT_EQ(DbLocalToUtcTime(summer), OleDateTime(2024, 7, 1, 10, 0, 0));
    EXPECT_EQ(DbLocalToUtcTime(&winter), OleDateTime(2023, 12, 31, 23, 30, 0));
    EXPECT_EQ(DbUtcToLocalTime(OleDateTime(2024, 7, 1, 10, 0, 0)), summer);
    EXPECT_EQ(DbUtcToLocalTime(DbLocalToUtcTime(winter)), winter);
    EXPECT_FALSE(DbLocalToUtcTime(OleDateTime()).IsValid());
    EXPECT_FALSE(DbUtcToLocalTime(OleDateTime::Null()).IsValid());
    EXPECT_FALSE(DbLocalToUtcTime(nullptr).IsValid());
    // The zone is reset after non-fatal checks only, so it is always restored for later tests.
    OleDateTime::ResetLocalZone();
}

TEST(HistoryDbFormat, SqlNumbersIgnoreTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German uses a comma as its decimal point, so without that locale the test has nothing to
    // check.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const QLocale previousQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Numbers use a point even though both the C and the Qt default locales are German.
    EXPECT_EQ(CHistoryDb::FormatSql(u"%f", 1.5), QStringLiteral("1.500000"));
    EXPECT_EQ(CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`, `%s`, `%s`, `%s`) VALUES ('%s', %s, %f, %d)", u"t6", u"f1",
                                    u"f2", u"f3", u"f4", SqlEscape(u"O'Brien"), QStringLiteral("0"), 1234.5, 7),
              QStringLiteral("INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('O''Brien', 0, 1234.500000, 7)"));
    QString sql;
    // FormatSqlInto replaces the text and AppendFormatSql adds to it, and neither uses the locale.
    CHistoryDb::FormatSqlInto(sql, u"%I64d", std::int64_t(-2209161600));
    CHistoryDb::AppendFormatSql(sql, u" %f", -0.25);
    EXPECT_EQ(sql, QStringLiteral("-2209161600 -0.250000"));

    CHistoryDb db;
    // A null locale falls back to the process setting, which gives a comma, while the database's
    // SQL locale always gives a point.
    EXPECT_EQ(GetLocaleDecimalPoint(nullptr), u',');
    EXPECT_EQ(GetLocaleDecimalPoint(db.SqlLocale()), u'.');

    QLocale::setDefault(previousQt);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(HistoryDbTest, CollationOrdersAndMatchesNamesIgnoringCase)
{
    // The UNIQUE constraint uses the column's UTF8CI collation, so names that differ only in case
    // count as duplicates.
    Run(u"CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256) COLLATE UTF8CI UNIQUE)");
    for (const char16_t* name : {u"ёлка", u"ZETA", u"борис", u"Beta", u"Ёжик", u"alpha", u"Алексей"})
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t4` (`f1`) VALUES (?)", SqlParams().Text(name)));

    QStringList order;
    QString name;
    for (int r = m_db.Query(u"SELECT `f1` FROM `t4` ORDER BY `f1`"); r == 1; r = m_db.NextRow()) {
        m_db.GetColumnText(0, name);
        order << name;
    }
    // Case is ignored in the ordering, and the Latin names all sort before the Cyrillic ones.
    EXPECT_EQ(order, (QStringList{u"alpha"_qs, u"Beta"_qs, u"ZETA"_qs, u"Алексей"_qs, u"борис"_qs, u"Ёжик"_qs,
                                  u"ёлка"_qs}));

    // Equal ignoring case: found by any case, and refused as a duplicate.
    ASSERT_EQ(m_db.Query(u"SELECT `f0` FROM `t4` WHERE `f1`=?", SqlParams().Text(u"БОРИС")), 1);
    ASSERT_EQ(m_db.Query(u"SELECT `f0` FROM `t4` WHERE `f1`=?", SqlParams().Text(u"ЁЛКА")), 1);
    EXPECT_EQ(m_db.Query(u"SELECT `f0` FROM `t4` WHERE `f1`=?", SqlParams().Text(u"борисс")), 0);
    // "ALPHA" equals the stored "alpha" under the collation, so the unique index refuses it.
    EXPECT_FALSE(m_db.Exec(u"INSERT INTO `t4` (`f1`) VALUES (?)", SqlParams().Text(u"ALPHA")));
    EXPECT_EQ(m_db.Query(u"SELECT `f0` FROM `t4` WHERE 'ZeTa' = `f1` COLLATE UTF8CI"), 1);

    const QString a = QStringLiteral("Борис"), b = QStringLiteral("бОРИС"), c = QStringLiteral("Вера");
    // Lengths are given in bytes, two per UTF-16 unit, and the results are -1, 0 or 1.
    EXPECT_EQ(Utf8CiCollate(nullptr, int(a.size() * 2), a.utf16(), int(b.size() * 2), b.utf16()), 0);
    EXPECT_EQ(Utf8CiCollate(nullptr, int(a.size() * 2), a.utf16(), int(c.size() * 2), c.utf16()), -1);
    // An empty second text sorts first, so the comparison gives 1.
    EXPECT_EQ(Utf8CiCollate(nullptr, int(c.size() * 2), c.utf16(), 0, nullptr), 1);

    EXPECT_EQ(CompareNoCaseUserLocale(u"Front Desk", u"front desk"), 0);
    EXPECT_EQ(CompareNoCaseUserLocale(u"Front Desk", u"Front Desks"), -1);
    // A null pointer with length -1 compares equal to an empty text.
    EXPECT_EQ(CompareNoCaseUserLocale(nullptr, -1, u"", -1), 0);
    // Only the first 3 characters are compared, so X and y are never looked at.
    EXPECT_EQ(CompareNoCaseUserLocale(u"abcX", 3, u"ABCy", 3), 0);
}

TEST(HistoryDbIds, UniqueIdsSkipZeroAndMinusOne)
{
    CHistoryDb db;
    // A fresh object starts its own counter and gives 1 first.
    EXPECT_EQ(db.NextUniqueId(), 1);
    EXPECT_EQ(db.NextUniqueId(), 2);

    std::atomic<std::int32_t> counter{-3};
    // From -3 the next id is -2. After it come -1 and 0, which are both skipped, so the call
    // returns 1.
    EXPECT_EQ(CHistoryDb::NextNonReservedId(counter), -2);
    EXPECT_EQ(CHistoryDb::NextNonReservedId(counter), 1);
    counter = INT32_MAX - 1;
    EXPECT_EQ(CHistoryDb::NextNonReservedId(counter), INT32_MAX);
    // Past INT32_MAX the counter wraps to INT32_MIN, which is not reserved.
    EXPECT_EQ(CHistoryDb::NextNonReservedId(counter), INT32_MIN);
}

TEST(HistoryDbKey, RefusedKeyKeepsTheOldOne)
{
    CHistoryDb db;
    EXPECT_TRUE(db.GetValueKey().IsEmpty());
    const unsigned char key[] = {1, 2, 3};
    EXPECT_TRUE(db.SetValueKey(key, 3));
    // A null pointer or a zero length is refused, and the 3-byte key set before stays in place.
    EXPECT_FALSE(db.SetValueKey(nullptr, 3));
    EXPECT_FALSE(db.SetValueKey(key, 0));
    ASSERT_EQ(db.GetValueKey().Size(), 3u);
    EXPECT_EQ(db.GetValueKey().Data()[2], 3);
}

} // namespace
