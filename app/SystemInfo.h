#pragma once
// What the program knows about the machine it runs on: the operating system's
// version and name, whether the program runs as a package, the clipboard, and
// the one-line diagnostic text that the About box, the feedback pages, the
// currency diagnostics and the event-log report carry.
#include "foundation/WinTypes.h"
#include "foundation/Records.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

// The version record. Callers set size to one of the two sizes below first;
// the extended size also asks for the service-pack numbers, suite mask and
// product type. major, minor and build are the kernel's release numbers
// ("6.1.0"), the service-pack text its build description. They name no
// Windows feature level: a feature check made on them would be meaningless.
struct OsVersionRecord {
    static constexpr DWORD kBasicSize = 276;
    static constexpr DWORD kExtendedSize = 284;
    // The longest service-pack text (the record's fixed field holds 128 units
    // with the terminator).
    static constexpr int kServicePackChars = 127;

    DWORD size = 0;
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    DWORD platformId = 0;
    QString servicePack;
    std::uint16_t servicePackMajor = 0;
    std::uint16_t servicePackMinor = 0;
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 0;
    std::uint8_t reserved = 0;
};

// platformId of a Linux kernel; distinct from every Windows platform number.
inline constexpr DWORD kOsPlatformLinux = 0x100;
// productType of a workstation.
inline constexpr std::uint8_t kOsProductWorkstation = 1;

// The running kernel as the system reports it.
struct KernelInfo {
    QString sysname;  // "Linux"
    QString release;  // "6.1.0-13-amd64"
    QString version;  // "#1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29)"
    QString machine;  // "x86_64"
};

// Where the operating-system facts come from; tests install their own.
class OsInfoSource {
public:
    virtual ~OsInfoSource() = default;
    // The kernel through uname(). FALSE with the last error set when it fails
    // (ERROR_NOT_SUPPORTED when there is no such query).
    virtual BOOL QueryKernel(KernelInfo& info) const;
    // The second way: the text files under /proc/sys/kernel.
    virtual BOOL QueryKernelFallback(KernelInfo& info) const;
    // The distribution's os-release text; empty when there is none.
    virtual QString ReadOsRelease() const;

    // The source in use (the system's unless a test installed another).
    static const OsInfoSource& Current();
    // Installs a source (null: the system's again); the caller keeps ownership.
    static void Install(const OsInfoSource* source);
};

// Parses os-release text: KEY=value lines, values optionally quoted, "#" comments.
QMap<QString, QString> ParseOsRelease(const QString& text);

// Fills the caller's record from the running kernel. No record: FALSE with
// error 87. A size other than the two record sizes: error 122. When the first
// query gives nothing and allowFallback is set, the second way is taken and
// its result returned. The last error is the error of the path taken.
BOOL GetOsVersionInfo(OsVersionRecord* record, BOOL allowFallback);

// 1 not packaged, 2 packaged (the package name handed out), 0 the query
// failed (last error set). Nothing here runs as a package: always 1.
int GetPackageState(QString* familyName);
int GetProcessPackageState();

// The package state taken once at start-up (CGlobalObjects); 0 before that.
extern int gnPackageState;

// The word size of a kernel machine name ("x86_64" 64, "i686" 32); 0 when
// the name does not tell.
int MachineWordSize(const QString& machine);

// The operating system's name: the distribution, the kernel, the word size
// ("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-13-amd64, 64-bit"). When the
// version cannot be read: "?" and FALSE.
BOOL GetWindowsVersionName(QString& text);
// The same name on one line: CRs removed, LFs turned into blanks, blanks,
// tabs, CRs and LFs trimmed from both ends.
BOOL GetWindowsVersionLine(QString& text);

// Puts the text on the clipboard. FALSE (last error set) for a null text or
// when there is no clipboard to be had.
BOOL CopyTextToClipboard(const QString& text);

// One monitor of the diagnostic text.

// Everything the diagnostic text is made of.
struct SystemInfoFacts {
    BOOL versionKnown = FALSE;
    QString versionLine;
    int productType = -2;    // -2 no product query, -1 query failed, -3 version unreadable
    int packageState = 0;
    DWORD packageError = 0;  // the last error when packageState is 0
    // Filled by the application (see SystemInfoLocale).
    int defCountry = 0;
    LCID lcidUser = 0;
    LCID lcidThread = 0;
    QString crtLocale;
    int selCountry = 0;
    LCID selLcid = 0;
    QString selCrtLocale;
};

// The display part: screen (the work area of the main window's monitor) and
// main-window sizes, and every monitor.
struct SystemInfoDisplay {
    BOOL sizesKnown = FALSE;
    QSize screen;
    QSize window;
    QList<MONITOR_DBG_INFO> monitors;
};

// The locale facts that the application owns; it installs a provider at
// start-up. Without one every field is 0 or empty.
struct SystemInfoLocale {
    int defCountry = 0;
    LCID lcidUser = 0;
    LCID lcidThread = 0;
    QString crtLocale;
    int selCountry = 0;
    LCID selLcid = 0;
    QString selCrtLocale;
};
void SetSystemInfoLocaleProvider(std::function<SystemInfoLocale()> provider);

// The monitors and sizes as the window system reports them (QScreen).
SystemInfoDisplay CollectSystemInfoDisplay();

// "%s; Tp=x%X; Pkg=%s; Def:[...]; Sel:[...]" and, with display, the screen,
// window and monitor parts.
QString FormatSystemInfoText(const SystemInfoFacts& facts, const SystemInfoDisplay* display);

// Gathers the facts (logging 936 when the version cannot be read) and formats them.
QString GetSystemInfoText(BOOL withDisplayDetails);
