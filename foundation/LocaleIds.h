#pragma once
// Windows locale identifiers. Here they are plain data: the country table keeps
// one per country and the program logs them, but no locale is looked up by id.
// Bits 0-9 hold the primary language, bits 10-15 the sublanguage.
#include "foundation/WinTypes.h"

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;
inline constexpr LCID LOCALE_CUSTOM_DEFAULT = 0xC00;

// TRUE when the id names no specific language (the defaults above, 0).
inline constexpr bool LocaleIdHasNoLanguage(LCID lcid) noexcept { return (lcid & 0x3FF) == 0; }
