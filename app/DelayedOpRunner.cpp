/*
 * Runs a job's callback on a detached worker thread while the UI thread waits in a local event
 * loop, and opens the CDelayedOp wait window only when the job outlasts its delay. RunDelayedOp
 * builds one DelayedOpShared, snapshots the top-level windows for the InputBlocker, registers a
 * Waiter and only then starts the worker. When the worker ends, it stores its result and finished
 * flag under the shared mutex and posts a queued call to the waiter, which calls whatever onEnded
 * the current phase (WaitDelay or RunWindow) installed. A global count of unfinished workers lets
 * shut-down wait for them, and a test hook can replace the whole runner.
 */
#include "app/DelayedOpRunner.h"

#include "app/DelayedOp.h"
#include "app/DelayedOpShared.h"
#include "app/PelkoraApp.h"
#include "app/ProgramMainWindow.h"
#include "app/WaitCursor.h"
#include "foundation/EventLog.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

namespace {

DelayedOpTesting::RunnerHook& RunnerHookRef()
{
    // A function-local static, so it exists on first use; left empty, RunDelayedOpWithDefaults
    // calls the real runner.
    static DelayedOpTesting::RunnerHook hook;
    return hook;
}

DelayedOpTesting::WindowShownHook& WindowShownRef()
{
    static DelayedOpTesting::WindowShownHook hook;
    return hook;
}

// Runners waiting for their jobs (a test's runner included).
std::atomic<int> g_waitingRunners{0};

// Counts a runner for as long as this object is in scope, so IsDelayedOpRunnerWaiting reports TRUE
// during the wait; nested runners each add one.
struct WaitingRunner {
    WaitingRunner() { ++g_waitingRunners; }
    ~WaitingRunner() { --g_waitingRunners; }
    WaitingRunner(const WaitingRunner&) = delete;
    WaitingRunner& operator=(const WaitingRunner&) = delete;
};

// The workers that have not ended yet.
class WorkerCount {
public:
    void Begin()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running;
    }
    void End()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
        }
        // Notifies after the lock is released, so a woken WaitForNone does not block again on the
        // mutex.
        m_changed.notify_all();
    }
    int Running()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_running;
    }
    // TRUE as soon as no worker runs (at once if none does); FALSE when timeoutMs passes with one
    // still running.
    bool WaitForNone(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
};

WorkerCount& Workers()
{
    // Never destroyed: detached workers may end after main() has returned.
    static WorkerCount* workers = new WorkerCount;
    return *workers;
}

// The keyboard, mouse, wheel, touch, tablet, context-menu and drag-and-drop events that
// InputBlocker drops.
bool IsUserInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

// Drops the user's input to the windows that exist when it is made, and
// the window manager's requests to close them, for as long as it lives.
class InputBlocker : public QObject {
public:
    InputBlocker()
    {
        // Only windows that exist now are recorded, so a box opened later for the job gets its
        // input.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            m_widgets.append(w);
            if (QWindow* handle = w->windowHandle())
                m_windows.append(handle);
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // Installed on the application, so it sees every object's events. A widget's event is dropped
    // (true) when its top-level window is in the snapshot, which covers the child controls of
    // those windows. A QWindow's event is dropped when that window is in the snapshot. Events that
    // are not input pass, and so does any Close event not sent by the window system.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool input = IsUserInput(event);
        if (!input && !(event->type() == QEvent::Close && event->spontaneous()))
            return false;
        if (watched->isWidgetType())
            return m_widgets.contains(static_cast<QWidget*>(watched)->window());
        if (watched->isWindowType())
            return m_windows.contains(static_cast<QWindow*>(watched));
        return false;
    }

private:
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QWindow>> m_windows;
};

// The runner's end of the worker: the worker posts its end to this object
// while it exists, and the object passes it on to the current phase.
class Waiter : public QObject {
public:
    // Registers under the shared mutex, so a worker that ends sees either this object or null,
    // never a half-set pointer.
    explicit Waiter(std::shared_ptr<DelayedOpShared> shared) : m_shared(std::move(shared))
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->waiter = this;
    }
    // Clears waiter and onEnded under the lock, so a worker that ends after the runner has
    // returned posts nothing.
    ~Waiter() override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->waiter = nullptr;
        m_shared->onEnded = nullptr;
    }

