/*
 * Tests the Denominations settings page inside a settings sheet of its own, over a temporary
 * settings file, a new history database and a current currency built from the United States'
 * built-in data. Run() stands in for the modal loop. It hands the sheet to the test's steps and
 * any format editor the page opens to m_onEditor, and afterwards records whether the page saved
 * changes. Tests read the tables back through Stored(), which joins each row of t2 (denominations)
 * and t3 (formats) into one string. Message boxes and popup menus are scripted and recorded, so
 * their texts, answers and beeps can be checked.
 */
#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/MessageBoxSeam.h"
#include "app/PopupMenuSeam.h"
#include "common/DrawnText.h"
#include "common/InterfaceLanguage.h"
#include "common/ModalLoopStandIn.h"
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsDenomsEditFormat.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

// Lets gtest print QString values as quoted text in failed expectations; without it a QString
// would be printed as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using D = CSettingsDenoms;
using E = CSettingsDenomsEditFormat;

// Country codes the tests pass to the page's country box and to GetBuiltInCurrencyData; kUK is the
// country every test edits, while the current currency stays kUS.
constexpr DWORD kUS = 1;
constexpr DWORD kUK = 44;

// The Denominations page in a sheet of its own, over a history database and
// a current currency (the United States) of the test's own.
class DenomsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every file below lives in this directory, so each test starts with an empty settings
        // file and a new database.
        ASSERT_TRUE(m_dir.isValid());
        m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        _DB_INIT_INFO dii;
        dii.nm = QStringLiteral("Vontaro - Pelkora");
        dii.id = QStringLiteral("PLKRA");
        dii.ver = QStringLiteral("1.3");
        // Creates the tables t2 and t3 that Stored() and Sql() read and write; a failure stops the
        // test here.
        ASSERT_TRUE(m_db.Create(m_dir.filePath(QStringLiteral("history.db")), dii));
        _CURRENCY_FOTMAT_RAW format;
        QList<_DENOM_ITEM> list;
        // Takes the built-in format and denomination list for the United States and makes them the
        // current country, so the page opens on that data.
        GetBuiltInCurrencyData(kUS, &format, &list, 3);
        m_currency.SetCountry(kUS, FALSE, format, list);
    }
    // Clears the hook so no later DoModal runs a lambda that captured this test's locals.
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    // Runs the sheet: steps act on the page as the user would; the editor,
    // when opened, is answered by m_onEditor (cancelled without one).
    int Run(const std::function<void(D&, CSettingsSheet&)>& steps)
    {
        CSettingsSheet sheet(IDS_PREFERENCES, nullptr);
        // The page edits the fixture's own settings, columns, settings file, database and
        // currency, so their state can be checked after Run returns.
        D page(EditedSettings{&m_opts, &m_columns, m_profile.get(), &m_db, &m_currency});
        // Collects each text the page sends for feedback, for the Send test.
        page.SetFeedbackHandler([this](const QString& text) { m_feedback << text; });
        sheet.AddPage(&page);
        const OpenSettingsSheetScope open(&sheet);
        // Called for each dialog shown modally while the sheet is open: the sheet itself runs the
        // steps, and a format editor is passed to m_onEditor when one is set.
        CDialog::SetModalLoopHook(ModalLoopStandIn([&](CDialog& dlg) {
            // Focus changes reach the controls of the active window only.
            dlg.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
            if (&dlg == &sheet)
                steps(page, sheet);
            else if (auto* editor = qobject_cast<E*>(&dlg); editor && m_onEditor)
                m_onEditor(*editor);
        }));
        // Returns once the steps have ended, for example with OK accepted, or after a refused OK
        // leaves the sheet open.
        const int result = sheet.DoModal();
        // Read after DoModal, while the page still exists on this stack frame.
        m_changed = page.SavedChanges();
        return result;
    }

    // Lets the page's one-shot selection timers run (qWait may sleep past
    // them without processing events again).
    static void Settle()
    {
        // Spins for about 10 ms, processing events every millisecond, so a one-shot timer started
        // during a step fires and is handled.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(1);
        }
        // One last pass handles a timer that fired during the final sleep.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Column 0 is the left list; any other value gives the right list.
    static QTreeWidget* List(D& page, int column) { return page.Control<QTreeWidget>(column == 0 ? D::IDC_LEFT_LIST : D::IDC_RIGHT_LIST); }
    static QStringList Names(D& page, int column)
    {
        QStringList names;
        QTreeWidget* list = List(page, column);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        return names;
    }
    static void SelectRow(D& page, int column, const QString& name)
    {
        QTreeWidget* list = List(page, column);
        // Exactly one row must match, so a duplicate name or a misspelt one fails here rather than
        // selecting the wrong row.
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setFocus();
        // Focus first, then the current row; the page fills its edits from the selection only
        // after Settle lets its timer run.
        list->setCurrentItem(found.first());
        Settle();
        // Proves the selection reached the edits before the caller types into them.
        ASSERT_EQ(page.Control<QLineEdit>(D::IDC_NAME)->text(), name);
    }
    static void Click(D& page, int id) { page.Control<QPushButton>(id)->click(); }
    static void SetValue(D& page, const QString& text) { page.Control<QLineEdit>(D::IDC_VALUE)->setText(text); }
    static void ChooseCountry(D& page, DWORD code)
    {
        auto* combo = page.Control<QComboBox>(D::IDC_COUNTRY);
        // The combo's item data holds the country code; findData gives -1 for an unknown code and
        // the assertion below then fails.
        combo->setCurrentIndex(combo->findData(uint(code)));
        ASSERT_EQ(page.PageCountry(), code);
    }
    // The sheet's buttons are found by an object name equal to their numeric id.
    static void ClickOk(CSettingsSheet& sheet) { sheet.findChild<QPushButton*>(QString::number(IDOK))->click(); }
    // Returns the first denomination with this exact name, or nullptr when none has it.
    static const _DENOM_ITEM* Find(D& page, const QString& name)
    {
        for (const _DENOM_ITEM_WITH_ID& d : page.PageDenominations()) {
            if (d.di.nm == name)
                return &d.di;
        }
        return nullptr;
    }

    void Sql(QStringView sql)
    {
        QString error;
        // Fails the current test with the database's error text.
        ASSERT_TRUE(m_db.Exec(sql, nullptr, &error)) << error.toStdString();
    }
    // The rows of t2 ("code name amount flags") in the order written, then
    // those of t3 ("code symbol patterns separators digits step").
    QStringList Stored()
    {
        // Each SELECT joins its columns into one string in SQL, so a t2 row reads like "t2 1 Dimes
        // 0.1 1" and the tables can be compared as plain lists.
        QStringList rows;
        for (const char16_t* sql :
             {u"SELECT 't2 ' || `f1` || ' ' || `f2` || ' ' || `f3` || ' ' || `f4` FROM `t2` ORDER BY `f0`",
              u"SELECT 't3 ' || `f1` || ' ' || `f2` || ' ' || `f3` || ' ' || `f4` || ' ' || `f5` || ' ' || `f6` || ' ' "
              u"|| `f7` || ' ' || `f8` FROM `t3` ORDER BY `f1`"}) {
            // Query and NextRow give 1 while a row is ready; anything else ends the loop.
            for (int r = m_db.Query(sql); r == 1; r = m_db.NextRow()) {
                QString row;
                m_db.GetColumnText(0, row);
                rows << row;
            }
            // Each statement is finalized before the next one is prepared.
            m_db.FinalizeQuery();
        }
        return rows;
    }
    // The built-in data of the United States, stored as a user would have it.
    void StoreBuiltInUS()
    {
        QList<_DENOM_ITEM> list;
        // Only the denomination list is needed, so no format is asked for.
        GetBuiltInCurrencyData(kUS, nullptr, &list, 3);
        for (const _DENOM_ITEM& d : list) {
            m_db.Exec(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (?, ?, ?, ?)",
                      SqlParams().Int(d.ctryCd).Text(d.nm).Double(d.amt).Int(d.flgs));
        }
        // The matching format row, written out literally.
        Sql(u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (1, '$', 0, 0, '.', ',', 2, 0.01)");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_profile;
    _APP_SETTINGS m_opts;
    QList<_COL_ID_WIDTH> m_columns;
    CHistoryDb m_db;
    CCountryCurrency m_currency;
    std::function<void(E&)> m_onEditor;
    QStringList m_feedback;
    BOOL m_changed = FALSE;
};

// What OK leaves in t2 and t3 after each way of leaving a country.
TEST_F(DenomsPage, OkStoresWhatDiffersFromTheBuiltInDataAndRemovesTheRest)
{
    const struct {
        const char* name;
        // When true, the built-in data is already in the tables before the sheet opens, so OK has
        // to remove it again.
        bool storedBefore;  // the United States' data is in the tables already
        std::function<void(D&)> act;
        QStringList stored;
    } cases[] = {
        {"unchanged and equal to the built-in data", true, [](D&) {}, {}},
        {"reset", false,
         [](D& page) {
             SelectRow(page, 0, QStringLiteral("Dimes"));
             SetValue(page, QStringLiteral("0.11"));
             page.OnResetAllDenominations();
         },
         {}},
        {"a coin moved and a banknote renamed", false,
         [](D& page) {
             SelectRow(page, 0, QStringLiteral("Quarters"));
             Click(page, D::IDC_MOVE_RIGHT);
             SelectRow(page, 1, QStringLiteral("2 Dollar Bills"));
             page.Control<QLineEdit>(D::IDC_NAME)->setText(QStringLiteral("Two's"));
         },
         {"t2 1 Pennies 0.01 1", "t2 1 Nickels 0.05 1", "t2 1 Dimes 0.1 1", "t2 1 Quarters 0.25 5",
          "t2 1 Half-dollars 0.5 3", "t2 1 1 Dollar Coins 1.0 3", "t2 1 1 Dollar Bills 1.0 4", "t2 1 Two's 2.0 6",
          "t2 1 5 Dollar Bills 5.0 4", "t2 1 10 Dollar Bills 10.0 4", "t2 1 20 Dollar Bills 20.0 4",
          "t2 1 50 Dollar Bills 50.0 4", "t2 1 100 Dollar Bills 100.0 4"}},
    };
    // Each case clears both tables first, so no case sees rows left by an earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(u"DELETE FROM `t2`");
        Sql(u"DELETE FROM `t3`");
        if (c.storedBefore)
            StoreBuiltInUS();
        MessageBoxScript boxes;
        // Yes is the answer to any confirming box a case raises; cases that raise none leave the
        // answer unused.
        boxes.Answer(IDYES);
        EXPECT_EQ(Run([&](D& page, CSettingsSheet& sheet) {
                      c.act(page);
                      ClickOk(sheet);
                  }),
                  IDOK);
        // Equal to the built-in data stores nothing; once Quarters moves (flags 1 become 5), all
        // 13 rows of the country are stored, not only the two that changed.
        EXPECT_EQ(Stored(), c.stored);
    }
}

