#pragma once
// Long jobs on a worker thread while the UI thread waits.
//
// RunDelayedOp starts the job's callback on a worker thread and waits in a
// local event loop. A job that ends within its delay never shows a window;
// one that outlasts it gets the wait window (CDelayedOp, app/DelayedOp.h)
// with the job's texts, a progress bar and, when the job may be cancelled,
// a Cancel button.
//
// While the runner waits, input to the program's windows as they were when
// the wait began is dropped, window-manager close requests too, so that the
// user cannot start a second action. Everything else goes on: queued calls
// (a job's blocking call to the UI thread among them), timers, painting,
// and windows opened meanwhile (a box the job asked for) get their input.
//
// The worker is never killed. When a job that was asked to stop has not
// ended after its grace time (flags bit 1), the runner returns and leaves it
// running. A job therefore owns what it touches: the callback owns its data
// (captures), the runner's cancel flag, event and texts are shared with it,
// and its result is written only into that shared state. At the end of the
// program main() waits, bounded, for workers still running.
#include "foundation/CancelSignal.h"
#include "foundation/WinTypes.h"

#include <QIcon>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CDelayedOp;
class QWidget;
struct DelayedOpShared;

// Job flags.
enum : DWORD {
    DOF_CAN_CANCEL = 1,          // the user may cancel (Cancel, Escape, the close button)
    DOF_DETACH_AFTER_GRACE = 2,  // after a cancel or abort and the grace time, stop waiting for the worker
    DOF_DEFAULT = DOF_CAN_CANCEL | DOF_DETACH_AFTER_GRACE,
};

// The five texts of the wait window, by index, and the mask bits that name
// them when texts are copied or refreshed.
struct DelayedOpText {
    enum : int { Title = 0, CancelButton = 1, Stopping = 2, Line1 = 3, Line2 = 4 };
    std::array<QString, 5> text;
};
enum : DWORD {
    DOT_TITLE = 0x01,
    DOT_CANCEL = 0x02,
    DOT_STOPPING = 0x04,  // shown only while cancelling
    DOT_LINE1 = 0x08,
    DOT_LINE2 = 0x10,
    DOT_ALL = 0xFF,
};

// The texts shared by a job and its window; written by mask and read as a
// whole copy, both under one lock.
class DelayedOpTextBlock {
public:
    void Set(const DelayedOpText& texts, DWORD mask);
    DelayedOpText Get() const;

private:
    mutable std::mutex m_mutex;
    DelayedOpText m_texts;
};

// The first argument of a job's callback: how it learns that it should stop.
struct CancelState {
    int count = 1;                                // 2 when there is an abort event
    CancelEventPtr cancelEvent;                   // set on Cancel
    CancelEventPtr abort;                         // the job's own abort event, or null
    std::shared_ptr<std::atomic<int>> cancelFlag; // 1 on Cancel

    // The cancel flag, the cancel event and the abort event in one signal.
    bool IsSet() const;
    CancelSignal Signal() const { return CancelSignal(cancelEvent, cancelFlag.get()); }
};

// The second argument: the job's way to the wait window. Progress and texts
// reach the window as queued calls once it exists; before that they are
// kept and the window shows them when it opens.
class StatusLink {
public:
    explicit StatusLink(std::shared_ptr<DelayedOpShared> shared);

    // TRUE while the wait window is open.
    bool HasWindow() const;
    // Percent 0..100; any other value shows a moving (marquee) bar.
    void SetProgress(int percent);
    // Replaces the texts named by the mask and shows them.
    void SetTexts(const DelayedOpText& texts, DWORD mask);
    // Shows and enables Cancel, or hides and disables it.
    void SetCancelAllowed(bool allowed);

private:
    std::shared_ptr<DelayedOpShared> m_shared;
};

// The callback runs on the worker thread; its result is handed back to the
// caller of the runner.
using DelayedOpCallback =
    std::function<int(CancelState& cancel, StatusLink& status, void* userData, std::intptr_t p1, std::intptr_t p2,
                      std::intptr_t p3)>;

struct DelayedOpParams {
    DelayedOpCallback callback;
    DWORD flags = DOF_DEFAULT;
    QIcon icon;                 // none: the system's
    int alignLine1 = 2;         // 0 left, 1 right, other: as the window lays it out
    int alignLine2 = 2;
    DelayedOpText texts;
    DWORD delayMs = 1000;       // how long the job may run before the window opens
    CancelEventPtr abort;       // aborts the job when set (none by default)
    // Passed through to the callback. userData must stay valid until the
    // job has ended, also after the runner returned; data the job needs
    // beyond that is best captured by the callback.
    void* userData = nullptr;
    std::intptr_t p1 = 0;
    std::intptr_t p2 = 0;
    std::intptr_t p3 = 0;
    DWORD graceMs = 10000;      // after a cancel or abort, before the worker is left running
    QWidget* owner = nullptr;   // gets the wait cursor; the window's parent while it is visible
};

// Runs the job. Results:
//  0  the job ended within the delay (no window was shown);
//  1  the window closed after the job ended;
//  2  cancelled: the cancel flag or event was set when the job ended, the
//     abort event was set during the delay, or the program was asked to
//     quit during the delay (the quit still ends the event loops around);
// -3  the job did not end within the grace time after a cancel or abort
//     (flags bit 1): it was left running;
// -1  any other failure (no callback: last error 13).
// *result (optional) gets the callback's return value, -1 when it has not
// returned. The owner's wait cursor is restored on every way out. On an
// abort or a quit during the delay the job is asked to stop (cancel flag
// and event) as Cancel would.
int RunDelayedOp(const DelayedOpParams& job, int* result);

// Fills in the standard texts (title: the program's name; "&Cancel";
// "Stopping ...") and the main window's icon (the program's icon when there
// is no main window), then runs the job.
int RunDelayedOpWithDefaults(DelayedOpParams& job, int* result);

// TRUE while a runner waits for its job: the user's input to the windows
// is blocked meanwhile.
BOOL IsDelayedOpRunnerWaiting();
// Workers whose job has not ended yet.
int RunningDelayedOpWorkers();
// Waits up to timeoutMs for every worker to end; FALSE when one still runs.
BOOL WaitForDelayedOpWorkers(int timeoutMs);

namespace DelayedOpTesting {
// Runs instead of RunDelayedOp for RunDelayedOpWithDefaults (after the
// defaults are filled in). Empty: the real runner.
using RunnerHook = std::function<int(DelayedOpParams& job, int* result)>;
void SetRunnerHook(RunnerHook hook);
// Called on the UI thread each time a wait window has been shown.
using WindowShownHook = std::function<void(CDelayedOp& window)>;
void SetWindowShownHook(WindowShownHook hook);
const WindowShownHook& WindowShown();
} // namespace DelayedOpTesting
