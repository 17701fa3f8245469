/*
 * Reports operating-system and display facts through functions that give BOOL results and set the
 * last error. Kernel facts come from the OsInfoSource that Current returns: the built-in uname and
 * /proc reader, unless Install put another in place. GetOsVersionInfo turns those facts into the
 * numeric record, and GetWindowsVersionName joins them with the distribution name parsed from
 * os-release text. GetSystemInfoText gathers the version line, a product-type code, the package
 * state, the installed locale provider's facts and, on request, the screens. FormatSystemInfoText
 * then lays them all out on one line.
 */
#include "app/SystemInfo.h"

#include "app/DisplayMonitors.h"

#include "app/ProgramMainWindow.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <sys/utsname.h>

#include <cerrno>

int gnPackageState = 0;

namespace {

// Not owned; stays in use until Install is called again, with null bringing back the built-in
// source.
const OsInfoSource* g_installedSource = nullptr;

// A function-local static is built on first use, so setting a provider from another file's
// start-up code never finds it unconstructed.
std::function<SystemInfoLocale()>& LocaleProvider()
{
    static std::function<SystemInfoLocale()> provider;
    return provider;
}

QString ReadSmallTextFile(const QString& path, DWORD& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Any open failure on an existing file is reported as access denied; only a missing file
        // gives ERROR_FILE_NOT_FOUND.
        error = f.error() == QFileDevice::OpenError && !QFile::exists(path) ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return QString();
    }
    error = ERROR_SUCCESS;
    // At most 64 KiB is read; a failed read after a successful open still reports success with
    // whatever text came back.
    return QString::fromUtf8(f.read(64 * 1024));
}

// Leading decimal digits of a text ("44-fc" gives 44); 0 when there are none.
DWORD LeadingNumber(QStringView part)
{
    DWORD n = 0;
    for (QChar c : part) {
        if (!c.isDigit())
            break;
        n = n * 10 + DWORD(c.digitValue());
    }
    return n;
}

// Copies the kernel facts into the caller's record by its size; FALSE with 122 for an unknown size.
BOOL CopyToRecord(const KernelInfo& k, OsVersionRecord& r, DWORD& error)
{
    if (r.size != OsVersionRecord::kBasicSize && r.size != OsVersionRecord::kExtendedSize) {
        error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    // Each dotted part gives its leading digits, e.g. "6.1.0-13-amd64" splits into "6", "1",
    // "0-13-amd64" and gives 6, 1, 0; missing parts become 0.
    const QList<QStringView> parts = QStringView(k.release).split(u'.');
    r.major = parts.size() > 0 ? LeadingNumber(parts[0]) : 0;
    r.minor = parts.size() > 1 ? LeadingNumber(parts[1]) : 0;
    r.build = parts.size() > 2 ? LeadingNumber(parts[2]) : 0;
    r.platformId = kOsPlatformLinux;
    // Longer build descriptions are cut to kServicePackChars, the field limit the header gives.
    r.servicePack = k.version.left(OsVersionRecord::kServicePackChars);
    if (r.size == OsVersionRecord::kExtendedSize) {
        r.servicePackMajor = 0;
        r.servicePackMinor = 0;
        r.suiteMask = 0;
        r.productType = kOsProductWorkstation;
        r.reserved = 0;
    }
    error = ERROR_SUCCESS;
    return TRUE;
}

// ", 64-bit", ", 32-bit" or nothing, by the machine name uname reports.
QString WordSizeSuffix(const QString& machine)
{
    switch (MachineWordSize(machine)) {
    case 64: return QStringLiteral(", 64-bit");
    case 32: return QStringLiteral(", 32-bit");
    default: return QString();
    }
}

// Adds nothing: the built-in source is the base class's own uname and file reads.
class SystemOsInfoSource final : public OsInfoSource {};

} // namespace

