/*
 * Tests the history database schema code. This covers the exact schema of a freshly created file
 * and the scrambled information row in t0, with its reads and writes. It also covers how
 * CheckDbVersion classifies version strings, how ConvertOldDb upgrades older files through a
 * safety copy in the private temporary folder, and how ImportV11History reads 192-byte version 1.1
 * records. Files are built with the HistoryFixtures helpers in a per-test temporary directory.
 * Several tests open a CHistoryDb inside a block, so that object is destroyed before the file is
 * converted or reread.
 */
#include "storage/HistorySchema.h"

#include "common/FileModes.h"
#include "foundation/FileCopy.h"
#include "foundation/LogCapture.h"
#include "foundation/PrivateTempFolder.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace HistoryFixtures;

namespace {

// Gives each test a fresh temporary directory and one fixed database path inside it; QTemporaryDir
// removes the directory afterwards.
class HistorySchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("VNT_pelkora_db.plkradb"));
    }

    // Files left in the private temporary folder (safety copies).
    static QStringList TempFiles()
    {
        // Hidden files are listed too, so any leftover copy shows up in the checks that expect an
        // empty folder.
        return QDir(PrivateTempFolder::Path()).entryList(QDir::Files | QDir::Hidden);
    }

    // A failed read is recorded but does not stop the test; the caller gets whatever fields were
    // filled.
    static _DB_INIT_INFO ReadInfo(CHistoryDb& db)
    {
        _DB_INIT_INFO dii;
        EXPECT_TRUE(db.ReadInitData(dii));
        return dii;
    }

    static bool HasColumn(CHistoryDb& db, QStringView table, QStringView column)
    {
        bool found = false;
        for (int r = db.Query(CHistoryDb::FormatSql(u"PRAGMA table_info(`%s`)", table)); r == 1; r = db.NextRow()) {
            QString name;
            db.GetColumnTextByName(u"name", name);
            found = found || name == column;
        }
        db.FinalizeQuery();
        return found;
    }

    // The names of the indexes made on table(column), automatic ones aside.
    static QStringList IndexesOn(CHistoryDb& db, QStringView table, QStringView column)
    {
        QStringList names;
        for (const QString& row : Schema(db)) {
            const QStringList f = row.split(QLatin1Char('|'));
            if (f[0] == u"index" && f[2] == table && f[3].endsWith(FormatString(u"(`%s`)", column)))
                names << f[1];
        }
        return names;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

// EXPECT_EQ compares whole lists, so the order matters: sqlite_master's rowid order is creation
// order. sqlite_sequence follows t0 because SQLite makes it with the first AUTOINCREMENT table.
// The UNIQUE column of t3 yields sqlite_autoindex_t3_1 with no SQL, next to the explicit i2.
TEST_F(HistorySchemaTest, FreshDatabaseHasTheExactSchemaAndInformationRow)
{
    CHistoryDb db;
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
    ASSERT_TRUE(db.Create(m_path, dii));

    const QStringList expected = {
        u"table|t0|t0|CREATE TABLE `t0` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` BLOB, `f2` BLOB, `f3` BLOB, "
        u"`f4` BLOB, `f5` BLOB)"_qs,
        u"table|sqlite_sequence|sqlite_sequence|CREATE TABLE sqlite_sequence(name,seq)"_qs,
        u"table|t2|t2|CREATE TABLE `t2` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL, "
        u"`f2` VARCHAR(48), `f3` REAL, `f4` INTEGER)"_qs,
        u"index|i1|t2|CREATE INDEX `i1` ON `t2`(`f1`)"_qs,
        u"table|t3|t3|CREATE TABLE `t3` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL UNIQUE, "
        u"`f2` VARCHAR(16), `f3` INTEGER, `f4` INTEGER, `f5` VARCHAR(16), `f6` VARCHAR(16), `f7` INTEGER, "
        u"`f8` REAL)"_qs,
        u"index|sqlite_autoindex_t3_1|t3|"_qs,
        u"index|i2|t3|CREATE UNIQUE INDEX `i2` ON `t3`(`f1`)"_qs,
        u"table|t4|t4|CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), "
        u"`f2` INTEGER NOT NULL, `f3` INTEGER)"_qs,
        u"table|t6|t6|CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), "
        u"`f2` INTEGER NOT NULL, `f3` REAL, `f4` INTEGER)"_qs,
        u"index|i3|t6|CREATE INDEX `i3` ON `t6`(`f2`)"_qs,
        u"table|t1|t1|CREATE TABLE `t1` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` REAL, "
        u"`f2` INTEGER REFERENCES `t4`(`f0`), `f3` INTEGER, `f4` INTEGER)"_qs,
        u"table|t5|t5|CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` REAL, "
        u"`f3` INTEGER, `f4` INTEGER, `f5` INTEGER REFERENCES `t4`(`f0`))"_qs,
        u"index|i4|t5|CREATE INDEX `i4` ON `t5`(`f5`)"_qs,
        u"table|t7|t7|CREATE TABLE `t7` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, "
        u"`f1` INTEGER NOT NULL REFERENCES `t6`(`f0`) ON DELETE CASCADE, `f2` REAL, `f3` INTEGER, `f4` INTEGER, "
        u"`f5` VARCHAR(48))"_qs,
        u"index|i5|t7|CREATE INDEX `i5` ON `t7`(`f1`)"_qs,
        u"table|t8|t8|CREATE TABLE `t8` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, "
        u"`f1` INTEGER NOT NULL REFERENCES `t6`(`f0`) ON DELETE CASCADE, `f2` VARCHAR(256), `f3` REAL, "
        u"`f4` INTEGER, `f5` INTEGER, `f6` VARCHAR(256))"_qs,
        u"index|i6|t8|CREATE INDEX `i6` ON `t8`(`f1`)"_qs,
    };
    EXPECT_EQ(Schema(db), expected);

    // The information row reads back; it is stored scrambled, never as text.
    const OleDateTime before = DbLocalToUtcTime(OleDateTime::GetCurrentTime()).AddDays(-2.0 / 86400);
    const _DB_INIT_INFO read = ReadInfo(db);
    EXPECT_EQ(read.nm, QStringLiteral("Vontaro - Pelkora"));
    EXPECT_EQ(read.id, QStringLiteral("PLKRA"));
    EXPECT_EQ(read.ver, QStringLiteral("1.2.3"));
    EXPECT_TRUE(read.dtC.IsValid());
    EXPECT_TRUE(read.dtC >= before);
    // Create wrote the created date back into dii, so the stored and the returned values must be
    // identical.
    EXPECT_EQ(read.dtC, dii.dtC);
    EXPECT_FALSE(read.dtB.IsValid());
    EXPECT_EQ(db.GetTableRowCount(u"t0"), 1);
    db.Close();
    // The id's bytes do not appear anywhere in the closed file.
    EXPECT_FALSE(ReadFile(m_path).contains("PLKRA"));

    // The same object making a file again goes on numbering its indexes.
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(db.Create(m_path, dii));
    // The first Create used i1 to i6, so the second starts at i7 for t2 and, after six indexes,
    // ends at i12 for t8.
    EXPECT_EQ(IndexesOn(db, u"t2", u"f1"), QStringList{u"i7"_qs});
    EXPECT_EQ(IndexesOn(db, u"t8", u"f1"), QStringList{u"i12"_qs});
}

TEST_F(HistorySchemaTest, InformationRowIsUpdatedOrMadeAnew)
{
    CHistoryDb db;
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.2"));
    ASSERT_TRUE(db.Create(m_path, dii));
    ASSERT_TRUE(RunSql(db, u"UPDATE `t0` SET `f4`=NULL"));  // makes the created date unreadable

    // An update rewrites nm, ver and id only.
    dii.ver = QStringLiteral("1.2.3");
    ASSERT_TRUE(db.WriteInitData(dii));
    EXPECT_EQ(db.GetTableRowCount(u"t0"), 1);
    {
        LogCapture log;
        _DB_INIT_INFO read;
        // A sentinel: the check below shows that ReadInitData leaves a field alone when its column
        // cannot be read.
        read.dtC = OleDateTime(1.0);
        ASSERT_TRUE(db.ReadInitData(read));
        EXPECT_EQ(read.ver, QStringLiteral("1.2.3"));
        EXPECT_EQ(read.dtC, OleDateTime(1.0));  // a value that cannot be read is skipped
        // Exactly one log entry naming c=4, the column set to NULL above.
        EXPECT_TRUE(log.Texts().filter(QStringLiteral("[358] c=4")).size() == 1) << log.Texts().join(u'\n').toStdString();
    }

    // A t0 without its row is dropped and made again, with a created date.
    ASSERT_TRUE(RunSql(db, u"DELETE FROM `t0`"));
    // Made invalid, so the check below shows that WriteInitData fills in a new created date when
    // it makes the row again.
    dii.dtC = OleDateTime::Invalid();
    ASSERT_TRUE(db.WriteInitData(dii));
    EXPECT_TRUE(dii.dtC.IsValid());
    const _DB_INIT_INFO read = ReadInfo(db);
    EXPECT_EQ(read.dtC, dii.dtC);
    EXPECT_EQ(read.ver, QStringLiteral("1.2.3"));

    db.Close();
    // After Close, a write fails, and a read fails with the error text checked below.
    EXPECT_FALSE(db.WriteInitData(dii));
    _DB_INIT_INFO none;
    QString error;
    EXPECT_FALSE(db.ReadInitData(none, &error));
    EXPECT_EQ(error, QStringLiteral("Database is not open"));
}

// The version 1.2 fixture has two lines in t7 and nothing in t5. A table that does not exist gives
// -1 and one log entry naming it.
TEST_F(HistorySchemaTest, GetTableRowCount)
{
    ASSERT_TRUE(MakeV12Db(m_path));
    CHistoryDb db;
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    EXPECT_EQ(db.GetTableRowCount(u"t7"), 2);
    EXPECT_EQ(db.GetTableRowCount(u"t5"), 0);
    LogCapture log;
    EXPECT_EQ(db.GetTableRowCount(u"t9"), -1);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[351] nm=\"t9\"")).size(), 1);
}

