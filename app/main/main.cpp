// The program's entry point. It takes no command-line arguments: any that
// are given are ignored.
#include "app/GlobalObjects.h"
#include "app/PelkoraApp.h"
#include "mainwnd/PelkoraDlg.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelkora"));
    QApplication::setOrganizationName(QStringLiteral("from Quendal"));

    InitMainWndResources();

    int exitCode = 0;
    {
        // The inner scope ends the app object's life before globals, and both end before qapp is
        // destroyed.
        CGlobalObjects globals;
        {
            CPelkoraApp app;
            // Whenever the app asks this factory for its main window, it gets a CPelkoraDlg built
            // from the app and the rescale record it passes.
            app.SetMainWindowFactory([](CPelkoraApp& a, RescaleRecord* rescale) -> std::unique_ptr<CDialog> {
                return std::make_unique<CPelkoraDlg>(a, rescale);
            });
            app.InitInstance();
            // The process exits with the code ExitInstance returns.
            exitCode = app.ExitInstance();
        }
    }
    return exitCode;
}