// The "64" test comes first, so "x86_64", "aarch64" and "riscv64" give 64; "i686" and "armv7l"
// give 32; a name such as "mips" gives 0.
int MachineWordSize(const QString& machine)
{
    static const QRegularExpression x86(QStringLiteral("^(i[3-6]86|x86)$"));
    if (machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x"))
        return 64;
    if (x86.match(machine).hasMatch() || machine.startsWith(QLatin1String("arm")))
        return 32;
    return 0;
}

BOOL OsInfoSource::QueryKernel(KernelInfo& info) const
{
    struct utsname u {};
    if (uname(&u) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    info.sysname = QString::fromUtf8(u.sysname);
    info.release = QString::fromUtf8(u.release);
    info.version = QString::fromUtf8(u.version);
    info.machine = QString::fromUtf8(u.machine);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL OsInfoSource::QueryKernelFallback(KernelInfo& info) const
{
    DWORD error = ERROR_SUCCESS;
    // Only the release is required, since it is what the record's numbers come from; an empty file
    // gives ERROR_INVALID_DATA.
    const QString release = ReadSmallTextFile(QStringLiteral("/proc/sys/kernel/osrelease"), error).trimmed();
    if (error != ERROR_SUCCESS || release.isEmpty()) {
        SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_DATA);
        return FALSE;
    }
    DWORD ignored = ERROR_SUCCESS;
    // The type and version files are optional and their errors ignored; machine stays empty, so no
    // word-size suffix follows a fallback result.
    info.sysname = ReadSmallTextFile(QStringLiteral("/proc/sys/kernel/ostype"), ignored).trimmed();
    info.release = release;
    info.version = ReadSmallTextFile(QStringLiteral("/proc/sys/kernel/version"), ignored).trimmed();
    info.machine.clear();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

QString OsInfoSource::ReadOsRelease() const
{
    DWORD error = ERROR_SUCCESS;
    // /usr/lib/os-release is read only when /etc/os-release fails; if both fail the result is
    // empty text.
    QString text = ReadSmallTextFile(QStringLiteral("/etc/os-release"), error);
    if (error != ERROR_SUCCESS)
        text = ReadSmallTextFile(QStringLiteral("/usr/lib/os-release"), error);
    return text;
}

const OsInfoSource& OsInfoSource::Current()
{
    static const SystemOsInfoSource system;
    return g_installedSource ? *g_installedSource : system;
}

void OsInfoSource::Install(const OsInfoSource* source) { g_installedSource = source; }

QMap<QString, QString> ParseOsRelease(const QString& text)
{
    QMap<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" or with nothing before it is skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString raw = line.mid(eq + 1).trimmed();
        QString value;
        // Quotes are stripped only when the first and last characters are the same quote; a lone
        // quote character or an unquoted value is kept as written, backslashes included. Inside
        // single quotes no escape is processed, so 'a\"b' keeps its backslash, while "a\"b" gives
        // a"b.
        if (raw.size() >= 2 && (raw.front() == u'"' || raw.front() == u'\'') && raw.back() == raw.front()) {
            const QChar quote = raw.front();
            raw = raw.mid(1, raw.size() - 2);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // In double quotes a backslash escapes only what the shell lets it escape.
                if (quote == u'"' && raw[i] == u'\\' && i + 1 < raw.size() &&
                    QStringView(u"$`\"\\").contains(raw[i + 1]))
                    ++i;
                value += raw[i];
            }
        } else {
            value = raw;
        }
        // A repeated key replaces the earlier value.
        values.insert(key, value);
    }
    return values;
}

BOOL GetOsVersionInfo(OsVersionRecord* record, BOOL allowFallback)
{
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const OsInfoSource& source = OsInfoSource::Current();
    KernelInfo kernel;
    DWORD error = ERROR_SUCCESS;
    BOOL copied = FALSE;
    // A uname failure keeps its own last error, or ERROR_NOT_SUPPORTED when none was set.
    if (source.QueryKernel(kernel))
        copied = CopyToRecord(kernel, *record, error);
    else
        error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_NOT_SUPPORTED;

    // The fallback also runs when uname worked but the record size was refused; it then fails on
    // the same size check, and the error of that last step is what is reported.
    if (!copied && allowFallback) {
        KernelInfo second;
        if (source.QueryKernelFallback(second))
            copied = CopyToRecord(second, *record, error);
        else
            error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_NOT_SUPPORTED;
    }
    SetLastError(copied ? ERROR_SUCCESS : error);
    return copied;
}

int GetPackageState(QString* familyName)
{
    // There is no package identity to ask for on this platform: the program
    // always runs from its own installation.
    if (familyName)
        familyName->clear();
    return 1;
}

int GetProcessPackageState() { return GetPackageState(nullptr); }

BOOL GetWindowsVersionName(QString& text)
{
    OsVersionRecord record;
    record.size = OsVersionRecord::kExtendedSize;
    // The record only proves that the version can be read; the name below is built from the kernel
    // facts queried again.
    if (!GetOsVersionInfo(&record, TRUE)) {
        text = QStringLiteral("?");
        return FALSE;
    }
    const OsInfoSource& source = OsInfoSource::Current();
    KernelInfo kernel;
    // If both queries fail, kernel stays empty: the text becomes "Linux" with no release and no
    // word size, e.g. "Debian GNU/Linux 12, Linux".
    if (!source.QueryKernel(kernel))
        source.QueryKernelFallback(kernel);

    const QMap<QString, QString> osRelease = ParseOsRelease(source.ReadOsRelease());
    QString name = osRelease.value(QStringLiteral("PRETTY_NAME"));
    // Without PRETTY_NAME, NAME and VERSION are joined; NAME alone is used when VERSION is
    // missing.
    if (name.isEmpty()) {
        name = osRelease.value(QStringLiteral("NAME"));
        const QString version = osRelease.value(QStringLiteral("VERSION"));
        if (!name.isEmpty() && !version.isEmpty())
            name += QLatin1Char(' ') + version;
    }
    const QString sysname = kernel.sysname.isEmpty() ? QStringLiteral("Linux") : kernel.sysname;
    text = name.isEmpty() ? sysname : name + QStringLiteral(", ") + sysname;
    if (!kernel.release.isEmpty())
        text += QLatin1Char(' ') + kernel.release;
    text += WordSizeSuffix(kernel.machine);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetWindowsVersionLine(QString& text)
{
    // The result of the name call is passed through unchanged, so a "?" line still returns FALSE.
    const BOOL ok = GetWindowsVersionName(text);
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype b = 0;
    qsizetype e = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    text = text.mid(b, e - b);
    return ok;
}

BOOL CopyTextToClipboard(const QString& text)
{
    if (text.isNull()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A process with only a QCoreApplication has no clipboard, and the check keeps
    // QGuiApplication::clipboard from being called there; an empty but non-null text is accepted.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard->setText(text, QClipboard::Clipboard);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void SetSystemInfoLocaleProvider(std::function<SystemInfoLocale()> provider) { LocaleProvider() = std::move(provider); }

SystemInfoDisplay CollectSystemInfoDisplay()
{
    SystemInfoDisplay display;
    // Without a GUI application the result keeps its defaults: sizes unknown and no monitors.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return display;
    QWidget* mainWnd = ProgramMainWindow();
    QScreen* mainScreen = mainWnd ? mainWnd->screen() : nullptr;
    // Sizes are known only when the main window exists and is on a screen.
    if (mainWnd && mainScreen) {
        display.sizesKnown = TRUE;
        display.screen = mainScreen->availableGeometry().size();
        display.window = mainWnd->frameGeometry().size();
    }
    // The monitor that holds the main window is the one sharing most of its area.
    display.monitors = GetDisplayMonitors();
    if (mainWnd) {
        const int holder = MonitorFromRect(display.monitors, mainWnd->frameGeometry());
        // A negative index means no monitor was matched, and none is marked.
        if (holder >= 0)
            display.monitors[holder].holdsAppWindow = true;
    }
    return display;
}

namespace {

QString DpiText(int dpi)
{
    if (dpi <= 0)
        return QStringLiteral("?");
    // The percentage is relative to 96 px, rounded down: 144 gives "144 px (150%)", 120 gives "120
    // px (125%)".
    return FormatString(u"%d px (%d%%)", dpi, dpi * 100 / 96);
}

// Worked case: left 10 and width 100 give r=110.
QString RectText(const QRect& r)
{
    // Right and bottom are exclusive, as the window system reports rectangles.
    return FormatString(u"l=%d, t=%d, r=%d, b=%d", r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

} // namespace

QString FormatSystemInfoText(const SystemInfoFacts& f, const SystemInfoDisplay* display)
{
    QString pkg;
    // GetPackageState always returns 1 here, so the text normally shows "Win32"; the error form
    // only appears for facts built elsewhere with state 0.
    if (f.packageState == 1)
        pkg = QStringLiteral("Win32");
    else if (f.packageState == 2)
        pkg = QStringLiteral("UWP");
    else
        pkg = FormatString(u"<err:%d>", f.packageError);

    QString text = FormatString(u"%s; Tp=x%X; Pkg=%s; Def:[ctry=%d, lcidUsr=x%X, lcidThrd=x%X, %s]; Sel:[ctry=%d, lcid=x%X, %s]",
                                f.versionKnown ? f.versionLine : QStringLiteral("<Error>"), f.productType, pkg,
                                f.defCountry, f.lcidUser, f.lcidThread, f.crtLocale, f.selCountry, f.selLcid,
                                f.selCrtLocale);
    if (!display)
        return text;

    text += QStringLiteral("; ");
    if (display->sizesKnown)
        text += FormatString(u"Scr:[w=%d, h=%d]; Wnd:[w=%d, h=%d]", display->screen.width(), display->screen.height(),
                             display->window.width(), display->window.height());
    else
        text += QStringLiteral("Scr:[Err]; Wnd:[Err]");
    text += QStringLiteral("; ");

    // One monitor is written "Mon", several as "Mon(1)", "Mon(2)" and so on, with "; " only
    // between them; with no monitors the text ends in the "; " added after the window part.
    const qsizetype count = display->monitors.size();
    for (qsizetype i = 0; i < count; ++i) {
        const MONITOR_DBG_INFO& m = display->monitors[i];
        text += count == 1 ? QStringLiteral("Mon") : FormatString(u"Mon(%d)", int(i + 1));
        if (m.err != 0)
            text += FormatString(u": <Err:%d>", m.err);
        else
            text += FormatString(u": Rc:[%s], Wrk:[%s], Sz:[w=%d, h=%d]", RectText(m.rcMonitor), RectText(m.rcWork),
                                 qAbs(m.rcMonitor.width()), qAbs(m.rcMonitor.height()));
        // A monitor whose rectangles could not be read still has its DPI and
        // colour depth part (as far as they were read) and the separator.
        text += FormatString(u", DPI:[x=%s, y=%s], BPP=%d%s", DpiText(m.dpiX), DpiText(m.dpiY), m.bitsPerPixel,
                             i + 1 < count ? QStringLiteral("; ") : QString());
    }
    return text;
}

QString GetSystemInfoText(BOOL withDisplayDetails)
{
    CLastErrorSaver saved;
    SystemInfoFacts f;
    f.versionKnown = GetWindowsVersionLine(f.versionLine);

    OsVersionRecord record;
    record.size = OsVersionRecord::kExtendedSize;
    // -3 marks an unreadable version (logged as 936); otherwise -2, since there is nothing further
    // to query.
    if (!GetOsVersionInfo(&record, TRUE)) {
        f.productType = -3;
        gEventLog.LogId(936);
    } else {
        // There is no edition query on this platform.
        f.productType = -2;
    }

    QString family;
    f.packageState = GetPackageState(&family);
    // The last error is read right after the call, before anything else can change it.
    f.packageError = f.packageState == 0 ? GetLastError() : 0;

    // An empty provider leaves every locale field at 0 or empty.
    if (const auto& provider = LocaleProvider()) {
        const SystemInfoLocale l = provider();
        f.defCountry = l.defCountry;
        f.lcidUser = l.lcidUser;
        f.lcidThread = l.lcidThread;
        f.crtLocale = l.crtLocale;
        f.selCountry = l.selCountry;
        f.selLcid = l.selLcid;
        f.selCrtLocale = l.selCrtLocale;
    }
    if (!withDisplayDetails)
        return FormatSystemInfoText(f, nullptr);
    const SystemInfoDisplay display = CollectSystemInfoDisplay();
    return FormatSystemInfoText(f, &display);
}
