/*
 * Tests the shell helpers: escaping file paths into URLs, starting the browser or xdg-open,
 * opening the online help pages, writing program resources into the private temp folder, and
 * asking whether a settings value exists. Nothing is really started. A ProcessLauncherScript
 * records each process request and hands back the results queued with Answer or AnswerProgram, and
 * the tests check the program and arguments of each request. MessageBoxScript and EventLogCapture
 * collect the boxes shown and the log entries written. The file-size-limit case runs in a child
 * process through ExpectChildPassesEachFileSizeCut, because the limit holds for the whole process.
 */
#include "app/ShellServices.h"

#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "app/QtPrinters.h"
#include "common/FileSizeLimit.h"
#include "EventLogCapture.h"
#include "TestBrowser.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Requests are matched by program name, so the shell checks below depend on this exact name.
const QString kXdgOpen = QStringLiteral("xdg-open");

// Spaces, "%", "#", "?", bytes outside ASCII and the listed punctuation are percent-escaped in
// lower-case hex, while the last row passes through unchanged. For example, "é" is the UTF-8 bytes
// C3 A9 and so becomes "%c3%a9".
TEST(PathToFileUrl, EscapesEveryByteAUrlPathCannotHold)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/srv/My Reports/r 100%.htm", "file:///srv/My%20Reports/r%20100%25.htm"},
        {"/srv/r#1?.htm", "file:///srv/r%231%3f.htm"},
        {"/srv/é.htm", "file:///srv/%c3%a9.htm"},
        {"/srv/a\"<>\\^{|}`\t.htm", "file:///srv/a%22%3c%3e%5c%5e%7b%7c%7d%60%09.htm"},
        {"/srv/keep-_.~!$&'()*+,;=:@[]/x.html", "file:///srv/keep-_.~!$&'()*+,;=:@[]/x.html"},
    };
    for (const auto& [path, url] : rows) {
        BOOL made = FALSE;
        EXPECT_EQ(PathToFileUrl(QString::fromUtf8(path), &made), QString::fromUtf8(url)) << path;
        EXPECT_TRUE(made);
    }
    // Preset to TRUE so the test can see it cleared: an empty path gives an empty URL, FALSE, and
    // ERROR_INVALID_PARAMETER as the last error.
    BOOL made = TRUE;
    EXPECT_TRUE(PathToFileUrl(QString(), &made).isEmpty());
    EXPECT_FALSE(made);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A relative path is made absolute against the current directory before escaping, so both
    // calls must give the same URL.
    EXPECT_EQ(PathToFileUrl(QStringLiteral("rel name.htm")),
              PathToFileUrl(QDir::current().absoluteFilePath(QStringLiteral("rel name.htm"))));
}

TEST(OpenUrlInBrowser, TheUrlIsOneArgumentWhateverItHolds)
{
    ProcessLauncherScript launcher;
    ASSERT_TRUE(InstallTestBrowser(launcher));
    // The URL holds a quote, an option-like word and a shell substitution, yet it must reach the
    // browser as a single argument after "--new-window", and xdg-open must not be asked at all.
    const QString url = QStringLiteral("https://x.example/?q=a\" --new-tab $(id)");
    // Preset to 99 so the test can see it reset to 0 on success.
    DWORD error = 99;
    EXPECT_TRUE(OpenUrlInBrowser(url, TRUE, &error));
    EXPECT_EQ(error, 0u);
    const QList<ProcessRequest> started = launcher.RequestsFor(kTestBrowserProgram);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].arguments, (QStringList {QStringLiteral("--new-window"), url}));
    EXPECT_TRUE(launcher.RequestsFor(kXdgOpen).isEmpty());
}

TEST(OpenUrlInBrowser, MailtoAndFailedBrowsersGoToTheShellWithTheFirstError)
{
    ProcessLauncherScript launcher;
    ASSERT_TRUE(InstallTestBrowser(launcher));
    // The scheme is upper-case and is still treated as mail. Both functions hand it unchanged to
    // xdg-open and never to the browser.
    const QString mail = QStringLiteral("MAILTO:someone@x.example?subject=a b");
    EXPECT_TRUE(OpenUrlInBrowser(mail, TRUE, nullptr));
    EXPECT_TRUE(OpenUrl(nullptr, mail));
    EXPECT_TRUE(launcher.RequestsFor(kTestBrowserProgram).isEmpty());
    const QList<ProcessRequest> shell = launcher.RequestsFor(kXdgOpen);
    ASSERT_EQ(shell.size(), 2);
    EXPECT_EQ(shell[0].arguments, QStringList {mail});
    EXPECT_EQ(shell[1].arguments, QStringList {mail});

    // The browser cannot be started, then the shell fails too: the first error is reported.
    launcher.AnswerProgram(kTestBrowserProgram, ProcessResult::NotStarted(ERROR_FILE_NOT_FOUND));
    // Next the browser fails to start with ERROR_FILE_NOT_FOUND and xdg-open exits with 4. The
    // error reported, both in the out parameter and as the last error, is the browser's.
    launcher.AnswerProgram(kXdgOpen, ProcessResult::Exit(4));
    DWORD error = 0;
    // An empty URL is opened as "about:blank", as the last xdg-open request shows.
    EXPECT_FALSE(OpenUrlInBrowser(QString(), TRUE, &error));
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(launcher.RequestsFor(kXdgOpen).last().arguments, QStringList {QStringLiteral("about:blank")});
}

