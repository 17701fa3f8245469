#pragma once
// The event-log report: the program's event log written as one self-contained
// HTML page (UTF-8 with a byte-order mark), headed by a table of facts about
// the machine, for the user to send to the developers.
//
// The export runs on a worker thread. Everything it needs from the window
// system (the monitors) is gathered into the request on the UI thread
// beforehand; the export itself reads only files and the request, and stops
// when the request's cancel signal is set (polled at most every 100 ms).
#include "app/SystemInfo.h"
#include "foundation/CancelSignal.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

class EventStore;
class QIODevice;
class QWidget;

// What the machine's facts table of the report says.
struct SystemInfoHtmlFacts {
    OsVersionRecord version;  // all zero when it cannot be read
    QString machine;          // the kernel's machine name ("x86_64"); gives the word size
    int productType = -2;     // -2: there is no edition query here
    QString productText;      // the distribution, its version and codename, the kernel release as the build
    LCID lcid = 0;
    QString localeName;       // "English_United States.UTF-8"
    int localeCountry = 0;    // the telephone-style code of the locale's country
    std::uint64_t totalRam = 0;
    std::uint64_t availableRam = 0;
    QString osPath;           // the system's root folder
    std::uint64_t osDiskTotal = 0;
    std::uint64_t osDiskFree = 0;
    QString appPath;          // the program file
    std::uint64_t appDiskTotal = 0;
    std::uint64_t appDiskFree = 0;
    int packageState = 0;
    int elevated = -1;        // effective user root; -1 when not read
    int remoteSession = -1;   // the session is an SSH login; -1 when not read
    QList<MONITOR_DBG_INFO> monitors;  // the one holding the program's window has holdsAppWindow
};

// The request of one export.
struct EventLogExportInfo {
    // The event source to keep, compared ignoring case; empty keeps every source.
    QString sourceFilter;
    // Non-zero: oldest entry first; 0: newest first.
    int forwards = 1;
    // Stop after this many entries (result 1); 0: no limit.
    std::uint64_t maxEntries = 0;
    // Asks the export to stop (result -2).
    CancelSignal stop;
    // Every display monitor, the one holding the owner window marked; see
    // CollectExportMonitors. Filled on the UI thread.
    QList<MONITOR_DBG_INFO> monitors;
    QString title;        // empty: "Event Log Export"
    QString header;       // empty: "Event Log Export"
    QString appName;      // "Pelkora - Vontaro"
    QString version;      // "1.3.17"
    QString appLink;      // the application's web page; empty: no link
    int selectedCountry = 0;  // 0: none chosen
    int countryInUse = 0;
    int defaultCountry = 0;
    // The log to read; null means the program's event log.
    const EventStore* store = nullptr;
    // The machine's facts when the caller has them already; otherwise the
    // export gathers them (GetSystemInfoHtml with the monitors above).
    std::optional<SystemInfoHtmlFacts> facts;
};

// Every monitor, with the one that holds the owner window (most of its area)
// marked. UI thread only.
QList<MONITOR_DBG_INFO> CollectExportMonitors(const QWidget* owner);

// Gathers the machine's facts from files and system calls only (safe on a
// worker thread); the monitors are taken as given.
SystemInfoHtmlFacts GetSystemInfoHtml(const QList<MONITOR_DBG_INFO>& monitors);

// The rows of the facts table. generatedLocal: the local time the export began.
QString FormatEventLogStatsRows(const EventLogExportInfo& info, const SystemInfoHtmlFacts& facts,
                                const QDateTime& generatedLocal);

// '&', '<', '>' and '"' as entities (the apostrophe stays); null gives empty.
QString HtmlEscape(const QString& text);

// Replaces every occurrence of token, searching on behind each inserted value,
// so a value that holds the token is not replaced again.
void ReplacePlaceholder(QString& text, QStringView token, QStringView value);

// Writes text to a device as UTF-8 through one 512 KiB buffer. A failure is
// kept in Error(): 14 the buffer could not be had, 20 a text measured and
// converted to different lengths, 29 the device took fewer bytes than given.
// After a failure every call fails at once.
class BufferedUtf8Writer {
public:
    static constexpr qsizetype kBufferSize = 0x80000;
    // Room added to a conversion buffer that has to grow.
    static constexpr qsizetype kConversionSlack = 0x10000;

    explicit BufferedUtf8Writer(QIODevice* device);
    BufferedUtf8Writer(const BufferedUtf8Writer&) = delete;
    BufferedUtf8Writer& operator=(const BufferedUtf8Writer&) = delete;

    BOOL WriteUtf8(QStringView text);
    BOOL WriteBytes(const char* data, qsizetype count);
    // Writes the filled part of the buffer with one device write; an empty
    // buffer writes nothing.
    BOOL Flush();
    DWORD Error() const { return m_error; }

    // The UTF-8 length of a text; an unpaired surrogate counts as U+FFFD.
    static qsizetype Utf8Length(QStringView text);
    // Encodes into out (room for Utf8Length bytes); the bytes written.
    static qsizetype EncodeUtf8(QStringView text, char* out);

private:
    BOOL Fail(DWORD error);

    QIODevice* m_device;
    QByteArray m_conversion;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    DWORD m_error = 0;
};

// Writes the report to the device: 0 every entry written, 1 stopped at the
// maximum, -2 stopped by the cancel signal, -1 failed with the error in
// error. The page is complete (ends with its tail) only for 0 and 1.
int WriteEventLogHtml(QIODevice* device, const EventLogExportInfo& info, DWORD& error);

// Writes the report to a file: the result of WriteEventLogHtml. The page goes
// to a temporary file beside path that replaces path only when the result is
// 0 or 1, so a failed or stopped export leaves whatever stood at path as it
// was. Sets the last error (1235 for a stop, 0 on success); an exception
// gives -1 with error 7.
int ExportEventLogToFile(const QString& path, const EventLogExportInfo& info);
