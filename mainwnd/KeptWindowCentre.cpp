/*
 * Keeps twice a window's centre so that resizes stay centred on one exact point, and keeps a frame
 * inside a work area. CentredIn or Place sets the centre. Placed records the corner the window
 * really got, so a later Place can tell a move by the user from the program's own placement.
 */
#include "mainwnd/KeptWindowCentre.h"

#include <algorithm>

namespace {

// Half of v, rounded towards minus infinity (screens left of or above the
// primary one have negative coordinates).
int HalfDown(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// Twice the centre, exact for odd sizes: x 10, width 5 gives 25.
QPoint Centre2(const QRect& r) { return QPoint(2 * r.x() + r.width(), 2 * r.y() + r.height()); }

int KeepInside(int start, int length, int workStart, int workLength)
{
    // The max comes last, so a frame wider than the work area starts at workStart.
    return std::max(std::min(start, workStart + workLength - length), workStart);
}

} // namespace

void KeptWindowCentre::CentredIn(const QRect& area, const QPoint& topLeft)
{
    m_known = true;
    m_placedAt = topLeft;
    m_centre2 = Centre2(area);
}

QPoint KeptWindowCentre::Place(const QRect& frame, const QSize& newSize)
{
    // A corner other than the one last recorded means the user moved the window, which then keeps
    // its current centre.
    if (!m_known || frame.topLeft() != m_placedAt)
        m_centre2 = Centre2(frame);
    m_known = true;
    // Centre2 x 25 and new width 7 give HalfDown(18), so x is 9.
    return QPoint(HalfDown(m_centre2.x() - newSize.width()), HalfDown(m_centre2.y() - newSize.height()));
}

void KeptWindowCentre::Placed(const QRect& frame) { m_placedAt = frame.topLeft(); }

QPoint KeepInsideWorkArea(const QRect& work, const QPoint& topLeft, const QSize& frame)
{
    return QPoint(KeepInside(topLeft.x(), frame.width(), work.x(), work.width()),
                  KeepInside(topLeft.y(), frame.height(), work.y(), work.height()));
}
