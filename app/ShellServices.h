#pragma once
// How the program hands things to the rest of the desktop: URLs and files
// opened with the user's programs (xdg-open), the default web browser, file
// URLs, the online manual (and the F1 key of every dialog that opens it), the
// program's settings values and its temporary files. Every program is started
// through the process launcher with an argument list. Each operation sets the
// thread's last error on every way out.
#include "app/DesktopEntry.h"
#include "foundation/WinTypes.h"

#include <QString>

#include <functional>

class QWidget;

// ShellExecuteOpen modes.
inline constexpr int kShellDefaultVerb = 0;
inline constexpr int kShellOpenVerb = 1;

// Opens a URL the way the desktop opens it (ShellExecuteOpen with the
// default verb). TRUE on success.
BOOL OpenUrl(QWidget* owner, const QString& url);

// Opens a document or URL with the program the desktop associates with it
// (xdg-open). Both modes open; the desktop has one verb. An empty target, or
// one that would read as an option (a leading '-'), is refused with 87.
// TRUE on success; the error of the helper as last error.
BOOL ShellExecuteOpen(QWidget* owner, const QString& target, int mode);

// ShellExecuteOpen with the "open" verb for a window's monitor; the desktop
// chooses where the program's window goes, so owner and flags change
// nothing. A failure without an error of its own is 31.
BOOL OpenInShell(const QString& target, QWidget* owner, DWORD flags);

// The user's default web browser: the desktop entry that
// "xdg-settings get default-web-browser" names. With mustExist its program
// must be found (on PATH or as a path). FALSE, last error 2 (or the helper's
// error), when there is none.
BOOL IexplorePath(DesktopEntry& browser, BOOL mustExist);

// Opens the URL in the default web browser, started from its desktop entry
// with the URL as one argument; a "mailto:" URL, or a browser that cannot be
// started, goes to xdg-open instead. An empty URL opens "about:blank". The
// first failure's error goes to *error (0 on success) and the last error.
BOOL OpenUrlInBrowser(const QString& url, BOOL useIE, DWORD* error);

// The desktop file id of the program that opens a MIME type
// ("xdg-mime query default"): 0 and the id, or the error (1155 when no
// program is associated).
DWORD QueryDefaultApplication(const QString& mimeType, QString& desktopId);

// The file URL of a path: "file://" followed by the absolute path with every
// byte that a URL path cannot hold written as '%' and two lower-case hex
// digits (blank % # ? " < > \ ^ { | } `, controls and bytes above 127 of the
// UTF-8 form). A relative path is taken from the current folder. *made is
// FALSE (last error 87) and the result empty for an empty path.
QString PathToFileUrl(const QString& path, BOOL* made = nullptr);

// Whether the program's "Settings" section holds a value of that name: 1
// yes, 0 no, -1 when the settings cannot be read (the error as last error).
int SettingsValueExists(const QString& name);

// A page of the product web site: kWebHost followed by the path and query,
// with "%VER%" replaced by the URL-encoded program version.
QString ProductPageUrl(const QString& pathAndQuery);

// Opens a web page (OpenUrl). On failure the event eventId with the URL is
// logged and the error box with the URL and the error's text is shown (over
// owner, else the active window); FALSE with the error as last error.
BOOL OpenWebPage(QWidget* owner, const QString& url, int eventId);

// The online manual and the video tutorials in the browser. A failure is
// logged (516, 517) and shown in an error box; always TRUE, as the F1
// handler of every window.
BOOL OpenOnlineHelp();
BOOL OpenVideoTutorials();

// F1 in the program's dialogs opens the online manual: OpenOnlineHelp,
// unless another handler is set.
using OnlineHelpHandler = std::function<void()>;
void SetOnlineHelpHandler(OnlineHelpHandler handler);
void ShowOnlineManual();
// Makes F1 anywhere in the window open the online manual.
void AddOnlineManualKey(QWidget* window);

// A file of the program's private temporary folder: the folder followed by
// name (a plain file name; one with a '/' or a dot name is refused). With a
// resource id the program's resource (of the type, e.g. "GIF") is written to
// it, replacing the file whole. Empty, event 178, when that fails.
QString TempFilePath(const QString& name, int resourceId = 0, const QString& resourceType = QString());
