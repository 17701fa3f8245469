// The program's entry point. It takes no command-line arguments: any that
// are given are ignored.
#include "app/DelayedOpRunner.h"
#include "app/GlobalObjects.h"
#include "app/PelkoraApp.h"
#include "app/SessionEnd.h"
#include "foundation/EventLog.h"
#include "mainwnd/PelkoraDlg.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {
// How long the end of the program waits for jobs still running.
constexpr int kWorkerShutdownWaitMs = 5000;
} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelkora"));
    QApplication::setOrganizationName(QStringLiteral("from Quendal"));

    InitMainWndResources();

    int exitCode = 0;
    {
        CGlobalObjects globals;
        // Log-out, shut-down, a closed terminal, Ctrl+C: the main window's close.
        SessionEnd::Install();
        {
            CPelkoraApp app;
            app.SetMainWindowFactory([](CPelkoraApp& a, RescaleRecord* rescale) -> std::unique_ptr<CDialog> {
                return std::make_unique<CPelkoraDlg>(a, rescale);
            });
            app.InitInstance();
            exitCode = app.ExitInstance();
            // A job left running after its grace time may still use the
            // application's database and the global objects: they are not
            // taken down under it.
            if (!WaitForDelayedOpWorkers(kWorkerShutdownWaitMs)) {
                gEventLog.LogWarning("Ending with %d delayed operation(s) still running", RunningDelayedOpWorkers());
                std::_Exit(exitCode);
            }
        }
    }
    return exitCode;
}
