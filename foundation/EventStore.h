#pragma once
// The program's durable event log: a per-user, append-only file in the user's
// state folder, shared by every thread and every process of the same user.
// Every record carries a number, a type, an event id, the UTC time, the source
// and the text.
//
// The file is UTF-8 text, one record per line, so that ordinary tools can read
// it. Its first line names the format and the first record number the file
// was started with:
//   #pelkora-events<TAB>1<TAB><first number>
// then one line per record:
//   <number><TAB><type><TAB><event id, 8 hex digits><TAB><yyyy-MM-ddTHH:mm:ss.zzzZ>
//   <TAB><source><TAB><text><TAB><CRC-32 of the line before this TAB, 8 hex digits>
// Source and text are escaped: backslash, line feed, carriage return and tab
// as \\ \n \r \t, other control characters and unpaired surrogates as \uXXXX,
// so every 16-bit text comes back exactly. A line without its line feed, one
// that does not parse or whose checksum does not match (a writer killed in the
// middle of a record) is skipped by readers; the next writer starts on a fresh
// line. A number too close to the largest to be followed is damage too: the
// next writer numbers on from the highest number below it and says so in a
// warning record of its own just before its record.
//
// A writer holds an exclusive flock() on "<path>.lock" for the whole of one
// record, so records never interleave and numbers are never handed out twice.
// When a record would take the file past its size cap, the file is renamed to
// "<path>.1" (replacing the previous one) and a new file is started; numbering
// carries on across the rotation and is never reused.
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

struct EventRecord {
    quint64 number = 0;
    int type = 0;          // 1 error, 2 warning, 4 information
    DWORD eventId = 0;
    QDateTime timeUtc;     // to the millisecond
    QString source;
    QString text;
};

enum class EventReadOrder { OldestFirst, NewestFirst };

class EventStore {
public:
    static constexpr qint64 kDefaultMaxBytes = 4 * 1024 * 1024;
    // Longer texts are cut to this many UTF-16 units, the limit of one string
    // of a system event record; sources are cut to kMaxSourceLength.
    static constexpr qsizetype kMaxTextLength = 31839;
    static constexpr qsizetype kMaxSourceLength = 256;

    // Receives every appended record for the system log: a syslog priority
    // (LOG_ERR ...), the ident (the source) and the message (the text), UTF-8.
    using SystemLogSink = std::function<void(int priority, const QByteArray& ident, const QByteArray& message)>;

    // path: the log file, empty means DefaultPath(). maxBytes: the size cap of
    // one file.
    explicit EventStore(QString path = QString(), qint64 maxBytes = kDefaultMaxBytes);
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // $XDG_STATE_HOME (default ~/.local/state) / pelkora / events.log
    static QString DefaultPath();

    const QString& Path() const { return m_path; }
    QString RotatedPath() const { return m_path + QStringLiteral(".1"); }
    QString LockPath() const { return m_path + QStringLiteral(".lock"); }
    qint64 MaxBytes() const { return m_maxBytes; }

    // The default sink writes to syslog (LOG_USER). Null sends nothing. Set it
    // before the store is shared between threads.
    void SetSystemLogSink(SystemLogSink sink) { m_sink = std::move(sink); }
    // The syslog priority of an event type.
    static int SystemLogPriority(int type) noexcept;

    // Appends one record stamped with the current UTC time; TRUE when it was
    // written. On failure the last error holds the reason. Never throws. The
    // record goes to the system log whether or not the file took it.
    BOOL Append(int type, DWORD eventId, const QString& source, const QString& text) noexcept;

    // Every readable record in the given order, of one source (ignoring case)
    // or of all when sourceFilter is empty. A read failure ends the list early
    // and leaves the reason in the last error.
    QList<EventRecord> ReadAll(EventReadOrder order = EventReadOrder::OldestFirst,
                               const QString& sourceFilter = QString()) const;

private:
    struct TailCache {
        bool valid = false;
        quint64 dev = 0;
        quint64 ino = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        quint64 lastNumber = 0;
    };

    // note: set (number not 0) when damage had to be skipped; it is written
    // just before the record.
    DWORD AppendLocked(EventRecord& record, EventRecord& note);

    QString m_path;
    QByteArray m_pathBytes;
    qint64 m_maxBytes;
    SystemLogSink m_sink;
    // What this store last wrote, so that it need not read the file's tail
    // again while no other writer came in between.
    std::mutex m_cacheMutex;
    TailCache m_cache;
};

// Reads the records of a store one at a time, in blocks, so that a large log
// is never held in memory. It sees the log as it stood when Open() ran: the
// rotated file, then the current one (the other way round for NewestFirst);
// records appended later are not seen.
class EventStoreReader {
public:
    explicit EventStoreReader(const EventStore& store, EventReadOrder order = EventReadOrder::OldestFirst,
                              QString sourceFilter = QString());
    ~EventStoreReader();
    EventStoreReader(const EventStoreReader&) = delete;
    EventStoreReader& operator=(const EventStoreReader&) = delete;

    // TRUE when the log could be opened; a log that does not exist yet reads
    // as empty. FALSE sets the last error.
    BOOL Open() noexcept;
    // The next record. FALSE at the end (Error() is 0) or on a read failure
    // (Error() and the last error hold the reason).
    BOOL Next(EventRecord& record) noexcept;
    DWORD Error() const noexcept { return m_error; }

private:
    struct Impl;

    QString m_path;
    QString m_rotatedPath;
    QString m_lockPath;
    EventReadOrder m_order;
    QString m_filter;
    std::unique_ptr<Impl> m_impl;
    DWORD m_error = 0;
};
