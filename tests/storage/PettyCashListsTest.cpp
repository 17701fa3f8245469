/*
 * Tests PettyCashLists against a real database file built in a temporary folder with the
 * HistoryTables schema, where `t5` holds the petty-cash rows and `t4` the users. Each test first
 * loads the rows with LoadPettyCash through a fake currency-format lookup. It then edits the
 * in-memory items, calls SavePettyCash, and checks three things: the returned change list, the
 * stored rows read back by StoredRows, and the snapshot of stored state kept in the lists. In the
 * change lists seen here, status 1 is an update, 2 an insert and 3 a delete. After a successful
 * save, every item has a row id and StatusOf reports 0. A failed write leaves the difference in
 * place so the next save repeats it.
 */
#include "storage/PettyCashLists.h"

#include "foundation/LogCapture.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryTables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Lets gtest print QString values in failure messages as quoted UTF-8 text rather than as raw
// bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The tests check that no item still carries this id once a save has succeeded.
constexpr DWORD kNew = DWORD(-2);  // the id of an item not saved yet

// A lookup that knows countries 1 and 7 and counts its calls.
struct FakeLookup {
    // Tests compare this with the number of distinct countries they expect to be looked up, for
    // example 3 for countries 7, 1 and 44.
    int calls = 0;
    // The returned callback captures `this`, so this FakeLookup must outlive every call made
    // through it.
    CurrencyFormatLookup Get()
    {
        return [this](CHistoryDb&, DWORD code, _CURRENCY_FOTMAT_RAW& out, int digitLimit) -> BOOL {
            ++calls;
            // Any other country is reported as unknown, which is how the load test gets an item
            // whose format never resolves.
            if (code != 1 && code != 7)
                return FALSE;
            // The record is built from the caller's digit limit, which the load test reads back as
            // `CFR.lmtCntDig` equal to 5.
            out = _CURRENCY_FOTMAT_RAW(digitLimit);
            out.ctryCd = code;
            // The two symbols differ so a test can tell which country's lookup an item's format
            // came from.
            out.curSym = code == 7 ? QStringLiteral("₽") : QStringLiteral("$");
            return TRUE;
        };
    }
};

