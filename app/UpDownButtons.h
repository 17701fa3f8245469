#pragma once
// An up-down control for a buddy edit: two arrow buttons, plus the Up and
// Down keys and the mouse wheel in the buddy or the control itself. It holds
// no value of its own: each press reports a step and the dialog moves its
// value. The up arrow always means larger (a step of +1).
#include <QPointer>
#include <QWidget>

class QToolButton;

class CUpDownButtons : public QWidget {
    Q_OBJECT

public:
    explicit CUpDownButtons(QWidget* parent = nullptr);

    // The edit the control belongs to: the control takes its height, and the
    // arrow keys and the wheel there step too.
    void SetBuddy(QWidget* buddy);

    // What a press of the up (+1) or down (-1) arrow does.
    void StepBy(int steps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Stepped(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The steps of a key or wheel event, 0 for none.
    static int StepsOf(QEvent* event);

    QPointer<QWidget> m_buddy;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};
