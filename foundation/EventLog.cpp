/*
 * Turns each logging call into one time-stamped text line and hands it to an event store. Start
 * records the source title, version and package state, and either borrows the given store or
 * creates one that Stop later deletes. The formatting calls go through WriteEntry, which adds
 * "[code]" and applies the arguments. WriteText then builds the line with BuildLine, and
 * ReportEvent passes it to the store with an event id chosen by type.
 */
#include "foundation/EventLog.h"

#include "foundation/EventStore.h"

#include <QDate>
#include <QTime>

#include <new>

constinit CEventLog gEventLog;

namespace {
// The word size of this build, printed in every line.
constexpr const char16_t* kWordSize = sizeof(void*) == 8 ? u"x64" : u"x32";
}

void CEventLog::Start(const QString& sourceTitle, const QString& version, int packageState, EventStore* store)
{
    // Stop runs first so that a second Start deletes a store it owns before replacing it.
    Stop();
    m_sourceTitle = sourceTitle;
    m_version = version;
    m_packageState = packageState;
    if (store) {
        m_store = store;
        m_ownsStore = false;
    } else {
        // nothrow new can give null; m_store is then null and ReportEvent turns every entry into
        // FALSE.
        m_store = new (std::nothrow) EventStore();
        m_ownsStore = true;
    }
}

void CEventLog::Stop()
{
    if (m_ownsStore)
        delete m_store;
    m_store = nullptr;
    m_ownsStore = false;
    m_sourceTitle.clear();
    m_version.clear();
    m_packageState = 0;
}

DWORD CEventLog::EventIdForType(int type) noexcept
{
    switch (type) {
    case TypeWarning: return kEventIdWarning;
    case TypeInformation: return kEventIdInformation;
    // Any type other than warning or information, unknown ones included, gets the error id.
    default: return kEventIdError;
    }
}

BOOL CEventLog::WriteEntry(int type, const LogFormat& format, const int* code, DWORD savedError,
                           std::span<const FmtArg> args) noexcept
{
    BOOL result = FALSE;
    try {
        QString text;
        BOOL formatted = TRUE;
        try {
            if (code) {
                // Code 5 with format "x" gives "[5] x"; with an empty format it gives "[5]" with
                // no trailing blank.
                text = QStringLiteral("[%1]").arg(*code);
                if (!format.view().isEmpty())
                    text += QLatin1Char(' ');
            }
            text += FormatStringV(format.view(), args);
        } catch (...) {
            // Out of memory or any other failure while formatting: the raw format is written.
            text = format.view().toString();
            formatted = FALSE;
        }
        // Restored before WriteText so that the line records the caller's last error, not one left
        // by the formatting.
        SetLastError(savedError);
        // Writing the raw format after a formatting failure still yields FALSE, even when the
        // store accepted the line.
        result = WriteText(type, text) && formatted;
    } catch (...) {
        result = FALSE;
    }
    SetLastError(savedError);
    return result;
}

void CEventLog::WriteErrorWithCode(int code, const LogFormat& format, DWORD savedError,
                                   std::span<const FmtArg> args) noexcept
{
    try {
        QString rewritten;
        try {
            // The code is folded into the format before the arguments are applied. Code 7 with "%s
            // failed" becomes "[7] %s failed"; an empty format leaves "[7] " with its blank.
            rewritten = FormatString(u"[%d] %s", code, format.view());
        } catch (...) {
            rewritten = format.view().toString();
        }
        const LogFormat f(rewritten);
        WriteEntry(TypeError, f, nullptr, savedError, args);
    } catch (...) {
    }
    SetLastError(savedError);
}

BOOL CEventLog::LogId(int code) noexcept
{
    CLastErrorSaver saved;
    const FmtArg arg(code);
    return WriteEntry(TypeError, LogFormat(u"[%d]"), nullptr, saved.Saved(), std::span<const FmtArg>(&arg, 1));
}

void CEventLog::LogCode(int code) noexcept
{
    CLastErrorSaver saved;
    try {
        WriteText(TypeError, QStringLiteral("[%1]").arg(code));
    } catch (...) {
    }
}

BOOL CEventLog::LogErrorText(const QString& text) noexcept
{
    CLastErrorSaver saved;
    return WriteText(TypeError, text);
}

BOOL CEventLog::LogInfoText(const QString& text) noexcept
{
    CLastErrorSaver saved;
    return WriteText(TypeInformation, text);
}

QString CEventLog::BuildLine(const QString& text, DWORD lastError, const QDateTime& utcTime) const
{
    const QDate d = utcTime.date();
    const QTime t = utcTime.time();
    const QString packaged = m_packageState == 2 ? QStringLiteral("|UWP") : QString();
    // Values with the top bit set print in hex, so 0x80070005 gives "(0x80070005)"; others print
    // in decimal, so 5 gives "(5)".
    if (static_cast<std::int32_t>(lastError) < 0) {
        return FormatString(u"%04d-%02d-%02dT%02d:%02d:%02d.%03d {%s|%s%s} (0x%X) %s", d.year(), d.month(), d.day(),
                            t.hour(), t.minute(), t.second(), t.msec(), m_version, kWordSize, packaged, lastError,
                            text);
    }
    return FormatString(u"%04d-%02d-%02dT%02d:%02d:%02d.%03d {%s|%s%s} (%d) %s", d.year(), d.month(), d.day(),
                        t.hour(), t.minute(), t.second(), t.msec(), m_version, kWordSize, packaged, lastError, text);
}

BOOL CEventLog::WriteText(int type, const QString& text, const QDateTime* utcTime) noexcept
{
    CLastErrorSaver saved;
    QString line;
    try {
        const bool given = utcTime && utcTime->isValid();
        line = BuildLine(text, saved.Saved(), given ? utcTime->toUTC() : QDateTime::currentDateTimeUtc());
    } catch (const std::bad_alloc&) {
        // Under low memory a fixed marker is reported, so the event is not lost entirely.
        line = QStringLiteral("##LOW_MEM##");
    } catch (...) {
        line = text;
    }
    return ReportEvent(type, line);
}

BOOL CEventLog::ReportEvent(int type, const QString& line) noexcept
{
    CLastErrorSaver saved;
    // Covers logging before Start, after Stop, or when the store could not be created.
    if (!m_store)
        return FALSE;
    try {
        return m_store->Append(type, EventIdForType(type), m_sourceTitle, line);
    } catch (...) {
        return FALSE;
    }
}
