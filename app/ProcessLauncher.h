#pragma once
// The one place where the program starts other programs (the desktop's
// helpers xdg-open, xdg-email, xdg-mime, xdg-settings and the user's web
// browser). A program is always started from an argument list, never through
// a shell, so nothing in an argument (a URL, a file name) can add arguments
// or commands; and a request's outside target that would read as an option
// is refused before anything starts. Tests install a handler that answers
// instead of starting anything.
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ProcessRequest {
    QString program;        // a name looked up on PATH, or a path
    QStringList arguments;
    // The text from outside that the arguments hand the program: the URL,
    // file or address it is to open. One that begins with '-' would be read
    // as one of the program's options: the launcher refuses the request
    // (ERROR_INVALID_PARAMETER) and starts nothing.
    QString target;
    // How long the launcher waits for the program to end, in milliseconds.
    int waitMs = 0;
    // Read what the program writes to its standard output (a query): the
    // program is waited for to the end of waitMs and ended when it runs longer.
    bool captureOutput = false;
};

struct ProcessResult {
    enum State {
        FailedToStart,  // error holds why (2: no such program)
        Running,        // still running when the wait ended: it was started
        Exited,         // ended by itself with exitCode
        Crashed,        // ended by a signal (exitCode holds its number)
        TimedOut,       // a query that did not end in time (it was stopped)
    };

    State state = FailedToStart;
    int exitCode = 0;
    DWORD error = 0;
    QByteArray output;

    static ProcessResult Exit(int code, const QByteArray& output = {})
    {
        ProcessResult r;
        r.state = Exited;
        r.exitCode = code;
        r.output = output;
        return r;
    }
    static ProcessResult NotStarted(DWORD error)
    {
        ProcessResult r;
        r.error = error;
        return r;
    }
    // Started, and not ended with an error within the wait.
    bool Succeeded() const { return state == Running || (state == Exited && exitCode == 0); }
};

class ProcessLauncher {
public:
    using Handler = std::function<ProcessResult(const ProcessRequest&)>;

    // Starts the program (through the installed handler, if any), unless its
    // target is refused (the handler is not called then). A program
    // that is still running when the wait ends keeps running after this
    // program has ended; its exit is collected later.
    static ProcessResult Run(const ProcessRequest& request);
    // Installs a handler (empty: real processes again).
    static void SetHandler(Handler handler);
    static Handler CurrentHandler();
};

// The time the shell helpers get to report a failure before a helper that is
// still running counts as started.
inline constexpr int kHelperWaitMs = 3000;

// The Windows error for an exit status of the xdg-utils helpers: 1 a wrong
// command line (87), 2 a file that does not exist (2), 3 a tool the helper
// needs is missing (1155), 4 the action failed (31), 5 no permission (5);
// any other non-zero status 31; 0 is 0.
DWORD XdgExitCodeToWinError(int exitCode);

// The Windows error of a helper's run: 0 when it succeeded (or still runs),
// else the start error, the mapped exit status, 31 for a crash or a timeout.
DWORD HelperRunError(const ProcessResult& result);

// A test's answers to process starts: installed for the object's lifetime,
// answers taken in order (a clean exit when none is left), requests recorded.
class ProcessLauncherScript {
public:
    ProcessLauncherScript();
    ~ProcessLauncherScript();
    ProcessLauncherScript(const ProcessLauncherScript&) = delete;
    ProcessLauncherScript& operator=(const ProcessLauncherScript&) = delete;

    void Answer(const ProcessResult& result) { m_answers.append(result); }
    // Answers every request for program with the result, ahead of the queue.
    void AnswerProgram(const QString& program, const ProcessResult& result);
    const QList<ProcessRequest>& Requests() const { return m_requests; }
    // The requests for one program, in order.
    QList<ProcessRequest> RequestsFor(const QString& program) const;

private:
    QList<ProcessResult> m_answers;
    QList<std::pair<QString, ProcessResult>> m_byProgram;
    QList<ProcessRequest> m_requests;
    ProcessLauncher::Handler m_previous;
};