// Each test gets its own new database file holding one user, whose id is kept in m_user.
class PettyCashListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // HistoryTables requires OpenFile because it turns the foreign keys on. The tests rely on
        // those keys to refuse user 999.
        ASSERT_TRUE(m_db.OpenFile(m_dir.filePath(QStringLiteral("p.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(HistoryTables::Create(m_db));
        int id = 0;
        // Exec fills id with the new row's id. Ann is the first row of `t4`, so m_user is 1, and
        // the expected rows spell out user 1.
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 0)", &id));
        m_user = DWORD(id);
    }

    // (name, amount, user) of every row, in row order.
    QStringList StoredRows()
    {
        QStringList out;
        // Query and NextRow return 1 while a row is available. Amounts are printed with nine
        // decimals so a change of 0.000000001 shows. A NULL user reads as 0 in the expected rows.
        int r = m_db.Query(u"SELECT `f1`, `f2`, `f5` FROM `t5` ORDER BY `f0`");
        while (r == 1) {
            QString name;
            double amt = 0;
            int user = 0;
            m_db.GetColumnText(0, name);
            m_db.GetColumnDouble(1, amt);
            m_db.GetColumnInt(2, user);
            out << FormatString(u"%s|%.9f|%d", name, amt, user);
            r = m_db.NextRow();
        }
        m_db.FinalizeQuery();
        return out;
    }

    // Every item made here has country 1, which FakeLookup knows. Its date is one that the date
    // test later finds stored as 1709208000.
    static _PTTY_CASH_ITM Item(DWORD id, const QString& name, double amt, DWORD user = 0)
    {
        _PTTY_CASH_ITM it;
        it.id = id;
        it.itmNm = name;
        it.amt = amt;
        it.ctryCd = 1;
        it.dtAdd = OleDateTime(2024, 2, 29, 12, 0, 0);
        it.usrId = user;
        return it;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
    DWORD m_user = 0;
};

// Each case starts from the same two stored rows, loads them, applies one edit, saves the whole
// list, and compares the change statuses and stored rows.
TEST_F(PettyCashListsTest, ChangeListsFollowTheDifferences)
{
    struct Case {
        const char* what;
        std::function<void(QList<_PTTY_CASH_ITM>&)> edit;
        QList<int> statuses;
        QStringList rows;
    };
    // "tiny amount change" shows that a difference of 0.000000001 still counts as a change. "new
    // user" gives Tea the user id 1 that Milk already has.
    const QList<Case> cases = {
        {"unchanged", [](QList<_PTTY_CASH_ITM>&) {}, {}, {"Tea|2.500000000|0", "Milk|10.000000000|1"}},
        {"tiny amount change", [](QList<_PTTY_CASH_ITM>& l) { l[1].amt = 10.000000001; }, {1},
         {"Tea|2.500000000|0", "Milk|10.000000001|1"}},
        {"new user", [this](QList<_PTTY_CASH_ITM>& l) { l[0].usrId = m_user; }, {1},
         {"Tea|2.500000000|1", "Milk|10.000000000|1"}},
        {"delete one, add one", [](QList<_PTTY_CASH_ITM>& l) {
             // Removing Tea and adding a new item yields statuses {2, 3}, with the insert listed
             // before the delete.
             l.removeAt(0);
             // The quotes and the Cyrillic letter in this name must come back from the table
             // unchanged.
             l.append(Item(kNew, QStringLiteral("Ice 'cream' ж"), 3.0));
         },
         {2, 3}, {"Milk|10.000000000|1", "Ice 'cream' ж|3.000000000|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one database, so `t5` is emptied before each case.
        ASSERT_TRUE(m_db.Exec(u"DELETE FROM `t5`"));
        // Tea is stored with no user and Milk with Ann. Both have country 1 and the date
        // 1709208000, which loads as the date Item uses.
        ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES ('Tea', 2.5, 1, 1709208000, Null), "
                              u"('Milk', 10.0, 1, 1709208000, ?)",
                              SqlParams().Int(m_user)));
        FakeLookup lookup;
        PettyCashLists lists;
        ASSERT_TRUE(lists.LoadPettyCash(m_db, 3, lookup.Get()));
        c.edit(lists.items);

        QList<_PTTY_CSH_STATUS_AND_ID> changes;
        // The third argument 0 saves the whole list. Other tests pass one item's id to save that
        // item alone. The last argument forces a write even when nothing differs.
        ASSERT_TRUE(lists.SavePettyCash(m_db, 1, 0, &changes, FALSE));
        QList<int> statuses;
        for (const auto& e : changes)
            statuses << e.status;
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(StoredRows(), c.rows);
        for (const _PTTY_CASH_ITM& it : lists.items) {
            EXPECT_NE(it.id, kNew);
            EXPECT_EQ(lists.StatusOf(it.id), 0) << it.itmNm.toStdString();
        }
        // The snapshot must track the items one for one after a save, including the removed and
        // the added item.
        EXPECT_EQ(lists.snapshot.size(), lists.items.size());
    }
}

TEST_F(PettyCashListsTest, OneItemAloneAndFailedWritesRetry)
{
    PettyCashLists lists;
    FakeLookup lookup;
    ASSERT_TRUE(lists.LoadPettyCash(m_db, 3, lookup.Get()));

    // A new item saved alone takes its row id; the change list names it.
    lists.items << Item(kNew, QStringLiteral("Stamps"), 1.2, m_user);
    QList<_PTTY_CSH_STATUS_AND_ID> changes;
    // Saving the unsaved item by its kNew id inserts it. The change entry then carries the row id
    // now held by the item, and its country.
    ASSERT_TRUE(lists.SavePettyCash(m_db, 1, kNew, &changes, FALSE));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].status, 2);
    EXPECT_EQ(changes[0].id, lists.items[0].id);
    EXPECT_EQ(changes[0].ctryCd, 1u);
    const DWORD id = lists.items[0].id;

    // An update naming a user that does not exist is refused; the snapshot
    // keeps the stored state, so the next save tries again.
    lists.items[0].usrId = 999;
    changes.clear();
    // The foreign key on the user column refuses 999. The change list stays empty, StatusOf still
    // reports a pending update, and the stored row keeps user 1.
    EXPECT_FALSE(lists.SavePettyCash(m_db, 1, id, &changes, FALSE));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(lists.StatusOf(id), 1);
    EXPECT_EQ(StoredRows(), QStringList{QStringLiteral("Stamps|1.200000000|1")});
    lists.items[0].usrId = 0;
    // Once the user is valid again, saving the whole list writes the update that was left pending.
    EXPECT_TRUE(lists.SavePettyCash(m_db, 1, 0, &changes, FALSE));
    EXPECT_EQ(StoredRows(), QStringList{QStringLiteral("Stamps|1.200000000|0")});
    EXPECT_EQ(lists.StatusOf(id), 0);

    // Forced while unchanged: written as an update.
    changes.clear();
    // Forcing the save turns an unchanged item into an update entry.
    EXPECT_TRUE(lists.SavePettyCash(m_db, 1, id, &changes, TRUE));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].status, 1);

    // The finders return the index and the address within items. An unknown id gives -1.
    EXPECT_EQ(lists.FindPettyCashIndexById(id), 0);
    EXPECT_EQ(lists.FindPettyCashById(id), &lists.items[0]);
    EXPECT_EQ(lists.FindPettyCashIndexById(12345), -1);
}

