/*
 * Builds and runs the About box. BuildControls lays out a banner with the title and version
 * labels, a read-only box for the diagnostic text with a Copy button, the link and an OK button.
 * OnInitDialog then fills them, loads the logo and sets the banner's margins so its text starts
 * right of the logo's drawing. paintEvent draws the logo, scaled for DPI, at the window's top-left
 * corner. The diagnostic text is shown with LF line ends and kept in m_text with CR LF for the
 * clipboard. A click on the link goes through a process-wide opener that SetUrlOpener can replace,
 * and OpenUrl is used when none is set.
 */
#include "mainwnd/AboutDlg.h"

#include "app/DpiScale.h"
#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/ShellServices.h"
#include "app/SystemInfo.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The special-build note is kept XOR-ed in the program file and decoded when shown.
constexpr std::uint16_t kNoteKey = 0xA55A;

// XORs each character with kNoteKey when compiling, but leaves the last slot zero so the array
// still ends in a zero character. For u" - Special Build" N is 17: 16 characters are encoded and
// out[16] stays 0.
template <std::size_t N>
consteval std::array<char16_t, N> Obfuscate(const char16_t (&text)[N])
{
    std::array<char16_t, N> out{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        out[i] = char16_t(text[i] ^ kNoteKey);
    return out;
}

constexpr auto kSpecialBuildNote = Obfuscate(u" - Special Build");
constexpr auto kSpecialBuildNoteRu = Obfuscate(u" - специальная сборка");

#ifdef PELKORA_SPECIAL_BUILD
constexpr bool kIsSpecialBuild = true;
#else
constexpr bool kIsSpecialBuild = false;
#endif

// The part of the logo that holds the drawing; the title and version stand
// to its right, over the rest of the logo.
constexpr int kLogoArtWidth = 124;

// A function-local static, so the opener exists on first use; an empty std::function means no
// opener was set.
CAboutDlg::UrlOpener& Opener()
{
    static CAboutDlg::UrlOpener opener;
    return opener;
}

} // namespace

// The logo is compiled into this library; it must be registered before it is loaded.
static void InitAboutDlgResources()
{
    // The lambda runs only for the first dialog built in the process; static local initialisation
    // is thread-safe, so later constructions skip the registration.
    static const bool registered = [] {
        Q_INIT_RESOURCE(AboutDlgImages);
        return true;
    }();
    Q_UNUSED(registered);
}

// Affects every About dialog opened afterwards; passing an empty opener brings back OpenUrl.
void CAboutDlg::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

CAboutDlg::CAboutDlg(QWidget* parent, std::function<QString()> systemInfo)
    : CDialog(parent), m_systemInfo(std::move(systemInfo))
{
    InitAboutDlgResources();
}

// Undoes the Attach made at the end of BuildControls.
CAboutDlg::~CAboutDlg() { m_dragger.Detach(); }

QString CAboutDlg::VersionText(int packageState, bool specialBuild)
{
    // The version string comes first, then a tab and the installation kind; any package state
    // other than 2 reads as Desktop.
    QString text = FormatString(gStrings.GetString(IDS_VERSION), kProgramVersion);
    text += FormatString(u"\t [%s]", packageState == 2 ? tr("Windows Store") : tr("Desktop"));
    if (specialBuild) {
        // The note stays out of the translation, whose texts lie plain in the
        // program file; it follows the string array's language (7: Russian).
        const bool russian = gStrings.GetUiCountryCode() == 7;
        // Starts empty and is filled by decoding the chosen array with the same key used to encode
        // it.
        QString note;
        DecodeObfuscatedString(russian ? kSpecialBuildNoteRu.data() : kSpecialBuildNote.data(), kNoteKey, note);
        text += note;
    }
    return text;
}

QString CAboutDlg::SoftwarePageUrl() { return QString::fromUtf16(kWebHost) + QStringLiteral("/software"); }

