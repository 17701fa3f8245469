#include "app/SessionEnd.h"

#include "app/DelayedOp.h"
#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/ProgramMainWindow.h"
#include "foundation/EventLog.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
// How often the UI thread looks again at what is still open while the program ends.
constexpr int kStepMs = 20;
// Set on a modal window that was asked once to cancel: found open again, it is ended.
constexpr char kAskedToEnd[] = "pelkoraAskedToEnd";

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
// The first of the signals that arrived; 0 while none has.
std::atomic<int> g_signal{0};
// The self-pipe: the handler writes a byte, the UI thread reads it.
int g_wakeFds[2] = {-1, -1};

// Async-signal-safe only: an atomic, write() and _exit().
void OnEndSignal(int sig)
{
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, sig))
        _exit(128 + sig);
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_wakeFds[1], &byte, 1);
    errno = savedErrno;
}

QString SignalName(int sig)
{
    switch (sig) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    case SIGINT: return QStringLiteral("SIGINT");
    default: return QString::number(sig);
    }
}

// Ends a modal window open over the main window, as its user would.
void EndModalWindow(QWidget* window)
{
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) {
        window->close();
        return;
    }
    // The wait window of a long job: Cancel asks the job to stop (when it may
    // be stopped); the window ends once the job has ended or been left.
    if (qobject_cast<CDelayedOp*>(window)) {
        dialog->reject();
        return;
    }
    if (!window->property(kAskedToEnd).toBool()) {
        window->setProperty(kAskedToEnd, true);
        dialog->reject();
        return;
    }
    // Still open after its Cancel (it asked a question, and the question was
    // closed): ended without asking again.
    if (auto* own = qobject_cast<CDialog*>(window))
        own->EndDialog(IDCANCEL);
    else
        dialog->done(QDialog::Rejected);
}

// Lives on the UI thread from Install() until the QApplication goes.
class EndDriver : public QObject {
public:
    explicit EndDriver(int wakeFd)
        : QObject(QCoreApplication::instance()), m_wake(wakeFd, QSocketNotifier::Read, this)
    {
        connect(&m_wake, &QSocketNotifier::activated, this, [this] { OnWake(); });
        m_steps.setInterval(kStepMs);
        // A step may run a nested event loop (a Cancel that asks a question);
        // a timer does not fire again while its own slot runs, so each step
        // is a queued call and the timer keeps stepping inside such a loop.
        connect(&m_steps, &QTimer::timeout, this, [this] { PostStep(); });
    }

private:
    void OnWake()
    {
        char bytes[16];
        while (::read(int(m_wake.socket()), bytes, sizeof bytes) > 0) {
        }
        if (m_steps.isActive())
            return;
        gEventLog.LogInfo("Ending at %s: closing the windows", SignalName(g_signal.load()));
        m_steps.start();
        PostStep();
    }

    void PostStep()
    {
        QMetaObject::invokeMethod(this, [this] { Step(); }, Qt::QueuedConnection);
    }

    // One thing closed at a time, innermost first; the timer comes back for the next.
    static void Step()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget* main = ProgramMainWindow();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != main) {
            EndModalWindow(modal);
            return;
        }
        // Without a running main window there is nothing more to close: the
        // start-up does not open it, and after it the program is ending.
        auto* window = qobject_cast<CDialog*>(main);
        if (!window || window->ModalLoopLevel() == 0)
            return;
        // A loop nested in the main window's without a window of its own (a
        // long job before its wait window opens) is waited for: the window's
        // close must not run under it.
        if (QThread::currentThread()->loopLevel() != window->ModalLoopLevel())
            return;
        // The close button's way: a close already under way answers it.
        window->close();
    }

    QSocketNotifier m_wake;
    QTimer m_steps;
};

} // namespace

bool SessionEnd::Install()
{
    static bool installed = false;
    if (installed)
        return true;
    if (::pipe2(g_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        gEventLog.LogWarning("The end signals keep their default action: pipe2 failed (errno %d)", errno);
        return false;
    }
    new EndDriver(g_wakeFds[0]);
    for (const int sig : kEndSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = &OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
    installed = true;
    return true;
}

bool SessionEnd::Requested() { return g_signal.load() != 0; }
