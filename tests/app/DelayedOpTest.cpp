/*
 * Tests RunDelayedOp, which runs a callback on a worker thread and shows a progress window only
 * when the job outlasts its delay. Each job waits at a gate until a hook, called as the window
 * shows, has driven the window, so every case acts at a known moment. The fixture's TearDown waits
 * for any worker a test left behind and checks that the wait cursor is fully released, so one case
 * cannot spill into the next. The tests cover return codes, cancelling and the grace time, input
 * dropped during the delay, progress and text updates, the window's owner, abort and quit, and the
 * defaults.
 */
#include "app/DelayedOp.h"

#include "app/DelayedOpRunner.h"
#include "app/WaitCursor.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Used as a delay no test waits out, so no window shows, or as a grace time long enough for a job
// to return.
constexpr DWORD kOneMinute = 60000;

// A gate a job waits at until the test opens it; never longer than a minute.
struct Gate {
    // Held by shared pointer so the copies captured by a job and the test's own gate open the same
    // event.
    CancelEventPtr event = std::make_shared<CancelEvent>();
    void Open() const { event->Set(); }
    // A false return on timeout is ignored by callers, so a gate never opened holds a job for a
    // minute at most.
    bool Wait() const { return event->WaitFor(60s); }
};

// Counts the user's input a window receives.
class CountingWidget : public QWidget {
public:
    int keys = 0;
    int clicks = 0;
    int closes = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    // Ignoring the close keeps the widget open while the count shows whether any close reached it.
    void closeEvent(QCloseEvent* e) override
    {
        ++closes;
        e->ignore();
    }
};

// Installs a hook for the windows shown while it lives.
class ShownHook {
public:
    // One hook at a time; the destructor clears it so a hook capturing a test's locals is not
    // called after they are gone.
    explicit ShownHook(DelayedOpTesting::WindowShownHook hook) { DelayedOpTesting::SetWindowShownHook(std::move(hook)); }
    ~ShownHook() { DelayedOpTesting::SetWindowShownHook({}); }
};

// The window's children are found by object names that are their dialog ids in decimal.
QPushButton* CancelButton(CDelayedOp& w) { return w.findChild<QPushButton*>(QString::number(IDCANCEL)); }
QLabel* Line(CDelayedOp& w, int id) { return w.findChild<QLabel*>(QString::number(id)); }
QProgressBar* Progress(CDelayedOp& w) { return w.findChild<QProgressBar*>(QString::number(IDC_DELAYED_OP_PROGRESS)); }

// Only the title, cancel, stopping and first-line texts are filled; the tests compare against
// these strings.
DelayedOpParams Job(DelayedOpCallback callback, DWORD delayMs, DWORD flags = DOF_DEFAULT)
{
    DelayedOpParams job;
    job.callback = std::move(callback);
    job.delayMs = delayMs;
    job.flags = flags;
    job.texts.text[DelayedOpText::Title] = QStringLiteral("Working");
    job.texts.text[DelayedOpText::CancelButton] = QStringLiteral("&Cancel");
    job.texts.text[DelayedOpText::Stopping] = QStringLiteral("Stopping ...");
    job.texts.text[DelayedOpText::Line1] = QStringLiteral("Exporting, please wait ...");
    return job;
}

class DelayedOpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A worker left past its grace time would otherwise still be running in the next test.
        EXPECT_TRUE(WaitForDelayedOpWorkers(60000)) << "a job of the test still runs";
        EXPECT_EQ(CWaitCursor::Depth(), 0);
    }
};

// How a job can end, each case driven from the moment its window shows.
TEST_F(DelayedOpTest, EndsOfAJob)
{
    // rc is RunDelayedOp's return and result what it stores: 0 ended within the delay, 1 ended
    // with the window shown, 2 cancelled yet the job returned, -3 worker left running with result
    // -1.
    struct Case {
        const char* name;
        DWORD delayMs;
        DWORD flags;
        // How long the window waits for the job after a cancel before leaving the worker running.
        DWORD graceMs;
        bool jobWaits;                          // at the gate; else it returns at once
        std::function<void(CDelayedOp&, const Gate&)> inWindow;
        int rc;
        int result;
        bool windowShown;
    };
    auto openGate = [](CDelayedOp&, const Gate& g) { g.Open(); };
    auto clickCancel = [](CDelayedOp& w, const Gate&) { QTest::mouseClick(CancelButton(w), Qt::LeftButton); };
    // First case: a one-second delay and a job that returns at once give rc 0 and result 7 with no
    // window.
    const Case cases[] = {
        {"ends within the delay", 1000, DOF_DEFAULT, 10000, false, {}, 0, 7, false},
        {"outlasts the delay", 0, DOF_DEFAULT, 10000, true, openGate, 1, 7, true},
        {"cancel ignored, worker left after the grace time", 0, DOF_DEFAULT, 0, true, clickCancel, -3, -1, true},
        {"cancel as the job returns", 0, DOF_DEFAULT, kOneMinute, true,
         [](CDelayedOp& w, const Gate& g) {
             // Cancel first, then let the job return: its 7 still arrives and rc is 2.
             QTest::mouseClick(CancelButton(w), Qt::LeftButton);
             g.Open();
         },
         2, 7, true},
        {"cancel without leaving the worker waits for the job", 0, DOF_CAN_CANCEL, 0, true,
         [](CDelayedOp& w, const Gate& g) {
             QPushButton* cancel = CancelButton(w);
             const QRect before = cancel->geometry();
             // The second click lands on a button the first one disabled and must change nothing.
             QTest::mouseClick(cancel, Qt::LeftButton);
             QTest::mouseClick(cancel, Qt::LeftButton);
             EXPECT_TRUE(w.IsCancelling());
             EXPECT_TRUE(cancel->isVisible());
             EXPECT_FALSE(cancel->isEnabled());
             EXPECT_EQ(cancel->text(), QStringLiteral("Stopping ..."));
             // The button grows to the left for the longer stopping text: its right edge and top
             // stay put.
             EXPECT_EQ(cancel->geometry().right(), before.right());
             EXPECT_EQ(cancel->geometry().top(), before.top());
             EXPECT_GT(cancel->width(), before.width());
             // The grace time passes without effect: the window waits for its job.
             QTimer::singleShot(20, &w, [&g] { g.Open(); });
         },
         2, 7, true},
        {"no cancel", 0, DOF_DETACH_AFTER_GRACE, 0, true,
         [](CDelayedOp& w, const Gate& g) {
             // Without DOF_CAN_CANCEL the button is hidden; Escape, F1, Return and a window-system
             // close must neither cancel nor close the window.
             EXPECT_FALSE(CancelButton(w)->isVisible());
             QTest::keyClick(&w, Qt::Key_Escape);
             QTest::keyClick(&w, Qt::Key_F1);
             QTest::keyClick(&w, Qt::Key_Return);
             QCloseEvent close;
             // Marked spontaneous so it is handled as a close coming from the window system rather
             // than from the program.
             QSpontaneKeyEvent::setSpontaneous(&close);
             qApp->notify(&w, &close);
             EXPECT_FALSE(w.IsCancelling());
             EXPECT_TRUE(w.isVisible());
             g.Open();
         },
         1, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        bool shown = false;
        // Checks the texts set by Job and that the bar starts in marquee mode before the case
        // drives the window.
        ShownHook hook([&](CDelayedOp& w) {
            shown = true;
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Working"));
            EXPECT_EQ(Line(w, IDC_DELAYED_OP_LINE1)->text(), QStringLiteral("Exporting, please wait ..."));
            EXPECT_EQ(w.MarqueeState(), 1);
            if (c.inWindow)
                c.inWindow(w, gate);
        });
        DelayedOpParams job = Job(
            [waits = c.jobWaits, gate](CancelState&, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
                if (waits)
                    gate.Wait();
                return 7;
            },
            c.delayMs, c.flags);
        job.graceMs = c.graceMs;
        // Starts at 99 so the test can see that the runner wrote it.
        int result = 99;
        EXPECT_EQ(RunDelayedOp(job, &result), c.rc);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shown, c.windowShown);
        // Releases a job still waiting, such as the one left after its grace time, so its worker
        // can end before TearDown waits.
        gate.Open();
    }
}

TEST_F(DelayedOpTest, AJobLeftRunningKeepsItsDataUntilItEnds)
{
    // Records its destruction so the test can see when the last owner of the job's data lets go.
    struct Data {
        explicit Data(std::shared_ptr<std::atomic<bool>> g) : gone(std::move(g)) {}
        ~Data() { *gone = true; }
        std::shared_ptr<std::atomic<bool>> gone;
    };
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto data = std::make_shared<Data>(gone);
    Gate gate;
    // Cancel is clicked as the window shows; with no grace time the window leaves the worker at
    // once.
    ShownHook hook([](CDelayedOp& w) { QTest::mouseClick(CancelButton(w), Qt::LeftButton); });
    std::atomic<bool> sawCancel{false};
    DelayedOpParams job = Job(
        [data, gate, &sawCancel](CancelState& cancel, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
            gate.Wait();
            sawCancel = cancel.IsSet();
            // This return is never delivered once the worker has been left; result stays -1.
            return int(data.use_count());
        },
        0);
    job.graceMs = 0;
    // From here the job's callback holds the only reference to the data.
    data.reset();
    int result = 99;
    EXPECT_EQ(RunDelayedOp(job, &result), -3);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_EQ(result, -1);
    // With the caller's copy gone, the running worker still holds the callback and through it the
    // data.
    job = DelayedOpParams();  // the caller lets go of the job
    EXPECT_FALSE(*gone) << "the running job's data was freed";
    EXPECT_EQ(RunningDelayedOpWorkers(), 1);
    // A zero wait fails while the one left worker still runs.
    EXPECT_FALSE(WaitForDelayedOpWorkers(0));

    gate.Open();
    EXPECT_TRUE(WaitForDelayedOpWorkers(60000));
    EXPECT_TRUE(*gone);
    // The cancel that led to the worker being left was still passed to the job.
    EXPECT_TRUE(sawCancel);
}

TEST_F(DelayedOpTest, DuringTheDelayOnlyTheUsersInputIsDropped)
{
    CountingWidget owner;
    owner.resize(200, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    bool timerFired = false;
    int keysToNewDialog = 0;
    Gate timerGate;
    // Posted before the run so it fires during the delay: the key, click and close are user input
    // and must be dropped, while the nested timer must still fire and opens the job's gate.
    QTimer::singleShot(0, &owner, [&] {
        QTest::keyClick(&owner, Qt::Key_A);
        QTest::mouseClick(&owner, Qt::LeftButton);
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(&owner, &close);
        QTimer::singleShot(5, &owner, [&] {
            timerFired = true;
            timerGate.Open();
        });
    });
    bool cursorDuring = false;
    DelayedOpParams job = Job(
        [&](CancelState&, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
            int answer = 0;
            // A blocking call into the main thread must get through during the delay, or the job
            // would never return.
            QMetaObject::invokeMethod(
                qApp, [&answer] { answer = 42; }, Qt::BlockingQueuedConnection);
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    // Exactly one wait cursor level is held while the job runs.
                    cursorDuring = CWaitCursor::Depth() == 1;
                    // A window opened while the job runs (a box it asked for) gets its input.
                    class KeyDialog : public QDialog {
                    public:
                        int* keys;
                        explicit KeyDialog(int* k) : keys(k) {}
                        void keyPressEvent(QKeyEvent*) override { ++*keys; }
                    } box(&keysToNewDialog);
                    box.show();
                    // A window opened during the job gets its key; only the owner's input is
                    // dropped.
                    QTest::keyClick(&box, Qt::Key_B);
                },
                Qt::BlockingQueuedConnection);
            // The job ends only after the nested timer fired, showing that timers run during the
            // delay.
            timerGate.Wait();
            return answer;
        },
        kOneMinute);
    job.owner = &owner;
    int result = 0;
    // The job ends within the one-minute delay, so no window shows and rc is 0.
    EXPECT_EQ(RunDelayedOp(job, &result), 0);
    EXPECT_EQ(result, 42) << "the job's blocking call got through";
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(keysToNewDialog, 1);
    EXPECT_TRUE(cursorDuring);
    EXPECT_EQ(owner.keys, 0);
    EXPECT_EQ(owner.clicks, 0);
    EXPECT_EQ(owner.closes, 0);

    // Once the job is done the owner has its input back.
    QTest::keyClick(&owner, Qt::Key_A);
    EXPECT_EQ(owner.keys, 1);
}

