// Under a Russian interface every window of the program speaks Russian: the
// main window with its menus, and every window its commands open (their
// pages, popup menus and the small dialogs behind their buttons). A text
// left in its English source is reported with the control that shows it,
// and so are a mnemonic that Alt+letter cannot reach on a Russian keyboard
// and a text that has less room than it needs.
#include "PettyCashFixture.h"

#include "app/DelayedOp.h"
#include "app/DelayedOpRunner.h"
#include "app/FileDialogSeam.h"
#include "app/MessageBoxSeam.h"
#include "app/PopupMenuSeam.h"
#include "app/ProcessLauncher.h"
#include "app/ReportWindow.h"
#include "common/InterfaceLanguage.h"
#include "dialogs/ExportDlg.h"
#include "dialogs/ImportDlg.h"
#include "dialogs/PrevCashCountSel.h"
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/StringIds.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>

namespace {

// Names of the product and its maker, names of file formats, systems and
// programs that Russian texts keep as they are, and data of the test.
const QStringList kAllowed{QStringLiteral("Pelkora"), QStringLiteral("Vontaro"), QStringLiteral("Quendal"),
                           QStringLiteral("CSV"),     QStringLiteral("UTF"),     QStringLiteral("Unicode"),
                           QStringLiteral("ANSI"),    QStringLiteral("PBKDF2"),  QStringLiteral("HTML"),
                           QStringLiteral("Windows"), QStringLiteral("Internet Explorer"), QStringLiteral("Stamps"),
                           QStringLiteral("Bob"),
                           QStringLiteral("MS Excel")};

// The allowed words, and those of the import's confirmation phrase: both
// languages ask for the same phrase, and the hint shows it in capitals.
QStringList Allowed()
{
    QStringList allowed = kAllowed;
    allowed += gStrings.GetString(IDS_CONFIRM_PHRASE).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return allowed;
}

// The buttons that bring a dialog into its other states, clicked one after
// the other: more options, the other mode, a warning that shows.
const std::map<QString, std::vector<int>> kOtherStates{
    {QStringLiteral("CPrevCashCountSel"), {CPrevCashCountSel::IDC_MORE_OPTIONS}},
    {QStringLiteral("CExportDlg"), {CExportDlg::IDC_EMAIL, CExportDlg::IDC_ENCRYPT}},
    {QStringLiteral("CImportDlg"), {CImportDlg::IDC_IMPORT_BLANK}},
};

class RussianInterface : public PettyCashFixture {
protected:
    void TearDown() override
    {
        DelayedOpTesting::SetRunnerHook({});
        DelayedOpTesting::SetWindowShownHook({});
        ManagePrintWindows(2, FALSE, 0);
        PettyCashFixture::TearDown();
    }

