/*
 * Starts outside programs for the launcher, either through an installed handler or with
 * posix_spawnp from an argument vector. The real path can capture standard output through a pipe,
 * then checks the child with waitpid about every 10 ms until it ends or the wait runs out; a query
 * past its time is killed and reaped, while a plain start past its time keeps running and is
 * remembered so a later call can reap it. Exit statuses of the xdg-utils helpers are turned into
 * Windows error codes. ProcessLauncherScript swaps in a recording handler and puts the previous
 * one back when it goes.
 */
#include "app/ProcessLauncher.h"

#include "foundation/LastError.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed unchanged to each child.
extern char** environ;

namespace {

ProcessLauncher::Handler& HandlerRef()
{
    static ProcessLauncher::Handler handler;
    return handler;
}

// Children that were still running when their wait ended: collected when
// they have ended, so that none stays behind as a zombie.
std::vector<pid_t>& RunningChildren()
{
    static std::vector<pid_t> children;
    return children;
}

// Runs at the start of every real start: a child that has ended is collected and dropped, and one
// the system no longer knows as a child (ECHILD) is dropped too.
void ReapEndedChildren()
{
    std::vector<pid_t>& children = RunningChildren();
    for (auto it = children.begin(); it != children.end();) {
        int status = 0;
        const pid_t r = ::waitpid(*it, &status, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD))
            it = children.erase(it);
        else
            ++it;
    }
}

// A normal end gives Exited with its status; a signal gives Crashed with the signal number, so a
// child killed with SIGKILL reads Crashed with 9; -1 otherwise.
ProcessResult FromStatus(int status)
{
    ProcessResult r;
    if (WIFEXITED(status)) {
        r.state = ProcessResult::Exited;
        r.exitCode = WEXITSTATUS(status);
    } else {
        r.state = ProcessResult::Crashed;
        r.exitCode = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }
    return r;
}

// Appends one read of the pipe to out; false once the pipe is at its end
// or failed.
bool ReadPipe(int fd, QByteArray& out)
{
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
        out.append(buf, n);
        return true;
    }
    // A zero read (the writer has closed) or any error other than an interrupted call ends
    // reading; EINTR keeps the pipe open for another try.
    return n < 0 && errno == EINTR;
}

