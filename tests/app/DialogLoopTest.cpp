/*
 * Checks that a dialog's modal loop ends only through EndDialog or a close, not through hiding,
 * and that the modality setting holds while the loop runs.
 */
#include "app/Dialog.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

TEST(DialogLoop, HidingKeepsTheLoopOnlyEndDialogEndsIt)
{
    CDialog dlg;
    bool stillRunningAfterHide = false;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.hide();
        // The inner timer fires later while the loop is still spinning, so it can see whether
        // hiding alone ended it.
        QTimer::singleShot(10, &dlg, [&] {
            stillRunningAfterHide = dlg.IsRunning();
            dlg.show();
            dlg.EndDialog(4505);
        });
    });
    EXPECT_EQ(dlg.DoModal(), 4505);
    EXPECT_TRUE(stillRunningAfterHide);
    EXPECT_FALSE(dlg.isVisible());

    // A dialog ended while hidden still ends its loop.
    CDialog second;
    QTimer::singleShot(0, &second, [&] {
        second.hide();
        second.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
}

TEST(DialogLoop, ModalityFollowsTheSetting)
{
    CDialog dlg;
    dlg.SetApplicationModal(false);
    Qt::WindowModality seen = Qt::ApplicationModal;
    QTimer::singleShot(0, &dlg, [&] {
        seen = dlg.windowModality();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(seen, Qt::NonModal);
}

TEST(DialogLoop, AHiddenDialogClosedEndsItsLoop)
{
    CDialog dlg;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.hide();
        // The close is queued so it runs in a later turn of the loop, after the hide has taken
        // effect.
        QMetaObject::invokeMethod(&dlg, [&] { dlg.close(); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.IsRunning());
}

} // namespace
