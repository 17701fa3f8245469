/*
 * Checks how CountedByUserLists loads the user rows of table t4 into its users list and a
 * snapshot. It also checks how SaveUsers turns the differences between the two into updates,
 * inserts and deletes, each reported as a status and id pair (1, 2 and 3 in these tests). Every
 * test runs on a new database file in its own temporary directory, with the tables made by
 * HistoryTables::Create. Helpers insert stored rows directly and read the names back in id order.
 * Further tests cover a user still named by a row of t5, a load that fails, a date that cannot be
 * read, and name lookup with and without case.
 */
#include "storage/CountedByUserLists.h"

#include "foundation/LogCapture.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryTables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

// Lets gtest show QString values in failure messages as quoted text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr DWORD kNew = DWORD(-2);  // the id of a user not saved yet

class CountedByUserListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // SetUp uses ASSERT, so a test whose database cannot be opened or given its tables stops
        // before its body runs.
        ASSERT_TRUE(m_db.OpenFile(m_dir.filePath(QStringLiteral("u.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(HistoryTables::Create(m_db));
    }

    // Inserts a row straight into t4 with the fixed time 1700000000 and returns the id that Exec
    // reports for it; if the insert fails, the test is marked failed and 0 comes back.
    DWORD AddStored(const QString& name)
    {
        int id = 0;
        EXPECT_TRUE(m_db.Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES (?, 1700000000)", SqlParams().Text(name), &id));
        return DWORD(id);
    }

    // Query returns 1 while a row is ready, so the loop collects column 0 of each row and stops at
    // the first other result; FinalizeQuery then ends the statement in every case.
    QStringList StoredNames()
    {
        QStringList out;
        int r = m_db.Query(u"SELECT `f1` FROM `t4` ORDER BY `f0`");
        while (r == 1) {
            QString s;
            m_db.GetColumnText(0, s);
            out << s;
            r = m_db.NextRow();
        }
        m_db.FinalizeQuery();
        return out;
    }

    // The id kNew makes SaveUsers treat the user as new and insert it; the date is fixed so that
    // saved rows can be compared.
    static _CNTD_BY_USER NewUser(const QString& name)
    {
        _CNTD_BY_USER u;
        u.id = kNew;
        u.usrNm = name;
        u.dtAdd = OleDateTime(2024, 3, 5, 9, 15, 0);
        return u;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
};

TEST_F(CountedByUserListsTest, LoadReadsNamesAndLocalDates)
{
    AddStored(QStringLiteral("O'Brien"));
    AddStored(QStringLiteral("Мария"));
    // The zone must be set before LoadUsers, which turns the stored seconds into local dates. It
    // is reset before any ASSERT so that a failing check cannot leave it set for later tests.
    OleDateTime::SetLocalZone(QTimeZone(QByteArrayLiteral("Asia/Tokyo")));
    CountedByUserLists lists;
    const BOOL loaded = lists.LoadUsers(m_db);
    OleDateTime::ResetLocalZone();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(lists.users.size(), 2);
    EXPECT_EQ(lists.users[0].usrNm, QStringLiteral("O'Brien"));
    EXPECT_EQ(lists.users[1].usrNm, QStringLiteral("Мария"));
    // 1700000000 is 2023-11-14 22:13:20 UTC, 07:13:20 the next day in Tokyo.
    EXPECT_EQ(lists.users[0].dtAdd, OleDateTime(2023, 11, 15, 7, 13, 20));
    EXPECT_EQ(lists.snapshot.size(), 2);
    EXPECT_TRUE(SameUser(lists.snapshot[1], lists.users[1]));
}

TEST_F(CountedByUserListsTest, SaveWritesTheDifferences)
{
    const DWORD a = AddStored(QStringLiteral("Front Desk"));
    const DWORD b = AddStored(QStringLiteral("Back Office"));
    CountedByUserLists lists;
    ASSERT_TRUE(lists.LoadUsers(m_db));

    // Nothing changed: nothing written.
    QList<_STATUS_AND_ID> changes;
    // Id 0 saves the whole list; with the users equal to the snapshot, no change is reported and
    // the call still succeeds.
    EXPECT_TRUE(lists.SaveUsers(m_db, 0, &changes, FALSE));
    EXPECT_TRUE(changes.isEmpty());

    // A new spelling of the same letters is a change; a new user and a
    // removed one follow, the insert before the delete.
    lists.FindUserById(a)->usrNm = QStringLiteral("front desk");
    lists.users.removeAt(lists.FindUserIndexByName(u"Back Office", TRUE));
    lists.users.append(NewUser(QStringLiteral("Zoë 'Z'")));
    ASSERT_TRUE(lists.SaveUsers(m_db, 0, &changes, FALSE));
    // Changes come in the order update (1), insert (2), delete (3); the insert reports the id now
    // stored in the new user, which is no longer kNew.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].status, 1);
    EXPECT_EQ(changes[0].id, a);
    EXPECT_EQ(changes[1].status, 2);
    EXPECT_EQ(changes[1].id, lists.users[1].id);
    EXPECT_NE(changes[1].id, kNew);
    EXPECT_EQ(changes[2].status, 3);
    EXPECT_EQ(changes[2].id, b);
    EXPECT_EQ(StoredNames(), (QStringList{QStringLiteral("front desk"), QStringLiteral("Zoë 'Z'")}));
    ASSERT_EQ(lists.snapshot.size(), 2);
    // After a successful save the snapshot matches the list again, so every user's status is 0.
    for (const _CNTD_BY_USER& u : lists.users)
        EXPECT_EQ(lists.StatusOf(u.id), 0);

    // One user alone; forced when unchanged.
    changes.clear();
    // A non-zero id limits the save to that user: an unchanged user gives no change unless the
    // last argument forces an update.
    EXPECT_TRUE(lists.SaveUsers(m_db, a, &changes, FALSE));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(lists.SaveUsers(m_db, a, &changes, TRUE));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].status, 1);
    EXPECT_EQ(changes[0].id, a);

    lists.users.append(NewUser(QStringLiteral("Ann")));
    changes.clear();
    // kNew as the id selects the unsaved user, so only Ann is inserted.
    ASSERT_TRUE(lists.SaveUsers(m_db, kNew, &changes, FALSE));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].status, 2);
    EXPECT_EQ(lists.FindUserByName(u"Ann", TRUE)->id, changes[0].id);

    CountedByUserLists reloaded;
    // A fresh load returns the same three users in the same order as the list holds them.
    ASSERT_TRUE(reloaded.LoadUsers(m_db));
    ASSERT_EQ(reloaded.users.size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_TRUE(SameUser(reloaded.users[i], lists.users[i])) << i;
}

TEST_F(CountedByUserListsTest, ReferencedUserStaysUntilFreed)
{
    const DWORD a = AddStored(QStringLiteral("Ann"));
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES ('Tea', 2.5, 1, Null, ?)",
                          SqlParams().Int(a)));
    CountedByUserLists lists;
    ASSERT_TRUE(lists.LoadUsers(m_db));
    // With the list empty, the save must try to delete Ann, who is still named by the t5 row.
    lists.users.clear();

    QList<_STATUS_AND_ID> changes;
    // The delete is refused: the save returns FALSE, reports nothing and leaves the row. Ann stays
    // in the snapshot with status 3, so the next save tries again.
    EXPECT_FALSE(lists.SaveUsers(m_db, 0, &changes, FALSE));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("Ann")});
    ASSERT_EQ(lists.snapshot.size(), 1);
    EXPECT_EQ(lists.StatusOf(a), 3);

    // Once the item no longer names her, the next save deletes her.
    ASSERT_TRUE(m_db.Exec(u"UPDATE `t5` SET `f5`=Null"));
    EXPECT_TRUE(lists.SaveUsers(m_db, 0, &changes, FALSE));
    EXPECT_TRUE(StoredNames().isEmpty());
    EXPECT_TRUE(lists.snapshot.isEmpty());
}

