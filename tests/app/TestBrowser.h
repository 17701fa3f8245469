#pragma once
// A default web browser for the shell tests: the desktop entry
// "pelkora-browser.desktop" in the user's applications folder, whose program
// is "pelkora-test-browser", named by the launcher's answer to xdg-settings.
#include "app/ProcessLauncher.h"

#include <QDir>
#include <QFile>

inline const QString kTestBrowserProgram = QStringLiteral("pelkora-test-browser");

inline bool InstallTestBrowser(ProcessLauncherScript& launcher)
{
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(apps);
    QFile f(apps + QStringLiteral("/pelkora-browser.desktop"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("[Desktop Entry]\nName=Browser\nExec=pelkora-test-browser --new-window %u\n");
    f.close();
    launcher.AnswerProgram(QStringLiteral("xdg-settings"), ProcessResult::Exit(0, "pelkora-browser.desktop\n"));
    return true;
}
