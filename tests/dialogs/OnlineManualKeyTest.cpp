/*
 * Checks, for each dialog in this layer, that F1 pressed in the first line edit found inside it
 * calls the online-help handler exactly once and that F2 does not call it. Each case builds its
 * dialog through a factory, creates the controls, then shows and activates the dialog so the key
 * events reach a focused window. TearDown clears the handler because the handler refers to a local
 * counter of the test.
 */
#include "app/Dialog.h"
#include "app/ShellServices.h"
#include "dialogs/ExportDlg.h"
#include "dialogs/ImportDlg.h"
#include "dialogs/PrevCashCountSel.h"
#include "dialogs/SettingsDenomsEditFormat.h"
#include "dialogs/SettingsGeneral.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/CountryTable.h"
#include "storage/AppSettings.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class OnlineManualKey : public ::testing::Test {
protected:
    // The handler captures the test's local counter by reference, so it must not outlive the test.
    void TearDown() override { SetOnlineHelpHandler({}); }
};

// F1 pressed in a control deep inside each window of this layer opens the
// online manual once, and only F1 does.
TEST_F(OnlineManualKey, F1InEveryDialogOpensTheManual)
{
    _APP_SETTINGS opts;
    QList<_COL_ID_WIDTH> columns;
    _EXPORT_REQUEST exportRequest;
    _IMPORT_REQUEST importRequest;
    const DatabaseDlgServices services;
    _CURRENCY_FOTMAT_RAW format;
    // The currency-format dialog needs a filled format; the same format serves as both of its
    // format arguments.
    GetBuiltInCurrencyData(1, &format, nullptr, 3);
    // The sheet stores a pointer to this page, so the page is declared before the cases and
    // outlives every sheet built from them.
    CSettingsGeneral general(EditedSettings{&opts, &columns});

    const struct {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
    } kCases[] = {
        {"settings sheet",
         [&] {
             auto sheet = std::make_unique<CSettingsSheet>(QStringLiteral("Preferences"), nullptr);
             sheet->AddPage(&general);
             return std::unique_ptr<CDialog>(std::move(sheet));
         }},
        {"export", [&] { return std::make_unique<CExportDlg>(exportRequest, services); }},
        {"import", [&] { return std::make_unique<CImportDlg>(importRequest, services); }},
        {"previous counts", [] { return std::make_unique<CPrevCashCountSel>(PREV_COUNTS_SOURCES()); }},
        {"currency format", [&] { return std::make_unique<CSettingsDenomsEditFormat>(format, nullptr, format, 3); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        int manuals = 0;
        // The counter and handler are reset for each dialog so every case starts from zero.
        SetOnlineHelpHandler([&] { ++manuals; });
        std::unique_ptr<CDialog> dlg = c.make();
        // Controls are created before the search below, since findChild only sees existing
        // widgets.
        dlg->CreateControls();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        // findChild returns the first line edit in the whole tree, however deeply it is nested.
        auto* inner = dlg->findChild<QLineEdit*>();
        ASSERT_NE(inner, nullptr);
        // F2 is a key that must not open the manual, so only F1 is shown to do it.
        QTest::keyClick(inner, Qt::Key_F2);
        EXPECT_EQ(manuals, 0);
        QTest::keyClick(inner, Qt::Key_F1);
        EXPECT_EQ(manuals, 1);
        // The dialog is hidden so the next one can become the active window.
        dlg->hide();
    }
}

} // namespace
