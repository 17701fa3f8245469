#pragma once
// The centre a window keeps while its content resizes it. A frame's centre
// lies on a half pixel when its size is odd, so twice the centre is kept:
// while the window stays where it was put, the next size is centred on the
// same exact point, and a size that comes back brings the window back to
// the very place it had with that size.
//
// The centre is the one the window was placed around, or the one the user
// moved it to. Keeping a frame inside the work area moves the window but not
// the centre: a size that fits again comes back to its place.
#include <QPoint>
#include <QRect>
#include <QSize>

class KeptWindowCentre {
public:
    // The program centred the window in an area and put it at topLeft: the
    // area's centre is the one to keep.
    void CentredIn(const QRect& area, const QPoint& topLeft);
    // The top-left corner of a frame of newSize centred on the kept centre.
    // A window found elsewhere than where it was put last (moved by the user)
    // keeps the centre it has now. A window never placed keeps its own.
    QPoint Place(const QRect& frame, const QSize& newSize);
    // The frame the window got for a corner that Place gave, possibly moved
    // into the work area; the kept centre stays.
    void Placed(const QRect& frame);

private:
    bool m_known = false;
    QPoint m_placedAt;  // the top-left the window was put at last
    QPoint m_centre2;   // twice the centre kept
};

// The top-left corner that keeps a frame of this size inside the work area,
// moved as little as it can be: left or up as well as right or down. A frame
// larger than the work area starts at its left or top edge, so that its title
// bar stays on the screen.
QPoint KeepInsideWorkArea(const QRect& work, const QPoint& topLeft, const QSize& frame);
