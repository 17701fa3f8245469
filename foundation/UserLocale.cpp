/*
 * Splits POSIX locale names into their parts and picks the user's locale from an override or the
 * environment. The override is one process-wide name guarded by g_overrideLock; each
 * ScopedUserLocale saves the previous override when built and puts it back when destroyed, so
 * nested scopes must end in reverse order.
 */
#include "foundation/UserLocale.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_overrideLock;
QString g_override;
bool g_hasOverride = false;

} // namespace

PosixLocaleName PosixLocaleName::Parse(const QString& name)
{
    PosixLocaleName p;
    QString rest = name.trimmed();
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    // The modifier is cut first so the codeset cannot take it: "sr_RS.UTF-8@latin" gives modifier
    // "latin", codeset "UTF-8", territory "RS" and language "sr".
    if (at >= 0) {
        p.modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        p.codeset = rest.mid(dot + 1);
        rest.truncate(dot);
    }
    const qsizetype bar = rest.indexOf(QLatin1Char('_'));
    if (bar >= 0) {
        p.territory = rest.mid(bar + 1).toUpper();
        rest.truncate(bar);
    }
    p.language = rest;
    // An empty, "C" or "POSIX" name becomes "C" with no territory or modifier; the codeset stays,
    // so "C.UTF-8" keeps "UTF-8".
    if (p.language.isEmpty() || p.language == QLatin1String("POSIX") || p.language == QLatin1String("C")) {
        p.language = QStringLiteral("C");
        p.territory.clear();
        p.modifier.clear();
    }
    return p;
}

QString PosixLocaleName::LanguageTerritory() const
{
    if (IsC() || territory.isEmpty())
        return language;
    return language + QLatin1Char('_') + territory;
}

QString PosixLocaleName::Utf8Name() const
{
    QString n = LanguageTerritory() + QStringLiteral(".UTF-8");
    if (!modifier.isEmpty())
        n += QLatin1Char('@') + modifier;
    return n;
}

QString UserLocale::NameFromEnvironment()
{
    // The C library's own order: LC_ALL overrides every category.
    for (const char* var : {"LC_ALL", "LC_MONETARY", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("C");
}

QString UserLocale::Name()
{
    {
        QMutexLocker lock(&g_overrideLock);
        // An override counts even when its name is empty.
        if (g_hasOverride)
            return g_override;
    }
    return NameFromEnvironment();
}

ScopedUserLocale::ScopedUserLocale(const QString& name)
{
    QMutexLocker lock(&g_overrideLock);
    m_previous = g_override;
    m_hadPrevious = g_hasOverride;
    g_override = name;
    g_hasOverride = true;
}

ScopedUserLocale::~ScopedUserLocale()
{
    QMutexLocker lock(&g_overrideLock);
    g_override = m_previous;
    g_hasOverride = m_hadPrevious;
}
