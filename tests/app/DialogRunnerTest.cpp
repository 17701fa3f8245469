/*
 * Checks DoModalRescaled. It must apply a requested font before a dialog builds its controls, skip
 * showing a dialog ended during initialisation, log its failures, and let a caller rebuild a
 * dialog that is too wide at smaller sizes. The fixture swaps the modal loop for a hook that
 * shows, measures and hides the dialog and returns a set result, so no test waits on a user.
 */
#include "app/DialogRunner.h"

#include "EventLogCapture.h"
#include "app/Dialog.h"

#include "FitDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Records the font it is built with and what it sees while initialising.
class ProbeDialog : public CDialog {
public:
    // When nonzero, OnInitDialog ends the dialog with this result before it can be shown.
    int endInInit = 0;
    QFont fontAtBuild;
    QFont labelFontAtInit;
    bool shown = false;
    QLabel* label = nullptr;

protected:
    void BuildControls() override
    {
        fontAtBuild = font();
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Total counted:"), this);
        layout->addWidget(label);
    }
    BOOL OnInitDialog() override
    {
        labelFontAtInit = label->font();
        if (endInInit)
            EndDialog(endInInit);
        return TRUE;
    }
    void showEvent(QShowEvent* e) override
    {
        shown = true;
        CDialog::showEvent(e);
    }
};


class DialogRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts the loops run and records the size the dialog has while shown, which the fit test
        // compares with the screen.
        CDialog::SetModalLoopHook([this](CDialog& dlg) {
            ++loopsRun;
            dlg.show();
            shownSize = dlg.size();
            dlg.hide();
            return nextResult;
        });
    }
    // An empty hook restores the real modal loop for the tests that follow.
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    // The size a fit dialog has at the point size, measured on a screen it always fits.
    static QSize FitDialogSize(int points)
    {
        RescaleRecord record;
        // The huge screen means the dialog never needs shrinking, so its size depends only on the
        // font.
        FitDialog dlg(&record, QSize(100000, 100000));
        QFont f = dlg.font();
        f.setPointSize(points);
        dlg.setFont(f);
        dlg.CreateControls();
        dlg.adjustSize();
        return dlg.size();
    }

    int loopsRun = 0;
    int nextResult = IDOK;
    QSize shownSize;
};

TEST_F(DialogRunner, AppliesTheRequestedFontBeforeTheDialogBuilds)
{
    const QFont appFont = QApplication::font();
    struct Case {
        std::uint16_t points;
        QString typeface;
        BOOL applied;
        int expectedPoints;
        QString expectedFamily;
    };
    // Point size zero with no typeface keeps the application font and reports nothing applied. A
    // size alone or a typeface alone is applied, and the other part keeps the application's value.
    const Case cases[] = {
        {0, QString(), FALSE, appFont.pointSize(), appFont.family()},
        {12, QString(), TRUE, 12, appFont.family()},
        {0, QStringLiteral("DejaVu Serif"), TRUE, appFont.pointSize(), QStringLiteral("DejaVu Serif")},
        {9, QStringLiteral("DejaVu Sans Mono"), TRUE, 9, QStringLiteral("DejaVu Sans Mono")},
    };
    for (const Case& c : cases) {
        ProbeDialog dlg;
        // Starts at a value that is neither TRUE nor FALSE, so each case proves the flag was
        // written.
        BOOL applied = 2;
        EXPECT_EQ(DoModalRescaled(nullptr, &dlg, 102, c.typeface, c.points, &applied), IDOK);
        EXPECT_EQ(applied, c.applied) << c.points;
        EXPECT_EQ(dlg.fontAtBuild.pointSize(), c.expectedPoints);
        EXPECT_EQ(dlg.fontAtBuild.family(), c.expectedFamily);
        EXPECT_EQ(dlg.labelFontAtInit.pointSize(), c.expectedPoints) << "controls take the dialog's font";
        EXPECT_TRUE(dlg.shown);
    }
    // One hook run per case, since no case ends in initialisation.
    EXPECT_EQ(loopsRun, 4);
}

