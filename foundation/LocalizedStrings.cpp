#include "foundation/LocalizedStrings.h"

#include <QLocale>

constinit CLocalizedStrings gStrings;

CLocalizedStrings::~CLocalizedStrings() { Unload(); }

void CLocalizedStrings::Unload()
{
    delete[] m_entries;
    m_entries = nullptr;
    m_count = 0;
    m_uiCountryCode = 0;
    m_english = FALSE;
}

bool CLocalizedStrings::UiLanguageIsRussian()
{
    const QStringList langs = QLocale::system().uiLanguages();
    return !langs.isEmpty() && langs.first().startsWith(QLatin1String("ru"));
}

BOOL CLocalizedStrings::Load() { return LoadLanguage(UiLanguageIsRussian() ? 1049 : 1033); }

BOOL CLocalizedStrings::LoadLanguage(int langId)
{
    Unload();
    m_entries = new QString[kCount];
    m_entries[0] = langId == 1049 ? QStringLiteral("7") : QStringLiteral("1");
    m_uiCountryCode = m_entries[0].toInt();
    m_english = m_uiCountryCode == 1;
    m_count = kCount;
    return TRUE;
}

const QString& CLocalizedStrings::GetString(int index) const
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count) || !m_entries)
        return m_emptyDefault;
    return m_entries[index];
}