// Three rows with no user are stored and loaded. Items 0, 1 and 2 are A, B and C in row order.
TEST_F(PettyCashListsTest, SavingManyItemsKeepsWhatWorkedUnlessTheTransactionIsLost)
{
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES ('A', 1, 1, Null, Null), "
                          u"('B', 2, 1, Null, Null), ('C', 3, 1, Null, Null)"));
    FakeLookup lookup;
    PettyCashLists lists;
    ASSERT_TRUE(lists.LoadPettyCash(m_db, 3, lookup.Get()));

    // B names a user that does not exist: B alone is refused.
    lists.items[0].amt = 10;
    lists.items[1].usrId = 999;
    lists.items[2].amt = 30;
    QList<_PTTY_CSH_STATUS_AND_ID> changes;
    // The save reports failure, yet A and C are written and listed in two change entries. Only B
    // stays pending, with its stored row unchanged.
    EXPECT_FALSE(lists.SavePettyCash(m_db, 1, 0, &changes, FALSE));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(StoredRows(), (QStringList{"A|10.000000000|0", "B|2.000000000|0", "C|30.000000000|0"}));
    EXPECT_EQ(lists.StatusOf(lists.items[1].id), 1);
    lists.items[1].usrId = 0;

    // A failure that rolls the whole transaction back: nothing is stored and
    // the lists still show every difference, the new item without a row id.
    ASSERT_TRUE(m_db.Exec(u"CREATE TRIGGER `lost` BEFORE UPDATE ON `t5` WHEN NEW.`f1`='lost' "
                          u"BEGIN SELECT RAISE(ROLLBACK, 'injected'); END"));
    // Prepending the new item shifts the indexes, so items 1, 2 and 3 are now A, B and C.
    lists.items.prepend(Item(kNew, QStringLiteral("New"), 5));
    lists.items[1].amt = 11;
    lists.items[2].itmNm = QStringLiteral("lost");
    lists.items[3].amt = 33;
    changes.clear();
    // After the rollback no transaction stays open and no change is reported. The new item keeps
    // kNew, and the snapshot still holds only the three stored rows.
    EXPECT_FALSE(lists.SavePettyCash(m_db, 1, 0, &changes, FALSE));
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(StoredRows(), (QStringList{"A|10.000000000|0", "B|2.000000000|0", "C|30.000000000|0"}));
    EXPECT_EQ(lists.items[0].id, kNew);
    EXPECT_EQ(lists.snapshot.size(), 3);
    for (const _PTTY_CASH_ITM& it : lists.items)
        EXPECT_NE(lists.StatusOf(it.id), 0) << it.itmNm.toStdString();

    ASSERT_TRUE(m_db.Exec(u"DROP TRIGGER `lost`"));
    // With the trigger gone, the same lists save all four differences. The new row comes last
    // because its row id is the highest.
    EXPECT_TRUE(lists.SavePettyCash(m_db, 1, 0, &changes, FALSE));
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(StoredRows(),
              (QStringList{"A|11.000000000|0", "lost|2.000000000|0", "C|33.000000000|0", "New|5.000000000|0"}));
}