// The expected results: 0 for the current 1.2.3, 1 for the older versions that can be converted, 2
// for newer ones, and -1 for anything else, including 1.0, a four-part string and the empty
// string. With a null path nothing is converted.
TEST(CheckDbVersion, ResultsByVersion)
{
    const struct {
        const char16_t* version;
        int result;
    } cases[] = {
        {u"1.2.3", 0}, {u"1.1", 1},    {u"1.2", 1},  {u"1.2.1", 1}, {u"1.2.2", 1},   {u"1.3", 2},
        {u"2", 2},     {u"1.2.4", 2},  {u"1.0", -1}, {u"abc", -1},  {u"1.2.3.0", -1}, {u"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDbVersion(QString::fromUtf16(c.version), nullptr), c.result) << QString::fromUtf16(c.version).toStdString();

    // With a path the old file is converted; one that cannot be converted gives -1.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.plkradb"));
    LogCapture log;
    // A path to a missing file makes the conversion fail, so the result is -1. The checks below
    // show that it logs once and does not create the file.
    EXPECT_EQ(CheckDbVersion(QStringLiteral("1.2"), &missing), -1);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[413] Conv failed:")).size(), 1);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(HistorySchemaTest, ConvertsVersion12KeepingDataAndCreationDate)
{
    ASSERT_TRUE(MakeV12Db(m_path));
    OleDateTime created;
    {
        CHistoryDb db;
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE) && db.SetKey());
        // The created date is read before conversion so the test can show that conversion keeps
        // it.
        created = ReadInfo(db).dtC;
    }
    const QString path = m_path;
    ASSERT_EQ(CheckDbVersion(QStringLiteral("1.2"), &path), 1);

    CHistoryDb db;
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE) && db.SetKey());
    const _DB_INIT_INFO dii = ReadInfo(db);
    EXPECT_EQ(dii.ver, QStringLiteral("1.2.3"));
    EXPECT_EQ(dii.id, QStringLiteral("PLKRA"));
    EXPECT_EQ(dii.dtC, created);
    EXPECT_TRUE(HasColumn(db, u"t7", u"f5"));
    // Both existing lines get an empty string in the new f5, not NULL, so the count is 2.
    ASSERT_EQ(db.Query(u"SELECT COUNT(1) FROM `t7` WHERE `f5`=''"), 1);
    int filled = 0;
    db.GetColumnInt(0, filled);
    db.FinalizeQuery();
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(db.GetTableRowCount(u"t6"), 1);
    // A successful conversion removes its safety copy.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u',').toStdString();
}

