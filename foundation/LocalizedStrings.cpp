/*
 * Holds the program's string array gStrings and fills it from the compiled-in English and Russian
 * tables. LoadLanguage picks the selected table. LoadFromTables copies each entry into a freshly
 * allocated QString array, falls back to English for each missing entry, and reads the country
 * code from entry 0. GetString then hands out references into that array until the next Unload or
 * load.
 */
#include "foundation/LocalizedStrings.h"

#include "foundation/EventLog.h"
#include "resources/StringTables.h"

#include <QLocale>

#include <new>

// The tables and the array share indices, so their counts must match at compile time.
static_assert(StringTables::kCount == CLocalizedStrings::kCount);

// The constexpr constructor lets the global start empty without dynamic initialization, so
// GetString before loading returns the empty text.
constinit CLocalizedStrings gStrings;

namespace {

const char16_t* TableEntry(std::span<const char16_t* const> table, int index)
{
    // The unsigned cast turns a negative index into an out-of-range one, which gives nullptr.
    return size_t(index) < table.size() ? table[size_t(index)] : nullptr;
}

// The value of the leading decimal digits of a text; 0 when it has none.
int LeadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        // Stops at the first non-digit; the cap keeps value * 10 + 9 within int. "7" gives 7 and
        // "abc" gives 0.
        if (c < u'0' || c > u'9' || value > 99999999)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

CLocalizedStrings::~CLocalizedStrings() { Unload(); }

void CLocalizedStrings::Unload()
{
    delete[] m_entries;
    m_entries = nullptr;
    m_count = 0;
    m_uiCountryCode = 0;
    m_english = FALSE;
}

int CLocalizedStrings::UiLanguageFor(const QStringList& uiLanguages)
{
    if (uiLanguages.isEmpty())
        return kLangEnglish;
    // Only the language subtag counts: "ru", "ru-RU", "ru_UA" are Russian; "rue" (Rusyn) is not.
    QStringView language(uiLanguages.first());
    for (qsizetype i = 0; i < language.size(); ++i) {
        if (QStringView(u"-_.@").contains(language[i])) {
            language.truncate(i);
            break;
        }
    }
    return language.compare(u"ru", Qt::CaseInsensitive) == 0 ? kLangRussian : kLangEnglish;
}

QString CLocalizedStrings::BuiltInEnglish(int index)
{
    if (unsigned(index) >= unsigned(kCount))
        return QString();
    return QString::fromUtf16(StringTables::kEnglish[index]);
}

BOOL CLocalizedStrings::Load() { return LoadLanguage(UiLanguageFor(QLocale::system().uiLanguages())); }

BOOL CLocalizedStrings::LoadLanguage(int langId)
{
    const std::span<const char16_t* const> english(StringTables::kEnglish);
    if (langId == kLangRussian)
        return LoadFromTables(std::span<const char16_t* const>(StringTables::kRussian), english);
    return LoadFromTables(english, english);
}

BOOL CLocalizedStrings::LoadFromTables(std::span<const char16_t* const> selected, std::span<const char16_t* const> english)
{
    // Unloading first means a failed allocation leaves the object empty, with count 0, rather than
    // holding the earlier strings.
    Unload();
    m_entries = new (std::nothrow) QString[kCount];
    if (!m_entries) {
        gEventLog.LogCode(238);
        return FALSE;
    }
    BOOL all = TRUE;
    for (int i = 0; i < kCount; ++i) {
        const char16_t* text = TableEntry(selected, i);
        // An empty selected entry also falls back, so an untranslated string shows in English.
        if (!text || !*text)
            text = TableEntry(english, i);
        if (!text) {
            // The index stands in for the resource id: the tables are indexed directly.
            gEventLog.Log(239, "id=%d", i);
            all = FALSE;
            continue;
        }
        m_entries[i] = QString::fromUtf16(text);
    }
    // If entry 0 could not be had it stays empty and the code is 0; only code 1 sets m_english.
    m_uiCountryCode = LeadingNumber(m_entries[0]);
    m_english = m_uiCountryCode == 1 ? TRUE : FALSE;
    // The count is set last, so GetString serves no entry until the array has been filled.
    m_count = kCount;
    return all;
}

const QString& CLocalizedStrings::GetString(int index) const
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count) || !m_entries)
        return m_emptyDefault;
    return m_entries[index];
}