TEST_F(DenomsPage, AnEditedFormatIsInsertedOrUpdatedWithoutItsDigitLimit)
{
    // The digit limit is set to 6, yet neither stored t3 row below has a 6 in it.
    m_opts.LimitCountDigits = 6;
    // The United Kingdom already has a format row, so its edit must update that row, while the
    // United States gets a new row.
    Sql(u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (44, 'GBP', 0, 1, '.', ',', 2, 0.01)");
    m_onEditor = [](E& editor) {
        editor.findChild<QLineEdit*>(QString::number(E::IDC_CURRENCY_SYMBOL))->setText(QStringLiteral("US$"));
        editor.findChild<QLineEdit*>(QString::number(E::IDC_SMALLEST_DENOM))->setText(QStringLiteral("0.005"));
        auto* digits = editor.findChild<QComboBox*>(QString::number(E::IDC_FRACTIONAL_DIGITS));
        // The combo's item data holds the digit count; 3u matches an unsigned value.
        digits->setCurrentIndex(digits->findData(3u));
        editor.findChild<QPushButton*>(QString::number(IDOK))->click();
    };
    Run([](D& page, CSettingsSheet& sheet) {
        page.OnEditCurrencyFormat();
        EXPECT_EQ(page.PageFormat().curSym, QStringLiteral("US$"));
        // Row 1 of the left list is Nickels: 0.05 shown with three fractional digits and the new
        // symbol reads US$0.050.
        EXPECT_EQ(List(page, 0)->topLevelItem(1)->text(1), QStringLiteral("US$0.050"));
        // Switching country shows the stored GBP format; the second edit below then gives it the
        // same values as the first.
        ChooseCountry(page, kUK);
        EXPECT_EQ(page.PageFormat().curSym, QStringLiteral("GBP"));
        page.OnEditCurrencyFormat();
        ClickOk(sheet);
    });
    EXPECT_TRUE(m_changed);
    // Both rows carry the edited symbol, three digits and 0.005 as the smallest amount, whatever
    // digit limit the settings hold.
    EXPECT_EQ(Stored(), (QStringList{"t3 1 US$ 0 0 . , 3 0.005", "t3 44 US$ 0 1 . , 3 0.005"}));
}

TEST_F(DenomsPage, AFailedSaveLeavesTheTablesAsTheyWere)
{
    StoreBuiltInUS();
    // Aborts any insert of a Dimes row, so a save that rewrites the country's rows fails partway
    // through.
    Sql(u"CREATE TRIGGER `boom` BEFORE INSERT ON `t2` WHEN NEW.`f2`='Dimes' BEGIN SELECT RAISE(ABORT, 'boom'); END");
    const QStringList before = Stored();
    MessageBoxScript boxes;
    const int result = Run([](D& page, CSettingsSheet& sheet) {
        SelectRow(page, 0, QStringLiteral("Pennies"));
        // Renaming one row makes the page rewrite the country's rows, which reaches the Dimes
        // insert and trips the trigger.
        page.Control<QLineEdit>(D::IDC_NAME)->setText(QStringLiteral("Cents"));
        ClickOk(sheet);
    });
    EXPECT_EQ(result, IDOK) << "a failed save still closes the sheet";
    // Rows deleted or written before the failure must come back, so the tables match their earlier
    // state exactly.
    EXPECT_EQ(Stored(), before);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    // Exactly one box reports the failed save.
    EXPECT_EQ(boxes.Boxes()[0].text, FormatString(gStrings.GetString(IDS_ERR_SAVE_DENOMINATIONS), kSupportEmail));
    // The page still counts as changed even though nothing was written.
    EXPECT_TRUE(m_changed);
}

// Each fault keeps the sheet open and shows the country at fault.
TEST_F(DenomsPage, ValidationShowsTheCountryAtFault)
{
    // The name the error messages give for the country at fault.
    const QString uk = CCountryCurrency::GetCountryName(kUK);
    const struct {
        const char* name;
        const char16_t* sql;
        std::function<void(D&)> act;
        QString message;
    } cases[] = {
        {"no denomination", nullptr,
         [](D& page) {
             // Removes rows from the left list while it has any, then from the right, until the
             // country has no denomination at all.
             while (!page.PageDenominations().isEmpty()) {
                 const int column = List(page, 0)->topLevelItemCount() > 0 ? 0 : 1;
                 SelectRow(page, column, List(page, column)->topLevelItem(0)->text(0));
                 Click(page, D::IDC_REMOVE);
             }
         },
         FormatString(gStrings.GetString(IDS_ERR_NO_DENOMINATION), uk)},
        {"only rare ones", u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Crown', 5, 3)", [](D&) {},
         FormatString(gStrings.GetString(IDS_ERR_NO_COMMON_DENOMINATION), uk)},
        {"zero amounts", nullptr,
         [](D& page) {
             SelectRow(page, 0, QStringLiteral("1 Penny Coins"));
             SetValue(page, QStringLiteral("0"));
             SelectRow(page, 0, QStringLiteral("2 Pence Coins"));
             // With two fractional digits 0.001 shows as £0, so the message lists both rows at £0.
             SetValue(page, QStringLiteral("0.001"));
         },
         FormatString(gStrings.GetString(IDS_ERR_DENOMINATIONS_NOT_POSITIVE), uk,
                      QStringLiteral("- 1 Penny Coins = \u00A30\n- 2 Pence Coins = \u00A30\n"))},
        {"a format whose currency symbol is its grouping symbol",
         u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (44, ',', 0, 1, '.', ',', 2, 0.01)",
         [](D&) {}, FormatString(gStrings.GetString(IDS_ERR_COUNTRY_FORMAT), uk, kSupportEmail)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(u"DELETE FROM `t2`");
        Sql(u"DELETE FROM `t3`");
        if (c.sql)
            Sql(c.sql);
        MessageBoxScript boxes;
        const int result = Run([&](D& page, CSettingsSheet& sheet) {
            // The fault is made on the United Kingdom, then the page is moved back to the United
            // States before OK, so validation has to find a country that is not shown.
            ChooseCountry(page, kUK);
            c.act(page);
            ChooseCountry(page, kUS);
            ClickOk(sheet);
            // OK is refused: the sheet stays open and the page switches back to the country at
            // fault, in both its state and its combo box.
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(page.PageCountry(), kUK);
            EXPECT_EQ(page.Control<QComboBox>(D::IDC_COUNTRY)->currentData().toUInt(), kUK);
        });
        // The sheet ends with Cancel, because OK never succeeded.
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text, c.message);
        EXPECT_EQ(boxes.Boxes().last().type, UINT(MB_OK | MB_ICONERROR));
        // Only the row a case inserted itself is in the tables; validation writes nothing.
        EXPECT_EQ(Stored().size(), c.sql ? 1 : 0) << "nothing is written";
    }
}

TEST_F(DenomsPage, ColumnsFollowBitTwoAndEqualAmountsKeepTheirOrder)
{
    for (const char16_t* sql : {
             // Flag value 4 puts a row in the right column, value 1 marks a coin and value 2 a
             // rare one: Note (4) and Right coin (5) go right, the rest stay left.
             u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Note', 5, 4)",
             u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Pound', 1, 1)",
             u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Half A', 0.5, 1)",
             u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Right coin', 0.5, 5)",
             u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Half B', 0.5, 3)",
             u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Left note', 1, 0)",
         })
        Sql(sql);
    Run([](D& page, CSettingsSheet&) {
        ChooseCountry(page, kUK);
        // Rows are ordered by amount, and equal amounts keep the order they were stored in: Half
        // A, then Half B, both at 0.5.
        EXPECT_EQ(Names(page, 0), (QStringList{"Half A", "Half B", "Pound", "Left note"}));
        EXPECT_EQ(Names(page, 1), (QStringList{"Right coin", "Note"}));
        // Half B, flagged 3, is marked rare in the third column.
        EXPECT_EQ(List(page, 0)->topLevelItem(1)->text(2), gStrings.GetString(IDS_RARE));
        EXPECT_EQ(List(page, 0)->topLevelItem(0)->text(1), QStringLiteral("\u00A30.50"));
        EXPECT_EQ(List(page, 1)->topLevelItem(1)->text(1), QStringLiteral("\u00A35"));
        // The accessible texts are read only after pending events have run.
        Settle();
        EXPECT_EQ(List(page, 0)->topLevelItem(1)->data(0, Qt::AccessibleTextRole).toString(),
                  QStringLiteral("Coin. Half B. Value: \u00A30.50. Rare denomination"));
        EXPECT_EQ(List(page, 1)->topLevelItem(1)->data(2, Qt::AccessibleTextRole).toString(),
                  QStringLiteral("Banknote. Note. Value: \u00A35"));

        // An amount edited to equal another's goes after it.
        SelectRow(page, 0, QStringLiteral("Pound"));
        // Pound at 0.5 now equals the two halves and goes after them, so the order does not
        // change.
        SetValue(page, QStringLiteral("0.5"));
        EXPECT_EQ(Names(page, 0), (QStringList{"Half A", "Half B", "Pound", "Left note"}));
        SelectRow(page, 0, QStringLiteral("Half A"));
        SetValue(page, QStringLiteral("0.6"));
        // Half A at 0.6 moves past Pound (0.5) and stays before Left note (1); its row stays
        // current.
        EXPECT_EQ(Names(page, 0), (QStringList{"Half B", "Pound", "Half A", "Left note"}));
        EXPECT_EQ(List(page, 0)->currentItem()->text(0), QStringLiteral("Half A"));
        // The value edit keeps the text typed and is not rewritten from the stored amount.
        EXPECT_EQ(page.Control<QLineEdit>(D::IDC_VALUE)->text(), QStringLiteral("0.6")) << "typing is not overwritten";
    });
}

TEST_F(DenomsPage, MovesChangeOnlyTheColumnAndEditsKeepIt)
{
    Run([](D& page, CSettingsSheet& sheet) {
        SelectRow(page, 0, QStringLiteral("Dimes"));
        // Only the move toward the other column is enabled for a left-hand row.
        EXPECT_TRUE(page.Control(D::IDC_MOVE_RIGHT)->isEnabled());
        EXPECT_FALSE(page.Control(D::IDC_MOVE_LEFT)->isEnabled());
        Click(page, D::IDC_MOVE_RIGHT);
        EXPECT_EQ(Names(page, 1).first(), QStringLiteral("Dimes")) << "coins first";
        // Moving right adds 4 to Dimes' flags, turning 1 into 5, and leaves the amount alone.
        EXPECT_EQ(Find(page, QStringLiteral("Dimes"))->flgs, 5u);
        EXPECT_EQ(Find(page, QStringLiteral("Dimes"))->amt, 0.1);
        // The next row of the left list is selected and shown.
        EXPECT_EQ(List(page, 0)->currentItem()->text(0), QStringLiteral("Quarters"));
        EXPECT_EQ(page.Control<QLineEdit>(D::IDC_NAME)->text(), QStringLiteral("Quarters"));

        SelectRow(page, 1, QStringLiteral("Dimes"));
        SetValue(page, QStringLiteral("0.15"));
        page.Control<QComboBox>(D::IDC_TYPE)->setCurrentIndex(1);
        // Choosing banknote clears the coin value 1 but keeps 4, so Dimes stays in the right
        // column, as its first row.
        EXPECT_EQ(Find(page, QStringLiteral("Dimes"))->flgs, 4u) << "a banknote now, still on the right";
        EXPECT_EQ(Names(page, 1).indexOf(QStringLiteral("Dimes")), 0);

        // Enter in an edit takes it and leaves the sheet open.
        QTest::keyClick(page.Control<QLineEdit>(D::IDC_VALUE), Qt::Key_Return);
        EXPECT_TRUE(sheet.isVisible());
        QTest::keyClick(page.Control<QLineEdit>(D::IDC_NAME), Qt::Key_Enter);
        EXPECT_TRUE(sheet.isVisible());

        Click(page, D::IDC_MOVE_LEFT);
        // Moving left clears value 4 and leaves 0; Dimes, now a banknote, goes after the coins at
        // the end of the left list.
        EXPECT_EQ(Find(page, QStringLiteral("Dimes"))->flgs, 0u);
        EXPECT_EQ(Names(page, 0).last(), QStringLiteral("Dimes"));

        LogCapture log;
        MessageBoxScript beeps;
        // With nothing selected, a move to the left has no row to act on.
        List(page, 1)->clearSelection();
        page.OnBnClickedMoveLeft();
        // The refused move writes one log line and beeps once.
        EXPECT_EQ(log.Texts(), QStringList{"[708]"});
        EXPECT_EQ(beeps.Beeps().size(), 1);
    });
}

TEST_F(DenomsPage, EditsBackToTheOldDataStillMarkThePageChanged)
{
    Run([](D& page, CSettingsSheet& sheet) {
        SelectRow(page, 0, QStringLiteral("Nickels"));
        // The value is changed, then typed back to its old amount.
        SetValue(page, QStringLiteral("0.07"));
        SetValue(page, QStringLiteral("0.05"));
        ClickOk(sheet);
    });
    EXPECT_TRUE(m_changed);
    // The page is still marked changed, yet the data equals the built-in data, so nothing is
    // stored.
    EXPECT_TRUE(Stored().isEmpty());

    Run([](D& page, CSettingsSheet& sheet) {
        SelectRow(page, 0, QStringLiteral("Nickels"));
        ClickOk(sheet);
    });
    // Selecting a row without editing it leaves the page unchanged.
    EXPECT_FALSE(m_changed) << "showing a denomination changes nothing";
}

TEST_F(DenomsPage, MenusGreyWhatCannotBeDoneAndActOnTheirRow)
{
    PopupMenuScript menus;
    // Answers for the three menus in the order they are shown; the first names Remove, which is
    // greyed on that menu, so nothing is removed.
    menus.Answer(D::ID_DENOM_REMOVE);
    menus.Answer(D::ID_DENOM_MOVE);
    menus.Answer(D::ID_DENOM_REMOVE);
    MessageBoxScript boxes;
    Run([](D& page, CSettingsSheet&) {
        QTreeWidget* left = List(page, 0);
        left->setFocus();
        Settle();
        // Below the last row: only Add.
        emit left->customContextMenuRequested(QPoint(10, left->viewport()->height() - 2));
        EXPECT_EQ(page.PageDenominations().size(), 13);

        const QRect dimes = left->visualItemRect(left->topLevelItem(2));
        // A menu on the Dimes row, answered with Move, sends Dimes to the top of the right list.
        emit left->customContextMenuRequested(dimes.center());
        EXPECT_EQ(Names(page, 1).first(), QStringLiteral("Dimes"));

        SelectRow(page, 1, QStringLiteral("5 Dollar Bills"));
        // The menu key opens the menu for the current row; Remove deletes it and the page then
        // shows the new current row.
        QTest::keyClick(List(page, 1), Qt::Key_Menu);
        EXPECT_FALSE(Names(page, 1).contains(QStringLiteral("5 Dollar Bills")));
        EXPECT_EQ(page.ShownId(), DWORD(List(page, 1)->currentItem()->data(0, Qt::UserRole).toUInt()));

        SelectRow(page, 0, QStringLiteral("Pennies"));
        // Delete removes the selected row without a menu.
        QTest::keyClick(List(page, 0), Qt::Key_Delete);
        EXPECT_EQ(Names(page, 0).first(), QStringLiteral("Nickels"));
    });
    ASSERT_EQ(menus.Menus().size(), 3);
    const PopupMenuScript::Shown& empty = menus.Menus()[0];
    EXPECT_EQ(empty.name, QStringLiteral("141"));
    EXPECT_EQ(empty.Find(D::ID_DENOM_MOVE).text, QStringLiteral("&Move to Right Column"));
    EXPECT_FALSE(empty.Find(D::ID_DENOM_MOVE).enabled);
    EXPECT_FALSE(empty.Find(D::ID_DENOM_REMOVE).enabled);
    EXPECT_TRUE(empty.Find(D::ID_DENOM_ADD).enabled);
    EXPECT_TRUE(menus.Menus()[1].Find(D::ID_DENOM_MOVE).enabled);
    EXPECT_EQ(menus.Menus()[2].Find(D::ID_DENOM_MOVE).text, QStringLiteral("&Move to Left Column"));
    EXPECT_TRUE(menus.Menus()[2].Find(D::ID_DENOM_REMOVE).enabled);
    // None of the menu choices was refused with a beep.
    EXPECT_TRUE(boxes.Beeps().isEmpty());
}

// Decimals are counted as written: a quarter under one digit is rounded.
TEST_F(DenomsPage, AFormatThatRoundsADenominationIsWarnedOf)
{
    // Two United Kingdom rows whose decimals test the format's digits and smallest amount.
    Sql(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Quarter', 0.25, 1)");
    Sql(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (44, 'Half crown', 2.5, 1)");
    const struct {
        const char16_t* smallest;
        int digits;
        bool warned;
    } cases[] = {
        {u"0.05", 1, true},   // 0.25 has two decimals
        {u"0.5", 1, true},    // 0.25 is below the smallest
        {u"0.05", 2, false},
        {u"0.25", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.smallest).toStdString() + " " + std::to_string(c.digits));
        // Captures c by reference; the lambda runs only during this iteration's Run.
        m_onEditor = [&c](E& editor) {
            auto* digits = editor.findChild<QComboBox*>(QString::number(E::IDC_FRACTIONAL_DIGITS));
            digits->setCurrentIndex(digits->findData(uint(c.digits)));
            editor.findChild<QLineEdit*>(QString::number(E::IDC_SMALLEST_DENOM))->setText(QString::fromUtf16(c.smallest));
            editor.findChild<QPushButton*>(QString::number(IDOK))->click();
        };
        MessageBoxScript boxes;
        boxes.Answer(IDNO);  // the editor's offer to adjust the digits
        Run([&c](D& page, CSettingsSheet&) {
            ChooseCountry(page, kUK);
            page.OnEditCurrencyFormat();
            // The digits chosen are kept even when they round a denomination, because the offer to
            // adjust them is declined.
            EXPECT_EQ(page.PageFormat().numFracDig, c.digits);
            EXPECT_TRUE(page.Changed());
        });
        // The case counts as warned when any box shown carries the rounding warning text.
        const bool warned = std::any_of(boxes.Boxes().cbegin(), boxes.Boxes().cend(), [](const MessageBoxRequest& b) {
            return b.text == gStrings.GetString(IDS_WARN_FORMAT_ROUNDS_DENOMINATIONS);
        });
        EXPECT_EQ(warned, c.warned);
    }
}

// The face values of a currency whose symbol is written in Arabic script:
// the symbol reads right to left on the side of the number its pattern puts
// it, and the list's text reads left to right.
TEST_F(DenomsPage, FaceValuesKeepTheSymbolsSideWhateverItsScript)
{
    const QString symbol = QStringLiteral("ج.م.");
    // The symbol reads right to left, so the runs read left to right across the screen show its
    // characters in reverse order.
    QString reversed = symbol;
    std::reverse(reversed.begin(), reversed.end());
    // Runs once for each of the two positive patterns, so the symbol is checked on each side the
    // pattern puts it.
    for (const int pattern : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "positive pattern " << pattern);
        Sql(QStringLiteral("DELETE FROM `t3`"));
        Sql(QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) "
                           "VALUES (20, '%1', %2, 1, '.', ',', 2, 0.05)")
                .arg(symbol)
                .arg(pattern));
        Run([&](D& page, CSettingsSheet&) {
            // The country whose format row was just written.
            ChooseCountry(page, 20);
            int rows = 0;
            for (int column = 0; column < 2; ++column) {
                QTreeWidget* list = List(page, column);
                // The text runs drawn on the list's viewport, read back in screen order.
                const QList<DrawnRun> runs = DrawnRuns(list->viewport());
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = list->topLevelItem(i);
                    // The cell is the row's rectangle limited to the band of column 1; rows
                    // scrolled out of view give an empty cell and are skipped.
                    const QRect cell = list->visualItemRect(item).intersected(
                        QRect(list->header()->sectionViewportPosition(1), 0, list->header()->sectionSize(1),
                              list->viewport()->height()));
                    if (cell.isEmpty())
                        continue;
                    QString expected = item->text(1);
                    // Direction marks are not drawn, so they are removed before the comparison.
                    expected.removeIf(DrawnTextDetail::IsDirectionMark);
                    ASSERT_TRUE(expected.contains(symbol));
                    expected.replace(symbol, reversed);
                    // The drawn lines of the cell, joined with '|', must equal the cell's text
                    // with the symbol in drawn order.
                    EXPECT_EQ(VisualLines(runs, cell).join(u'|').toStdString(), expected.toStdString());
                    ++rows;
                }
            }
            // At least one row must have been checked, so an empty or hidden list cannot pass.
            EXPECT_GT(rows, 0);
        });
    }
}

