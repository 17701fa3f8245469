/*
 * Tests how CHistoryDb behaves once SQLite reports a corrupt file. SetUp builds a database with
 * one t6 row and then damages t6's pages. The first failing write marks the connection damaged,
 * calls the damage handler once and logs; from then on writes, commits and vacuum are refused
 * while reads go on. Reopening the same file keeps the mark, but a different file at the path or a
 * newly created one is writable. Statements prepared by the count-history query and a file that is
 * no database at all set the same mark.
 */
#include "storage/HistoryDb.h"

#include "foundation/LogCapture.h"
#include "storage/CountHistory.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace HistoryFixtures;

namespace {

class DamagedDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("VNT_pelkora_db.plkradb"));
        ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
        ASSERT_TRUE(RunOnFile(m_path, {u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Ann', 0, 1, 1)"_qs}));
        // Only t6's pages are damaged, so t4 stays readable and writable until a damaged page is
        // first read.
        ASSERT_TRUE(DamageTablePages(m_path, u"t6"));
    }

    int Users(CHistoryDb& db) { return db.GetTableRowCount(u"t4"); }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(DamagedDbTest, NothingMoreIsWrittenOnceDamageIsNoticed)
{
    CHistoryDb db;
    QStringList noticed;
    db.SetDamageHandler([&noticed](const QString& description) { noticed << description; });
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    // A write that leaves t6 alone succeeds, so damage is noticed only when SQLite reads a damaged
    // page.
    ASSERT_TRUE(db.Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 0)"));
    EXPECT_FALSE(db.IsDamaged());
    EXPECT_TRUE(noticed.isEmpty());

    LogCapture log;
    QString error;
    EXPECT_FALSE(db.Exec(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Bob', 0, 1, 1)", nullptr, &error));
    EXPECT_TRUE(db.IsDamaged());
    ASSERT_EQ(noticed.size(), 1);
    // The description carries SQLite's result code 11, SQLITE_CORRUPT.
    EXPECT_TRUE(noticed[0].contains(u"sql(11:")) << noticed[0].toStdString();
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[403] ")).size(), 1);
    // Kept to prove that no later step changes a single byte of the file.
    const QByteArray damaged = ReadFile(m_path);

    // Writing has ended, reading goes on; a second failure is not announced again.
    EXPECT_FALSE(db.Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Cid', 0)", nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("The database file is damaged; nothing more is written to it"));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[404] ")).size(), 1);
    // The read of the damaged table still fails, with 2, yet the handler is not called again.
    EXPECT_EQ(db.Query(u"SELECT * FROM `t6`"), 2);
    EXPECT_EQ(noticed.size(), 1);
    // Only Ann's row exists, since Cid's insert was refused.
    EXPECT_EQ(Users(db), 1);
    {
        // A transaction can be begun and undone, not committed.
        DbTransaction transaction(db);
        EXPECT_TRUE(transaction.IsActive());
        EXPECT_FALSE(transaction.Commit());
    }
    // Leaving the scope without a commit undoes the transaction.
    EXPECT_FALSE(db.InTransaction());
    // Vacuum rewrites the whole file, so it is refused as well.
    EXPECT_FALSE(db.Vacuum());

    // The same file opened again stays closed to writing.
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    EXPECT_TRUE(db.IsDamaged());
    EXPECT_FALSE(db.Exec(u"DELETE FROM `t4`"));
    EXPECT_EQ(Users(db), 1);
    db.Close();
    EXPECT_EQ(ReadFile(m_path), damaged);

    // Another file at the path, or a new one, is written again.
    const QString other = m_dir.filePath(QStringLiteral("other.plkradb"));
    ASSERT_TRUE(MakeDb(other, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    // A different file now sits at the same path, and the damage mark does not follow the path.
    ASSERT_TRUE(QFile::remove(m_path) && QFile::rename(other, m_path));
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    EXPECT_FALSE(db.IsDamaged());
    EXPECT_TRUE(db.Exec(u"DELETE FROM `t4`"));
    EXPECT_EQ(noticed.size(), 1);
}

TEST_F(DamagedDbTest, StatementsPreparedOnTheConnectionReportDamageToo)
{
    // The history search reads the lines of each count with a statement of
    // its own; damaged lines are noticed there.
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    ASSERT_TRUE(RunOnFile(m_path, {u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Ann', 0, 1, 1)"_qs,
                                   u"INSERT INTO `t7` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (1, 0.25, 1, 4, '')"_qs}));
    ASSERT_TRUE(DamageTablePages(m_path, u"t7"));
    CHistoryDb db;
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    _HISTORY_SEARCH_PARAMS all;
    all.srchTp = 1;
    QList<_COUNT_ITEMS_4_PRINT> counts;
    EXPECT_FALSE(QueryCountHistory(db, all, counts, 3));
    EXPECT_TRUE(db.IsDamaged());
}

TEST_F(DamagedDbTest, AFileThatIsNoDatabaseIsDamagedToo)
{
    // These bytes carry no SQLite header; opening succeeds and the first query is where SQLite
    // reports the file.
    ASSERT_TRUE(WriteFile(m_path, QByteArray(4096, 'z')));
    CHistoryDb db;
    int noticed = 0;
    db.SetDamageHandler([&noticed](const QString&) { ++noticed; });
    ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
    EXPECT_EQ(db.Query(u"SELECT * FROM `t0`"), 2);
    EXPECT_TRUE(db.IsDamaged());
    EXPECT_EQ(noticed, 1);

    // A new file made in its place is sound.
    db.Close();
    ASSERT_TRUE(QFile::remove(m_path));
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
    QString error;
    // Creating a fresh file clears the mark left by the old one.
    ASSERT_TRUE(db.Create(m_path, dii, &error)) << error.toStdString();
    EXPECT_FALSE(db.IsDamaged());
}

} // namespace
