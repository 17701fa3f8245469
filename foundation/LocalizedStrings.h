#pragma once
// The program's user-visible texts: 1302 strings addressed by index, in the
// user's interface language (English or Russian) with English as the
// fallback for each single string. Index 0 holds the translation's country
// code: "1" English, "7" Russian.
#include "foundation/WinTypes.h"

#include <QString>

class CLocalizedStrings {
public:
    static constexpr int kCount = 1302;

    constexpr CLocalizedStrings() noexcept = default;
    ~CLocalizedStrings();
    CLocalizedStrings(const CLocalizedStrings&) = delete;
    CLocalizedStrings& operator=(const CLocalizedStrings&) = delete;

    // Fills the array in the interface language of the process (see UiLanguageIsRussian()).
    BOOL Load();
    // Fills the array in the given language: 1033 English, 1049 Russian, anything else English.
    BOOL LoadLanguage(int langId);
    // Frees the entries (the program's shut-down).
    void Unload();

    // The string at index; the empty text for an index outside 0..count-1 or before loading.
    const QString& GetString(int index) const;
    int GetUiCountryCode() const { return m_uiCountryCode; }
    BOOL IsEnglish() const { return m_english; }
    int Count() const { return m_count; }

    // TRUE when the first interface language of the user's locale is Russian.
    static bool UiLanguageIsRussian();

private:
    QString* m_entries = nullptr;
    QString m_emptyDefault;
    int m_count = 0;
    int m_uiCountryCode = 0;
    BOOL m_english = FALSE;
};

// The program's one string array; loaded by the start-up before any window exists.
extern CLocalizedStrings gStrings;