TEST_F(HistorySchemaTest, OlderFilesGainTheirMissingTablesWithoutIndexClashes)
{
    // Each row: the version of the file and the tables it lacks. The
    // converter's own index numbers start at 1 and meet the file's i1..i6.
    const struct {
        const char16_t* version;
        QStringList missing;
    } cases[] = {
        {u"1.2.2", {u"t5"_qs, u"t8"_qs}},
        {u"1.2.1", {u"t2"_qs}},
        {u"1.1", {u"t7"_qs}},  // made with f5 already: the 1.2 step has nothing to add
    };
    for (const auto& c : cases) {
        const QString version = QString::fromUtf16(c.version);
        SCOPED_TRACE(version.toStdString());
        // Each case starts from a new file, so no table dropped by an earlier case carries over.
        QFile::remove(m_path);
        ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), version));
        {
            CHistoryDb db;
            ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
            for (const QString& table : c.missing)
                ASSERT_TRUE(RunSql(db, FormatString(u"DROP TABLE `%s`", table)));
        }
        ASSERT_TRUE(ConvertOldDb(m_path, version));

        CHistoryDb db;
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE) && db.SetKey());
        EXPECT_EQ(ReadInfo(db).ver, QStringLiteral("1.2.3"));
        const struct {
            const char16_t* table;
            const char16_t* column;
        } indexed[] = {{u"t2", u"f1"}, {u"t3", u"f1"}, {u"t6", u"f2"}, {u"t5", u"f5"}, {u"t7", u"f1"}, {u"t8", u"f1"}};
        // Exactly one index per column means the converter neither skipped an index nor added a
        // second one under a new name.
        for (const auto& i : indexed)
            EXPECT_EQ(IndexesOn(db, i.table, i.column).size(), 1) << QString::fromUtf16(i.table).toStdString();
        EXPECT_TRUE(HasColumn(db, u"t7", u"f5"));
    }
}

