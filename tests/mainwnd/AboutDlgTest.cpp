/*
 * Tests the About box: its caption, title and version line for each package state and language,
 * the system-information box and its copy button, the web link and its error box, F1 help, and
 * opening it from the main window's Help menu. Run builds the dialog, lets a callback work it
 * through RunWithModalLoopStandIn, then closes it with IDOK. TearDown clears the modal hook, URL
 * opener and help handler and restores gnPackageState, so one test's changes cannot reach the
 * next.
 */
#include "MainWndFixture.h"

#include "app/MessageBoxSeam.h"
#include "app/ShellServices.h"
#include "app/SystemInfo.h"
#include "common/InterfaceLanguage.h"
#include "common/ModalLoopStandIn.h"
#include "foundation/ErrorText.h"
#include "foundation/LastError.h"
#include "foundation/LogCapture.h"
#include "mainwnd/AboutDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <functional>

namespace {

class AboutDlgTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CDialog::SetModalLoopHook({});
        CAboutDlg::SetUrlOpener({});
        SetOnlineHelpHandler({});
        gnPackageState = m_packageState;
    }

    // Runs the box; act works it while it is shown, then it is closed.
    void Run(const std::function<void(CAboutDlg&)>& act, std::function<QString()> info = {})
    {
        CAboutDlg dlg(nullptr, std::move(info));
        RunWithModalLoopStandIn(dlg, act, IDOK);
    }
    template <typename T>
    static T* Ctl(CAboutDlg& dlg, int id)
    {
        // Controls are found by an object name that holds their numeric id.
        return dlg.findChild<T*>(QString::number(id));
    }
    // A click through the window, as a real one arrives: the press reaches
    // the window's drag helper too, which must leave it to the link.
    static void ClickLink(CAboutDlg& dlg)
    {
        QLabel* link = Ctl<QLabel>(dlg, CAboutDlg::IDC_WEB_LINK);
        ASSERT_NE(link, nullptr);
        // Aims 4 pixels into the start of the drawn link text, at the label's vertical middle,
        // converted to dialog coordinates. This makes the press land on the text itself rather
        // than on empty label space.
        const QRect text = link->fontMetrics().boundingRect(link->contentsRect(), int(link->alignment()), link->text());
        const QPoint at = link->mapTo(&dlg, QPoint(text.left() + 4, link->contentsRect().center().y()));
        // The press and release go to the window rather than the label, so they take the same path
        // as real input.
        QTest::mousePress(dlg.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(dlg.windowHandle(), Qt::LeftButton, {}, at);
    }

    int m_packageState = gnPackageState;
};

TEST_F(AboutDlgTest, CaptionTitleAndVersionByPackageState)
{
    const struct {
        int state;
        const char* version;
    } cases[] = {
        {1, "Version 1.3.17\t [Desktop]"},
        {2, "Version 1.3.17\t [Windows Store]"},
    };
    // State 1 shows the Desktop suffix and state 2 the Windows Store suffix. The caption and the
    // title are the same for both.
    for (const auto& c : cases) {
        gnPackageState = c.state;
        Run([&](CAboutDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Pelkora - Vontaro"));
            EXPECT_EQ(Ctl<QLabel>(dlg, CAboutDlg::IDC_TITLE)->text(), QStringLiteral("Pelkora - Vontaro"));
            EXPECT_EQ(Ctl<QLabel>(dlg, CAboutDlg::IDC_VERSION)->text(), QString::fromUtf8(c.version));
        });
    }
    // A special build names itself after the installation kind.
    EXPECT_EQ(CAboutDlg::VersionText(1, true), QStringLiteral("Version 1.3.17\t [Desktop] - Special Build"));
}

TEST_F(AboutDlgTest, VersionTextInRussianWithTheSpecialBuildNote)
{
    const ScopedRussianInterface russian;
    ASSERT_TRUE(russian.Loaded());
    EXPECT_EQ(CAboutDlg::VersionText(1, false), QStringLiteral("Версия 1.3.17\t [Настольная версия]"));
    EXPECT_EQ(CAboutDlg::VersionText(2, true),
              QStringLiteral("Версия 1.3.17\t [Магазин Windows] - специальная сборка"));
}

TEST_F(AboutDlgTest, BoxShowsOneLinePerRowAndCopiesCrLfText)
{
    QGuiApplication::clipboard()->clear();
    Run(
        [](CAboutDlg& dlg) {
            QPlainTextEdit* box = Ctl<QPlainTextEdit>(dlg, CAboutDlg::IDC_SYSTEM_INFO);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isReadOnly());
            QStringList rows;
            for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
                rows << b.text();
            // The info text uses LF line ends and shows as three blocks, but Copy must put CR LF
            // line ends on the clipboard.
            EXPECT_EQ(rows, (QStringList{QStringLiteral("Linux; Tp=xFFFFFFFE"), QStringLiteral("Mon: DPI"),
                                         QStringLiteral("end")}));
            // Nine tenths of the box's own font.
            EXPECT_EQ(QFontInfo(box->font()).pixelSize(), int(QFontInfo(dlg.font()).pixelSize() * 0.9));

            Ctl<QPushButton>(dlg, CAboutDlg::IDC_COPY)->click();
        },
        [] { return QStringLiteral("Linux; Tp=xFFFFFFFE\nMon: DPI\nend"); });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Linux; Tp=xFFFFFFFE\r\nMon: DPI\r\nend"));
}

TEST_F(AboutDlgTest, LinkOpensTheSoftwarePageOrShowsWhyNot)
{
    QStringList opened;
    bool fail = false;
    // The opener records every URL and fails with ERROR_FILE_NOT_FOUND from the second click on.
    // Only that failure gives an error box, which shows the code 2 and the system's text for it.
    // It also gives a log entry naming the URL.
    CAboutDlg::SetUrlOpener([&](QWidget* owner, const QString& url) {
        EXPECT_NE(qobject_cast<CAboutDlg*>(owner), nullptr);
        opened << url;
        if (fail)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return fail ? FALSE : TRUE;
    });
    MessageBoxScript boxes;
    LogCapture log;
    Run([&](CAboutDlg& dlg) {
        ClickLink(dlg);
        fail = true;
        ClickLink(dlg);
    });
    EXPECT_EQ(opened, QStringList(2, QStringLiteral("https://www.vontaro.example/software")));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("ERROR: Failed to open the web browser to navigate to the following URL:\n\n"
                             "https://www.vontaro.example/software\n\nError Code: 2\nWindows Error Description: ") +
                  GetErrorText(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[947] url=\"https://www.vontaro.example/software\"")));
}

TEST_F(AboutDlgTest, F1OpensTheManual)
{
    int manuals = 0;
    SetOnlineHelpHandler([&] { ++manuals; });
    Run([&](CAboutDlg& dlg) {
        // The dialog must be the active window before the F1 key is sent, so that the key reaches
        // it.
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_F1);
    });
    EXPECT_EQ(manuals, 1);
}

class AboutFromMainWindow : public MainWndFixture {};

TEST_F(AboutFromMainWindow, HelpAboutOpensTheBox)
{
    Open(1);
    QString caption;
    // The About box's caption is recorded without the box being shown. Any other dialog is shown
    // and answered IDOK.
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        if (auto* about = qobject_cast<CAboutDlg*>(&dlg)) {
            caption = about->windowTitle();
            return IDOK;
        }
        dlg.show();
        return IDOK;
    });
    QAction* command = m_dlg->Command(ID_HELP_ABOUT);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    // Pending events are processed before the caption is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(caption, QStringLiteral("About Pelkora - Vontaro"));
}

} // namespace
