#pragma once
// The centre a window keeps while its content resizes it. A frame's centre
// lies on a half pixel when its size is odd, so twice the centre is kept:
// while the window stays where it was put, the next size is centred on the
// same exact point, and a size that comes back brings the window back to
// the very place it had with that size.
#include <QPoint>
#include <QRect>
#include <QSize>

class KeptWindowCentre {
public:
    // The top-left corner of a frame of newSize centred where frame (the
    // window's frame now) is centred; frame itself when the size is the same.
    QPoint Place(const QRect& frame, const QSize& newSize);
    // The frame that the window got for the corner that Place gave; a side
    // moved off that corner (into the work area) is centred on the new
    // frame from then on.
    void Placed(const QRect& frame);

private:
    QRect m_placed;    // where the window was put last; null before
    QPoint m_centre2;  // twice the centre it was put around
    QPoint m_aimed;    // the corner Place gave last
};
