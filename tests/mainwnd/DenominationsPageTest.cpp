/*
 * Drives the currency-format settings sheet from the main window through a modal-loop hook, so
 * each dialog the command opens is handled in code instead of by a user. EditCurrencyFormat
 * installs the hook, triggers the command and pumps events. The hook sends the settings sheet to a
 * page callback and the nested add dialog to a second callback. The tests check that edits made on
 * the page reach the count sheet, the application's currency rows and the database once OK closes
 * the sheet.
 */
#include "MainWndFixture.h"

#include "app/MessageBoxSeam.h"
#include "common/ModalLoopStandIn.h"
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsSheet.h"
#include "mainwnd/AddDenom.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using D = CSettingsDenoms;

// Adds to MainWndFixture the helpers that reach into the settings sheet while it runs in its modal
// loop.
class DenominationsPage : public MainWndFixture {
protected:
    // Runs "Edit Currency Format...": act works on the page; the
    // new-denomination dialog, when opened, is answered by onAdd.
    void EditCurrencyFormat(const std::function<void(D&, CSettingsSheet&)>& act,
                            const std::function<void(CAddDenom&)>& onAdd = {})
    {
        // Each dialog that enters its modal loop is passed here. The sheet and the add dialog are
        // told apart by qobject_cast, and any other dialog is only activated.
        CDialog::SetModalLoopHook(ModalLoopStandIn([&](CDialog& dlg) {
            dlg.activateWindow();
            // Waiting until the dialog is the active window lets focus changes and clicks made in
            // the callbacks reach it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
            if (auto* sheet = qobject_cast<CSettingsSheet*>(&dlg)) {
                // The active page is cast to the denominations page. A null result fails the
                // expectation and act is skipped.
                auto* page = qobject_cast<D*>(sheet->GetActivePage());
                EXPECT_NE(page, nullptr) << "the sheet opens at the Denominations page";
                if (page)
                    act(*page, *sheet);
            } else if (auto* add = qobject_cast<CAddDenom*>(&dlg); add && onAdd) {
                onAdd(*add);
            }
        }));
        QAction* command = m_dlg->Command(ID_EDIT_CURRENCY_FORMAT);
        // If the command is disabled, ASSERT_TRUE fails and returns from this helper, so trigger
        // is never reached.
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        // Pumps the events posted while the sheet ran, so their effects are in place for the
        // test's checks after this returns.
        QCoreApplication::processEvents();
    }
    // OK buttons are found by object name, which is the decimal text of IDOK.
    static void ClickOk(QWidget& dlg) { dlg.findChild<QPushButton*>(QString::number(IDOK))->click(); }
    static QTreeWidget* List(D& page, int id) { return page.Control<QTreeWidget>(id); }
};

// Focusing the right list before clicking Add picks the column the new entry goes in. The add
// dialog is answered with a name and a value.
TEST_F(DenominationsPage, AnAddLandsInTheFocusedColumnAndOkShowsItOnTheCountSheet)
{
    Open(1);
    EditCurrencyFormat(
        [](D& page, CSettingsSheet& sheet) {
            List(page, D::IDC_RIGHT_LIST)->setFocus();
            page.Control<QPushButton>(D::IDC_ADD)->click();
            const _DENOM_ITEM_WITH_ID* added = nullptr;
            // The loop finds the added entry by its name. It also checks that no other entry has
            // an id above 13.
            for (const _DENOM_ITEM_WITH_ID& d : page.PageDenominations()) {
                if (d.di.nm == QStringLiteral("Half note"))
                    added = &d;
                else
                    EXPECT_LE(d.id, 13u);
            }
            ASSERT_NE(added, nullptr);
            EXPECT_GT(added->id, 13u) << "a fresh id";
            EXPECT_EQ(added->di.flgs, 4u) << "opened from the right column: a banknote there";
            // The new entry heads the right list and is the one the page shows.
            EXPECT_EQ(List(page, D::IDC_RIGHT_LIST)->topLevelItem(0)->text(0), QStringLiteral("Half note"));
            EXPECT_EQ(page.ShownId(), added->id);
            ClickOk(sheet);
        },
        [](CAddDenom& add) {
            add.findChild<QLineEdit*>(QString::number(CAddDenom::IDC_NAME))->setText(QStringLiteral("Half note"));
            add.findChild<QLineEdit*>(QString::number(CAddDenom::IDC_VALUE))->setText(QStringLiteral("0.3"));
            ClickOk(add);
        });
    // After OK closes the sheet, the main window's count sheet already has a row for the new name,
    // with its count field.
    const qsizetype row = RowIndex(QStringLiteral("Half note"));
    ASSERT_GE(row, 0) << "the count sheet has the new banknote at once";
    EXPECT_EQ(m_app.Currency().Rows().at(row).flgs, 4u);
    EXPECT_NE(CountOf(QStringLiteral("Half note")), nullptr);
}

TEST_F(DenominationsPage, ResetAndOkBringBackTheBuiltInData)
{
    // Country code 1 is set and persistent data loaded first. Then the seeded format and single
    // denomination are what Open reads.
    m_app.Settings().CntryCode = 1;
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) "
                                u"VALUES (1, 'US$', 0, 1, '.', ',', 2, 0.05)"));
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (1, 'Quarter', 0.25, 1)"));
    Open(1);
    ASSERT_EQ(m_app.Currency().Rows().size(), 1);
    EXPECT_EQ(m_app.Currency().GetCurrencyFormat().curSym, QStringLiteral("US$"));

    // Reset asks for confirmation, and the scripted YES lets it go ahead.
    MessageBoxScript boxes;
    boxes.Answer(IDYES);
    EditCurrencyFormat([](D& page, CSettingsSheet& sheet) {
        EXPECT_EQ(page.PageFormat().curSym, QStringLiteral("US$"));
        // The page's copy is replaced with the built-in set of 13 entries before OK is clicked.
        page.OnResetAllDenominations();
        EXPECT_EQ(page.PageDenominations().size(), 13);
        ClickOk(sheet);
    });
    EXPECT_EQ(m_app.Currency().Rows().size(), 13);
    EXPECT_EQ(m_app.Currency().GetCurrencyFormat().curSym, QStringLiteral("$"));
    // The query is stepped, its one column read into rows, and the statement finalized. The sum
    // over both tables must be zero, so the seeded rows are deleted on OK, not only hidden.
    EXPECT_EQ(m_app.Db().Query(u"SELECT (SELECT count(*) FROM `t2`) + (SELECT count(*) FROM `t3`)"), 1);
    int rows = -1;
    m_app.Db().GetColumnInt(0, rows);
    m_app.Db().FinalizeQuery();
    EXPECT_EQ(rows, 0);
}

} // namespace
