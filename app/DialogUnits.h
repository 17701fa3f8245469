#pragma once
// Dialog units of a font, as dialog templates measure: one horizontal unit is
// a quarter of the font's average character width, one vertical unit an
// eighth of its height. Windows built from a template in dialog units grow
// and shrink with the font the dialog runner gives them.
#include <QFont>
#include <QRect>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    // The average width of the letters A-Z and a-z, rounded to whole pixels.
    int BaseX() const { return m_baseX; }
    // The height of the font's text.
    int BaseY() const { return m_baseY; }

    // Pixels of a horizontal or vertical distance in dialog units, rounded to
    // the nearest pixel.
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    int m_baseX = 1;
    int m_baseY = 1;
};
