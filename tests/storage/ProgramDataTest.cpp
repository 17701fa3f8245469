/*
 * Tests the program-data record kept as one row of table `t1`, in a database file made by MakeDb
 * with user Ann added to `t4` as id 1. WriteProgramDataRow inserts or updates that row and stores
 * the row id in the record. ReadProgramDataRow fills the record from the row.
 * DropMissingProgramDataUser clears a user id that `t4` does not hold. Failures return false and
 * write one log line each.
 */
#include "storage/ProgramData.h"

#include "foundation/LogCapture.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryFixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace HistoryFixtures;

namespace {

class ProgramDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("db"));
        ASSERT_TRUE(MakeDb(path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
        // Without SQLITE_OPEN_CREATE, this open succeeds only on the file MakeDb wrote.
        ASSERT_TRUE(m_db.OpenFile(path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(RunSql(m_db, u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 0)"));
    }

    bool UserIsNull()
    {
        bool isNull = false;
        // The query yields 1 or 0. When the table is empty, the helper reports false.
        if (m_db.Query(u"SELECT `f2` IS NULL FROM `t1`") == 1) {
            int v = 0;
            m_db.GetColumnInt(0, v);
            isNull = v != 0;
        }
        m_db.FinalizeQuery();
        return isNull;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
};

TEST_F(ProgramDataTest, SavedTwiceIsStillOneRow)
{
    _PERSISTENT_DATA data;
    data.drwAmt = 150.123456789;
    ASSERT_TRUE(WriteProgramDataRow(m_db, data));
    // The first write inserts the row and gives the record a nonzero id.
    EXPECT_NE(data.id, 0);
    EXPECT_TRUE(UserIsNull());  // user 0 is stored as NULL

    data.drwAmt = 75.5;
    data.lstCntUstId = 1;
    ASSERT_TRUE(WriteProgramDataRow(m_db, data));
    // The second write updates the same row instead of adding one.
    EXPECT_EQ(m_db.GetTableRowCount(u"t1"), 1);
    EXPECT_FALSE(UserIsNull());

    _PERSISTENT_DATA read;
    ASSERT_TRUE(ReadProgramDataRow(m_db, read));
    EXPECT_EQ(read.id, data.id);
    EXPECT_DOUBLE_EQ(read.drwAmt, 75.5);
    EXPECT_EQ(read.lstCntUstId, 1);

    // A record whose row is gone (another file) inserts a new one and takes its id.
    ASSERT_TRUE(RunSql(m_db, u"DELETE FROM `t1`"));
    // The row is gone, so the write inserts a new row. The read then shows that the record took
    // the new id.
    ASSERT_TRUE(WriteProgramDataRow(m_db, data));
    EXPECT_EQ(m_db.GetTableRowCount(u"t1"), 1);
    ASSERT_TRUE(ReadProgramDataRow(m_db, read));
    EXPECT_EQ(read.id, data.id);
}

TEST_F(ProgramDataTest, EmptyTableLeavesTheRecordAsItWas)
{
    _PERSISTENT_DATA data;
    data.drwAmt = 12.5;
    data.lstCntUstId = 7;
    // An empty table counts as success and leaves every field as it was.
    ASSERT_TRUE(ReadProgramDataRow(m_db, data));
    EXPECT_EQ(data.id, 0);
    EXPECT_DOUBLE_EQ(data.drwAmt, 12.5);
    EXPECT_EQ(data.lstCntUstId, 7);
}

TEST_F(ProgramDataTest, FailuresAreReported)
{
    _PERSISTENT_DATA data;
    data.lstCntUstId = 99;  // no such user: the foreign key refuses the row
    LogCapture log;
    EXPECT_FALSE(WriteProgramDataRow(m_db, data));
    EXPECT_EQ(data.id, 0);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[509] ar=-1, PPD={id=0")).size(), 1);

    ASSERT_TRUE(RunSql(m_db, u"DROP TABLE `t1`"));
    EXPECT_FALSE(ReadProgramDataRow(m_db, data));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[339] ")).size(), 1);
    data.id = 3;
    // With the table dropped and a nonzero id, the write fails and logs the id.
    EXPECT_FALSE(WriteProgramDataRow(m_db, data));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[508] nRR=2, id=3")).size(), 1);
}

TEST_F(ProgramDataTest, MissingUserIsDropped)
{
    _PERSISTENT_DATA data;
    data.lstCntUstId = 1;
    EXPECT_TRUE(DropMissingProgramDataUser(m_db, data));
    EXPECT_EQ(data.lstCntUstId, 1);
    data.lstCntUstId = 42;
    EXPECT_TRUE(DropMissingProgramDataUser(m_db, data));
    // User 42 is not in `t4`, so it is cleared to 0. The record then writes, since user 0 is
    // stored as NULL and no foreign key applies.
    EXPECT_EQ(data.lstCntUstId, 0);
    EXPECT_TRUE(WriteProgramDataRow(m_db, data));

    // A lookup that fails says nothing about the user, who is kept.
    ASSERT_TRUE(RunSql(m_db, u"ALTER TABLE `t4` RENAME TO `t4x`"));
    data.lstCntUstId = 1;
    LogCapture log;
    // The renamed table makes the lookup fail. The call returns false and keeps the user, and one
    // log line reports it.
    EXPECT_FALSE(DropMissingProgramDataUser(m_db, data));
    EXPECT_EQ(data.lstCntUstId, 1);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[411] r=2, lstCntUstId=1")).size(), 1);
}

} // namespace
