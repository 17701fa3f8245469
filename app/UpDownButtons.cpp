/*
 * Turns arrow-button clicks, and Up and Down keys and wheel turns on the control or on its buddy,
 * into Stepped signals of +1 or -1. All three paths go through StepsOf and StepBy, so a disabled
 * control emits nothing. The buddy is watched through an event filter, which SetBuddy moves from
 * the old buddy to the new one.
 */
#include "app/UpDownButtons.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

CUpDownButtons::CUpDownButtons(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto makeArrow = [this, layout](Qt::ArrowType arrow, int steps) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The pair shares the buddy's height, however small.
        button->setMinimumSize(1, 1);
        // Ignored vertically lets the layout split the control's height between the two buttons,
        // whatever their own hints.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        connect(button, &QToolButton::clicked, this, [this, steps] {
            // The click gives focus to the control itself, so later Up and Down keys reach
            // keyPressEvent here.
            setFocus(Qt::MouseFocusReason);
            StepBy(steps);
        });
        layout->addWidget(button);
        return button;
    };
    m_up = makeArrow(Qt::UpArrow, 1);
    m_down = makeArrow(Qt::DownArrow, -1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CUpDownButtons::SetBuddy(QWidget* buddy)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
    updateGeometry();
}

void CUpDownButtons::StepBy(int steps)
{
    if (steps != 0 && isEnabled())
        emit Stepped(steps);
}

QSize CUpDownButtons::sizeHint() const
{
    // Without a buddy the height is one text line plus 8 pixels; the width is that of a scroll bar
    // plus 2.
    const int height = m_buddy ? m_buddy->sizeHint().height() : fontMetrics().height() + 8;
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    return QSize(width, height);
}

QSize CUpDownButtons::minimumSizeHint() const { return sizeHint(); }

int CUpDownButtons::StepsOf(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up: return 1;
        case Qt::Key_Down: return -1;
        default: return 0;
        }
    }
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // One step per event, whatever the size of the turn: a delta of 240 still steps once.
        return dy > 0 ? 1 : dy < 0 ? -1 : 0;
    }
    return 0;
}

bool CUpDownButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy) {
        if (const int steps = StepsOf(event)) {
            StepBy(steps);
            // Consuming the event keeps the buddy from also handling the same key or wheel turn.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDownButtons::keyPressEvent(QKeyEvent* event)
{
    if (const int steps = StepsOf(event))
        StepBy(steps);
    else
        QWidget::keyPressEvent(event);
}

void CUpDownButtons::wheelEvent(QWheelEvent* event)
{
    if (const int steps = StepsOf(event))
        StepBy(steps);
    else
        QWidget::wheelEvent(event);
}
