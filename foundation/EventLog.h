#pragma once
// The program's event logger. Every diagnostic is one entry of type error,
// warning or information, written as one time-stamped line under the program's
// event source. Every call keeps the caller's last-error value, never throws
// and may be made from any thread.
#include "foundation/Format.h"
#include "foundation/LastError.h"

#include <QDateTime>
#include <QString>

class EventStore;

// A format argument of the logging calls: any text, or null (an empty format).
class LogFormat {
public:
    LogFormat(std::nullptr_t) noexcept {}
    LogFormat(const QString& s) noexcept : m_view(s), m_null(s.isNull()) {}
    LogFormat(QStringView s) noexcept : m_view(s), m_null(s.isNull()) {}
    LogFormat(const char16_t* s) noexcept : m_view(s ? QStringView(s) : QStringView()), m_null(!s) {}
    // Narrow formats are UTF-8; one that cannot be converted (no memory) reads as empty.
    LogFormat(const char* s) noexcept : m_null(!s)
    {
        try {
            m_narrow = s ? QString::fromUtf8(s) : QString();
        } catch (...) {
        }
        m_view = m_narrow;
    }
    LogFormat(const LogFormat&) = delete;
    LogFormat& operator=(const LogFormat&) = delete;

    QStringView view() const noexcept { return m_view; }
    bool isNull() const noexcept { return m_null; }

private:
    QString m_narrow;
    QStringView m_view;
    bool m_null = true;
};

class CEventLog {
public:
    enum : int { TypeError = 1, TypeWarning = 2, TypeInformation = 4 };
    static constexpr DWORD kEventIdError = 0xC0020001u;
    static constexpr DWORD kEventIdWarning = 0x80020002u;
    static constexpr DWORD kEventIdInformation = 0x40020003u;

    constexpr CEventLog() noexcept = default;
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    // Called once by the program's start-up before anything logs, and Stop()
    // at the end in reverse order. store may be null: the default store is used.
    void Start(const QString& sourceTitle, const QString& version, int packageState, EventStore* store = nullptr);
    void Stop();

    const QString& SourceTitle() const { return m_sourceTitle; }
    const QString& Version() const { return m_version; }
    int PackageState() const { return m_packageState; }
    EventStore* Store() const { return m_store; }

    static DWORD EventIdForType(int type) noexcept;

    // Error "[code] text" (no blank when the format is empty).
    template <typename... A>
    BOOL Log(int code, const LogFormat& format, const A&... args) noexcept
    {
        CLastErrorSaver saved;
        const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
        return WriteEntry(TypeError, format, &code, saved.Saved(), std::span<const FmtArg>(list, sizeof...(A)));
    }
    BOOL Log(int code) noexcept { return Log(code, nullptr); }

    template <typename... A>
    BOOL LogWarningWithCode(int code, const LogFormat& format, const A&... args) noexcept
    {
        CLastErrorSaver saved;
        const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
        return WriteEntry(TypeWarning, format, &code, saved.Saved(), std::span<const FmtArg>(list, sizeof...(A)));
    }

    // Error "[code] " followed by the format's text: one blank even when the format is empty.
    template <typename... A>
    void LogErrorWithCode(int code, const LogFormat& format, const A&... args) noexcept
    {
        CLastErrorSaver saved;
        const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
        WriteErrorWithCode(code, format, saved.Saved(), std::span<const FmtArg>(list, sizeof...(A)));
    }

    BOOL LogId(int code) noexcept;
    void LogCode(int code) noexcept;

    template <typename... A>
    BOOL LogError(const LogFormat& format, const A&... args) noexcept
    {
        CLastErrorSaver saved;
        const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
        return WriteEntry(TypeError, format, nullptr, saved.Saved(), std::span<const FmtArg>(list, sizeof...(A)));
    }
    template <typename... A>
    BOOL LogWarning(const LogFormat& format, const A&... args) noexcept
    {
        CLastErrorSaver saved;
        const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
        return WriteEntry(TypeWarning, format, nullptr, saved.Saved(), std::span<const FmtArg>(list, sizeof...(A)));
    }
    template <typename... A>
    BOOL LogInfo(const LogFormat& format, const A&... args) noexcept
    {
        CLastErrorSaver saved;
        const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
        return WriteEntry(TypeInformation, format, nullptr, saved.Saved(), std::span<const FmtArg>(list, sizeof...(A)));
    }

    BOOL LogErrorText(const QString& text) noexcept;
    BOOL LogInfoText(const QString& text) noexcept;

    // Builds the time-stamped line and reports it. utcTime: null (or invalid) for now.
    BOOL WriteText(int type, const QString& text, const QDateTime* utcTime = nullptr) noexcept;

    // The line as it is reported (exposed for tests and the event-log export).
    QString BuildLine(const QString& text, DWORD lastError, const QDateTime& utcTime) const;

private:
    BOOL WriteEntry(int type, const LogFormat& format, const int* code, DWORD savedError,
                    std::span<const FmtArg> args) noexcept;
    void WriteErrorWithCode(int code, const LogFormat& format, DWORD savedError, std::span<const FmtArg> args) noexcept;
    BOOL ReportEvent(int type, const QString& line) noexcept;

    int m_packageState = 0;
    QString m_sourceTitle;
    QString m_version;
    EventStore* m_store = nullptr;
    bool m_ownsStore = false;
};

// The program's one event logger; started and stopped explicitly by main().
extern CEventLog gEventLog;

// The program's event source and version.
inline constexpr char16_t kEventSourceTitle[] = u"Pelkora - Vontaro";
inline constexpr char16_t kProgramVersion[] = u"1.3.17";
