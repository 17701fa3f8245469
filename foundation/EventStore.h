#pragma once
// The program's durable event log: a per-user, append-only file in the user's
// state folder. Every record carries a number, a type, an event id, the UTC
// time, the source and the text.
#include "foundation/WinTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct EventRecord {
    quint64 number = 0;
    int type = 0;          // 1 error, 2 warning, 4 information
    DWORD eventId = 0;
    QDateTime timeUtc;
    QString source;
    QString text;
};

class EventStore {
public:
    // path: the log file; empty means DefaultPath().
    explicit EventStore(QString path = QString());

    // $XDG_STATE_HOME (default ~/.local/state) / pelkora / events.log
    static QString DefaultPath();

    const QString& Path() const { return m_path; }

    // Appends one record; TRUE when it was written. Sets the last error on failure.
    BOOL Append(int type, DWORD eventId, const QString& source, const QString& text);

    // Every readable record, oldest first.
    QList<EventRecord> ReadAll() const;

private:
    QString m_path;
};
