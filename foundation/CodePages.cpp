#include "foundation/CodePages.h"

#include "foundation/LocalizedStrings.h"

#include <QChar>

namespace {

// Bytes 0x80..0xBF of Windows-1251; 0xC0..0xFF are U+0410..U+044F. The one
// unassigned byte (0x98) stands for the C1 control of the same value, as the
// system's own conversion does, so every byte survives a round trip.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Bytes 0x80..0x9F of Windows-1252; 0xA0..0xFF are U+00A0..U+00FF. The five
// unassigned bytes stand for the C1 controls of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ByteToChar(unsigned char b, int codePage)
{
    if (b < 0x80)
        return b;
    if (codePage == kCodePageCyrillic)
        return b >= 0xC0 ? char16_t(0x0410 + (b - 0xC0)) : kCp1251High[b - 0x80];
    return b >= 0xA0 ? char16_t(b) : kCp1252High[b - 0x80];
}

// The byte for a character, or -1 when the code page has none.
int CharToByte(char16_t c, int codePage)
{
    if (c < 0x80)
        return c;
    if (codePage == kCodePageCyrillic) {
        if (c >= 0x0410 && c <= 0x044F)
            return 0xC0 + (c - 0x0410);
        for (int i = 0; i < 64; ++i) {
            if (kCp1251High[i] == c)
                return 0x80 + i;
        }
        return -1;
    }
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

int GetAnsiCodePage()
{
    return gStrings.GetUiCountryCode() == 7 ? kCodePageCyrillic : kCodePageWestern;
}

QByteArray EncodeAnsi(QStringView text, int codePage)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        const int b = CharToByte(c.unicode(), codePage);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString DecodeAnsi(const QByteArray& bytes, int codePage)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        out.append(QChar(ByteToChar(static_cast<unsigned char>(b), codePage)));
    return out;
}
