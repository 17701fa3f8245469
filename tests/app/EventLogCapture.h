#pragma once
// Reads back what the event logger wrote since a test began: the store's
// records when it can read them back, else the text found in the bytes that
// were appended to its file.
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"

#include <QFile>
#include <QStringList>

class EventLogCapture {
public:
    EventLogCapture() : m_records(Records().size()), m_bytes(FileBytes().size()) {}

    QStringList Texts() const
    {
        const QStringList records = Records();
        if (!records.isEmpty())
            return records.mid(m_records);
        return QString::fromUtf8(FileBytes().mid(m_bytes)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The texts of the entries of one type (CEventLog::TypeError ...) written
    // since construction; empty when the store cannot read its records back.
    QStringList TextsOfType(int type) const
    {
        QStringList texts;
        if (EventStore* store = gEventLog.Store()) {
            const QList<EventRecord> records = store->ReadAll();
            for (qsizetype i = m_records; i < records.size(); ++i) {
                if (records.at(i).type == type)
                    texts.append(records.at(i).text);
            }
        }
        return texts;
    }

    // How many entries written since construction contain the text.
    int CountContaining(const QString& text) const
    {
        if (!Records().isEmpty()) {
            int n = 0;
            for (const QString& t : Texts())
                n += t.contains(text) ? 1 : 0;
            return n;
        }
        const QByteArray added = FileBytes().mid(m_bytes);
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return int(added.count(text.toUtf8()) + added.count(utf16));
    }

private:
    static QStringList Records()
    {
        QStringList texts;
        if (EventStore* store = gEventLog.Store()) {
            for (const EventRecord& r : store->ReadAll())
                texts.append(r.text);
        }
        return texts;
    }
    static QByteArray FileBytes()
    {
        EventStore* store = gEventLog.Store();
        if (!store)
            return {};
        QFile f(store->Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    qsizetype m_records;
    qsizetype m_bytes;
};
