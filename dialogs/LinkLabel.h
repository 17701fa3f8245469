#pragma once
// A label with links that takes the presses made on it. A press must not
// reach the window below, where a press on an empty spot starts dragging the
// window: the drag would take the mouse, and the link would never see its
// click.
#include <QLabel>
#include <QMouseEvent>

class CLinkLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLabel::mousePressEvent(event);
        event->accept();
    }
};
