/*
 * Tests the message-box seam in three ways. A MessageBoxScript hands out queued answers to
 * ShowMessageBox, records each request and each MessageBeep, and cancels a box it has no answer
 * for. A handler set through MessageBoxSeam::SetHandler is called from a worker std::thread while
 * the UI thread runs a QEventLoop, and the test checks that the handler ran on the UI thread. Real
 * boxes from CreateMessageBox are then shown and measured against TitleBarNeeds: short boxes must
 * be widened to fit their title, and a long box must match a plain QMessageBox.
 */
#include "app/MessageBoxSeam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QStyle>
#include <QThread>

#include <thread>

namespace {

TEST(MessageBoxSeam, ScriptAnswersInOrderAndRecordsBoxesAndBeeps)
{
    MessageBoxScript script;
    // Only one answer is queued, so the second box below has none left and falls through to
    // IDCANCEL.
    script.Answer(IDYES);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Open the online form?"), QString(),
                             MB_YESNOCANCEL | MB_ICONQUESTION),
              IDYES);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Second"), QStringLiteral("Export"), MB_OKCANCEL), IDCANCEL)
        << "an unanswered box is cancelled";
    MessageBeep(MB_ICONHAND);
    // The beep is kept apart from the boxes, so Boxes holds only the two ShowMessageBox calls.
    ASSERT_EQ(script.Boxes().size(), 2);
    // The first box was given an empty caption, and the program's title took its place.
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
    // The handler answers in place of the script and notes the thread it runs on, so that thread
    // can be compared with the test's own.
    MessageBoxSeam::SetHandler([&](const MessageBoxRequest&) {
        boxThread = QThread::currentThread();
        return IDNO;
    });
    int answer = 0;
    // The UI thread runs this loop while the worker waits on its box. The worker quits the loop
    // only after both its box and its beep are done.
    QEventLoop loop;
    std::thread worker([&] {
        answer = ShowMessageBox(nullptr, QStringLiteral("From the worker"), QString(), MB_YESNO);
        MessageBeep(MB_ICONEXCLAMATION);
        // The quit is queued so that it runs inside loop.exec on the UI thread, whichever thread
        // posts it.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(boxThread, QThread::currentThread());
    // The beep made on the worker thread still lands in the script created on the UI thread.
    EXPECT_EQ(script.Beeps(), QList<UINT>({MB_ICONEXCLAMATION}));
}

// The width a title bar needs for the whole of a title, measured here: the
// title in the bold face of window titles, the window's icon and three
// title-bar buttons.
int TitleBarNeeds(const QWidget& box, const QString& title)
{
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    const int button = box.style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, &box);
    // The title is given four button widths: one for the icon and three for the buttons. With a
    // 20-pixel button metric and a 150-pixel title, the box needs at least 230 pixels.
    return QFontMetrics(bold).horizontalAdvance(title) + 4 * button;
}

TEST(MessageBoxSeam, AShortBoxIsAsWideAsItsTitleBarNeedsAndALongOneKeepsItsWidth)
{
    const QString title = QStringLiteral("Pelkora - Vontaro");
    struct Case {
        const char* name;
        QString text;
        QString caption;
        UINT type;
    };
    // The Russian text checks that non-Latin text is measured. The last case has a caption far
    // longer than its text, so the title alone sets the width.
    const Case shortBoxes[] = {
        {"error", QStringLiteral("Wrong password"), title, MB_OK | MB_ICONERROR},
        {"Russian error", QStringLiteral("Неверный пароль"), title, MB_OK | MB_ICONERROR},
        {"plain note", QStringLiteral("OK"), title, MB_OK},
        {"question", QStringLiteral("Continue?"), title, MB_YESNO | MB_ICONQUESTION},
        {"long caption", QStringLiteral("Done."), QStringLiteral("Экспорт базы данных Pelkora - Vontaro"),
         MB_OK | MB_ICONINFORMATION},
    };
    for (const Case& c : shortBoxes) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMessageBox> box = CreateMessageBox({nullptr, c.text, c.caption, c.type});
        box->show();
        EXPECT_EQ(box->windowTitle(), c.caption);
        EXPECT_GE(box->width(), TitleBarNeeds(*box, c.caption));
        // A box widened for its title must still give its layout the height the layout needs at
        // that width.
        EXPECT_GE(box->height(), box->layout()->totalHeightForWidth(box->width())) << "the text and buttons fit";
        // A change of font sizes the box again, and a change of style rebuilds its layout.
        QFont font = box->font();
        // One point more makes the title wider, so the box has to grow again to keep passing the
        // width check below.
        font.setPointSize(font.pointSize() + 1);
        box->setFont(font);
        box->setStyle(box->style());
        EXPECT_GE(box->width(), TitleBarNeeds(*box, c.caption)) << "sized again";
    }

    // A box whose text is wider than its title is as wide as Qt makes it.
    const QString text = QStringLiteral("The database could not be opened because another program holds it. "
                                        "Close that program and try again.");
    const std::unique_ptr<QMessageBox> box = CreateMessageBox({nullptr, text, title, MB_OK | MB_ICONERROR});
    // A plain QMessageBox with the same icon, title and text shows the size Qt alone gives such a
    // box.
    QMessageBox plain(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box->show();
    plain.show();
    // This precondition ensures the reference is already wider than its title needs; otherwise the
    // size comparison below would prove nothing.
    ASSERT_GT(plain.width(), TitleBarNeeds(plain, title));
    // Equal sizes show that the widening leaves a box alone when its text already makes it wide
    // enough.
    EXPECT_EQ(box->size(), plain.size());
}

} // namespace
