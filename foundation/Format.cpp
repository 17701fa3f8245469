/*
 * Formats printf-style text from typed FmtArg values. FormatStringV copies literal runs, parses
 * each conversion into a Spec (flags, width, precision, integer size from the length modifier) and
 * takes arguments left to right. Integer and floating conversions are rebuilt as a narrow format
 * for snprintf under the C locale, so the decimal point ignores the process locale. Characters,
 * strings and pointers are built directly and padded by Pad. A missing or wrongly typed argument
 * prints "<?>" in place of its conversion.
 */
#include "foundation/Format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

const QString kBadArg = QStringLiteral("<?>");

// The C locale for the numeric conversions, whatever the process locale is.
locale_t CLocale()
{
    // Created once on first use and shared by every caller.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

class ScopedCLocale {
public:
    // uselocale changes only the calling thread's locale, and the destructor puts the previous one
    // back, so other threads are unaffected.
    ScopedCLocale() : m_prev(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_prev); }

private:
    locale_t m_prev;
};

struct Spec {
    QByteArray flags;
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    bool leftAlign = false;
    // Set to 8, 16, 32 or 64 by the length modifier; with the default of 32, a plain %d prints
    // only the low 32 bits, sign-extended.
    int bits = 32;       // integer size
    char conv = 0;
};

// Pads with spaces only: width 5 turns "ab" into "   ab", or "ab   " when left-aligned.
QString Pad(const QString& body, const Spec& spec)
{
    if (spec.width < 0 || body.size() >= spec.width)
        return body;
    const QString fill(spec.width - body.size(), QLatin1Char(' '));
    return spec.leftAlign ? body + fill : fill + body;
}

// Formats one numeric conversion with the C library under the C locale.
QString NumberWithC(const Spec& spec, const char* lengthMod, auto value)
{
    // Builds a narrow format such as "%-08.3lld" from the parsed spec.
    QByteArray f = "%";
    f += spec.flags;
    if (spec.width >= 0)
        f += QByteArray::number(spec.width);
    if (spec.precision >= 0)
        f += "." + QByteArray::number(spec.precision);
    f += lengthMod;
    f += spec.conv;
    ScopedCLocale c;
    char small[128];
    // snprintf returns the full length it needed, so a result longer than 127 characters (say
    // width 300) is formatted again into a buffer of n+1 bytes.
    int n = std::snprintf(small, sizeof small, f.constData(), value);
    if (n < 0)
        return kBadArg;
    if (n < int(sizeof small))
        return QString::fromLatin1(small, n);
    QByteArray big(n + 1, '\0');
    std::snprintf(big.data(), big.size(), f.constData(), value);
    return QString::fromLatin1(big.constData(), n);
}

std::uint64_t MaskBits(std::uint64_t v, int bits)
{
    return bits >= 64 ? v : (v & ((std::uint64_t(1) << bits) - 1));
}

std::int64_t SignExtend(std::uint64_t v, int bits)
{
    if (bits >= 64)
        return static_cast<std::int64_t>(v);
    const std::uint64_t m = MaskBits(v, bits);
    const std::uint64_t sign = std::uint64_t(1) << (bits - 1);
    // Example with bits 8: v 0xFF gives (0xFF ^ 0x80) - 0x80 = -1, and v 0x7F gives 0xFF - 0x80 =
    // 127.
    return static_cast<std::int64_t>((m ^ sign) - sign);
}

bool IsIntegerArg(const FmtArg& a)
{
    return a.kind() == FmtArg::Kind::Signed || a.kind() == FmtArg::Kind::Unsigned || a.kind() == FmtArg::Kind::Char;
}

} // namespace

QString FmtArg::text() const
{
    if (m_isNarrow)
        return QString::fromUtf8(m_narrow.data(), qsizetype(m_narrow.size()));
    return m_text.toString();
}

