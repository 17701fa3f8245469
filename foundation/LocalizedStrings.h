#pragma once
// The program's user-visible texts: 1302 strings addressed by index, in the
// user's interface language (English or Russian) with English as the
// fallback for each single string. Index 0 holds the translation's country
// code: "1" English, "7" Russian. The names of the indices are in
// foundation/StringIds.h.
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringList>

#include <span>

class CLocalizedStrings {
public:
    static constexpr int kCount = 1302;
    static constexpr int kLangEnglish = 1033;
    static constexpr int kLangRussian = 1049;

    constexpr CLocalizedStrings() noexcept = default;
    ~CLocalizedStrings();
    CLocalizedStrings(const CLocalizedStrings&) = delete;
    CLocalizedStrings& operator=(const CLocalizedStrings&) = delete;

    // Fills the array in the interface language of the user's locale
    // (UiLanguageFor the system locale's interface languages). FALSE when a
    // string could not be had in any language; the others stay loaded.
    BOOL Load();
    // Fills the array in the given language: 1049 Russian, anything else English.
    BOOL LoadLanguage(int langId);
    // Fills the array from the given tables, indexed like the array: a null or
    // empty entry of selected falls back to the entry of english; a null entry
    // of english too is a string that cannot be had (event 239). Entries
    // beyond a table's size count as null. selected may be empty.
    BOOL LoadFromTables(std::span<const char16_t* const> selected, std::span<const char16_t* const> english);
    // Frees the entries (the program's shut-down).
    void Unload();

    // The string at index; the empty text for an index outside 0..count-1 or before loading.
    const QString& GetString(int index) const;
    // 1 when the English strings were loaded, 7 for Russian; 0 before loading.
    int GetUiCountryCode() const { return m_uiCountryCode; }
    BOOL IsEnglish() const { return m_english; }
    int Count() const { return m_count; }

    // The language of a list of interface languages (BCP 47 names, the
    // preferred first): 1049 when the first one is Russian, else 1033.
    static int UiLanguageFor(const QStringList& uiLanguages);
    // The English text of an index straight from the compiled-in table, for
    // messages that must be shown even when loading failed; empty out of range.
    static QString BuiltInEnglish(int index);

private:
    QString* m_entries = nullptr;
    QString m_emptyDefault;
    int m_count = 0;
    int m_uiCountryCode = 0;
    BOOL m_english = FALSE;
};

// The program's one string array; loaded by the start-up before any window exists.
extern CLocalizedStrings gStrings;