void CAboutDlg::BuildControls()
{
    m_banner = new QWidget(this);
    auto* bannerLayout = new QVBoxLayout(m_banner);
    m_title = new QLabel(m_banner);
    m_title->setObjectName(QString::number(IDC_TITLE));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    m_title->setFont(titleFont);
    m_version = new QLabel(m_banner);
    m_version->setObjectName(QString::number(IDC_VERSION));
    m_version->setTextFormat(Qt::PlainText);
    bannerLayout->addStretch(1);
    bannerLayout->addWidget(m_title);
    bannerLayout->addWidget(m_version);
    bannerLayout->addStretch(1);

    auto* group = new QGroupBox(tr("System Information"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_description = new QPlainTextEdit(group);
    m_description->setObjectName(QString::number(IDC_SYSTEM_INFO));
    m_description->setReadOnly(true);
    // The box is never shorter than seven lines of its current font.
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 7);
    auto* copy = new QPushButton(tr("&Copy"), group);
    copy->setObjectName(QString::number(IDC_COPY));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] { OnBnClickedCopy(); });
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    copyRow->addWidget(copy);
    groupLayout->addWidget(m_description);
    groupLayout->addLayout(copyRow);

    const QString url = SoftwarePageUrl();
    QString shown = url;
    shown.remove(QRegularExpression(QStringLiteral("^[a-z]+://")));
    auto* link = new QLabel(FormatString(u"<a href=\"%s\">%s</a>", MakeHtmlSafe(url), MakeHtmlSafe(shown)), this);
    link->setObjectName(QString::number(IDC_WEB_LINK));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external opening off, a click only emits linkActivated, so every click goes through
    // OnNMClickWebLink and its opener.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this, [this] { OnNMClickWebLink(); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(link);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* body = new QVBoxLayout;
    body->addWidget(group, 1);
    body->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    // The banner starts at the window's top-left corner, where the logo is drawn.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_banner);
    layout->addLayout(body, 1);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // The outer layout has no margins, so the body gets the style's margin here, with half of it
    // at the top under the banner.
    body->setContentsMargins(margin, margin / 2, margin, margin);

    AddOnlineManualKey(this);
    m_dragger.Attach(this);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDpiScale(m_dpiScale, this);

    const QString product = QString::fromUtf16(kEventSourceTitle);
    setWindowTitle(FormatString(gStrings.GetString(IDS_ABOUT_CAPTION), product));
    m_title->setText(product);
    m_version->setText(VersionText(gnPackageState, kIsSpecialBuild));

    // A logo that cannot be loaded is simply not drawn.
    m_logo = LoadPngResource(IDB_LOGO);
    // Zero when there is no logo, so the banner then reserves no room for it.
    const int logoWidth = m_logo.isNull() ? 0 : int(std::lround(m_logo.width() * m_dpiScale.x));
    const int logoHeight = m_logo.isNull() ? 0 : int(std::lround(m_logo.height() * m_dpiScale.y));
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // With a logo, the text's left margin is the art width scaled: at a scale of 1.5 that is 124 ×
    // 1.5 = 186 px. Without one, it is the normal margin.
    m_banner->layout()->setContentsMargins(m_logo.isNull() ? margin : int(std::lround(kLogoArtWidth * m_dpiScale.x)),
                                           margin / 2, margin, margin / 2);
    // The height is the larger of the logo's height and the labels' preferred height, so both fit.
    m_banner->setMinimumSize(logoWidth, std::max(logoHeight, m_banner->sizeHint().height()));

    // The box shows the text in nine tenths of its own font.
    QFont small = m_description->font();
    // For a 16 px font: 16 × 0.9 = 14.4, which truncates to 14. The max keeps at least 1 px for
    // very small fonts.
    small.setPixelSize(std::max(1, int(QFontInfo(small).pixelSize() * 0.9)));
    m_description->setFont(small);

    // A provider given to the constructor wins; otherwise the computer's own text is used, with
    // display details.
    const QString info = m_systemInfo ? m_systemInfo() : GetSystemInfoText(TRUE);
    m_description->setPlainText(info);
    m_text = info;
    // "a\nb" becomes "a\r\nb"; the edit box keeps the LF form.
    m_text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return TRUE;
}

void CAboutDlg::paintEvent(QPaintEvent* event)
{
    CDialog::paintEvent(event);
    if (m_logo.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Uses the same scaled rectangle as OnInitDialog, so the drawing fills exactly the space the
    // banner reserved.
    painter.drawImage(QRect(0, 0, int(std::lround(m_logo.width() * m_dpiScale.x)),
                            int(std::lround(m_logo.height() * m_dpiScale.y))),
                      m_logo);
}

void CAboutDlg::OnBnClickedCopy()
{
    // On failure, the text is written to the event log under 662 and the user only hears a beep.
    if (!CopyTextToClipboard(m_text)) {
        gEventLog.Log(662, "%s", m_text);
        MessageBeep(MB_ICONHAND);
    }
}

void CAboutDlg::OnNMClickWebLink()
{
    const UrlOpener& open = Opener();
    const QString url = SoftwarePageUrl();
    // A nonzero result from either way of opening ends the handler.
    if (open ? open(this, url) : OpenUrl(this, url))
        return;
    // Read right after the failed open, before the log call and the message box run.
    const DWORD error = GetLastError();
    gEventLog.Log(947, "url=\"%s\"", url);
    ShowMessageBox(this, FormatString(gStrings.GetString(IDS_ERR_OPEN_URL), url, error, GetUserErrorText(error)), QString(),
                   MB_OK | MB_ICONERROR);
}