private:
    std::shared_ptr<DelayedOpShared> m_shared;
};

// What the worker takes of a job: no window, icon or texts (those belong to
// the UI thread).
struct WorkerJob {
    DelayedOpCallback callback;
    CancelEventPtr abort;
    void* userData = nullptr;
    std::intptr_t p1 = 0;
    std::intptr_t p2 = 0;
    std::intptr_t p3 = 0;
};

// When the callback throws, the error is logged and the stored result keeps its initial -1;
// finished is set in either case.
void RunWorker(const std::shared_ptr<DelayedOpShared>& shared, const WorkerJob& job)
{
    CancelState cancel;
    // count is 2 when the job has its own abort event, otherwise 1.
    cancel.count = job.abort ? 2 : 1;
    cancel.cancelEvent = shared->cancelEvent;
    cancel.abort = job.abort;
    cancel.cancelFlag = shared->cancelFlag;
    StatusLink status(shared);
    int result = -1;
    bool returned = false;
    try {
        result = job.callback(cancel, status, job.userData, job.p1, job.p2, job.p3);
        returned = true;
    } catch (const std::exception& e) {
        gEventLog.LogError("Delayed operation failed: %s", QString::fromUtf8(e.what()));
    } catch (...) {
        gEventLog.LogError("Delayed operation failed: General exception");
    }
    // finished is stored and waiter is read under one lock, so the end cannot slip between the
    // Waiter's registration and its removal.
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (returned)
        shared->result.store(result, std::memory_order_release);
    shared->finished.store(true, std::memory_order_release);
    // The raw pointer stays valid for the queued call, because the call is delivered on the
    // waiter's thread while the waiter exists, and the waiter holds the shared state.
    if (QObject* waiter = shared->waiter) {
        DelayedOpShared* s = shared.get();
        QMetaObject::invokeMethod(
            waiter,
            [s] {
                if (s->onEnded)
                    s->onEnded();
            },
            Qt::QueuedConnection);
    }
}

