#pragma once
// Lets the user move a window by dragging the empty part of its menu bar or
// any empty spot of its client area, not only by its title bar. A dialog
// owns one and attaches it to itself once its controls exist; a property page
// attaches the sheet's dragger with the sheet as the window to move and the
// page as the window that takes the mouse.
//
// The dragger only watches: every event goes on to its receiver as before.
// A press on a menu item opens the menu as usual and never starts a drag. A
// drag starts only while the window is visible and active: the window follows
// the mouse until the button is released or the window deactivates, with the
// size-all cursor meanwhile. Where windows cannot place themselves
// (Wayland), the window system takes over at the first move of the mouse.
#include "foundation/WinTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QEvent;

class CMenuBarDragger : public QObject {
public:
    CMenuBarDragger() = default;
    ~CMenuBarDragger() override;

    // Watches the window and its menu bar. Attaching again after a menu bar
    // was added picks it up.
    void Attach(QWidget* windowToMove);
    // Watches a page of windowToMove: presses on the page's empty spots drag
    // windowToMove, and the page takes the mouse while dragging.
    void AttachPage(QWidget* windowToMove, QWidget* page);
    void Detach();

    // The handler for one event that a receiver got; capture null means the
    // window to move takes the mouse. Never consumes the event.
    void OnMessage(QWidget* windowToMove, QObject* receiver, QEvent* event, QWidget* capture);

    bool IsDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Hands the move to the window system where the program cannot move its
    // windows itself; FALSE elsewhere or when it cannot (then the window is
    // moved by hand).
    virtual BOOL StartSystemMove(QWidget* windowToMove);

private:
    void StartDrag(QWidget* windowToMove, QWidget* capture, const QPoint& globalPos);
    void EndDrag();

    // Saved state of a drag: the cursor was replaced, the mouse taken.
    bool m_cursorSet = false;
    bool m_dragging = false;
    // The window system was asked to take over this drag (once per drag).
    bool m_systemMoveTried = false;
    QPoint m_lastPoint;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_capture;
    QPointer<QWidget> m_attachedWindow;
    QList<QPointer<QWidget>> m_pages;
};
