#pragma once
// The localized strings compiled into the program: generated at build time
// from resources/strings.tsv and resources/denominations.tsv.
namespace StringTables {

inline constexpr int kCount = 1302;

// English texts by index; never null (a row nobody uses yet is empty).
extern const char16_t* const kEnglish[kCount];
// Russian texts by index; null where the translation has no text.
extern const char16_t* const kRussian[kCount];

} // namespace StringTables