// FALSE with the last error set when no thread could be started.
bool StartWorker(const std::shared_ptr<DelayedOpShared>& shared, const DelayedOpParams& params)
{
    // Only the callback, the abort event, userData and p1..p3 go to the worker.
    WorkerJob job{params.callback, params.abort, params.userData, params.p1, params.p2, params.p3};
    // Begin comes before the thread exists, so the count never misses a running worker; the catch
    // undoes it.
    Workers().Begin();
    try {
        std::thread([held = shared, job = std::move(job)]() mutable {
            {
                // What the job owns goes before the worker counts as ended,
                // so that nothing of it outlives the wait at shut-down.
                const WorkerJob owned = std::move(job);
                RunWorker(held, owned);
                // The shared state is released before End as well.
                held.reset();
            }
            Workers().End();
        }).detach();
    } catch (const std::system_error&) {
        Workers().End();
        // RunDelayedOp then returns -1, and its blocker and waiter unwind on the way out.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

// Quit means the loop returned without finish(), for example on an application quit.
enum class DelayEnd { WorkerEnded, Aborted, Quit, Expired };

// Waits out the delay in a local event loop that keeps processing
// everything but the blocked input.
DelayEnd WaitDelay(const DelayedOpParams& job, const std::shared_ptr<DelayedOpShared>& shared,
                   const QElapsedTimer& started)
{
    // These checks run before any loop: a worker that has already ended, an abort already set, or
    // a delay that setup has already used up.
    if (shared->finished.load(std::memory_order_acquire))
        return DelayEnd::WorkerEnded;
    if (job.abort && job.abort->IsSet())
        return DelayEnd::Aborted;
    // Counted from the start of the runner. Example: delayMs 1000 with 30 ms elapsed gives a 970
    // ms timer.
    const qint64 remaining = qint64(job.delayMs) - started.elapsed();
    if (remaining <= 0)
        return DelayEnd::Expired;

    QEventLoop loop;
    // Stays Quit only when the loop ends without finish().
    DelayEnd end = DelayEnd::Quit;
    auto finish = [&loop, &end](DelayEnd how) {
        end = how;
        loop.exit(0);
    };
    // The lambda refers to finish on this stack frame, so it is cleared at once after the loop,
    // before the frame goes.
    shared->onEnded = [&finish] { finish(DelayEnd::WorkerEnded); };
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, [&finish] { finish(DelayEnd::Expired); });
    // Clamped because QTimer takes an int while delayMs is a DWORD.
    delay.start(int(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
    QTimer abortPoll;
    if (job.abort) {
        QObject::connect(&abortPoll, &QTimer::timeout, &loop, [&finish, &job] {
            if (job.abort->IsSet())
                finish(DelayEnd::Aborted);
        });
        // The abort event is polled every kDelayedOpAbortPollMs while the loop runs.
        abortPoll.start(kDelayedOpAbortPollMs);
    }
    // Returns without finish() when the program is asked to quit: that
    // request ends every event loop, this one and those around it.
    loop.exec();
    shared->onEnded = nullptr;
    // A worker that finished before the timer fired, but whose queued call had not yet arrived,
    // counts as ended, so no window opens.
    if (end == DelayEnd::Expired && shared->finished.load(std::memory_order_acquire))
        end = DelayEnd::WorkerEnded;
    return end;
}

// Maps the window's end to the runner's codes: a job that ended gives 2 when a cancel was
// requested and 1 otherwise; a worker left running gives -3; anything else gives -1. The window
// gets a parent only while the owner is visible.
int RunWindow(const DelayedOpParams& job, const std::shared_ptr<DelayedOpShared>& shared)
{
    QWidget* parent = job.owner && job.owner->isVisible() ? job.owner->window() : nullptr;
    CDelayedOp window(job, shared, parent);
    shared->onEnded = [&window] { window.OnWorkerEnded(); };
    const int end = window.DoModal();
    shared->onEnded = nullptr;
    switch (end) {
    case kDelayedOpJobEnded: return shared->CancelRequested() ? 2 : 1;
    case kDelayedOpWorkerLeft: return -3;
    default: return -1;
    }
}

} // namespace

// Bit i of the mask selects text i. Example: 0x18 (DOT_LINE1 | DOT_LINE2) copies indexes 3 and 4;
// DOT_ALL copies all five.
void DelayedOpTextBlock::Set(const DelayedOpText& texts, DWORD mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < int(texts.text.size()); ++i) {
        if (mask & (1u << i))
            m_texts.text[size_t(i)] = texts.text[size_t(i)];
    }
}

DelayedOpText DelayedOpTextBlock::Get() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts;
}

bool CancelState::IsSet() const
{
    // Any one of the three sources is enough, and a null pointer is skipped.
    return (cancelFlag && cancelFlag->load(std::memory_order_acquire) != 0) || (cancelEvent && cancelEvent->IsSet()) ||
           (abort && abort->IsSet());
}

StatusLink::StatusLink(std::shared_ptr<DelayedOpShared> shared) : m_shared(std::move(shared)) {}

bool StatusLink::HasWindow() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->window != nullptr;
}

void StatusLink::SetProgress(int percent)
{
    // The value is stored before the post, so a window that opens later still reads the latest
    // percent.
    m_shared->progress.store(percent);
    m_shared->PostToWindow(WM_DELAYED_OP_STATUS, 1, 0);
}

void StatusLink::SetTexts(const DelayedOpText& texts, DWORD mask)
{
    m_shared->texts.Set(texts, mask);
    m_shared->PostToWindow(WM_DELAYED_OP_STATUS, 0, qintptr(mask));
}

