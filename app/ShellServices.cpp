/*
 * Hands URLs, files and queries to desktop helper programs. Each run builds a ProcessRequest with
 * the shared helper wait, goes through ProcessLauncher, and turns the ProcessResult into an error
 * code that the public functions set as the last error. OpenUrlInBrowser first asks xdg-settings
 * for the default browser's desktop entry and runs its expanded command, falling back to xdg-open.
 * The F1 handler lives in one function-local static that SetOnlineHelpHandler replaces and
 * ShowOnlineManual reads.
 */
#include "app/ShellServices.h"

#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ProcessLauncher.h"
#include "app/WaitCursor.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "foundation/WholeFileWriter.h"
#include "storage/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QStandardPaths>
#include <QWidget>

namespace {

// The error of a program that is not one of the xdg helpers (the browser):
// any exit status other than 0 within the wait is a failed start.
DWORD ProgramRunError(const ProcessResult& result)
{
    // A process that exited with a non-zero code is a failure here whatever HelperRunError makes
    // of it; every other result is left to HelperRunError.
    if (result.state == ProcessResult::Exited && result.exitCode != 0)
        return ERROR_GEN_FAILURE;
    return HelperRunError(result);
}

// Every helper run shares kHelperWaitMs; queries pass no target, so it defaults to empty.
ProcessRequest HelperRequest(const QString& program, const QStringList& arguments, const QString& target = {})
{
    ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    request.target = target;
    request.waitMs = kHelperWaitMs;
    return request;
}

// Starts program with arguments that hand it target.
ProcessResult RunHelper(const QString& program, const QStringList& arguments, const QString& target)
{
    // The wait cursor stays for the whole run and is restored when wait leaves scope.
    CWaitCursor wait;
    return ProcessLauncher::Run(HelperRequest(program, arguments, target));
}

// The first line a query helper printed; the error of its run as result.
DWORD RunQuery(const QString& program, const QStringList& arguments, QString& answer)
{
    answer.clear();
    ProcessRequest request = HelperRequest(program, arguments);
    request.captureOutput = true;
    const ProcessResult r = ProcessLauncher::Run(request);
    // A query still running when the wait ends has no complete answer, so it fails with
    // ERROR_GEN_FAILURE without going through HelperRunError.
    if (r.state == ProcessResult::Running)
        return ERROR_GEN_FAILURE;
    const DWORD error = HelperRunError(r);
    if (error == ERROR_SUCCESS)
        answer = QString::fromUtf8(r.output).section(QLatin1Char('\n'), 0, 0).trimmed();
    return error;
}

bool ProgramExists(const QString& program)
{
    if (program.isEmpty())
        return false;
    // A name with a slash is taken as a path and must be an executable regular file; a bare name
    // is looked up on PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool IsUrlPathByte(unsigned char c)
{
    // Controls, the space, DEL and every byte of a multi-byte UTF-8 sequence fall outside
    // 0x21..0x7E and are escaped, as is the listed punctuation, which a URL would otherwise read
    // as an escape, a fragment, a query or a delimiter.
    if (c <= 0x20 || c >= 0x7F)
        return false;
    switch (c) {
    case '%': case '#': case '?': case '"': case '<': case '>':
    case '\\': case '^': case '{': case '|': case '}': case '`':
        return false;
    default:
        return true;
    }
}

QWidget* BoxOwner() { return QApplication::activeWindow(); }

} // namespace

BOOL OpenWebPage(QWidget* owner, const QString& url, int eventId)
{
    if (OpenUrl(owner, url))
        return TRUE;
    // The error is read before logging and the message box and set again at the end, so the caller
    // sees the open's error.
    const DWORD error = GetLastError();
    gEventLog.Log(eventId, "url=\"%s\"", url);
    ShowMessageBox(owner ? owner : BoxOwner(),
                   FormatString(gStrings.GetString(IDS_ERR_OPEN_URL), url, int(error), GetUserErrorText(error)), QString(),
                   MB_OK | MB_ICONERROR);
    SetLastError(error);
    return FALSE;
}

BOOL ShellExecuteOpen(QWidget* owner, const QString& target, int mode)
{
    (void)owner;
    (void)mode;
    if (target.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // xdg-open gets the target as its only argument; owner and mode are ignored, so both modes
    // behave the same.
    const DWORD error = HelperRunError(RunHelper(QStringLiteral("xdg-open"), {target}, target));
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL OpenUrl(QWidget* owner, const QString& url) { return ShellExecuteOpen(owner, url, kShellDefaultVerb); }

BOOL OpenInShell(const QString& target, QWidget* owner, DWORD flags)
{
    (void)flags;
    // The last error is cleared first so that a failure which left it at success can be reported
    // as ERROR_GEN_FAILURE.
    SetLastError(ERROR_SUCCESS);
    if (ShellExecuteOpen(owner, target, kShellOpenVerb))
        return TRUE;
    if (GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
}

BOOL IexplorePath(DesktopEntry& browser, BOOL mustExist)
{
    browser = DesktopEntry();
    QString id;
    DWORD error = RunQuery(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")}, id);
    // An empty answer, or an id with no matching desktop entry, counts as no browser; a failed
    // helper keeps its own error.
    if (error == ERROR_SUCCESS && (id.isEmpty() || !FindDesktopEntry(id, browser)))
        error = ERROR_FILE_NOT_FOUND;
    // The first word of the entry's command, expanded with no URL, is the program that must be
    // found.
    if (error == ERROR_SUCCESS && mustExist && !ProgramExists(ExpandDesktopExec(browser, QString()).value(0)))
        error = ERROR_FILE_NOT_FOUND;
    if (error != ERROR_SUCCESS) {
        // The entry is reset on every failure, so a partly filled one never reaches the caller.
        browser = DesktopEntry();
        SetLastError(error);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL OpenUrlInBrowser(const QString& url, BOOL useIE, DWORD* error)
{
    // The default browser is the one program this platform knows for web
    // pages: with or without useIE it is asked for once.
    (void)useIE;
    const QString target = url.isEmpty() ? QStringLiteral("about:blank") : url;
    // A mailto: URL skips the browser and goes straight to xdg-open.
    const bool isMail = target.left(7).compare(QStringLiteral("mailto:"), Qt::CaseInsensitive) == 0;
    DWORD firstError = ERROR_SUCCESS;
    bool done = false;
    DesktopEntry browser;
    if (!isMail && IexplorePath(browser, FALSE)) {
        const QStringList command = ExpandDesktopExec(browser, target);
        // An entry whose command expands to nothing records ERROR_BAD_FORMAT and falls back to
        // xdg-open.
        if (command.isEmpty()) {
            firstError = ERROR_BAD_FORMAT;
        } else {
            firstError = ProgramRunError(RunHelper(command.first(), command.mid(1), target));
            done = firstError == ERROR_SUCCESS;
        }
    }
    if (!done) {
        const DWORD shellError = HelperRunError(RunHelper(QStringLiteral("xdg-open"), {target}, target));
        done = shellError == ERROR_SUCCESS;
        // Only the first failure is kept: if the command expanded to nothing and xdg-open also
        // fails, ERROR_BAD_FORMAT is reported; when no browser was found, firstError is still
        // success and xdg-open's error is reported.
        if (firstError == ERROR_SUCCESS)
            firstError = shellError;
    }
    const DWORD result = done ? DWORD(ERROR_SUCCESS) : firstError;
    if (error)
        *error = result;
    SetLastError(result);
    return done ? TRUE : FALSE;
}

DWORD QueryDefaultApplication(const QString& mimeType, QString& desktopId)
{
    DWORD error = RunQuery(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType}, desktopId);
    // An empty answer from a successful query means no program is associated.
    if (error == ERROR_SUCCESS && desktopId.isEmpty())
        error = ERROR_NO_ASSOCIATION;
    SetLastError(error);
    return error;
}

QString PathToFileUrl(const QString& path, BOOL* made)
{
    if (made)
        *made = FALSE;
    if (path.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return QString();
    }
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    static constexpr char kHex[] = "0123456789abcdef";
    QString url = QStringLiteral("file://");
    for (const char ch : QFile::encodeName(absolute)) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUrlPathByte(c)) {
            url += QLatin1Char(char(c));
        } else {
            url += QLatin1Char('%');
            // High nibble first, in lower-case digits: byte 0xC3 is written %c3.
            url += QLatin1Char(kHex[c >> 4]);
            url += QLatin1Char(kHex[c & 0xF]);
        }
    }
    if (made)
        *made = TRUE;
    SetLastError(ERROR_SUCCESS);
    return url;
}

int SettingsValueExists(const QString& name)
{
    SettingsStore fallback;
    // Without an app object a default SettingsStore is used for this call only.
    SettingsStore& store = GetApp() ? GetApp()->Profile() : fallback;
    const QFileInfo file(store.FilePath());
    // A settings file that exists but cannot be read gives -1 with ERROR_ACCESS_DENIED; a missing
    // file falls through to Exists.
    if (file.exists() && !file.isReadable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    const BOOL exists = store.Exists(name);
    SetLastError(exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return exists ? 1 : 0;
}

QString ProductPageUrl(const QString& pathAndQuery)
{
    QString url = QString::fromUtf16(kWebHost) + pathAndQuery;
    // Only the version is URL-encoded; pathAndQuery goes in as given, and every %VER% in it is
    // replaced.
    url.replace(QStringLiteral("%VER%"), UrlEncode(QString::fromUtf16(kProgramVersion)));
    return url;
}

BOOL OpenOnlineHelp()
{
    // The result is dropped because OpenWebPage already logs and shows a failure, so this always
    // returns TRUE.
    OpenWebPage(BoxOwner(), ProductPageUrl(QStringLiteral("/php/docs.php?what=plkra&ver=%VER%")), 516);
    return TRUE;
}

namespace {
OnlineHelpHandler& OnlineHelp()
{
    static OnlineHelpHandler handler;
    return handler;
}
} // namespace

void SetOnlineHelpHandler(OnlineHelpHandler handler) { OnlineHelp() = std::move(handler); }

void ShowOnlineManual()
{
    // An empty handler falls back to OpenOnlineHelp.
    if (const OnlineHelpHandler& handler = OnlineHelp())
        handler();
    else
        OpenOnlineHelp();
}

void AddOnlineManualKey(QWidget* window)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // With WindowShortcut, F1 fires anywhere in the window, its child widgets included; the
    // shortcut is a child of window and goes with it.
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, window, [] { ShowOnlineManual(); });
}

BOOL OpenVideoTutorials()
{
    OpenWebPage(BoxOwner(), ProductPageUrl(QStringLiteral("/php/screencasts.php?what=plkra&ver=%VER%")), 517);
    return TRUE;
}

QString TempFilePath(const QString& name, int resourceId, const QString& resourceType)
{
    const QString folder = PrivateTempFolder::Path();
    const QString path = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    // An empty private folder fails the call, while path still holds the bare name for the logged
    // event.
    bool ok = !folder.isEmpty();
    // A name that is empty, holds a slash or is a dot name would not name a plain file in the
    // folder, so it is refused with ERROR_INVALID_NAME.
    if (ok && (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QStringLiteral(".") ||
               name == QStringLiteral(".."))) {
        SetLastError(ERROR_INVALID_NAME);
        ok = false;
    }
    // With resourceId 0 nothing is written and only the path is returned.
    if (ok && resourceId != 0) {
        // The file is replaced whole: written under a new name and renamed
        // over the old one, so a reader never sees half of it.
        QFile resource(ProgramResourcePath(resourceId, resourceType));
        if (!resource.open(QIODevice::ReadOnly)) {
            SetLastError(ERROR_RESOURCE_NOT_FOUND);
            ok = false;
        } else if (!WholeFileWriter::Write(path, resource.readAll())) {
            ok = false;
        }
    }
    // Every failure logs the path and returns an empty string; success clears the last error.
    if (!ok) {
        gEventLog.Log(178, "path=%s", path);
        return QString();
    }
    SetLastError(ERROR_SUCCESS);
    return path;
}
