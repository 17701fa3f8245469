/*
 * Implements CWindowPlacement. InitLayout records the anchored controls and the designed client
 * size, and Place recomputes each control's rectangle from them for a new size. RestorePlacement
 * reads the five settings values or falls back to the defaults, keeps the window on a monitor and
 * applies the frame. A watched window's events reach HandleMessage through eventFilter, which
 * tracks the normal rectangle and saves on Hide; HandleMessage does nothing until RestorePlacement
 * has set the window, store and prefix.
 */
#include "app/WindowPlacement.h"

#include "app/DisplayMonitors.h"
#include "foundation/LastError.h"
#include "storage/SettingsStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// The order matters: index 0 is the maximized flag, then left, top, right and bottom, matching the
// arrays in RestorePlacement and SavePlacement.
constexpr const char* kSuffixes[] = {"_Mx", "_l", "_t", "_r", "_b"};

bool IsWayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

// The rectangle from its edges (right and bottom exclusive), turned the right
// way round when inverted.
QRect FromEdges(int l, int t, int r, int b)
{
    // Example: edges l=100 and r=50 give x 50 and width 50.
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

QRect CentredIn(const QRect& area, int w, int h)
{
    return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

} // namespace

CWindowPlacement::~CWindowPlacement()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void CWindowPlacement::Watch(QWidget* window)
{
    // Only one window is watched at a time: watching another removes the filter from the last.
    if (m_watched == window)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = window;
    if (window)
        window->installEventFilter(this);
}

bool CWindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched)
        HandleMessage(m_watched, event);
    return false;
}

