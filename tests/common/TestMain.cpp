// The main() of every test program: isolates the user's folders, builds the
// Qt application object and the program's global objects, then runs GoogleTest.
#include "common/TestEnv.h"

#include "foundation/EventLog.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef PELKORA_TEST_GUI
#include "app/ProcessLauncher.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>
#include <memory>

namespace {
QString g_root;
// The root of the test program, for the test programs it starts.
constexpr char kRootVariable[] = "PELKORA_TEST_ROOT";
}

QString TestEnv::Root() { return g_root; }

QString TestEnv::SourceDir() { return QStringLiteral(PELKORA_TEST_SOURCE_DIR); }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // A test program that a test started as its child makes its root inside
    // its parent's: a child that the test kills cannot remove its own, and
    // the parent's removal takes it along.
    const QString parentRoot = qEnvironmentVariable(kRootVariable);
    const QString base = QFileInfo(parentRoot).isDir() ? parentRoot : QDir::tempPath();
    QTemporaryDir root(base + QStringLiteral("/pelkora-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    g_root = root.path();
    const QByteArray r = QFile::encodeName(g_root);
    setenv(kRootVariable, r.constData(), 1);
    for (const char* sub : {"home", "config", "data", "state", "cache", "runtime"})
        QDir().mkpath(g_root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(g_root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", (r + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
    setenv("XDG_STATE_HOME", (r + "/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (r + "/runtime").constData(), 1);
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MONETARY");
    unsetenv("LC_NUMERIC");
    unsetenv("LC_TIME");
    unsetenv("LC_MESSAGES");
    setenv("TZ", "UTC", 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int rc = 0;
    {
        TestApplication app(argc, argv);
        // The tests' events stay in the private state folder, out of the machine's syslog.
        EventStore store;
        store.SetSystemLogSink(nullptr);
        gEventLog.Start(QString::fromUtf16(kEventSourceTitle), QString::fromUtf16(kProgramVersion), 1, &store);
        gStrings.LoadLanguage(1033);
#ifdef PELKORA_TEST_GUI
        // No test starts a browser, a mail program or any other helper: each
        // start reports a clean exit unless a test answers it itself.
        ProcessLauncher::SetHandler([](const ProcessRequest&) { return ProcessResult::Exit(0); });
#endif
        rc = RUN_ALL_TESTS();
        gStrings.Unload();
        gEventLog.Stop();
    }
    return rc;
}
