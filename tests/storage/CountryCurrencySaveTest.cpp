/*
 * Checks SaveCurrencyDataChanges, which writes a CurrencyDataChanges set to tables t2 and t3. The
 * set holds countries sent back to built-in denominations and formats, formats to store, and
 * per-country denomination lists. SetUp creates a history database through HistoryFixtures and
 * stores data of three countries. Rows dumps both tables as sorted text so that a whole result can
 * be compared in one check. One test checks the written rows and that an existing format is
 * updated in place; the other makes one statement fail with a trigger and checks that nothing
 * changed, that no transaction is left open and that the last log line names the failing step.
 */
#include "storage/CountryCurrencySave.h"

#include "HistoryFixtures.h"
#include "foundation/LogCapture.h"
#include "storage/HistoryDb.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

// Every item made here belongs to country 44, with the id as given.
_DENOM_ITEM_WITH_ID Denom(DWORD id, const QString& name, double amount, DWORD flags)
{
    return _DENOM_ITEM_WITH_ID{id, _DENOM_ITEM{44, name, amount, flags}};
}

_CURRENCY_FOTMAT_RAW Format(DWORD code, const QString& symbol)
{
    // Limit 7 and flags 0x40 have no columns in t3, so they do not show in Rows.
    _CURRENCY_FOTMAT_RAW f(7);
    f.ctryCd = code;
    f.curSym = symbol;
    f.negCurFmt = 14;
    f.decCurSym = QStringLiteral(",");
    f.curGrpSym = QStringLiteral(" ");
    f.numFracDig = 3;
    f.rndAmt = 0.005;
    f.flgs = 0x40;
    return f;
}

class CountryCurrencySave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        _DB_INIT_INFO dii = HistoryFixtures::Info(QStringLiteral("PLKRA"), QStringLiteral("1.3"));
        ASSERT_TRUE(m_db.Create(m_dir.filePath(QStringLiteral("history.db")), dii));
        // Stored data of three countries: 44 and 33 with a format and coins, 7 with coins only.
        for (const char16_t* sql : {
                 // The 44 format is the first row inserted into the new t3, which the later check
                 // that its f0 is still 1 relies on.
                 u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (44, 'L', 0, 1, '.', ',', 2, 0.01)",
                 u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (33, 'F', 3, 8, ',', '.', 2, 0.01)",
                 u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Old', 0.5, 1)",
                 u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (33, 'Sou', 0.05, 1)",
                 u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (7, 'Kopek', 0.01, 3)",
             })
            ASSERT_TRUE(HistoryFixtures::RunSql(m_db, sql));
    }

    // Every row of t2 and t3 as text, amounts with all their digits.
    QStringList Rows()
    {
        QStringList rows;
        // Rows are sorted by table name, country code, then the third column. A t3 row joins its
        // six text and pattern columns with | and ends with an empty fifth cell.
        for (int r = m_db.Query(u"SELECT 't2', `f1`, `f2`, printf('%.17g', `f3`), `f4` FROM `t2` UNION ALL "
                                u"SELECT 't3', `f1`, `f2` || '|' || `f3` || '|' || `f4` || '|' || `f5` || '|' || `f6` || "
                                u"'|' || `f7`, printf('%.17g', `f8`), '' FROM `t3` ORDER BY 1, 2, 3");
             r == 1; r = m_db.NextRow()) {
            QStringList cells;
            for (int c = 0; c < 5; ++c) {
                QString cell;
                m_db.GetColumnText(c, cell);
                cells << cell;
            }
            rows << cells.join(QLatin1Char(' '));
        }
        m_db.FinalizeQuery();
        return rows;
    }

    // 33 back to the built-in data, 44 gets a new format and list, 7 a format.
    static CurrencyDataChanges Changes()
    {
        CurrencyDataChanges changes;
        changes.defaultDenoms = {33};
        // 33 is reset to both its built-in denominations and its built-in format, so all of its
        // stored rows are expected to go.
        changes.defaultFormats = {33};
        changes.formatSaves = {Format(44, QStringLiteral("GBP")), Format(7, QStringLiteral("р'."))};
        changes.denomSaves = {_SAVE_DENOMS_4_CNTRY{
            44, {Denom(3, QStringLiteral("Bob's"), 0.123456789, 5), Denom(1, QStringLiteral("Crown"), 5, 0),
                 Denom(2, QStringLiteral("Guinea"), 1.05, 6)}}};
        return changes;
    }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
};

TEST_F(CountryCurrencySave, WritesEverySetAndKeepsAllDigits)
{
    ASSERT_TRUE(SaveCurrencyDataChanges(m_db, Changes()));
    // 33 is gone from both tables, the Old row of 44 is replaced by the three new ones, and 7
    // keeps its Kopek row while gaining a format.
    EXPECT_EQ(Rows(), (QStringList{
                          QStringLiteral("t2 7 Kopek 0.01 3"),
                          QStringLiteral("t2 44 Bob's 0.123456789 5"),
                          QStringLiteral("t2 44 Crown 5 0"),
                          QStringLiteral("t2 44 Guinea 1.05 6"),
                          QStringLiteral("t3 7 р'.|0|14|,| |3 0.005 "),
                          QStringLiteral("t3 44 GBP|0|14|,| |3 0.005 "),
                      }));
    // The format of 44 was updated in place, not added again.
    EXPECT_EQ(m_db.Query(u"SELECT `f0` FROM `t3` WHERE `f1`=44"), 1);
    int id = 0;
    m_db.GetColumnInt(0, id);
    m_db.FinalizeQuery();
    EXPECT_EQ(id, 1);
}

// Whichever statement fails, the tables stay as they were.
TEST_F(CountryCurrencySave, AFailureAnywhereWritesNothing)
{
    // Each trigger aborts one kind of statement and is paired with the event that the save logs
    // for that step.
    const struct {
        const char* name;
        const char16_t* trigger;
        int event;
    } cases[] = {
        {"third denomination", u"CREATE TRIGGER `boom` BEFORE INSERT ON `t2` WHEN NEW.`f2`='Guinea' "
                               u"BEGIN SELECT RAISE(ABORT, 'boom'); END",
         733},
        {"format update", u"CREATE TRIGGER `boom` BEFORE UPDATE ON `t3` BEGIN SELECT RAISE(ABORT, 'boom'); END", 732},
        {"format insert", u"CREATE TRIGGER `boom` BEFORE INSERT ON `t3` BEGIN SELECT RAISE(ABORT, 'boom'); END", 732},
        {"removal", u"CREATE TRIGGER `boom` BEFORE DELETE ON `t2` WHEN OLD.`f1`=33 "
                    u"BEGIN SELECT RAISE(ABORT, 'boom'); END",
         728},
    };
    // Read once: every case must leave the same rows, which works only because each failure rolls
    // back.
    const QStringList before = Rows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HistoryFixtures::RunSql(m_db, c.trigger));
        LogCapture log;
        EXPECT_FALSE(SaveCurrencyDataChanges(m_db, Changes()));
        EXPECT_EQ(Rows(), before);
        EXPECT_FALSE(m_db.InTransaction());
        ASSERT_FALSE(log.Texts().isEmpty());
        EXPECT_TRUE(log.Texts().last().startsWith(QStringLiteral("[%1]").arg(c.event)))
            << log.Texts().join(QLatin1Char('\n')).toStdString();
        // Dropping the trigger lets the next case fail only at its own step.
        ASSERT_TRUE(HistoryFixtures::RunSql(m_db, u"DROP TRIGGER `boom`"));
    }
}

} // namespace
