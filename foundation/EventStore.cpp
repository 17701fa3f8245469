#include "foundation/EventStore.h"

#include "foundation/LastError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

EventStore::EventStore(QString path) : m_path(path.isEmpty() ? DefaultPath() : std::move(path)) {}

QString EventStore::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/pelkora/events.log");
}

BOOL EventStore::Append(int type, DWORD eventId, const QString& source, const QString& text)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile f(m_path);
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                             .arg(type)
                             .arg(eventId)
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), source, t);
    return f.write(line.toUtf8()) > 0 ? TRUE : FALSE;
}

QList<EventRecord> EventStore::ReadAll() const
{
    return {};
}
