/*
 * Checks that F1 and the Help menu's manual item each open the online manual, and that the
 * tutorial item and Alt+F1 each open the video tutorials, all through xdg-open and without a
 * message box.
 */
#include "MainWndFixture.h"

#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "foundation/StringIds.h"

#include <QAction>
#include <QTest>

namespace {

using HelpCommands = MainWndFixture;

TEST_F(HelpCommands, F1AndTheHelpMenuOpenTheManualAndTheTutorials)
{
    Open(1);
    ProcessLauncherScript launcher;
    MessageBoxScript boxes;
    const QString host = QString::fromUtf16(kWebHost);
    const QString manual = host + QStringLiteral("/php/docs.php?what=plkra&ver=1.3.17");
    const QString videos = host + QStringLiteral("/php/screencasts.php?what=plkra&ver=1.3.17");

    QTest::keyClick(m_dlg.get(), Qt::Key_F1);
    m_dlg->Command(ID_HELP_ONLINE_MANUAL)->trigger();
    m_dlg->Command(ID_HELP_VIDEO_TUTORIAL)->trigger();
    QTest::keyClick(m_dlg.get(), Qt::Key_F1, Qt::AltModifier);
    // The four requests are checked in trigger order: indices 0 and 1 come from the two manual
    // commands, and 2 and 3 from the two tutorial commands.
    const QList<ProcessRequest> opened = launcher.RequestsFor(QStringLiteral("xdg-open"));
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0].arguments, QStringList {manual});
    EXPECT_EQ(opened[1].arguments, QStringList {manual});
    EXPECT_EQ(opened[2].arguments, QStringList {videos});
    EXPECT_EQ(opened[3].arguments, QStringList {videos});
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

} // namespace
