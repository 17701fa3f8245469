// The Help menu's pages on the product web site.
#include "mainwnd/PelkoraDlg.h"

#include "app/ShellServices.h"
#include "mainwnd/MainWndIds.h"

#include <QAction>

// Wires the two Help menu actions to their handlers, which hand the online manual and the video
// tutorials to the shell services to open.
void CPelkoraDlg::ConnectHelpCommands()
{
    connect(Command(ID_HELP_ONLINE_MANUAL), &QAction::triggered, this, [this] { OnHelpOnlineManual(); });
    connect(Command(ID_HELP_VIDEO_TUTORIAL), &QAction::triggered, this, [this] { OnHelpVideoTutorial(); });
}

void CPelkoraDlg::OnHelpOnlineManual() { OpenOnlineHelp(); }

void CPelkoraDlg::OnHelpVideoTutorial() { OpenVideoTutorials(); }
