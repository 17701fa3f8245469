// Under a Russian interface every window of the program speaks Russian: the
// main window with its menus, and every window its commands open (their
// pages, popup menus and the small dialogs behind their buttons). A text
// left in its English source is reported with the control that shows it,
// and so are a mnemonic that Alt+letter cannot reach on a Russian keyboard
// and a text that has less room than it needs.
#include "PettyCashFixture.h"

#include "app/DelayedOpRunner.h"
#include "app/FileDialogSeam.h"
#include "app/MessageBoxSeam.h"
#include "app/PopupMenuSeam.h"
#include "app/ProcessLauncher.h"
#include "app/ReportWindow.h"
#include "common/InterfaceLanguage.h"
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsSheet.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace {

// Names of the product and its maker, names of file formats, systems and
// programs that Russian texts keep as they are, and data of the test.
const QStringList kAllowed{QStringLiteral("Pelkora"), QStringLiteral("Vontaro"), QStringLiteral("Quendal"),
                           QStringLiteral("CSV"),     QStringLiteral("UTF"),     QStringLiteral("Unicode"),
                           QStringLiteral("ANSI"),    QStringLiteral("PBKDF2"),  QStringLiteral("HTML"),
                           QStringLiteral("Windows"), QStringLiteral("Internet Explorer"),
                           QStringLiteral("Stamps"),  QStringLiteral("Bob")};

class RussianInterface : public PettyCashFixture {
protected:
    void TearDown() override
    {
        DelayedOpTesting::SetRunnerHook({});
        ManagePrintWindows(2, FALSE, 0);
        PettyCashFixture::TearDown();
    }

    void Walk(const QString& window, const QWidget* w)
    {
        for (QMenu* popup : w->findChildren<QMenu*>())
            emit popup->aboutToShow();
        m_left[window] += EnglishTextsLeft(w, kAllowed);
        m_left[window] += MnemonicClashes(w);
        m_left[window] += ClippedTexts(w);
        m_walked << window;
    }
    void WalkShownMenus(const QString& window, const PopupMenuScript& popups)
    {
        using namespace InterfaceLanguageDetail;
        for (const PopupMenuScript::Shown& menu : popups.Menus()) {
            std::map<QChar, QStringList> keys;
            for (const PopupMenuScript::Item& item : menu.items) {
                if (HasEnglish(item.text, kAllowed))
                    m_left[window] << QStringLiteral("popup menu %1: \"%2\"").arg(menu.name, item.text);
                AddMnemonic(keys, item.text);
            }
            ReportMnemonics(m_left[window], QStringLiteral("popup menu ") + menu.name, keys);
        }
    }

    // A dialog as its command runs it; the settings sheet page by page, with
    // the popup menus and the dialogs of the Denominations page.
    int WalkDialog(CDialog& dlg)
    {
        const QString name = QString::fromLatin1(dlg.metaObject()->className());
        // Shown, so that its layout gives each control its room.
        dlg.show();
        QCoreApplication::processEvents();
        if (auto* sheet = qobject_cast<CSettingsSheet*>(&dlg)) {
            // Each page as it shows (its keys beside the sheet's), then the texts of all.
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                QCoreApplication::processEvents();
                CSettingsPage* page = sheet->GetPage(i);
                m_left[name] += MnemonicClashes(sheet);
                m_left[name] += ClippedTexts(sheet);
                if (auto* denoms = qobject_cast<CSettingsDenoms*>(page))
                    WalkDenominationsPage(*denoms);
            }
            m_left[name] += EnglishTextsLeft(sheet, kAllowed);
            m_walked << name;
        } else {
            Walk(name, &dlg);
        }
        return IDCANCEL;
    }

    void WalkDenominationsPage(CSettingsDenoms& page)
    {
        PopupMenuScript popups;
        popups.Answer(CSettingsDenoms::ID_DENOM_ADD);
        popups.Answer(CSettingsDenoms::ID_EDIT_CURRENCY_FORMAT);
        auto* list = page.findChild<QWidget*>(QString::number(CSettingsDenoms::IDC_LEFT_LIST));
        auto* formatMenu = page.findChild<QWidget*>(QString::number(CSettingsDenoms::IDC_FORMAT_MENU));
        if (!list || !formatMenu) {
            ADD_FAILURE() << "the Denominations page's list or format button is missing";
            return;
        }
        QTest::keyClick(list, Qt::Key_Menu);
        QTest::mouseClick(formatMenu, Qt::LeftButton);
        WalkShownMenus(QStringLiteral("CSettingsDenoms popup menus"), popups);
    }

    std::map<QString, QStringList> m_left;
    QStringList m_walked;
};

TEST_F(RussianInterface, DISABLED_EveryWindowAndMenuSpeaksRussian)
{
    const ScopedRussianInterface russian;
    ASSERT_TRUE(russian.Loaded());
    AddUser(QStringLiteral("Bob"));
    AddItem(QStringLiteral("Stamps"), 2.5);
    Open(kUS);
    Walk(QStringLiteral("CPelkoraDlg"), m_dlg.get());

    CDialog::SetModalLoopHook([this](CDialog& dlg) { return WalkDialog(dlg); });
    DelayedOpTesting::SetRunnerHook([](DelayedOpParams&, int* result) {
        *result = 0;
        return 0;
    });
    MessageBoxScript boxes;
    ProcessLauncherScript launcher;
    FileDialogScript files;
    for (const int id : {ID_FILE_IMPORT_DATABASE, ID_FILE_EXPORT_DATABASE, ID_EDIT_PREFERENCES,
                         ID_REPORTS_PREVIOUS_COUNTS, ID_HELP_ABOUT}) {
        m_dlg->Command(id)->trigger();
        QCoreApplication::processEvents();
    }
    m_dlg->Command(ID_REPORTS_CASH_COUNT_REPORT)->trigger();
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CIEPrintDlg*>(w) && w->isVisible())
            Walk(QStringLiteral("CIEPrintDlg"), w);

    for (const char* window : {"CPelkoraDlg", "CImportDlg", "CExportDlg", "CPrevCashCountSel", "CAboutDlg",
                               "CIEPrintDlg", "CAddDenom", "CSettingsDenomsEditFormat"})
        EXPECT_TRUE(m_walked.contains(QString::fromLatin1(window))) << window << " was not walked";
    for (const auto& [window, texts] : m_left)
        EXPECT_TRUE(texts.isEmpty()) << window.toStdString() << " shows English:\n  "
                                     << texts.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace
