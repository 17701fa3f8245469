#include "app/MessageBoxSeam.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>

#include <thread>

namespace {

TEST(MessageBoxSeam, ScriptAnswersInOrderAndRecordsBoxesAndBeeps)
{
    MessageBoxScript script;
    script.Answer(IDYES);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Open the online form?"), QString(),
                             MB_YESNOCANCEL | MB_ICONQUESTION),
              IDYES);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Second"), QStringLiteral("Export"), MB_OKCANCEL), IDCANCEL)
        << "an unanswered box is cancelled";
    MessageBeep(MB_ICONHAND);
    ASSERT_EQ(script.Boxes().size(), 2);
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("Pelkora - Vontaro")) << "the program's title by default";
    EXPECT_EQ(script.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(script.Boxes()[1].caption, QStringLiteral("Export"));
    EXPECT_EQ(script.Beeps(), QList<UINT>({MB_ICONHAND}));
}

TEST(MessageBoxSeam, BoxesOfAWorkerRunOnTheUiThread)
{
    MessageBoxScript script;
    script.Answer(IDNO);
    QThread* boxThread = nullptr;
    MessageBoxSeam::SetHandler([&](const MessageBoxRequest&) {
        boxThread = QThread::currentThread();
        return IDNO;
    });
    int answer = 0;
    QEventLoop loop;
    std::thread worker([&] {
        answer = ShowMessageBox(nullptr, QStringLiteral("From the worker"), QString(), MB_YESNO);
        MessageBeep(MB_ICONEXCLAMATION);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(boxThread, QThread::currentThread());
    EXPECT_EQ(script.Beeps(), QList<UINT>({MB_ICONEXCLAMATION}));
}

} // namespace
