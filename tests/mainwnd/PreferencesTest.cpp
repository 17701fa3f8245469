/*
 * Tests of the Preferences sheet the main window opens. OnSheet installs a modal-loop hook that
 * runs a lambda on the sheet while it is shown, so a test can change controls and press OK, or
 * leave without OK and get IDCANCEL. The tests check which page each command opens, that the digit
 * limit sets the count fields' maximum length and clears counts it no longer fits, and that
 * petty-cash column changes apply only on OK.
 */
#include "MainWndFixture.h"

#include "common/ModalLoopStandIn.h"
#include "dialogs/SettingsGeneral.h"
#include "dialogs/SettingsPettyCash.h"
#include "dialogs/SettingsSheet.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class Preferences : public MainWndFixture {
protected:
    // The sheet's modal loop: act runs while it is shown.
    void OnSheet(const std::function<void(CSettingsSheet&)>& act)
    {
        // The hook acts only when the dialog is a CSettingsSheet; other dialogs go through
        // untouched.
        CDialog::SetModalLoopHook(ModalLoopStandIn([act](CDialog& dlg) {
            if (auto* sheet = qobject_cast<CSettingsSheet*>(&dlg))
                act(*sheet);
        }));
    }
    static void SetDigitLimit(CSettingsSheet& sheet, const QString& text)
    {
        sheet.FindPageByTemplate(CSettingsGeneral::kTemplateId)
            ->Control<QComboBox>(CSettingsGeneral::IDC_LIMIT_COUNT_DIGITS)
            ->setEditText(text);
    }
    // The OK button is found by its object name, the number of IDOK.
    static void ClickOk(CSettingsSheet& sheet) { sheet.findChild<QPushButton*>(QString::number(IDOK))->click(); }
};

TEST_F(Preferences, TheCommandsOpenTheSheetAtTheirPages)
{
    Open(1);
    const struct {
        int command;
        int page;
    } cases[] = {
        {ID_EDIT_PREFERENCES, CSettingsGeneral::kTemplateId},
        {ID_PETTY_HEADER_EDIT_COLUMNS, CSettingsPettyCash::kTemplateId},
    };
    for (const auto& c : cases) {
        int shown = 0;
        QString title;
        OnSheet([&](CSettingsSheet& sheet) {
            shown = sheet.GetActivePage()->TemplateId();
            title = sheet.windowTitle();
            EXPECT_EQ(GetOpenSettingsSheet(), &sheet);
        });
        QAction* command = m_dlg->Command(c.command);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        // The command only queues the sheet; it opens once events are processed.
        EXPECT_EQ(shown, 0) << "the sheet opens after the command's own event";
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, c.page);
        EXPECT_EQ(title, QStringLiteral("Preferences"));
        // Once the sheet has closed, no sheet counts as open.
        EXPECT_EQ(GetOpenSettingsSheet(), nullptr);
    }
}

TEST_F(Preferences, ASmallerDigitLimitClearsTheCountAndRebuildsTheRows)
{
    Open(1);
    QLineEdit* dimes = CountOf(QStringLiteral("Dimes"));
    ASSERT_NE(dimes, nullptr);
    dimes->setText(QStringLiteral("123"));
    EXPECT_EQ(dimes->maxLength(), 3);

    // A larger limit keeps the count.
    OnSheet([](CSettingsSheet& sheet) {
        SetDigitLimit(sheet, QStringLiteral("5"));
        ClickOk(sheet);
    });
    EXPECT_EQ(m_dlg->ShowPreferences(0), IDOK);
    dimes = CountOf(QStringLiteral("Dimes"));
    EXPECT_EQ(dimes->maxLength(), 5);
    EXPECT_EQ(dimes->text(), QStringLiteral("123"));
    EXPECT_EQ(m_app.Settings().opts.LimitCountDigits, 5u);

    OnSheet([](CSettingsSheet& sheet) {
        SetDigitLimit(sheet, QStringLiteral("2"));
        ClickOk(sheet);
    });
    EXPECT_EQ(m_dlg->ShowPreferences(0), IDOK);
    dimes = CountOf(QStringLiteral("Dimes"));
    EXPECT_EQ(dimes->maxLength(), 2);
    // A limit of 2 cannot hold "123", so the count is cleared and the counted total becomes 0.00.
    EXPECT_EQ(dimes->text(), QString());
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("0.00"));
    DWORD stored = 0;
    EXPECT_TRUE(m_app.Profile().ReadDword(QStringLiteral("LimitCountDigits"), stored));
    EXPECT_EQ(stored, 2u);
}

TEST_F(Preferences, CancelChangesNothingAndNewColumnsGetAutomaticWidths)
{
    Open(1);
    m_app.Settings().PettyCashCols = {{1, 80, 0}, {2, 60, 1}, {4, 70, 2}};
    // The lambda never clicks OK, so the sheet returns IDCANCEL and the limit of 3 stays.
    OnSheet([](CSettingsSheet& sheet) { SetDigitLimit(sheet, QStringLiteral("2")); });
    EXPECT_EQ(m_dlg->ShowPreferences(0), IDCANCEL);
    EXPECT_EQ(CountOf(QStringLiteral("Dimes"))->maxLength(), 3);

    OnSheet([](CSettingsSheet& sheet) {
        auto* page = sheet.FindPageByTemplate(CSettingsPettyCash::kTemplateId);
        page->Control<QPushButton>(CSettingsPettyCash::IDC_MOVE_LEFT)->click();
        ClickOk(sheet);
    });
    EXPECT_EQ(m_dlg->ShowPreferences(CSettingsPettyCash::kTemplateId), IDOK);
    const QList<_COL_ID_WIDTH>& columns = m_app.Settings().PettyCashCols;
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns.last().id, 8);
    // After OK the fourth column, id 8, joins at the end, and every column's width is reset to -1.
    for (const _COL_ID_WIDTH& c : columns)
        EXPECT_EQ(c.width, -1);
}

} // namespace
