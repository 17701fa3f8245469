#include "app/MenuBarDragger.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>

namespace {

// A label with links takes its own clicks, as a link control does: a press
// on it passed up to the window must not start a drag, which would take the
// mouse before the link sees its click.
bool IsOnLinkLabel(QWidget* receiver, const QPoint& pos)
{
    const auto* label = qobject_cast<QLabel*>(receiver->childAt(pos));
    return label && (label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
}

} // namespace

CMenuBarDragger::~CMenuBarDragger() { EndDrag(); }

void CMenuBarDragger::Attach(QWidget* windowToMove)
{
    if (!windowToMove)
        return;
    m_attachedWindow = windowToMove;
    windowToMove->installEventFilter(this);
    const QList<QMenuBar*> bars = windowToMove->findChildren<QMenuBar*>();
    for (QMenuBar* bar : bars) {
        if (bar->window() == windowToMove)
            bar->installEventFilter(this);
    }
}

void CMenuBarDragger::AttachPage(QWidget* windowToMove, QWidget* page)
{
    if (!windowToMove || !page)
        return;
    Attach(windowToMove);
    if (!m_pages.contains(page))
        m_pages.append(page);
    page->installEventFilter(this);
}

void CMenuBarDragger::Detach()
{
    EndDrag();
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page)
            page->removeEventFilter(this);
    }
    m_pages.clear();
    if (m_attachedWindow) {
        m_attachedWindow->removeEventFilter(this);
        const QList<QMenuBar*> bars = m_attachedWindow->findChildren<QMenuBar*>();
        for (QMenuBar* bar : bars)
            bar->removeEventFilter(this);
    }
    m_attachedWindow = nullptr;
}

bool CMenuBarDragger::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* window = m_attachedWindow;
    QWidget* capture = nullptr;
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page == watched)
            capture = page;
    }
    if (auto* bar = qobject_cast<QMenuBar*>(watched))
        window = bar->window();
    if (window)
        OnMessage(window, watched, event, capture);
    return false;
}

BOOL CMenuBarDragger::StartSystemMove(QWidget* windowToMove)
{
    // Only where a window cannot place itself (Wayland). On X11 the program
    // moves the window itself: the window manager, handed a move, takes the
    // pointer late, and a release that comes first leaves the window
    // following the mouse until the next click.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return FALSE;
    QWindow* handle = windowToMove->windowHandle();
    return handle && handle->startSystemMove() ? TRUE : FALSE;
}

void CMenuBarDragger::OnMessage(QWidget* windowToMove, QObject* receiver, QEvent* event, QWidget* capture)
{
    if (!windowToMove || !event)
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || m_dragging)
            return;
        if (auto* bar = qobject_cast<QMenuBar*>(receiver)) {
            if (bar->window() != windowToMove)
                return;
            // A press on an item opens its menu; only the bar's empty part drags.
            QRect items;
            const QList<QAction*> actions = bar->actions();
            for (QAction* a : actions) {
                const QRect r = bar->actionGeometry(a);
                if (a->isVisible() && r.isValid())
                    items = items.united(r);
            }
            const QPoint at = me->position().toPoint();
            if (items.contains(at) || !bar->rect().contains(at))
                return;
        } else if (receiver != windowToMove && (!capture || receiver != capture)) {
            return;
        } else if (IsOnLinkLabel(static_cast<QWidget*>(receiver), me->position().toPoint())) {
            return;
        }
        StartDrag(windowToMove, capture, me->globalPosition().toPoint());
        return;
    }
    case QEvent::MouseMove: {
        if (!m_dragging || !m_window)
            return;
        auto* me = static_cast<QMouseEvent*>(event);
        // The window system takes over at the first move with the button
        // still down, never at the press: a click (press and release) would
        // otherwise leave the window following the mouse when the release
        // comes before the window system has taken the pointer.
        if (!m_systemMoveTried) {
            m_systemMoveTried = true;
            if ((me->buttons() & Qt::LeftButton) && StartSystemMove(m_window)) {
                EndDrag();
                return;
            }
        }
        const QPoint now = me->globalPosition().toPoint();
        const QPoint delta = now - m_lastPoint;
        if (delta.isNull())
            return;
        m_window->move(m_window->pos() + delta);
        m_lastPoint = now;
        return;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            EndDrag();
        return;
    case QEvent::WindowDeactivate:
        if (m_dragging && receiver == m_window)
            EndDrag();
        return;
    default:
        return;
    }
}

void CMenuBarDragger::StartDrag(QWidget* windowToMove, QWidget* capture, const QPoint& globalPos)
{
    if (!windowToMove->isVisible() || !windowToMove->isActiveWindow())
        return;
    m_systemMoveTried = false;
    QWidget* grabber = capture ? capture : windowToMove;
    m_lastPoint = globalPos;
    QGuiApplication::setOverrideCursor(QCursor(Qt::SizeAllCursor));
    m_cursorSet = true;
    if (grabber->isVisible())
        grabber->grabMouse();
    m_window = windowToMove;
    m_capture = grabber;
    m_dragging = true;
}

void CMenuBarDragger::EndDrag()
{
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    if (m_capture && QWidget::mouseGrabber() == m_capture)
        m_capture->releaseMouse();
    m_capture = nullptr;
    m_window = nullptr;
    m_dragging = false;
}