TEST_F(DelayedOpTest, ProgressAndTextsByMask)
{
    Gate opened;
    QPointer<CDelayedOp> window;
    // Keeps a guarded pointer to the window and lets the job go on once the window exists.
    ShownHook hook([&](CDelayedOp& w) {
        window = &w;
        opened.Open();
    });
    struct Seen {
        int marquee = -1;
        int value = -1;
        QString title, line1, line2, cancel;
    };
    // Reads the widgets on the main thread while the job thread blocks until the reading is done.
    auto look = [&window] {
        Seen s;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                s.marquee = window->MarqueeState();
                s.value = Progress(*window)->value();
                s.title = window->windowTitle();
                s.line1 = Line(*window, IDC_DELAYED_OP_LINE1)->text();
                s.line2 = Line(*window, IDC_DELAYED_OP_LINE2)->text();
                s.cancel = CancelButton(*window)->text();
            },
            Qt::BlockingQueuedConnection);
        return s;
    };
    Seen first, second;
    bool hadWindow = false;
    DelayedOpParams job = Job(
        [&](CancelState&, StatusLink& status, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
            opened.Wait();
            hadWindow = status.HasWindow();
            DelayedOpText t;
            t.text[DelayedOpText::Title] = QStringLiteral("New title");
            t.text[DelayedOpText::Line1] = QStringLiteral("Step 2 of 3");
            t.text[DelayedOpText::Line2] = QStringLiteral("not asked for");
            t.text[DelayedOpText::Stopping] = QStringLiteral("Halting");
            // 40 takes the bar out of marquee mode; 101, past the range, puts it back.
            status.SetProgress(40);
            // Only masked texts are applied: Line2 is set in t but not masked, so it stays empty,
            // and the stopping text is kept but shown only while cancelling.
            status.SetTexts(t, DOT_TITLE | DOT_LINE1 | DOT_STOPPING);
            first = look();
            status.SetProgress(101);
            t.text[DelayedOpText::Line2] = QStringLiteral("Almost done");
            status.SetTexts(t, DOT_LINE2);
            second = look();
            return 0;
        },
        0);
    // A nonzero value aligns the second line to the right.
    job.alignLine2 = 1;
    // The window was shown, so rc is 1; a null result pointer is accepted.
    EXPECT_EQ(RunDelayedOp(job, nullptr), 1);
    EXPECT_TRUE(hadWindow);
    EXPECT_EQ(first.marquee, 0);
    EXPECT_EQ(first.value, 40);
    EXPECT_EQ(first.title, QStringLiteral("New title"));
    EXPECT_EQ(first.line1, QStringLiteral("Step 2 of 3"));
    EXPECT_EQ(first.line2, QString());
    EXPECT_EQ(first.cancel, QStringLiteral("&Cancel")) << "the stopping text shows only while cancelling";
    EXPECT_EQ(second.marquee, 1);
    EXPECT_EQ(second.line2, QStringLiteral("Almost done"));
}

TEST_F(DelayedOpTest, TheWindowBelongsToAVisibleOwnerElseStandsAlone)
{
    QWidget owner;
    owner.resize(300, 200);
    for (const bool visible : {true, false}) {
        owner.setVisible(visible);
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        Qt::WindowType type = Qt::Widget;
        Qt::Alignment line2 = {};
        Gate gate;
        ShownHook open([&](CDelayedOp& w) {
            parent = w.parentWidget();
            type = w.windowType();
            line2 = Line(w, IDC_DELAYED_OP_LINE2)->alignment();
            gate.Open();
        });
        DelayedOpParams job = Job(
            [gate](CancelState&, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
                gate.Wait();
                return 0;
            },
            0);
        job.owner = &owner;
        job.alignLine2 = 1;
        EXPECT_EQ(RunDelayedOp(job, nullptr), 1);
        // A visible owner parents the window as a dialog; a hidden one leaves it a top-level
        // window with no parent.
        EXPECT_EQ(parent, visible ? &owner : nullptr);
        EXPECT_EQ(type, visible ? Qt::Dialog : Qt::Window);
        EXPECT_TRUE(line2 & Qt::AlignRight);
        EXPECT_EQ(CWaitCursor::Depth(), 0);
    }
}

