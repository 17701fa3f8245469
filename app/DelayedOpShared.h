#pragma once
// What a delayed operation's runner, its worker and its wait window share.
// The worker holds it for as long as it runs, also after the runner has
// returned; the window and the runner's waiter are known to it only while
// they exist (registered under the lock), so that the worker never posts to
// an object that is gone.
#include "app/DelayedOpRunner.h"

#include <QObject>

#include <functional>

class CDelayedOp;

// How often the runner and the wait window look at a job's abort event.
inline constexpr int kDelayedOpAbortPollMs = 25;

struct DelayedOpShared {
    std::mutex mutex;                  // guards window and waiter
    CDelayedOp* window = nullptr;
    QObject* waiter = nullptr;         // lives on the UI thread while the runner waits
    std::function<void()> onEnded;     // the waiter's reaction; UI thread only

    DelayedOpTextBlock texts;
    std::atomic<int> progress{-1};
    std::atomic<bool> noCancel{false};
    std::shared_ptr<std::atomic<int>> cancelFlag = std::make_shared<std::atomic<int>>(0);
    CancelEventPtr cancelEvent = std::make_shared<CancelEvent>();
    CancelEventPtr abort;

    std::atomic<int> result{-1};
    std::atomic<bool> finished{false};

    // Posts a private message to the wait window while it exists (any thread).
    void PostToWindow(UINT message, qintptr wParam, qintptr lParam);
    // Asks the job to stop: the cancel flag and the cancel event.
    void RequestCancel()
    {
        cancelFlag->store(1, std::memory_order_release);
        cancelEvent->Set();
    }
    bool CancelRequested() const { return cancelFlag->load(std::memory_order_acquire) != 0 || cancelEvent->IsSet(); }
};