// The stored date is the text 'yesterday'. Load reports failure, and exactly one log line names
// the failed column. The amount, user and format of the row are still loaded.
TEST_F(PettyCashListsTest, AColumnThatCannotBeReadCostsNothingOfTheOthersAndIsKept)
{
    // The date added is text, which no date reads: the user after it is read
    // all the same, and saving an edit leaves the stored text alone.
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES ('Tea', 2.5, 1, 'yesterday', ?)",
                          SqlParams().Int(m_user)));
    FakeLookup lookup;
    PettyCashLists lists;
    LogCapture log;
    EXPECT_FALSE(lists.LoadPettyCash(m_db, 3, lookup.Get()));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[289] c=0, col=4, ")).size(), 1) << log.Texts().join(u'\n').toStdString();
    ASSERT_EQ(lists.items.size(), 1);
    EXPECT_EQ(lists.items[0].usrId, m_user);
    EXPECT_DOUBLE_EQ(lists.items[0].amt, 2.5);
    EXPECT_TRUE(lists.items[0].IsFormatLoaded());

    // Reads the date column as text so both the untouched text and a written number can be
    // checked.
    auto storedDate = [this] {
        QString text;
        EXPECT_EQ(m_db.Query(u"SELECT `f4` FROM `t5`"), 1);
        m_db.GetColumnText(0, text);
        m_db.FinalizeQuery();
        return text;
    };
    lists.items[0].itmNm = QStringLiteral("Green tea");
    // Neither the edited save nor the forced save writes the unreadable date back, so 'yesterday'
    // survives both.
    ASSERT_TRUE(lists.SavePettyCash(m_db, 1, lists.items[0].id, nullptr, FALSE));
    EXPECT_TRUE(lists.SavePettyCash(m_db, 1, lists.items[0].id, nullptr, TRUE));
    EXPECT_EQ(StoredRows(), QStringList{FormatString(u"Green tea|2.500000000|%d", int(m_user))});
    EXPECT_EQ(storedDate(), QStringLiteral("yesterday"));

    // A date the user sets is written.
    lists.items[0].dtAdd = OleDateTime(2024, 2, 29, 12, 0, 0);
    // Once the item carries a date, the save writes it as 1709208000.
    ASSERT_TRUE(lists.SavePettyCash(m_db, 1, lists.items[0].id, nullptr, FALSE));
    EXPECT_EQ(storedDate(), QStringLiteral("1709208000"));
}

TEST_F(PettyCashListsTest, LoadPurgesEmptyRowsAndResolvesFormats)
{
    // The rows with no name and no amount are deleted. A name alone, or a blank name with 0.001,
    // keeps its row. Items follow row order: Only a name, the blank name, Russian, Unknown.
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES "
                          u"('', 0, 1, Null, Null), (Null, Null, 1, Null, Null), "  // empty: dropped
                          u"('Only a name', 0, 7, Null, Null), ('  ', 0.001, 1, Null, Null), "
                          u"('Russian', 4, 7, 1709208000, Null), ('Unknown', 1, 44, Null, Null)"));
    FakeLookup lookup;
    PettyCashLists lists;
    LogCapture log;
    // Load passes 5 as the digit limit. It reports failure because country 44 is unknown, but
    // keeps the other formats.
    EXPECT_FALSE(lists.LoadPettyCash(m_db, 5, lookup.Get()));  // country 44 has no format
    // Counting the table shows the empty rows were deleted from storage, not only skipped in
    // memory.
    EXPECT_EQ(HistoryTables::Rows(m_db, u"t5"), 4);
    ASSERT_EQ(lists.items.size(), 4);
    EXPECT_EQ(lists.snapshot.size(), 4);
    EXPECT_EQ(lists.items[0].itmNm, QStringLiteral("Only a name"));
    EXPECT_EQ(lists.items[2].dtAdd, OleDateTime(2024, 2, 29, 12, 0, 0));
    // A NULL date loads as an invalid date.
    EXPECT_FALSE(lists.items[0].dtAdd.IsValid());

    // One lookup per country: the second item of country 7 copies the first.
    EXPECT_EQ(lookup.calls, 3);
    EXPECT_TRUE(lists.items[0].IsFormatLoaded());
    EXPECT_EQ(lists.items[2].CFR.curSym, QStringLiteral("₽"));
    EXPECT_EQ(lists.items[2].CFR.lmtCntDig, 5);
    EXPECT_EQ(lists.items[1].CFR.curSym, QStringLiteral("$"));
    EXPECT_FALSE(lists.items[3].IsFormatLoaded());
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[317] ctryCd=0x2c, lmt=5")));
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[291] lmt=5")));

    // A reset forgets the formats first, so every country is looked up again.
    lookup.calls = 0;
    // Both resolves return failure, because country 44 never resolves.
    EXPECT_FALSE(ResolvePettyCashFormats(lists.items, m_db, 5, TRUE, lookup.Get()));
    EXPECT_EQ(lookup.calls, 3);
    lookup.calls = 0;
    EXPECT_FALSE(ResolvePettyCashFormats(lists.items, m_db, 5, FALSE, lookup.Get()));
    EXPECT_EQ(lookup.calls, 2);  // country 1 has no other item to copy from, 44 none at all
}

} // namespace
