// The Help menu's pages on the product web site besides the manual and the
// tutorials: questions, updates, uninstalling, and the feedback forms, which
// carry the computer's diagnostic text.
#include "mainwnd/PelkoraDlg.h"

#include "app/FeedbackMachineId.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ShellServices.h"
#include "app/SystemInfo.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "mainwnd/MainWndIds.h"

#include <QAction>

namespace {

// The product as the web site names it.
constexpr char16_t kProductTitle[] = u"Vontaro - Pelkora";

// Path templates for the two feedback forms; FeedbackPageUrl fills every %...% placeholder but
// %VER%, and the two templates differ only in the kind of form they ask for.
constexpr char16_t kFeedbackInfo[] =
    u"/php/dwnld_fdbk.php?what=info&name=%NAME%&rg=%REG%&muid=%MUID%&ver=%VER%&desc=%DESC%";
constexpr char16_t kFeedbackGlitch[] =
    u"/php/dwnld_fdbk.php?what=glitch&name=%NAME%&rg=%REG%&muid=%MUID%&ver=%VER%&desc=%DESC%";

constexpr char16_t kAddCountryText[] = u"SpecifyCountryToAddCurrencyFor=";
constexpr char16_t kCurrencyCorrectionText[] = u"Please provide your currency correction details: ";
constexpr char16_t kAccessibilityText[] = u";\n\nAccessibilityRequest";

// Event numbers handed to OpenWebPage with the page it opens; every form opened through
// OpenFeedbackPage uses kEventFeedback.
enum : int {
    kEventFeedback = 659,
    kEventFaq = 660,
    kEventUninstall = 661,
    kEventAccessibility = 663,
    kEventUpdates = 233,
};

} // namespace

// Binds each Help link command to its handler through one table. Each lambda captures its own
// member pointer by value, so every action calls the handler of its own row. Command(id) has to
// return an action for each id here, so the menu bar's items must already exist.
void CPelkoraDlg::ConnectLinkCommands()
{
    const struct {
        int id;
        void (CPelkoraDlg::*handler)();
    } commands[] = {
        {ID_HELP_FAQ, &CPelkoraDlg::OnHelpFaq},
        {ID_HELP_CHECK_FOR_UPDATES, &CPelkoraDlg::OnHelpCheckForUpdates},
        {ID_HELP_HOW_TO_UNINSTALL, &CPelkoraDlg::OnHelpHowToUninstall},
        {ID_HELP_USER_FEEDBACK, &CPelkoraDlg::OnHelpUserFeedback},
        {ID_HELP_REPORT_BUG, &CPelkoraDlg::OnHelpReportBug},
        {ID_HELP_SUGGEST_IMPROVEMENT, &CPelkoraDlg::OnHelpSuggestImprovement},
        {ID_HELP_REQUEST_ACCESSIBILITY, &CPelkoraDlg::OnHelpRequestAccessibility},
    };
    for (const auto& c : commands)
        connect(Command(c.id), &QAction::triggered, this, [this, handler = c.handler] { (this->*handler)(); });
}

QString CPelkoraDlg::SystemInfoText(BOOL withDisplayDetails) const
{
    // The m_systemInfoText callback, when set, takes the place of GetSystemInfoText;
    // withDisplayDetails reaches whichever one runs.
    return m_systemInfoText ? m_systemInfoText(withDisplayDetails) : GetSystemInfoText(withDisplayDetails);
}

QString CPelkoraDlg::FeedbackPageUrl(int kind, const QString& description)
{
    // Any kind other than FeedbackGlitch gets the info template.
    QString url = QString::fromUtf16(kind == FeedbackGlitch ? kFeedbackGlitch : kFeedbackInfo);
    // The product title and the description are URL-encoded, %REG% is always 1, and the machine id
    // from the profile goes in as returned; %VER% stays in the text handed to ProductPageUrl.
    url.replace(QStringLiteral("%NAME%"), UrlEncode(QString::fromUtf16(kProductTitle)));
    url.replace(QStringLiteral("%REG%"), QStringLiteral("1"));
    url.replace(QStringLiteral("%MUID%"), GetFeedbackMachineId(m_app.Profile()));
    url.replace(QStringLiteral("%DESC%"), UrlEncode(description));
    // Last: the encoded texts above hold no '%' followed by "VER%".
    return ProductPageUrl(url);
}

// Returns what OpenWebPage returns. The description is the system info text, a blank line, then
// extra: info "I" and extra "X" give "I\n\nX". With includeDescription FALSE, or empty info, it is
// extra alone.
BOOL CPelkoraDlg::OpenFeedbackPage(int kind, const QString& extra, BOOL includeDescription, BOOL withDisplayDetails)
{
    QString description;
    if (includeDescription) {
        description = SystemInfoText(withDisplayDetails);
        // No separator after empty info, so the description never starts with blank lines.
        if (!description.isEmpty())
            description += QStringLiteral("\n\n");
    }
    description += extra;
    return OpenWebPage(this, FeedbackPageUrl(kind, description), kEventFeedback);
}

void CPelkoraDlg::OnHelpFaq()
{
    OpenWebPage(this, ProductPageUrl(QStringLiteral("/php/faq.php?what=plkra")), kEventFaq);
}

void CPelkoraDlg::OnHelpCheckForUpdates()
{
    // The program never runs as a store package here: updates are always
    // looked for on the web site.
    OpenWebPage(this, ProductPageUrl(QStringLiteral("/php/update.php?name=plkra&ver=%VER%")), kEventUpdates);
}

void CPelkoraDlg::OnHelpHowToUninstall()
{
    // Opened with no parent window, unlike the other pages in this file.
    OpenWebPage(nullptr, ProductPageUrl(QStringLiteral("/php/docs.php?what=plkra#uninstallation")), kEventUninstall);
}

void CPelkoraDlg::OnHelpUserFeedback() { OpenFeedbackPage(FeedbackInfo, QString(), TRUE, FALSE); }

void CPelkoraDlg::OnHelpReportBug() { OpenFeedbackPage(FeedbackGlitch, QString(), TRUE, TRUE); }

void CPelkoraDlg::OnHelpSuggestImprovement() { OpenFeedbackPage(FeedbackInfo, QString(), TRUE, FALSE); }

// The country request goes as an info form and the currency correction as a glitch form; each puts
// its prompt text after the system info, so the user types their details at the end.
void CPelkoraDlg::OnViewRequestAddCountry()
{
    OpenFeedbackPage(FeedbackInfo, QString::fromUtf16(kAddCountryText), TRUE, FALSE);
}

void CPelkoraDlg::OnViewSendCurrencyCorrection()
{
    OpenFeedbackPage(FeedbackGlitch, QString::fromUtf16(kCurrencyCorrectionText), TRUE, FALSE);
}

void CPelkoraDlg::OnHelpRequestAccessibility()
{
    const QString question =
        FormatString(gStrings.GetString(IDS_ASK_ACCESSIBILITY_REQUEST), QString::fromUtf16(kSupportEmail));
    // Only a Yes answer goes on; No, Cancel or closing the box ends here without opening anything.
    if (ShowMessageBox(this, question, QString(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    // No blank line is added here: the accessibility text starts with its own separator.
    const QString description = SystemInfoText(FALSE) + QString::fromUtf16(kAccessibilityText);
    // OpenWebPage is called directly so the page is logged under kEventAccessibility;
    // OpenFeedbackPage always logs kEventFeedback.
    OpenWebPage(this, FeedbackPageUrl(FeedbackInfo, description), kEventAccessibility);
}