TEST_F(CountedByUserListsTest, FailedLoadForgetsTheSnapshot)
{
    AddStored(QStringLiteral("Ann"));
    CountedByUserLists lists;
    ASSERT_TRUE(lists.LoadUsers(m_db));
    ASSERT_TRUE(m_db.Exec(u"ALTER TABLE `t4` RENAME TO `t4x`"));
    LogCapture log;
    // With t4 renamed away, the load fails and logs event 283.
    EXPECT_FALSE(lists.LoadUsers(m_db));
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[283]")));
    EXPECT_TRUE(lists.users.isEmpty());
    // An empty current list against an old snapshot would delete every user
    // at the next save.
    EXPECT_TRUE(lists.snapshot.isEmpty());
    ASSERT_TRUE(m_db.Exec(u"ALTER TABLE `t4x` RENAME TO `t4`"));
    // A null change list is accepted; since the snapshot was cleared, nothing is deleted and Ann's
    // row survives.
    EXPECT_TRUE(lists.SaveUsers(m_db, 0, nullptr, FALSE));
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("Ann")});
}

TEST_F(CountedByUserListsTest, AUserWhoseDateCannotBeReadCanBeRenamed)
{
    // Text where the date belongs: it cannot be read, and writing the
    // unread (invalid) date back would break the NOT NULL of the column.
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 'last week')"));
    CountedByUserLists lists;
    LogCapture log;
    // The load reports failure but keeps the user; event 284 is logged once, for row 0 and column
    // 2.
    EXPECT_FALSE(lists.LoadUsers(m_db));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[284] c=0, col=2, ")).size(), 1) << log.Texts().join(u'\n').toStdString();
    ASSERT_EQ(lists.users.size(), 1);

    lists.users[0].usrNm = QStringLiteral("Anna");
    // The rename writes only the name: the date column keeps the text it held.
    EXPECT_TRUE(lists.SaveUsers(m_db, 0, nullptr, FALSE));
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("Anna")});
    ASSERT_EQ(m_db.Query(u"SELECT `f2` FROM `t4`"), 1);
    QString date;
    m_db.GetColumnText(0, date);
    m_db.FinalizeQuery();
    EXPECT_EQ(date, QStringLiteral("last week"));
}

TEST_F(CountedByUserListsTest, FindByName)
{
    CountedByUserLists lists;
    for (const char16_t* n : {u"Front Desk", u"front desk", u"Łucja"}) {
        _CNTD_BY_USER u;
        u.usrNm = QString::fromUtf16(n);
        lists.users << u;
    }
    // TRUE matches case exactly; FALSE ignores case and returns the first match, which is index 0
    // here.
    EXPECT_EQ(lists.FindUserIndexByName(u"front desk", TRUE), 1);
    EXPECT_EQ(lists.FindUserIndexByName(u"front desk", FALSE), 0);
    // Case folding covers letters beyond ASCII such as Ł, and only whole names match, so Front
    // finds nothing.
    EXPECT_EQ(lists.FindUserIndexByName(u"ŁUCJA", FALSE), 2);
    EXPECT_EQ(lists.FindUserIndexByName(u"ŁUCJA", TRUE), -1);
    EXPECT_EQ(lists.FindUserIndexByName(u"Front", FALSE), -1);
    EXPECT_EQ(lists.FindUserByName(u"nobody", FALSE), nullptr);
    EXPECT_EQ(lists.FindUserByName(u"FRONT DESK", FALSE), &lists.users[0]);
}

} // namespace
