/*
 * Checks that the main window's web commands each launch xdg-open with the expected URL. The
 * fixture stubs the system-information text. Each command runs under a ProcessLauncherScript that
 * records launch requests instead of running them, and MessageBoxScript captures dialogs. Feedback
 * URLs carry the system text, form-encoded, in desc and a machine id from GetFeedbackMachineId;
 * one test follows a yes/no/cancel prompt, another a failed launch.
 */
#include "MainWndFixture.h"

#include "app/EventLogCapture.h"
#include "app/FeedbackMachineId.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "foundation/ErrorText.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <QAction>
#include <QFile>

namespace {

const QString kXdgOpen = QStringLiteral("xdg-open");

class WebLinks : public MainWndFixture {
protected:
    void OpenWindow()
    {
        Open(1);
        // "; " and "=" show that the description is encoded.
        m_dlg->SetSystemInfoTextSource([](BOOL display) {
            // The flag picks the longer text; the rows in EachCommandOpensItsPage expect only the
            // bug report to use it.
            return display ? QStringLiteral("OS 1; Tp=x1; Mon=2") : QStringLiteral("OS 1; Tp=x1");
        });
    }
    QString Host() const { return QString::fromUtf16(kWebHost); }
    QString Feedback(const char* kind, const QString& desc)
    {
        // kind fills what=, the profile's feedback machine id fills muid=, and desc is inserted as
        // given, so callers pass it already encoded.
        return Host() + QStringLiteral("/php/dwnld_fdbk.php?what=%1&name=Vontaro+-+Pelkora&rg=1&muid=%2&ver=1.3.17&desc=%3")
                            .arg(QLatin1String(kind), GetFeedbackMachineId(m_app.Profile()), desc);
    }
    // The URL the command opened; empty when it opened nothing.
    QString Opened(int command)
    {
        // A fresh launcher script per call, so requests from earlier triggers are not counted; the
        // EXPECT_LE flags a command that launched more than once.
        ProcessLauncherScript launcher;
        m_dlg->Command(command)->trigger();
        const QList<ProcessRequest> requests = launcher.RequestsFor(kXdgOpen);
        EXPECT_LE(requests.size(), 1);
        return requests.isEmpty() ? QString() : requests[0].arguments.value(0);
    }
};

TEST_F(WebLinks, EachCommandOpensItsPage)
{
    OpenWindow();
    // Form encoding of the stubbed text: spaces become '+', and ';' and '=' become %3b and %3d.
    // Every description then ends in two encoded line feeds, some followed by a prompt.
    const QString plain = QStringLiteral("OS+1%3b+Tp%3dx1");
    const QString display = QStringLiteral("OS+1%3b+Tp%3dx1%3b+Mon%3d2");
    const struct {
        int command;
        QString url;
    } rows[] = {
        {ID_HELP_FAQ, Host() + QStringLiteral("/php/faq.php?what=plkra")},
        {ID_HELP_HOW_TO_UNINSTALL, Host() + QStringLiteral("/php/docs.php?what=plkra#uninstallation")},
        {ID_HELP_CHECK_FOR_UPDATES, Host() + QStringLiteral("/php/update.php?name=plkra&ver=1.3.17")},
        {ID_HELP_USER_FEEDBACK, Feedback("info", plain + QStringLiteral("%0a%0a"))},
        {ID_HELP_SUGGEST_IMPROVEMENT, Feedback("info", plain + QStringLiteral("%0a%0a"))},
        {ID_HELP_REPORT_BUG, Feedback("glitch", display + QStringLiteral("%0a%0a"))},
        {ID_VIEW_REQUEST_ADD_COUNTRY,
         Feedback("info", plain + QStringLiteral("%0a%0aSpecifyCountryToAddCurrencyFor%3d"))},
        {ID_VIEW_SEND_CURRENCY_CORRECTION,
         Feedback("glitch", plain + QStringLiteral("%0a%0aPlease+provide+your+currency+correction+details%3a+"))},
    };
    // Created before the loop so the check after it covers every command: none may show a box.
    MessageBoxScript boxes;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        ASSERT_TRUE(m_dlg->Command(row.command)->isEnabled());
        EXPECT_EQ(Opened(row.command), row.url);
    }
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    // The computer's own id stays on it.
    QFile machineId(QStringLiteral("/etc/machine-id"));
    // Skipped when the file is absent, unreadable or empty; otherwise the feedback URL must not
    // contain the raw id.
    if (machineId.open(QIODevice::ReadOnly)) {
        const QString raw = QString::fromLatin1(machineId.readAll().trimmed());
        if (!raw.isEmpty()) {
            EXPECT_FALSE(Opened(ID_HELP_USER_FEEDBACK).contains(raw));
        }
    }
}

TEST_F(WebLinks, TheAccessibilityFormOpensOnlyAfterYes)
{
    OpenWindow();
    // NO and CANCEL must both open nothing. Only YES opens the form, whose description is the
    // plain text, an encoded ';', two line feeds and the request marker.
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        MessageBoxScript boxes;
        boxes.Answer(answer);
        const QString url = Opened(ID_HELP_REQUEST_ACCESSIBILITY);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, FormatString(gStrings.GetString(IDS_ASK_ACCESSIBILITY_REQUEST),
                                                      QString::fromUtf16(kSupportEmail)));
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
        if (answer == IDYES)
            EXPECT_EQ(url, Feedback("info", QStringLiteral("OS+1%3b+Tp%3dx1%3b%0a%0aAccessibilityRequest")));
        else
            EXPECT_EQ(url, QString());
    }
}

TEST_F(WebLinks, APageThatCannotOpenIsReportedWithItsUrlAndError)
{
    OpenWindow();
    EventLogCapture log;
    MessageBoxScript boxes;
    ProcessLauncherScript launcher;
    // xdg-open is made to exit with 3; the expected number and text come from
    // XdgExitCodeToWinError, so the test does not hard-code that mapping.
    launcher.AnswerProgram(kXdgOpen, ProcessResult::Exit(3));
    m_dlg->Command(ID_HELP_FAQ)->trigger();
    const QString url = Host() + QStringLiteral("/php/faq.php?what=plkra");
    const DWORD error = XdgExitCodeToWinError(3);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              FormatString(gStrings.GetString(IDS_ERR_OPEN_URL), url, int(error), GetErrorText(error)));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    // Exactly one event-log line names the failed URL in quotes.
    EXPECT_EQ(log.CountContaining(QStringLiteral("[660] url=\"") + url + QStringLiteral("\"")), 1);
}

} // namespace