TEST_F(HistorySchemaTest, FailedConversionLeavesTheFileByteForByte)
{
    // A view named t8 keeps the table from being made, after t0 was rewritten.
    ASSERT_TRUE(MakeV12Db(m_path));
    {
        CHistoryDb db;
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(RunSql(db, u"DROP TABLE `t8`") && RunSql(db, u"CREATE VIEW `t8` AS SELECT 1 AS `f0`"));
    }
    const QByteArray original = ReadFile(m_path);
    ASSERT_FALSE(original.isEmpty());

    LogCapture log;
    EXPECT_FALSE(ConvertOldDb(m_path, QStringLiteral("1.2")));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[418] ")).size(), 1);
    // t0 had already been rewritten when creating t8 failed, yet the bytes match, so the safety
    // copy was put back.
    EXPECT_EQ(ReadFile(m_path), original);
    EXPECT_FALSE(QFile::exists(m_path + QStringLiteral("-journal")));
    EXPECT_TRUE(TempFiles().isEmpty());
    // Neither a journal nor any other file is left beside the database.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"VNT_pelkora_db.plkradb"_qs});
}

TEST_F(HistorySchemaTest, SafetyCopyIsKeptWhenItCannotBeCopiedBack)
{
    ASSERT_TRUE(MakeV12Db(m_path));
    {
        CHistoryDb db;
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(RunSql(db, u"DROP TABLE `t8`") && RunSql(db, u"CREATE VIEW `t8` AS SELECT 1 AS `f0`"));
    }
    // Read-write rights for others as well, so the check below shows that the copy gets 0600
    // whatever the original has.
    SetMode(m_path, 0644);
    const QByteArray original = ReadFile(m_path);
    const QString target = m_path;
    // Only copies onto the database path fail with EIO; the copy into the temporary folder goes
    // through. The hook is cleared right after the call, so later copies run normally.
    FileCopyTesting::SetFailureHook([target](const QString&, const QString& to) { return to == target ? EIO : 0; });
    LogCapture log;
    const BOOL converted = ConvertOldDb(m_path, QStringLiteral("1.2"));
    FileCopyTesting::SetFailureHook({});

    EXPECT_FALSE(converted);
    const QStringList kept = TempFiles();
    ASSERT_EQ(kept.size(), 1);
    const QString copy = QDir(PrivateTempFolder::Path()).filePath(kept.first());
    EXPECT_EQ(ReadFile(copy), original);
    EXPECT_EQ(ModeOf(copy), mode_t(0600)) << "the copy is the user's alone, whatever the original's rights";
    const QStringList restore = log.Texts().filter(QStringLiteral("[410] "));
    ASSERT_EQ(restore.size(), 1);
    EXPECT_TRUE(restore.first().contains(FormatString(u"kept at \"%s\"", copy))) << restore.first().toStdString();
    // Other tests expect the private folder to be empty.
    QFile::remove(copy);
}

