/*
 * Converts dialog units to pixels for a font, from a width base and a height base measured once in
 * the constructor.
 */
#include "app/DialogUnits.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdint>

namespace {

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t half = c / 2;
    // Rounds half away from zero: MulDiv(2, 7, 4) gives (14 + 2) / 4 = 4 and MulDiv(-2, 7, 4)
    // gives -4.
    return int(p >= 0 ? (p + half) / c : (p - half) / c);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Letters measuring 364 pixels give 364 / 26 = 14 and then (14 + 1) / 2 = 7.
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
}

int DialogUnits::X(int units) const { return MulDiv(units, m_baseX, 4); }

int DialogUnits::Y(int units) const { return MulDiv(units, m_baseY, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    const int left = X(x);
    const int top = Y(y);
    // The width comes from the difference of the rounded edges, so neighbouring rectangles meet
    // exactly. With base 7, x 1 and width 2 give left 2 and width 5 - 2 = 3, while X(2) alone is
    // 4.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}