BOOL CWindowPlacement::InitLayout(QWidget* window, const ANCHOR_ENTRY* anchors, int count, int layoutFlags)
{
    if (!window || !anchors || count < 0 || (layoutFlags & (LAYOUT_FIXED_WIDTH | LAYOUT_FIXED_HEIGHT)) ==
                                                 (LAYOUT_FIXED_WIDTH | LAYOUT_FIXED_HEIGHT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_window = window;
    m_initialFrame = window->frameGeometry();
    m_initialClient = window->size();
    m_anchors.clear();
    bool skipped = false;
    for (int i = 0; i < count; ++i) {
        // Entries with no flags are dropped without counting as skipped.
        if (anchors[i].flags == 0)
            continue;
        QWidget* control = window->findChild<QWidget*>(QString::number(anchors[i].id));
        if (!control) {
            skipped = true;
            continue;
        }
        Anchor a;
        a.entry = anchors[i];
        // The rectangle in the table is replaced by the control's current geometry, so anchors
        // start from the dialog as laid out.
        a.entry.rect = control->geometry();
        a.control = control;
        m_anchors.append(a);
    }
    // The designed size is the smallest; a fixed side keeps it.
    window->setMinimumSize(m_initialClient);
    if (layoutFlags & LAYOUT_FIXED_WIDTH)
        window->setMaximumWidth(m_initialClient.width());
    else if (layoutFlags & LAYOUT_FIXED_HEIGHT)
        window->setMaximumHeight(m_initialClient.height());
    m_initialised = true;
    Watch(window);
    if (skipped) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

QRect CWindowPlacement::AnchoredRect(const ANCHOR_ENTRY& entry, const QSize& initialClient, int cx, int cy)
{
    const int l = entry.rect.x();
    const int t = entry.rect.y();
    const int r = Right(entry.rect);
    const int b = Bottom(entry.rect);
    // Example: designed client 400x300, control edges 10,20,110,50 anchored right and top, new
    // width 500: right becomes 500+(110-400)=210, left 210-100=110, and top and bottom stay 20 and
    // 50, so the control moves 100 to the right; anchored left and right, it would span 10..210.
    const int right = (entry.flags & ANCHOR_RIGHT) ? cx + (r - initialClient.width()) : r;
    const int bottom = (entry.flags & ANCHOR_BOTTOM) ? cy + (b - initialClient.height()) : b;
    const int left = (entry.flags & ANCHOR_LEFT) ? l : right - std::abs(r - l);
    const int top = (entry.flags & ANCHOR_TOP) ? t : bottom - std::abs(b - t);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

int CWindowPlacement::Place(const QList<int>* ids, int cx, int cy)
{
    if (!m_initialised || !m_window)
        return 0;
    int result = 1;
    const bool updates = m_window->updatesEnabled();
    // Updates stay off while the controls move, then return to their earlier state, so the window
    // repaints once.
    m_window->setUpdatesEnabled(false);
    for (const Anchor& a : m_anchors) {
        if (ids && !ids->contains(a.entry.id))
            continue;
        // A control destroyed since InitLayout leaves a null pointer; the rest are still placed,
        // and -1 reports the gap.
        if (!a.control) {
            result = -1;
            continue;
        }
        if (a.entry.options & ANCHOR_OPT_NO_COPY_BITS)
            a.control->update();
        a.control->setGeometry(AnchoredRect(a.entry, m_initialClient, cx, cy));
    }
    m_window->setUpdatesEnabled(updates);
    return result;
}

int CWindowPlacement::OnSize(int cx, int cy) { return Place(nullptr, cx, cy); }

int CWindowPlacement::MoveControls(const QList<int>& ids, int cx, int cy) { return Place(&ids, cx, cy); }

BOOL CWindowPlacement::ChangeAnchor(int id, const QRect& rect)
{
    for (Anchor& a : m_anchors) {
        if (a.entry.id == id) {
            // Only the first entry with that id changes; later placements measure the new
            // rectangle against the designed client size.
            a.entry.rect = rect;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWindowPlacement::GetOriginalRect(QRect& rect) const
{
    if (!m_initialised)
        return FALSE;
    rect = m_initialFrame;
    return TRUE;
}

void CWindowPlacement::ApplyFrameRect(const QRect& frame)
{
    QWidget* w = m_placed;
    const QRect current = w->frameGeometry();
    const QRect client = w->geometry();
    // The frame's extra width and height are the window decoration, which is taken off to get the
    // client size.
    const int extraW = current.width() - client.width();
    const int extraH = current.height() - client.height();
    if (!IsWayland())
        w->move(frame.topLeft());
    w->resize(std::max(1, frame.width() - extraW), std::max(1, frame.height() - extraH));
    // Before the window system frames the window its frame is not known;
    // the client size is put right once it is.
    m_pendingFrameSize = (extraW == 0 && extraH == 0) ? frame.size() : QSize();
}

BOOL CWindowPlacement::RestorePlacement(QWidget* window, SettingsStore* store, const QString& section,
                                        const QString& prefix, const PLACEMENT_DEFAULTS* defaults)
{
    if (!window || !store || section.isEmpty() || prefix.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Overlong names also clear any section and prefix kept from before, so HandleMessage and
    // SavePlacement stop for this object.
    if (section.size() >= kMaxSubKeyChars || prefix.size() >= kMaxPrefixChars) {
        m_section.clear();
        m_prefix.clear();
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_placed = window;
    m_store = store;
    m_section = section;
    m_prefix = prefix;
    Watch(window);

    DWORD values[5] = {};
    bool all = true;
    // Reading stops at the first missing value, so all stays true only when all five values exist.
    for (int i = 0; i < 5 && all; ++i)
        all = store->ReadDword(prefix + QLatin1String(kSuffixes[i]), values[i], section) != FALSE;
    // The read error is kept before the later calls run, and it is returned when there are no
    // defaults.
    const DWORD readError = GetLastError();

    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    const QRect current = window->frameGeometry();
    QRect rect;
    bool maximized = false;
    if (all) {
        maximized = values[0] != 0;
        rect = FromEdges(int(values[1]), int(values[2]), int(values[3]), int(values[4]));
    } else if (!defaults) {
        SetLastError(readError);
        return FALSE;
    } else if ((defaults->mode & 0xFF) == 0) {
        const int w = int(current.width() * defaults->widthFraction);
        const int h = int(current.height() * defaults->heightFraction);
        // Fractions below 1 fail here: a 600x400 window with 1.5 becomes 900x600 at its current
        // top-left, while with 0.5 it is not placed.
        if (w < current.width() || h < current.height())
            return FALSE;
        rect = QRect(current.topLeft(), QSize(w, h));
    } else {
        // A window opened from another goes to that one's monitor: where a
        // window stands before it is first shown tells nothing.
        QWidget* owner = m_owner ? m_owner.data() : window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const bool byOwner = owner && owner != window && owner->windowHandle();
        const int m = byOwner ? MonitorFromRect(monitors, owner->frameGeometry())
                              : MonitorFromPoint(monitors, current.center());
        if (m < 0)
            return FALSE;
        const QRect work = monitors[m].rcWork;
        // Example: work area 1920x1040, fraction 0.5, current width 800: the window is 960 wide
        // and centred at x 480 from the area's left, never wider than the area.
        const int w = std::min(std::max(int(work.width() * defaults->widthFraction), current.width()), work.width());
        const int h = std::min(std::max(int(work.height() * defaults->heightFraction), current.height()), work.height());
        rect = CentredIn(work, w, h);
        maximized = (defaults->mode & kPlacementMaximized) != 0;
    }

    // Pulled back onto the nearest monitor when it lies wholly outside its
    // work area less a margin.
    const int m = MonitorFromPoint(monitors, rect.center());
    if (m >= 0) {
        const QRect work = monitors[m].rcWork;
        const int margin = std::min(work.width() / 30, work.height() / 30);
        const QRect inner = work.adjusted(margin, margin, -margin, -margin);
        // Only a rectangle lying entirely outside the inner area moves; one that overlaps it at
        // all stays.
        if (Right(rect) <= inner.x() || rect.x() >= Right(inner) || Bottom(rect) <= inner.y() || rect.y() >= Bottom(inner))
            rect = CentredIn(inner, std::min(rect.width(), inner.width()), std::min(rect.height(), inner.height()));
    }

    ApplyFrameRect(rect);
    // The maximized state is restored only for windows that have a maximize button.
    const bool canMaximize = (window->windowFlags() & Qt::WindowMaximizeButtonHint) != 0;
    m_maximized = maximized && canMaximize ? TRUE : FALSE;
    if (m_maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    m_normal = rect;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void CWindowPlacement::TrackState()
{
    QWidget* w = m_placed;
    m_maximized = w->isMaximized() ? TRUE : FALSE;
    // Only a visible, normal window updates the rectangle, so maximizing or minimizing keeps the
    // one to return to.
    if (!w->isMinimized() && !m_maximized && w->isVisible())
        m_normal = w->frameGeometry();
}

BOOL CWindowPlacement::HandleMessage(QWidget* window, QEvent* event)
{
    if (!window || window != m_placed || !m_store || m_prefix.isEmpty())
        return FALSE;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // Once the window is framed, the client is shrunk by the frame: a pending 800x600 with a
        // frame adding 16x39 gives a client of 784x561.
        if (m_pendingFrameSize.isValid() && window->isVisible() && !window->isMaximized()) {
            const QSize extra = window->frameGeometry().size() - window->size();
            if (!extra.isNull()) {
                const QSize frame = m_pendingFrameSize;
                m_pendingFrameSize = QSize();
                window->resize(frame - extra);
            }
        }
        TrackState();
        break;
    case QEvent::WindowStateChange:
    case QEvent::Close:
        TrackState();
        break;
    case QEvent::Hide:
        SavePlacement();
        break;
    default:
        break;
    }
    return FALSE;
}

BOOL CWindowPlacement::SavePlacement()
{
    if (!m_store || m_prefix.isEmpty() || m_section.isEmpty())
        return FALSE;
    // Negative coordinates survive the round trip: -8 is written as 0xFFFFFFF8 and read back
    // through int as -8.
    const int values[5] = {m_maximized ? 1 : 0, m_normal.x(), m_normal.y(), Right(m_normal), Bottom(m_normal)};
    BOOL ok = TRUE;
    for (int i = 0; i < 5; ++i) {
        // A failed write does not stop the loop; the other values are still written.
        if (!m_store->WriteDword(m_prefix + QLatin1String(kSuffixes[i]), DWORD(values[i]), m_section))
            ok = FALSE;
    }
    return ok;
}
