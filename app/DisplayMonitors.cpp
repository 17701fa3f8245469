/*
 * Lists the display monitors and picks one of them for a point or a rectangle. The list comes from
 * an installed source function or from Qt's screens. The lookups work on any list they are given
 * and return an index into it, or -1. MonitorFromRect falls back to MonitorFromPoint when nothing
 * overlaps. On ties, every lookup keeps the earlier monitor in the list.
 */
#include "app/DisplayMonitors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <cstdint>

namespace {

// Holds the replacement source for the whole process; it is empty until SetDisplayMonitorSource
// installs one.
DisplayMonitorSource& Source()
{
    static DisplayMonitorSource source;
    return source;
}

// Squared distance from the point to the nearest point of the rectangle.
std::int64_t DistanceSquared(const QRect& r, const QPoint& p)
{
    // Each axis counts 0 when the point lies within the rectangle's span. QRect::right() is the
    // last pixel column, so a point on that column counts as inside.
    const std::int64_t dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const std::int64_t dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

} // namespace

QList<MONITOR_DBG_INFO> GetDisplayMonitors()
{
    // An installed source takes over even when no GUI application exists.
    if (const DisplayMonitorSource& source = Source())
        return source();
    QList<MONITOR_DBG_INFO> monitors;
    // Screens can only be queried through a QGuiApplication; without one the list stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return monitors;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
        MONITOR_DBG_INFO m;
        m.err = 0;
        m.rcMonitor = s->geometry();
        m.rcWork = s->availableGeometry();
        m.bitsPerPixel = s->depth();
        // Logical DPI times the device pixel ratio: 96 at a ratio of 2.0 is recorded as 192.
        m.dpiX = qRound(s->logicalDotsPerInchX() * s->devicePixelRatio());
        m.dpiY = qRound(s->logicalDotsPerInchY() * s->devicePixelRatio());
        m.dwFlags = s == QGuiApplication::primaryScreen() ? DWORD(MONITOR_DBG_INFO::MONITORINFOF_PRIMARY) : 0u;
        m.SetDeviceName(s->name());
        monitors.append(m);
    }
    return monitors;
}

void SetDisplayMonitorSource(DisplayMonitorSource source) { Source() = std::move(source); }

int MonitorFromPoint(const QList<MONITOR_DBG_INFO>& monitors, const QPoint& point)
{
    int best = -1;
    std::int64_t bestDistance = INT64_MAX;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const std::int64_t d = DistanceSquared(monitors[i].rcMonitor, point);
        // The strict comparison keeps the first monitor on a tie. A point inside a monitor has
        // distance 0, so the first monitor holding it wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

int MonitorFromRect(const QList<MONITOR_DBG_INFO>& monitors, const QRect& rect)
{
    int best = -1;
    // Starting at 0 with a strict comparison means rectangles that overlap no monitor leave best
    // at -1, which sends the search to the centre point.
    std::int64_t bestArea = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect common = monitors[i].rcMonitor.intersected(rect);
        const std::int64_t area = std::int64_t(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = int(i);
        }
    }
    return best >= 0 ? best : MonitorFromPoint(monitors, rect.center());
}

int PrimaryMonitor(const QList<MONITOR_DBG_INFO>& monitors)
{
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (monitors[i].IsPrimary())
            return int(i);
    }
    // When no monitor carries the primary flag, the first one stands in.
    return monitors.isEmpty() ? -1 : 0;
}