TEST_F(DelayedOpTest, AbortAndQuitDuringTheDelay)
{
    // The abort event during the delay: no window, and the job is asked to stop.
    {
        auto abort = std::make_shared<CancelEvent>();
        // Set from the main loop during the one-minute delay, before any window could show.
        QTimer::singleShot(0, qApp, [abort] { abort->Set(); });
        DelayedOpParams job = Job(
            [](CancelState& cancel, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
                EXPECT_EQ(cancel.count, 2);
                // The job returns only when its cancel signal is set, which the abort event does.
                while (!cancel.Signal().IsSet())
                    std::this_thread::sleep_for(1ms);
                return 3;
            },
            kOneMinute);
        job.abort = abort;
        // The job is asked to stop and returns, giving rc 2 and ERROR_CANCELLED.
        EXPECT_EQ(RunDelayedOp(job, nullptr), 2);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    }

    // A quit during the delay ends the runner with 2 and the loop around it.
    Gate gate;
    int rc = 0;
    bool outerEnded = false;
    QEventLoop outer;
    // The runner starts inside an outer loop, with a quit posted to arrive during its delay.
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        DelayedOpParams job = Job(
            [gate](CancelState&, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
                gate.Wait();
                return 0;
            },
            kOneMinute);
        rc = RunDelayedOp(job, nullptr);
    });
    // Ends the outer loop with 1 after a minute, so a quit that never arrives fails the test
    // instead of hanging it.
    QTimer::singleShot(kOneMinute, &outer, [&] { outer.exit(1); });
    outerEnded = outer.exec() == 0;
    EXPECT_EQ(rc, 2);
    EXPECT_TRUE(outerEnded);
    // Releases the job so its worker ends before TearDown waits.
    gate.Open();
    // The quit request stays until an application loop has run; clear it for the tests that follow.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(DelayedOpTest, DefaultsAndMissingCallback)
{
    DelayedOpParams none;
    int result = 5;
    // With no callback nothing runs: rc -1, ERROR_INVALID_DATA, and result set to -1.
    EXPECT_EQ(RunDelayedOp(none, &result), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(result, -1);

    DelayedOpParams seen;
    // The hook takes the job after the defaults are filled in and stands in for running it, so the
    // test sees what would have run.
    DelayedOpTesting::SetRunnerHook([&seen](DelayedOpParams& job, int* r) {
        seen = job;
        *r = 12;
        return 1;
    });
    DelayedOpParams job = Job([](CancelState&, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }, 0);
    EXPECT_EQ(RunDelayedOpWithDefaults(job, &result), 1);
    DelayedOpTesting::SetRunnerHook({});
    EXPECT_EQ(result, 12);
    // The title Job set does not arrive; the default replaces it, while the other texts match.
    EXPECT_EQ(seen.texts.text[DelayedOpText::Title], QStringLiteral("Pelkora - Vontaro"));
    EXPECT_EQ(seen.texts.text[DelayedOpText::CancelButton], QStringLiteral("&Cancel"));
    EXPECT_EQ(seen.texts.text[DelayedOpText::Stopping], QStringLiteral("Stopping ..."));
    EXPECT_EQ(seen.texts.text[DelayedOpText::Line1], QStringLiteral("Exporting, please wait ..."));
}

TEST(StripMnemonics, DropsEachMarkAndKeepsTheNextCharacter)
{
    // A lone & is dropped, && becomes one &, and a trailing & is dropped too.
    EXPECT_EQ(StripMnemonics(QStringLiteral("&Cancel")), QStringLiteral("Cancel"));
    EXPECT_EQ(StripMnemonics(QStringLiteral("Save && close")), QStringLiteral("Save & close"));
    EXPECT_EQ(StripMnemonics(QStringLiteral("End&")), QStringLiteral("End"));
}

} // namespace