TEST(OpenUrlInBrowser, ATargetThatReadsAsAnOptionStartsNothing)
{
    ProcessLauncherScript launcher;
    ASSERT_TRUE(InstallTestBrowser(launcher));
    // A target starting with "--" would be read as an option by the started program, so both
    // functions refuse it with ERROR_INVALID_PARAMETER.
    const QString option = QStringLiteral("--version");
    DWORD error = 0;
    EXPECT_FALSE(OpenUrlInBrowser(option, TRUE, &error));
    EXPECT_EQ(error, DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(OpenUrl(nullptr, option));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Only the question for the default browser was asked; nothing was started with the target.
    for (const ProcessRequest& r : launcher.Requests()) {
        EXPECT_EQ(r.program, QStringLiteral("xdg-settings"));
        EXPECT_FALSE(r.arguments.contains(option));
    }

    // Whoever builds the request: the launcher refuses it before its handler sees it.
    const int seen = int(launcher.Requests().size());
    ProcessRequest request;
    request.program = kXdgOpen;
    request.arguments = {QStringLiteral("-x")};
    request.target = QStringLiteral("-x");
    // The last error is cleared first, so the check below proves that Run itself set it.
    SetLastError(ERROR_SUCCESS);
    const ProcessResult r = ProcessLauncher::Run(request);
    EXPECT_EQ(r.state, ProcessResult::FailedToStart);
    EXPECT_EQ(r.error, DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(int(launcher.Requests().size()), seen);
}

TEST(ShellExecuteOpen, XdgOpenWithTheTargetAndItsErrors)
{
    ProcessLauncherScript launcher;
    // These three results are used in order by the three launches below. Exit 0 is success, exit 2
    // becomes ERROR_FILE_NOT_FOUND, and exit 3 becomes ERROR_NO_ASSOCIATION.
    launcher.Answer(ProcessResult::Exit(0));
    launcher.Answer(ProcessResult::Exit(2));
    launcher.Answer(ProcessResult::Exit(3));
    EXPECT_TRUE(ShellExecuteOpen(nullptr, QStringLiteral("/srv/a b.csv"), kShellOpenVerb));
    EXPECT_FALSE(ShellExecuteOpen(nullptr, QStringLiteral("/srv/gone.csv"), kShellDefaultVerb));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(OpenInShell(QStringLiteral("https://x.example/"), nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_ASSOCIATION));
    // The count of 3 shows that each call made exactly one request.
    ASSERT_EQ(launcher.Requests().size(), 3);
    EXPECT_EQ(launcher.Requests()[0].program, kXdgOpen);
    EXPECT_EQ(launcher.Requests()[0].arguments, QStringList {QStringLiteral("/srv/a b.csv")});

    // Nothing to open, or a target that xdg-open would read as an option.
    EXPECT_FALSE(ShellExecuteOpen(nullptr, QString(), kShellDefaultVerb));
    // The count still being 3 shows that neither the empty target nor "--manual" reached the
    // launcher.
    EXPECT_FALSE(ShellExecuteOpen(nullptr, QStringLiteral("--manual"), kShellDefaultVerb));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(launcher.Requests().size(), 3);
}

TEST(OnlineHelp, OpensTheVersionedPagesAndReportsAFailureInABox)
{
    ProcessLauncherScript launcher;
    MessageBoxScript boxes;
    // Both pages are on kWebHost, with what=plkra and the version 1.3.17 in the query. When they
    // succeed, no box is shown.
    EXPECT_TRUE(OpenOnlineHelp());
    EXPECT_TRUE(OpenVideoTutorials());
    ASSERT_EQ(launcher.Requests().size(), 2);
    const QString host = QString::fromUtf16(kWebHost);
    EXPECT_EQ(launcher.Requests()[0].arguments, QStringList {host + QStringLiteral("/php/docs.php?what=plkra&ver=1.3.17")});
    EXPECT_EQ(launcher.Requests()[1].arguments,
              QStringList {host + QStringLiteral("/php/screencasts.php?what=plkra&ver=1.3.17")});
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    EventLogCapture log;
    // The next launch fails to start. OpenOnlineHelp still returns true, but it shows one error
    // box with the URL, error code 2 and the system's text for it, and it logs one entry
    // containing "[516] url=" with the host.
    launcher.Answer(ProcessResult::NotStarted(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(OpenOnlineHelp());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("ERROR: Failed to open the web browser to navigate to the following URL:\n\n") + host +
                  QStringLiteral("/php/docs.php?what=plkra&ver=1.3.17\n\nError Code: 2\nWindows Error Description: "
                                 "The system cannot find the file specified."));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[516] url=\"") + host), 1);
}

