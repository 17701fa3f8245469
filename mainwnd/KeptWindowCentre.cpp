#include "mainwnd/KeptWindowCentre.h"

namespace {

// Half of v, rounded towards minus infinity (screens left of or above the
// primary one have negative coordinates).
int HalfDown(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

QPoint Centre2(const QRect& r) { return QPoint(2 * r.x() + r.width(), 2 * r.y() + r.height()); }

} // namespace

QPoint KeptWindowCentre::Place(const QRect& frame, const QSize& newSize)
{
    if (frame != m_placed)
        m_centre2 = Centre2(frame);
    m_aimed = newSize == frame.size()
                  ? frame.topLeft()
                  : QPoint(HalfDown(m_centre2.x() - newSize.width()), HalfDown(m_centre2.y() - newSize.height()));
    return m_aimed;
}

void KeptWindowCentre::Placed(const QRect& frame)
{
    const QPoint centre2 = Centre2(frame);
    if (frame.x() != m_aimed.x())
        m_centre2.setX(centre2.x());
    if (frame.y() != m_aimed.y())
        m_centre2.setY(centre2.y());
    m_placed = frame;
}
