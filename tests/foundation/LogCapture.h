#pragma once
// Collects the event-log entries written while it lives, as their texts
// without the time stamp prefix ("[242] ctryCode=0x3e7").
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"

#include <QFile>
#include <QStringList>

class LogCapture {
public:
    LogCapture() : m_startRecords(Records().size()), m_startBytes(QFile(Path()).size()) {}

    QStringList Texts() const
    {
        QStringList out;
        const QList<EventRecord> all = Records();
        if (all.size() > m_startRecords) {
            for (qsizetype i = m_startRecords; i < all.size(); ++i)
                out << TextOf(all.at(i).text);
            return out;
        }
        // A store that cannot read its records back: each record is one line
        // of the file with the logged line at its end.
        QFile f(Path());
        if (!f.open(QIODevice::ReadOnly) || !f.seek(m_startBytes))
            return out;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            if (!raw.isEmpty())
                out << TextOf(QString::fromUtf8(raw));
        }
        return out;
    }

private:
    static QString Path() { return gEventLog.Store() ? gEventLog.Store()->Path() : QString(); }
    static QList<EventRecord> Records() { return gEventLog.Store() ? gEventLog.Store()->ReadAll() : QList<EventRecord>(); }
    // A logged line reads "<time> {<version>|<word size>} (<last error>) <text>".
    static QString TextOf(const QString& line)
    {
        const qsizetype at = line.indexOf(QStringLiteral("} ("));
        const qsizetype end = at < 0 ? -1 : line.indexOf(QStringLiteral(") "), at);
        return end < 0 ? line : line.mid(end + 2);
    }

    qsizetype m_startRecords;
    qint64 m_startBytes;
};