TEST_F(DenomsPage, CopyAndSendGiveTheCountrysData)
{
    MessageBoxScript boxes;
    Run([](D& page, CSettingsSheet&) {
        page.OnCopyCurrencyFormat();
        const QString copied = QApplication::clipboard()->text();
        // The copy starts with the country's format fields and lists its 13 denominations.
        EXPECT_TRUE(copied.startsWith(QStringLiteral("ctry=United States code=1 sym=$ dec=. grp=, frac=2 ")));
        EXPECT_TRUE(copied.contains(QStringLiteral("\r\nDenoms (13):\r\n0.010000 \"Pennies\" L, coin\r\n")));
        // Every line break in the copied text is CRLF; no bare LF may appear.
        EXPECT_FALSE(copied.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

        // The built-in data is nothing to report.
        page.OnSendCurrencyFormat();
        SelectRow(page, 0, QStringLiteral("Pennies"));
        page.Control<QLineEdit>(D::IDC_NAME)->setText(QStringLiteral("Cents"));
        // After the rename the data differs, so it goes to the feedback handler, with LF line
        // breaks.
        page.OnSendCurrencyFormat();
    });
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, gStrings.GetString(IDS_INFO_CORRECT_FORMAT_FIRST));
    ASSERT_EQ(m_feedback.size(), 1);
    EXPECT_TRUE(m_feedback[0].contains(QStringLiteral("\"Cents\" L, coin\n")));
}