void StatusLink::SetCancelAllowed(bool allowed)
{
    // Stored inverted, as the shared state keeps noCancel.
    m_shared->noCancel.store(!allowed);
    m_shared->PostToWindow(WM_DELAYED_OP_CONTROLS, 1, 0);
}

int RunDelayedOp(const DelayedOpParams& job, int* result)
{
    // Set first, so every early return leaves -1.
    if (result)
        *result = -1;
    if (!job.callback) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    const WaitingRunner waiting;
    QElapsedTimer started;
    started.start();
    // Only an owner gets the wait cursor; the optional restores it on every return.
    std::optional<CWaitCursor> waitCursor;
    if (job.owner)
        waitCursor.emplace();

    auto shared = std::make_shared<DelayedOpShared>();
    shared->texts.Set(job.texts, DOT_ALL);
    shared->noCancel = (job.flags & DOF_CAN_CANCEL) == 0;
    shared->abort = job.abort;

    // The blocker and the waiter exist before the worker starts, so a job that ends at once finds
    // the waiter registered. They are destroyed in reverse order on return.
    InputBlocker blocker;
    Waiter waiter(shared);
    if (!StartWorker(shared, job))
        return -1;

    int rc = -1;
    switch (WaitDelay(job, shared, started)) {
    case DelayEnd::WorkerEnded: rc = 0; break;
    case DelayEnd::Aborted:
    case DelayEnd::Quit:
        // The runner stops waiting; the job is asked to stop as Cancel would.
        shared->RequestCancel();
        rc = 2;
        break;
    case DelayEnd::Expired: rc = RunWindow(job, shared); break;
    }

    // Copied only from a finished worker. A job left running, or one cancelled before it ended,
    // leaves -1.
    if (result && shared->finished.load(std::memory_order_acquire))
        *result = shared->result.load(std::memory_order_acquire);
    switch (rc) {
    case 0:
    case 1: SetLastError(ERROR_SUCCESS); break;
    case 2: SetLastError(ERROR_CANCELLED); break;
    case -3: SetLastError(ERROR_TIMEOUT); break;
    default: SetLastError(ERROR_GEN_FAILURE); break;
    }
    return rc;
}

int RunDelayedOpWithDefaults(DelayedOpParams& job, int* result)
{
    // Only the title, Cancel and Stopping texts are overwritten; Line1 and Line2 stay as the
    // caller set them.
    job.texts.text[DelayedOpText::Title] = QString::fromUtf16(kEventSourceTitle);
    job.texts.text[DelayedOpText::CancelButton] = gStrings.GetString(IDS_CANCEL_BUTTON);
    job.texts.text[DelayedOpText::Stopping] = gStrings.GetString(IDS_STOPPING);
    QWidget* main = ProgramMainWindow();
    // The icon comes from the main window, then from the application object, then from the
    // application-wide icon.
    if (main && !main->windowIcon().isNull())
        job.icon = main->windowIcon();
    else if (CPelkoraApp* app = GetApp())
        job.icon = app->Icon();
    else
        job.icon = QApplication::windowIcon();
    if (const DelayedOpTesting::RunnerHook& hook = RunnerHookRef()) {
        // The hook also counts as a waiting runner, so code under test sees
        // IsDelayedOpRunnerWaiting as TRUE.
        const WaitingRunner waiting;
        return hook(job, result);
    }
    return RunDelayedOp(job, result);
}

BOOL IsDelayedOpRunnerWaiting() { return g_waitingRunners.load() > 0 ? TRUE : FALSE; }

int RunningDelayedOpWorkers() { return Workers().Running(); }

BOOL WaitForDelayedOpWorkers(int timeoutMs) { return Workers().WaitForNone(timeoutMs) ? TRUE : FALSE; }

void DelayedOpTesting::SetRunnerHook(RunnerHook hook) { RunnerHookRef() = std::move(hook); }

void DelayedOpTesting::SetWindowShownHook(WindowShownHook hook) { WindowShownRef() = std::move(hook); }

const DelayedOpTesting::WindowShownHook& DelayedOpTesting::WindowShown() { return WindowShownRef(); }