QString FormatStringV(QStringView format, std::span<const FmtArg> args)
{
    QString out;
    out.reserve(format.size() + 16 * qsizetype(args.size()));
    size_t next = 0;
    // Returns null once every argument is used, so surplus conversions print "<?>".
    auto take = [&]() -> const FmtArg* { return next < args.size() ? &args[next++] : nullptr; };

    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format[i];
        if (ch != QLatin1Char('%')) {
            const qsizetype start = i;
            while (i < n && format[i] != QLatin1Char('%'))
                ++i;
            out += format.mid(start, i - start);
            continue;
        }
        const qsizetype specStart = i;
        ++i;
        if (i < n && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        Spec spec;
        // Flags.
        while (i < n) {
            const char16_t c = format[i].unicode();
            if (c == u'-') {
                spec.leftAlign = true;
                spec.flags += '-';
            } else if (c == u'+' || c == u' ' || c == u'#' || c == u'0') {
                spec.flags += char(c);
            } else {
                break;
            }
            ++i;
        }
        // Width.
        bool badArg = false;
        if (i < n && format[i] == QLatin1Char('*')) {
            ++i;
            const FmtArg* a = take();
            if (a && IsIntegerArg(*a)) {
                int w = int(a->asSigned());
                // A negative * width means left alignment at its absolute value, as in printf.
                if (w < 0) {
                    spec.leftAlign = true;
                    spec.flags += '-';
                    w = -w;
                }
                spec.width = w;
            } else {
                badArg = true;
            }
        } else {
            // isDigit also accepts non-ASCII digits; the check below 128 keeps only '0' to '9'.
            while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (format[i].unicode() - u'0');
                // Caps the width at 100000, so "%999999d" pads to 100000 characters rather than
                // overflowing int.
                if (spec.width > 100000)
                    spec.width = 100000;
                ++i;
            }
        }
        // Precision.
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            spec.precision = 0;
            if (i < n && format[i] == QLatin1Char('*')) {
                ++i;
                const FmtArg* a = take();
                if (a && IsIntegerArg(*a))
                    spec.precision = a->asSigned() < 0 ? -1 : int(qMin<std::int64_t>(a->asSigned(), 100000));
                else
                    badArg = true;
            } else {
                while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                    spec.precision = qMin(spec.precision * 10 + (format[i].unicode() - u'0'), 100000);
                    ++i;
                }
            }
        }
        // Length modifier.
        if (i < n) {
            const QStringView rest = format.mid(i);
            // Longer modifiers are tested first: "I64" and "I32" before a lone I, "hh" before h,
            // "ll" before l. A lone I, z, j, t or L means 64 bits, while l and w stay 32.
            if (rest.startsWith(u"I64")) {
                spec.bits = 64;
                i += 3;
            } else if (rest.startsWith(u"I32")) {
                spec.bits = 32;
                i += 3;
            } else if (rest.startsWith(u"hh")) {
                spec.bits = 8;
                i += 2;
            } else if (rest.startsWith(u"ll")) {
                spec.bits = 64;
                i += 2;
            } else if (rest[0] == u'h') {
                spec.bits = 16;
                ++i;
            } else if (rest[0] == u'l' || rest[0] == u'w') {
                spec.bits = 32;
                ++i;
            } else if (rest[0] == u'I' || rest[0] == u'z' || rest[0] == u'j' || rest[0] == u't' || rest[0] == u'L') {
                spec.bits = 64;
                ++i;
            }
        }
        if (i >= n) {
            // A lone conversion start at the end of the format is printed as it stands.
            out += format.mid(specStart);
            break;
        }
        const char16_t conv = format[i].unicode();
        ++i;
        // A non-ASCII conversion character is copied literally together with its spec, and no
        // argument is taken.
        if (conv >= 128) {
            out += format.mid(specStart, i - specStart);
            continue;
        }
        spec.conv = char(conv);
        const FmtArg* a = nullptr;
        switch (conv) {
        case u'd':
        case u'i': {
            a = take();
            if (badArg || !a || !IsIntegerArg(*a)) {
                out += kBadArg;
                break;
            }
            // 'i' becomes 'd' for snprintf.
            spec.conv = 'd';
            // Sign-extends from the spec's size, so %hd of 65535 prints -1.
            out += NumberWithC(spec, "ll", static_cast<long long>(SignExtend(a->asUnsigned(), spec.bits)));
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            a = take();
            if (badArg || !a || !IsIntegerArg(*a)) {
                out += kBadArg;
                break;
            }
            // Masks to the spec's size, so %hhu of 300 prints 44.
            out += NumberWithC(spec, "ll", static_cast<unsigned long long>(MaskBits(a->asUnsigned(), spec.bits)));
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            a = take();
            double v = 0;
            // Floating conversions accept Double, Signed or Unsigned arguments but not Char, and
            // ignore any length modifier.
            if (!badArg && a && a->kind() == FmtArg::Kind::Double)
                v = a->asDouble();
            else if (!badArg && a && a->kind() == FmtArg::Kind::Signed)
                v = double(a->asSigned());
            else if (!badArg && a && a->kind() == FmtArg::Kind::Unsigned)
                v = double(a->asUnsigned());
            else {
                out += kBadArg;
                break;
            }
            out += NumberWithC(spec, "", v);
            break;
        }
        case u'c':
        case u'C': {
            a = take();
            if (badArg || !a || !IsIntegerArg(*a)) {
                out += kBadArg;
                break;
            }
            // %hhc keeps 8 bits; every other size masks to 0x10FFFF before the code point is
            // built.
            const char32_t cp = char32_t(a->asUnsigned() & (spec.bits == 8 ? 0xFF : 0x10FFFF));
            out += Pad(QString::fromUcs4(&cp, 1), spec);
            break;
        }
        case u's':
        case u'S':
        case u'Z': {
            a = take();
            if (badArg || !a || a->kind() != FmtArg::Kind::Text) {
                out += kBadArg;
                break;
            }
            // Precision cuts the text to that many UTF-16 units before padding.
            QString t = a->isNullText() ? QStringLiteral("(null)") : a->text();
            if (spec.precision >= 0 && t.size() > spec.precision)
                t.truncate(spec.precision);
            out += Pad(t, spec);
            break;
        }
        case u'p': {
            a = take();
            if (badArg || !a || (a->kind() != FmtArg::Kind::Pointer && !IsIntegerArg(*a))) {
                out += kBadArg;
                break;
            }
            // Upper-case hex, zero-filled to twice the pointer size; on 64-bit, 0x1A becomes
            // "000000000000001A".
            QString t = QString::number(qulonglong(a->asUnsigned()), 16).toUpper();
            t = QString(int(sizeof(void*) * 2) - t.size(), QLatin1Char('0')) + t;
            out += Pad(t, spec);
            break;
        }
        default:
            // Unknown conversion (including %n): printed as written, no argument taken.
            out += format.mid(specStart, i - specStart);
            break;
        }
    }
    return out;
}