class SpawnSetup {
public:
    // m_ok is false when either initialisation fails, and RunReal then starts nothing.
    SpawnSetup()
    {
        m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0;
        m_ok = m_ok && ::posix_spawnattr_init(&m_attr) == 0;
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool m_ok = false;
    posix_spawn_file_actions_t m_actions {};
    posix_spawnattr_t m_attr {};
};

ProcessResult RunReal(const ProcessRequest& request)
{
    ReapEndedChildren();
    if (request.program.isEmpty())
        return ProcessResult::NotStarted(ERROR_FILE_NOT_FOUND);

    // args owns the encoded bytes and argv points into them, so args must live until posix_spawnp
    // returns; the program is argv[0] and the vector ends with the null pointer exec needs.
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(request.program));
    for (const QString& a : request.arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Both ends close on exec; the dup2 file action still gives the child its own copy on
    // descriptor 1.
    int pipeFds[2] = {-1, -1};
    if (request.captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return ProcessResult::NotStarted(SetLastErrorFromErrno(errno));

    SpawnSetup setup;
    if (!setup.m_ok) {
        if (pipeFds[0] >= 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        return ProcessResult::NotStarted(ERROR_NOT_ENOUGH_MEMORY);
    }
    ::posix_spawn_file_actions_addopen(&setup.m_actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.captureOutput) {
        ::posix_spawn_file_actions_adddup2(&setup.m_actions, pipeFds[1], 1);
        ::posix_spawn_file_actions_addopen(&setup.m_actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The child starts with default signal handling and an empty mask, in a
    // process group of its own: a browser started from here must not end
    // with this program's terminal session.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigmask(&setup.m_attr, &none);
    ::posix_spawnattr_setsigdefault(&setup.m_attr, &defaults);
    ::posix_spawnattr_setpgroup(&setup.m_attr, 0);
    ::posix_spawnattr_setflags(&setup.m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    // posix_spawnp looks a name without a slash up on PATH.
    const int spawnError = ::posix_spawnp(&pid, argv[0], &setup.m_actions, &setup.m_attr, argv.data(), environ);
    // The parent's write end is closed at once so that the pipe reaches its end when the child,
    // the only writer left, exits.
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (spawnError != 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        return ProcessResult::NotStarted(ErrnoToWinError(spawnError));
    }

    ProcessResult result;
    // A negative waitMs counts as 0: the child is checked once and, if not ended, is already past
    // its time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, request.waitMs));
    bool outputOpen = pipeFds[0] >= 0;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // Whatever is still in the pipe was written before the end.
            while (outputOpen)
                outputOpen = ReadPipe(pipeFds[0], result.output);
            // The output is kept aside because FromStatus builds a fresh result.
            const QByteArray output = result.output;
            result = FromStatus(status);
            result.output = output;
            break;
        }
        // A waitpid failure other than an interruption ends the wait with Running.
        if (r < 0 && errno != EINTR) {
            result.state = ProcessResult::Running;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            // A query is killed and waited for, so no zombie remains; a plain start keeps running
            // and is queued for ReapEndedChildren on a later call.
            if (request.captureOutput) {
                ::kill(pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                result.state = ProcessResult::TimedOut;
            } else {
                result.state = ProcessResult::Running;
                RunningChildren().push_back(pid);
            }
            break;
        }
        // Waiting up to 10 ms for output also paces the loop; without a pipe the loop sleeps 10 ms
        // instead, so waitMs 3000 gives about 300 checks.
        if (outputOpen) {
            pollfd p {pipeFds[0], POLLIN, 0};
            if (::poll(&p, 1, 10) > 0)
                outputOpen = ReadPipe(pipeFds[0], result.output);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (pipeFds[0] >= 0)
        ::close(pipeFds[0]);
    return result;
}

} // namespace

ProcessResult ProcessLauncher::Run(const ProcessRequest& request)
{
    // The target check runs before any handler, so a refused request is neither recorded nor
    // answered by a script.
    if (request.target.startsWith(QLatin1Char('-'))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ProcessResult::NotStarted(ERROR_INVALID_PARAMETER);
    }
    if (const Handler& handler = HandlerRef())
        return handler(request);
    return RunReal(request);
}

void ProcessLauncher::SetHandler(Handler handler) { HandlerRef() = std::move(handler); }

ProcessLauncher::Handler ProcessLauncher::CurrentHandler() { return HandlerRef(); }

DWORD XdgExitCodeToWinError(int exitCode)
{
    switch (exitCode) {
    case 0: return ERROR_SUCCESS;
    case 1: return ERROR_INVALID_PARAMETER;
    case 2: return ERROR_FILE_NOT_FOUND;
    case 3: return ERROR_NO_ASSOCIATION;
    case 4: return ERROR_GEN_FAILURE;
    case 5: return ERROR_ACCESS_DENIED;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD HelperRunError(const ProcessResult& result)
{
    switch (result.state) {
    case ProcessResult::Running: return ERROR_SUCCESS;
    case ProcessResult::Exited: return XdgExitCodeToWinError(result.exitCode);
    // A start failure that carries no error code still reports 31.
    case ProcessResult::FailedToStart: return result.error ? result.error : DWORD(ERROR_GEN_FAILURE);
    case ProcessResult::Crashed:
    case ProcessResult::TimedOut: return ERROR_GEN_FAILURE;
    }
    return ERROR_GEN_FAILURE;
}

// The previous handler is kept so that scripts nested in scope restore each other in reverse
// order.
ProcessLauncherScript::ProcessLauncherScript() : m_previous(ProcessLauncher::CurrentHandler())
{
    ProcessLauncher::SetHandler([this](const ProcessRequest& r) {
        m_requests.append(r);
        // Per-program answers win over the queue, first match first, and are not used up.
        for (const auto& [program, result] : m_byProgram) {
            if (program == r.program)
                return result;
        }
        // With nothing queued, a clean exit with no output.
        return m_answers.isEmpty() ? ProcessResult::Exit(0) : m_answers.takeFirst();
    });
}

ProcessLauncherScript::~ProcessLauncherScript() { ProcessLauncher::SetHandler(m_previous); }

void ProcessLauncherScript::AnswerProgram(const QString& program, const ProcessResult& result)
{
    m_byProgram.append({program, result});
}

QList<ProcessRequest> ProcessLauncherScript::RequestsFor(const QString& program) const
{
    QList<ProcessRequest> out;
    for (const ProcessRequest& r : m_requests) {
        if (r.program == program)
            out.append(r);
    }
    return out;
}