TEST_F(DialogRunner, ADialogEndedInItsInitialisationIsNeverShown)
{
    EventLogCapture log;
    ProbeDialog dlg;
    dlg.endInInit = kRescaleDialogResult;
    BOOL applied = FALSE;
    EXPECT_EQ(DoModalRescaled(nullptr, &dlg, 102, QString(), 14, &applied), kRescaleDialogResult);
    EXPECT_TRUE(applied);
    EXPECT_FALSE(dlg.shown);
    EXPECT_EQ(loopsRun, 0);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[1050] Rescaling: pDlgTmlp=0x")), 1);
    // The template id 102 is logged in hexadecimal as 0x66 and marked as an id.
    EXPECT_EQ(log.CountContaining(QStringLiteral("pPar=0x0000000000000000, templ=0x0000000000000066 (is_ID)")), 1);
}

TEST_F(DialogRunner, FailuresAreLogged)
{
    EventLogCapture log;
    BOOL applied = TRUE;
    // With no dialog the call returns -1, clears the flag and logs the template's name.
    EXPECT_EQ(DoModalRescaled(nullptr, nullptr, DialogTemplateId(u"IDD_ABOUT"), QString(), 14, &applied), -1);
    EXPECT_FALSE(applied);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[524] pDlgTmlp=0x0000000000000000")), 1);
    EXPECT_EQ(log.CountContaining(QStringLiteral("(IDD_ABOUT)")), 1);

    ProbeDialog aborting;
    aborting.endInInit = IDABORT;
    EXPECT_EQ(DoModalRescaled(nullptr, &aborting, 102, QString(), 0, nullptr), IDABORT);
    // 3 is IDABORT's value, logged with [525] as the result.
    EXPECT_EQ(log.CountContaining(QStringLiteral("[525] nRes=3, ")), 1);

    // A dialog that is running already cannot be run again.
    ProbeDialog running;
    int nested = 0;
    // The hook runs while the dialog is running, so this nested call must fail with -1 and log a
    // second [524] line.
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        nested = DoModalRescaled(nullptr, &dlg, 102, QString(), 0, nullptr);
        return IDCANCEL;
    });
    EXPECT_EQ(DoModalRescaled(nullptr, &running, 102, QString(), 0, nullptr), IDCANCEL);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[524] ")), 2);
}

TEST_F(DialogRunner, AWindowTooLargeForItsScreenIsBuiltAgainSmallerUntilItFits)
{
    const QSize at11 = FitDialogSize(11);
    ASSERT_LT(at11.width(), FitDialogSize(14).width());
    // The screen is exactly as wide as the dialog at 11 points, so 11 points fits while a larger
    // size such as 14 does not.
    const QSize screen(at11.width(), 100000);

    EventLogCapture log;
    RescaleRecord record;
    int result = 0;
    BOOL applied = FALSE;
    // Each round builds a new dialog one point smaller while the call reports failure or a rebuild
    // within the first eight attempts. The bound of 100 only guards against an endless loop.
    for (int round = 0; round < 100; ++round) {
        FitDialog dlg(&record, screen);
        result = DoModalRescaled(nullptr, &dlg, 102, QString(), std::uint16_t(record.currentPointSize), &applied);
        if ((result == -1 || result == kRescaleDialogResult) && record.attempt >= 1 && record.attempt <= 8) {
            --record.currentPointSize;
            continue;
        }
        break;
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(applied);
    EXPECT_LE(record.currentPointSize, 11);
    EXPECT_GT(record.currentPointSize, 6);
    // Each rebuild costs one point, so the attempts equal the points dropped, and each attempt
    // logs one rescaling line.
    EXPECT_EQ(record.attempt, record.initialPointSize - record.currentPointSize);
    EXPECT_LE(shownSize.width(), screen.width());
    EXPECT_EQ(loopsRun, 1) << "only the window that fits is shown";
    EXPECT_EQ(log.CountContaining(QStringLiteral("[1050] Rescaling: ")), record.attempt);
}

} // namespace
