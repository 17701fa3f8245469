#pragma once
// A number edit with its up-down arrows: the text is free to edit (digits
// only, up to the text limit) and is read by the dialog as text, so that an
// empty or out-of-range entry reaches the dialog's own checks. The arrows,
// the Up and Down keys and the mouse wheel step the number within the range;
// a text that is empty or outside the range steps from the nearest bound.
//
// The edit and its arrows are one widget here: disabling it disables both.
#include <QAbstractSpinBox>
#include <QString>

#include <cstdint>

class CUpDownEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit CUpDownEdit(QWidget* parent = nullptr);

    void SetRange(std::int64_t minimum, std::int64_t maximum);
    // Characters that can be typed; the program may set longer texts.
    void SetTextLimit(int limit);

    QString Text() const;
    void SetText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    // The number of the text when it is all digits and fits; FALSE otherwise.
    bool CurrentNumber(std::int64_t& value) const;

    std::int64_t m_min = 0;
    std::int64_t m_max = 99;
    int m_textLimit = 0;
};
