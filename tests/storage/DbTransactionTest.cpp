/*
 * Tests DbTransaction as a scoped transaction over CHistoryDb. A commit keeps the changes, and
 * leaving the scope or throwing rolls them back. A commit that fails at the deferred foreign-key
 * check reports its message and stays active until its destructor rolls back. A second transaction
 * begun while one is open stays inactive and leaves the first intact. Each test gets a fresh
 * database in its own temporary folder, with parent table p and child table c.
 */
#include "storage/DbTransaction.h"

#include "foundation/LastError.h"
#include "storage/HistoryDb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class DbTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_db.OpenFile(m_dir.filePath(QStringLiteral("t.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(m_db.Exec(u"CREATE TABLE p (id INTEGER PRIMARY KEY)"));
        // DEFERRABLE INITIALLY DEFERRED postpones the reference check to COMMIT, which lets a test
        // make the commit itself fail.
        ASSERT_TRUE(m_db.Exec(u"CREATE TABLE c (pid INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"));
    }

    // Returns -1 when the count query yields no row. It finalizes in every case so no statement
    // stays pending for the next query.
    int Rows(QStringView table)
    {
        int n = -1;
        if (m_db.Query(CHistoryDb::FormatSql(u"SELECT COUNT(1) FROM %s", table)) == 1)
            m_db.GetColumnInt(0, n);
        m_db.FinalizeQuery();
        return n;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
};

TEST_F(DbTransactionTest, CommitKeepsTheRows)
{
    {
        DbTransaction t(m_db);
        ASSERT_TRUE(t.IsActive());
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO p VALUES (1)"));
        EXPECT_TRUE(t.Commit());
        EXPECT_FALSE(t.IsActive());
    }
    EXPECT_EQ(Rows(u"p"), 1);
    // A successful commit leaves no transaction open on the connection.
    EXPECT_FALSE(m_db.InTransaction());
}

TEST_F(DbTransactionTest, EndOfScopeAndExceptionRollBack)
{
    {
        DbTransaction t(m_db);
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO p VALUES (1)"));
    }
    EXPECT_EQ(Rows(u"p"), 0);

    try {
        // Unwinding through an exception also runs the destructor's rollback.
        DbTransaction t(m_db);
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO p VALUES (2)"));
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Rows(u"p"), 0);
    EXPECT_FALSE(m_db.InTransaction());
}

TEST_F(DbTransactionTest, FailedCommitStaysOpenAndRollsBack)
{
    {
        DbTransaction t(m_db);
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO p VALUES (1)"));
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO c VALUES (9)"));  // checked only at commit
        QString error;
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(t.Commit(&error));
        // The exact text is compared, so any change to how step errors are formatted breaks this
        // test.
        EXPECT_EQ(error, QStringLiteral("DB step failed: sql(787:787:0) FOREIGN KEY constraint failed"));
        // After a failed commit the transaction is still active, so its destructor rolls back and
        // both tables end up empty.
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Rows(u"p"), 0);
    EXPECT_EQ(Rows(u"c"), 0);
}

TEST_F(DbTransactionTest, NestedBeginFailsWithoutTouchingTheOuter)
{
    DbTransaction outer(m_db);
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO p VALUES (1)"));
    {
        DbTransaction inner(m_db);
        // SQLite does not nest BEGIN, so the inner transaction fails to start, and its destructor
        // must leave the outer one alone.
        EXPECT_FALSE(inner.IsActive());
    }
    EXPECT_TRUE(m_db.InTransaction());
    EXPECT_TRUE(outer.Commit());
    EXPECT_EQ(Rows(u"p"), 1);
}

} // namespace
