#pragma once
// Small text functions shared by every layer: version numbers, case mapping,
// the program's white-space classes, wiping private text, file-name-safe text.
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

// The numbers of a version text split at '.' and ','. Runs of separators count
// as one; each part is trimmed and read from its leading decimal digits (0 when
// it has none, 4294967295 when they overflow).
QList<std::uint32_t> SplitVersionNumbers(QStringView text);
// 1 when a is the greater version, -1 when it is the smaller, 0 when equal;
// missing trailing numbers count as 0, so "1.2" equals "1.2.0".
int CompareVersionStrings(QStringView a, QStringView b);

// Whole-text case mapping by the Unicode rules (the same in every locale).
QString MakeUpper(QStringView text);
QString MakeLower(QStringView text);
// A copy whose first character that is not white space is in upper case.
QString CapitalizeFirstLetter(const QString& text);

// U+000A, U+2028, U+2029. A carriage return is deliberately neither a line
// break nor a space: callers treat CR LF pairs themselves.
bool IsUnicodeLineBreak(char32_t ch) noexcept;
// U+0009, U+000B, U+000C, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+202F, U+3000.
bool IsUnicodeSpace(char32_t ch) noexcept;
bool IsUnicodeWhiteSpace(char32_t ch) noexcept;

// Overwrites every character of the text with a blank in place; the length
// stays. Only a buffer that this QString alone owns is cleared where it lies:
// private text must be kept in a string that was never copied, because every
// implicitly shared copy points at the same characters and a shared string is
// detached (copied) before it is blanked.
void WipeString(QString& text);

// A copy usable as a file name: '"' -> '\'', '*' and ':' -> '.', '/', '<',
// '>', '?', '\\' -> '_', '|' -> '-', and every character at or above U+0080
// -> '_' unless allowNonAscii.
QString MakeSafeFileName(QStringView text, BOOL allowNonAscii);

// Empties out and appends each unit of stored, up to its terminating zero,
// XOR key. A null stored text gives an empty result.
void DecodeObfuscatedString(const char16_t* stored, std::uint16_t key, QString& out);

// The title of a petty-cash list column (1 item, 2 date, 4 amount, 8 user);
// the long form spells the amount column out. Other ids give an empty text.
QString GetPettyCashColumnTitle(int columnId, BOOL longForm);

// Text placed in an HTML page: '&', '<', '>' and '"' become "&amp;", "&lt;",
// "&gt;" and "&quot;", the ampersand first. A null text gives an empty one.
QString MakeHtmlSafe(const QString& text);
// The same, appended to out.
void AppendHtmlSafe(QString& out, QStringView text);

// A query value: the text's UTF-8 bytes, a blank as '+', ASCII letters,
// digits and - _ ! * ( ) . kept, every other byte as '%' and two lower-case
// hex digits ("é" -> "%c3%a9"). Empty when the text holds an unpaired
// surrogate and so has no UTF-8 form.
QString UrlEncode(const QString& text);