TEST(TempFilePath, WritesAResourceWholeAndRefusesNamesOutsideTheFolder)
{
    EventLogCapture log;
    // Resource 174 of type GIF is copied into the private temp folder under the given name, and
    // the returned path is that file. Its bytes must equal the resource's.
    const QString path = TempFilePath(QStringLiteral("plkraprnticn.gif"), 174, QStringLiteral("GIF"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path, PrivateTempFolder::Path() + QStringLiteral("/plkraprnticn.gif"));
    QFile resource(ProgramResourcePath(174, QStringLiteral("GIF")));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), resource.readAll());
    EXPECT_TRUE(written.readAll().isEmpty());
    // Written again over a longer file, it is replaced whole.
    written.close();
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(QByteArray(4096, 'x'));
    written.close();
    EXPECT_EQ(TempFilePath(QStringLiteral("plkraprnticn.gif"), 174, QStringLiteral("GIF")), path);
    EXPECT_EQ(QFileInfo(path).size(), resource.size());
    // Exactly one file matches "*.gif*", hidden files included, so the rewrite leaves no second
    // file behind.
    EXPECT_EQ(QDir(PrivateTempFolder::Path()).entryList({QStringLiteral("*.gif*")}, QDir::Files | QDir::Hidden).size(), 1);

    // With only a name, the result is that name's path inside the folder.
    EXPECT_EQ(TempFilePath(QStringLiteral("r.htm")), PrivateTempFolder::Path() + QStringLiteral("/r.htm"));
    // Names that would leave the folder give an empty result, as does the unknown resource 9999.
    // Each of these three failures logs one entry containing "[178] path=", hence the count of 3.
    EXPECT_TRUE(TempFilePath(QStringLiteral("../escape.htm")).isEmpty());
    EXPECT_TRUE(TempFilePath(QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(TempFilePath(QStringLiteral("x.gif"), 9999, QStringLiteral("GIF")).isEmpty());
    EXPECT_EQ(log.CountContaining(QStringLiteral("[178] path=")), 3);
}

// Run by TempFilePath.AResourceCutShortBySystemKeepsTheEarlierFile in a child
// process: the file-size limit holds for the whole process.
TEST(TempFilePathChild, DISABLED_WritesTheIconUnderAFileSizeLimit)
{
    QFile resource(ProgramResourcePath(174, QStringLiteral("GIF")));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const qint64 size = resource.size();
    ASSERT_GT(size, 2);
    // The limit comes from the resource's size and stops the whole resource from being written, as
    // the empty result expected below shows.
    const rlim_t limit = FileSizeCut(size);
    const QString path = PrivateTempFolder::Path() + QStringLiteral("/plkraprnticn.gif");
    {
        // This earlier content must survive the failed write unchanged.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier icon");
    }
    LoggedWhileLimited log;
    // Preset to a non-empty value so that an empty result proves TempFilePath returned empty.
    QString made = QStringLiteral("x");
    DWORD error = 0;
    {
        // The limit applies only inside this scope. The last error is read here, before the scope
        // ends.
        FileSizeLimit cut(limit);
        made = TempFilePath(QStringLiteral("plkraprnticn.gif"), 174, QStringLiteral("GIF"));
        error = GetLastError();
    }
    EXPECT_TRUE(made.isEmpty());
    EXPECT_NE(error, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(log.Count(178), 1) << log.Texts().join(u'\n').toStdString();
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier icon"));
    // Only the earlier file is left, so the cut-short write leaves no partial file beside it.
    EXPECT_EQ(QDir(PrivateTempFolder::Path()).entryList({QStringLiteral("*.gif*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("plkraprnticn.gif")});
}

TEST(TempFilePath, AResourceCutShortBySystemKeepsTheEarlierFile)
{
    ExpectChildPassesEachFileSizeCut(QStringLiteral("TempFilePathChild.DISABLED_WritesTheIconUnderAFileSizeLimit"));
}

// The answer is the int 1 or 0, checked after writing the value and again after deleting it.
TEST(SettingsValueExists, AnswersOneOrZero)
{
    SettingsStore store;
    ASSERT_TRUE(store.WriteDword(QStringLiteral("PelkoraTestValue"), 5));
    EXPECT_EQ(SettingsValueExists(QStringLiteral("PelkoraTestValue")), 1);
    ASSERT_TRUE(store.DeleteValue(QStringLiteral("PelkoraTestValue")));
    EXPECT_EQ(SettingsValueExists(QStringLiteral("PelkoraTestValue")), 0);
}

} // namespace
