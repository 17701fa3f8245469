/*
 * Small text helpers with no shared state: each function reads its input and returns or fills a
 * new value, except WipeString, which blanks the string it is given in place.
 * CapitalizeFirstLetter relies on the white-space classes defined here, and MakeHtmlSafe is
 * AppendHtmlSafe into an empty string.
 */
#include "foundation/TextUtils.h"

#include "foundation/LocalizedStrings.h"

#include <QChar>

#include <algorithm>

QList<std::uint32_t> SplitVersionNumbers(QStringView text)
{
    QList<std::uint32_t> numbers;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && (text[i] == u'.' || text[i] == u','))
            ++i;
        // Trailing separators leave nothing to read, so "1.2." gives [1, 2] and an empty or
        // all-separator text gives an empty list.
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && text[i] != u'.' && text[i] != u',')
            ++i;
        // Trimming lets "1, 2" read its second part as 2; reading stops at the first non-digit, so
        // "3beta" gives 3 and "beta" gives 0.
        const QStringView part = text.sliced(start, i - start).trimmed();
        std::uint64_t value = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                break;
            // The clamp keeps value at most UINT32_MAX, so value * 10 + 9 never overflows 64 bits,
            // and every further digit leaves it at the cap.
            value = std::min<std::uint64_t>(value * 10 + (c.unicode() - u'0'), UINT32_MAX);
        }
        numbers.append(static_cast<std::uint32_t>(value));
    }
    return numbers;
}

int CompareVersionStrings(QStringView a, QStringView b)
{
    const QList<std::uint32_t> x = SplitVersionNumbers(a);
    const QList<std::uint32_t> y = SplitVersionNumbers(b);
    const qsizetype count = std::max(x.size(), y.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Numbers compare as numbers, not as text: "1.10" against "1.9" stops at 10 > 9 and gives
        // 1.
        const std::uint32_t u = i < x.size() ? x[i] : 0;
        const std::uint32_t v = i < y.size() ? y[i] : 0;
        if (u != v)
            return u > v ? 1 : -1;
    }
    return 0;
}

QString MakeUpper(QStringView text) { return text.toString().toUpper(); }

QString MakeLower(QStringView text) { return text.toString().toLower(); }

QString CapitalizeFirstLetter(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        qsizetype units = 1;
        // A surrogate pair is joined so that a letter above U+FFFF is tested and mapped as one
        // code point; its replacement may again take two units.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (IsUnicodeWhiteSpace(cp))
            continue;
        const char32_t upper = QChar::toUpper(cp);
        // Only the first character that is not white space is looked at: when it has no upper-case
        // form, as with "1abc", the text comes back unchanged. A leading CR is not white space
        // here, so "\rabc" stays as it is.
        if (upper == cp)
            return text;
        QString result = text;
        result.replace(i, units, QString::fromUcs4(&upper, 1));
        return result;
    }
    return text;
}

bool IsUnicodeLineBreak(char32_t ch) noexcept { return ch == 0x000A || ch == 0x2028 || ch == 0x2029; }

bool IsUnicodeSpace(char32_t ch) noexcept
{
    switch (ch) {
    case 0x0009:
    case 0x000B:
    case 0x000C:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x3000:
        return true;
    default:
        return ch >= 0x2000 && ch <= 0x200A;
    }
}

bool IsUnicodeWhiteSpace(char32_t ch) noexcept { return IsUnicodeLineBreak(ch) || IsUnicodeSpace(ch); }

void WipeString(QString& text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    // Writes through a volatile pointer so that the stores are not dropped as
    // dead when the string is released right after.
    volatile char16_t* p = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n; ++i)
        p[i] = u' ';
}

QString MakeSafeFileName(QStringView text, BOOL allowNonAscii)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        char16_t out = c.unicode();
        switch (out) {
        case u'"': out = u'\''; break;
        case u'*':
        case u':': out = u'.'; break;
        case u'/':
        case u'<':
        case u'>':
        case u'?':
        case u'\\': out = u'_'; break;
        case u'|': out = u'-'; break;
        default:
            // Works per UTF-16 unit, so a pair above U+FFFF becomes "__"; other ASCII characters,
            // controls included, pass unchanged, and "a:b?" gives "a.b_".
            if (out >= 0x80 && !allowNonAscii)
                out = u'_';
            break;
        }
        result.append(QChar(out));
    }
    return result;
}

void DecodeObfuscatedString(const char16_t* stored, std::uint16_t key, QString& out)
{
    out.clear();
    if (!stored)
        return;
    // The loop stops at a zero stored unit, before the XOR, so a unit equal to key puts a U+0000
    // character into out instead of ending it.
    for (const char16_t* p = stored; *p; ++p)
        out.append(QChar(static_cast<char16_t>(*p ^ key)));
}

QString GetPettyCashColumnTitle(int columnId, BOOL longForm)
{
    switch (columnId) {
    case 1: return gStrings.GetString(69);
    case 2: return gStrings.GetString(70);
    case 4: return longForm ? CapitalizeFirstLetter(gStrings.GetString(1145)) : gStrings.GetString(71);
    case 8: return gStrings.GetString(72);
    default: return QString();
    }
}

QString MakeHtmlSafe(const QString& text)
{
    QString out;
    AppendHtmlSafe(out, text);
    return out;
}

void AppendHtmlSafe(QString& out, QStringView text)
{
    // Runs without a character to replace are copied whole.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QStringView entity;
        switch (text[i].unicode()) {
        case u'&': entity = u"&amp;"; break;
        case u'<': entity = u"&lt;"; break;
        case u'>': entity = u"&gt;"; break;
        case u'"': entity = u"&quot;"; break;
        default: continue;
        }
        // Copies the pending run before the entity: for "a<b" this appends "a", then "&lt;", sets
        // run to 2, and the tail appends "b". Each character is looked at once, so an '&' from an
        // entity is never escaped again.
        out += text.sliced(run, i - run);
        out += entity;
        run = i + 1;
    }
    out += text.sliced(run);
}

QString UrlEncode(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Checked first so that an unpaired surrogate gives an empty result instead of whatever
        // toUtf8 makes of it.
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return QString();
            ++i;
        } else if (c.isLowSurrogate()) {
            return QString();
        }
    }
    static const char kHex[] = "0123456789abcdef";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
            b == '!' || b == '*' || b == '(' || b == ')' || b == '.') {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0xF]);
        }
    }
    return out;
}