TEST_F(HistorySchemaTest, ImportsVersion11History)
{
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    CHistoryDb db;
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));

    const QString v11 = m_dir.filePath(QStringLiteral("PelkoraHistoryData"));
    // A missing version 1.1 file counts as success with nothing imported.
    EXPECT_TRUE(ImportV11History(db, v11));  // no file: nothing to do
    EXPECT_EQ(db.GetTableRowCount(u"t6"), 0);

    const QString longName = QString(64, QLatin1Char('x'));
    const std::int32_t first[11] = {-5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::int32_t second[11] = {};
    // 2023-03-15 12:00 local time; the test runs in UTC.
    QByteArray file = V11Record(first, 45000.5, 123.45, QStringLiteral("O'Neil Ёж")) +
                      V11Record(second, 45001.0, 0.0, longName) + QByteArray(100, '\x7f');
    ASSERT_TRUE(WriteFile(v11, file));
    ASSERT_TRUE(ImportV11History(db, v11));

    ASSERT_EQ(db.Query(u"SELECT `f0`, `f1`, `f2`, `f3`, `f4` FROM `t6` ORDER BY `f0`"), 1);
    int id = 0, country = 0;
    QString name;
    std::int64_t seconds = 0;
    double drawer = 0;
    db.GetColumnInt(0, id);
    db.GetColumnText(1, name);
    db.GetColumnInt64(2, seconds);
    db.GetColumnDouble(3, drawer);
    db.GetColumnInt(4, country);
    EXPECT_EQ(name, QStringLiteral("O'Neil Ёж"));
    // 45000.5 days after the OLE epoch, minus 25569 days to 1970, is 19431.5 days, and 19431.5 ×
    // 86400 = 1678881600 seconds.
    EXPECT_EQ(seconds, 1678881600);
    EXPECT_DOUBLE_EQ(drawer, 123.45);
    EXPECT_EQ(country, 1);
    ASSERT_EQ(db.NextRow(), 1);
    db.GetColumnText(1, name);
    EXPECT_EQ(name, longName);
    EXPECT_EQ(db.NextRow(), 0);
    db.FinalizeQuery();

    // The eleven slots map in order to these denominations and flags.
    const double values[11] = {0.01, 0.05, 0.1, 0.25, 0.5, 1, 5, 10, 20, 50, 100};
    const int flags[11] = {1, 1, 1, 1, 3, 0, 0, 0, 0, 0, 0};
    int line = 0;
    for (int r = db.Query(FormatString(u"SELECT `f2`, `f3`, `f4`, `f5` FROM `t7` WHERE `f1`=%d ORDER BY `f0`", id));
         r == 1; r = db.NextRow(), ++line) {
        double value = 0;
        int flag = -1, pieces = -1;
        QString lineName = QStringLiteral("?");
        db.GetColumnDouble(0, value);
        db.GetColumnInt(1, flag);
        db.GetColumnInt(2, pieces);
        db.GetColumnText(3, lineName);
        ASSERT_LT(line, 11);
        EXPECT_DOUBLE_EQ(value, values[line]);
        EXPECT_EQ(flag, flags[line]);
        EXPECT_EQ(pieces, line == 0 ? 0 : first[line]);  // a negative count is stored as 0
        EXPECT_EQ(lineName, QString());
    }
    db.FinalizeQuery();
    EXPECT_EQ(line, 11);
    // 2 records × 11 lines, the second record's zero counts included.
    EXPECT_EQ(db.GetTableRowCount(u"t7"), 22);  // zero counts are stored too
    // The import leaves the version 1.1 file in place.
    EXPECT_TRUE(QFile::exists(v11));
}

TEST_F(HistorySchemaTest, FailedImportKeepsTheRecordsThatWereStored)
{
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    CHistoryDb db;
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    const QString v11 = m_dir.filePath(QStringLiteral("PelkoraHistoryData"));
    const std::int32_t counts[11] = {1};
    // The second record's date is out of range: its count (date NOT NULL) cannot be stored.
    ASSERT_TRUE(WriteFile(v11, V11Record(counts, 45000.0, 1.0, QStringLiteral("a")) +
                                   V11Record(counts, 1e12, 2.0, QStringLiteral("b")) +
                                   V11Record(counts, 45002.0, 3.0, QStringLiteral("c"))));
    LogCapture log;
    QString error;
    EXPECT_FALSE(ImportV11History(db, v11, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[497] ")).size(), 1);
    // t6 has two counts while b cannot be stored, so a and c were kept: the import goes on past a
    // failing record and still reports failure. 2 × 11 = 22 lines.
    EXPECT_EQ(db.GetTableRowCount(u"t6"), 2);
    EXPECT_EQ(db.GetTableRowCount(u"t7"), 22);
    // No transaction is left open after the failure.
    EXPECT_FALSE(db.InTransaction());

    // A history file that cannot be read at all.
    ASSERT_TRUE(QFile::remove(v11) && QDir().mkdir(v11));
    EXPECT_FALSE(ImportV11History(db, v11));
}

} // namespace