// A click arrives through the window, as the window system delivers it: the
// press on the link must not start dragging the sheet and swallow the click.
TEST_F(DenomsPage, TheFormatLinkAnswersAClickWithoutDraggingTheSheet)
{
    int editors = 0;
    m_onEditor = [&editors](E&) { ++editors; };
    QPoint before;
    QPoint after;
    Run([&](D& page, CSettingsSheet& sheet) {
        QLabel* link = page.Control<QLabel>(D::IDC_EDIT_FORMAT_LINK);
        ASSERT_NE(link, nullptr);
        const QPoint at = link->mapTo(&sheet, link->rect().center());
        before = sheet.pos();
        // Events go through the sheet's window handle at the link's centre, with a one-pixel move
        // between press and release, as a real click can have.
        QTest::mousePress(sheet.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseMove(sheet.windowHandle(), at + QPoint(1, 0));
        QTest::mouseRelease(sheet.windowHandle(), Qt::LeftButton, {}, at);
        after = sheet.pos();
    });
    EXPECT_EQ(editors, 1);
    // The sheet must not have moved, and exactly one editor must have opened.
    EXPECT_EQ(after, before);
}

// Each link's access key is Alt with the letter the link underlines in the
// language shown, and it works wherever the focus is in the sheet, as the
// controls' mnemonics do.
TEST_F(DenomsPage, TheLinksAccessKeysAreTheirUnderlinedLetters)
{
    for (const bool russian : {false, true}) {
        // The Russian interface is active only during its own iteration and ends with it.
        std::optional<ScopedRussianInterface> language;
        if (russian)
            language.emplace();
        const QString formatLetter = russian ? QStringLiteral("ф") : QStringLiteral("f");
        const QString shareLetter = russian ? QStringLiteral("п") : QStringLiteral("s");
        const auto altKey = [](QWidget* at, const QString& letter) {
            // The key code is the letter's upper-case character, sent with the lower-case letter
            // as text and Alt held.
            QTest::sendKeyEvent(QTest::Click, at, Qt::Key(letter.toUpper().at(0).unicode()), letter, Qt::AltModifier);
        };
        MessageBoxScript boxes;
        int editors = 0;
        m_onEditor = [&editors](E&) { ++editors; };
        Run([&](D&, CSettingsSheet& sheet) {
            QWidget* ok = sheet.findChild<QPushButton*>(QString::number(IDOK));
            // Focus sits on OK, away from the page, to show the keys work anywhere in the sheet.
            ok->setFocus();
            altKey(ok, formatLetter);
            // The built-in data is nothing to send: the page says so.
            altKey(ok, shareLetter);
        });
        // One editor opened, and exactly one box says the built-in data has nothing to send, in
        // each language.
        EXPECT_EQ(editors, 1) << (russian ? "Russian" : "English");
        EXPECT_EQ(boxes.Boxes().size(), 1) << (russian ? "Russian" : "English");
    }
}

} // namespace