    void Walk(const QString& window, const QWidget* w)
    {
        for (QMenu* popup : w->findChildren<QMenu*>())
            emit popup->aboutToShow();
        m_left[window] += EnglishTextsLeft(w, Allowed());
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
                if (HasEnglish(item.text, Allowed()))
                    m_left[window] << QStringLiteral("popup menu %1: \"%2\"").arg(menu.name, item.text);
                AddMnemonic(keys, item.text);
            }
            ReportMnemonics(m_left[window], QStringLiteral("popup menu ") + menu.name, keys);
        }
    }

    // The popup menus of a window that it shows on its own (not through the
    // menu seam), as they are open.
    void WalkOpenMenus(const QString& window, const QWidget* w)
    {
        for (const QMenu* menu : w->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            if (!menu->isVisible())
                continue;
            const QString where = QStringLiteral("popup menu ") + menu->objectName();
            for (const QAction* a : menu->actions())
                InterfaceLanguageDetail::CheckText(m_left[window], where, "menu item", a->text(), kAllowed);
            m_left[window] += MenuMnemonicClashes(where, menu->actions());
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
            m_left[name] += EnglishTextsLeft(sheet, Allowed());
            m_walked << name;
        } else {
            Walk(name, &dlg);
            WalkOtherStates(name, dlg);
        }
        return IDCANCEL;
    }

    // Each other state of a dialog as it shows: its keys apart, its texts whole.
    void WalkOtherStates(const QString& name, CDialog& dlg)
    {
        const auto states = kOtherStates.find(name);
        if (states == kOtherStates.end())
            return;
        for (const int id : states->second) {
            auto* button = dlg.findChild<QAbstractButton*>(QString::number(id));
            if (!button) {
                ADD_FAILURE() << name.toStdString() << " has no button " << id;
                continue;
            }
            button->click();
            QCoreApplication::processEvents();
            m_left[name] += MnemonicClashes(&dlg);
            m_left[name] += ClippedTexts(&dlg);
        }
        m_left[name].removeDuplicates();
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

    // The report window's context menu, as a right click in the page opens it.
    void WalkReportContextMenu(QWidget& report)
    {
        auto* browser = report.findChild<QWidget*>(QString::number(IDC_REPORT_BROWSER));
        auto* page = browser ? browser->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport")) : nullptr;
        if (!page) {
            ADD_FAILURE() << "the report window's page is missing";
            return;
        }
        bool shown = false;
        QTimer::singleShot(0, &report, [this, &shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            const QString where = QStringLiteral("CIEPrintDlg context menu");
            InterfaceLanguageDetail::CheckMenu(m_left[QStringLiteral("CIEPrintDlg")], where, menu->actions(), kAllowed);
            m_left[QStringLiteral("CIEPrintDlg")] += MenuMnemonicClashes(where, menu->actions());
            menu->close();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), page->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(page, &click);
        EXPECT_TRUE(shown) << "the report window's context menu did not open";
    }

    // The wait window of a long job, as the event-log export opens it; the
    // job lasts until the window has been walked.
    void WalkWaitWindow(FileDialogScript& files)
    {
        auto walked = std::make_shared<std::atomic<bool>>(false);
        DelayedOpTesting::SetWindowShownHook([this, walked](CDelayedOp& window) {
            Walk(QStringLiteral("CDelayedOp"), &window);
            walked->store(true);
        });
        DelayedOpTesting::SetRunnerHook([walked](DelayedOpParams& job, int* result) {
            job.delayMs = 0;
            job.callback = [walked](CancelState& cancel, StatusLink&, void*, std::intptr_t, std::intptr_t,
                                    std::intptr_t) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!walked->load() && !cancel.IsSet() && std::chrono::steady_clock::now() < until)
                    QThread::msleep(5);
                return 0;
            };
            return RunDelayedOp(job, result);
        });
        files.Answer(FileDialogAnswer::Chosen, {m_dir.path()});
        m_dlg->Command(ID_HELP_EXPORT_EVENT_LOG)->trigger();
        QCoreApplication::processEvents();
    }

    std::map<QString, QStringList> m_left;
    QStringList m_walked;
};

TEST_F(RussianInterface, EveryWindowAndMenuSpeaksRussian)
{
    const ScopedRussianInterface russian;
    ASSERT_TRUE(russian.Loaded());
    AddUser(QStringLiteral("Bob"));
    AddItem(QStringLiteral("Stamps"), 2.5);
    Open(kUS);
    Walk(QStringLiteral("CPelkoraDlg"), m_dlg.get());
    // The petty-cash list's item menu and its header's menu.
    const QPoint cell = List()->CellRect(0, 0).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell, List()->viewport()->mapToGlobal(cell));
    QCoreApplication::sendEvent(List()->viewport(), &click);
    emit List()->header()->customContextMenuRequested(QPoint(4, 4));
    QCoreApplication::processEvents();
    WalkOpenMenus(QStringLiteral("CPelkoraDlg"), m_dlg.get());
    for (QMenu* menu : m_dlg->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        menu->close();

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
        if (qobject_cast<CIEPrintDlg*>(w) && w->isVisible()) {
            Walk(QStringLiteral("CIEPrintDlg"), w);
            WalkReportContextMenu(*w);
        }
    WalkWaitWindow(files);

    for (const char* window : {"CPelkoraDlg", "CImportDlg", "CExportDlg", "CPrevCashCountSel", "CAboutDlg",
                               "CIEPrintDlg", "CAddDenom", "CSettingsDenomsEditFormat", "CDelayedOp"})
        EXPECT_TRUE(m_walked.contains(QString::fromLatin1(window))) << window << " was not walked";
    for (const auto& [window, texts] : m_left)
        EXPECT_TRUE(texts.isEmpty()) << window.toStdString() << " shows English:\n  "
                                     << texts.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace
