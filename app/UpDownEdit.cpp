/*
 * Builds CUpDownEdit on QAbstractSpinBox: validate admits digit-only text, CurrentNumber reads
 * that text as a number, and stepBy and stepEnabled work from that number and the range. The text
 * is never forced into the range; only a step rewrites it.
 */
#include "app/UpDownEdit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace {

bool AllDigits(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

CUpDownEdit::CUpDownEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void CUpDownEdit::SetRange(std::int64_t minimum, std::int64_t maximum)
{
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    update();
}

void CUpDownEdit::SetTextLimit(int limit)
{
    m_textLimit = limit;
    lineEdit()->setMaxLength(limit > 0 ? limit : 32767);
    updateGeometry();
}

QString CUpDownEdit::Text() const { return lineEdit()->text(); }

void CUpDownEdit::SetText(const QString& text)
{
    // The limit is for typing; what the program writes is shown whole.
    if (text.size() > lineEdit()->maxLength())
        lineEdit()->setMaxLength(int(text.size()));
    lineEdit()->setText(text);
    // When the text was longer than the limit, the raised maximum stays in place.
    if (m_textLimit > 0 && text.size() <= m_textLimit)
        lineEdit()->setMaxLength(m_textLimit);
}

bool CUpDownEdit::CurrentNumber(std::int64_t& value) const
{
    const QString text = Text();
    // Eighteen digits always fit in int64_t (at most 999,999,999,999,999,999), so toLongLong
    // cannot overflow here.
    if (text.isEmpty() || text.size() > 18 || !AllDigits(text))
        return false;
    value = text.toLongLong();
    return true;
}

void CUpDownEdit::stepBy(int steps)
{
    std::int64_t value = 0;
    // Example with range 0..99: empty text gives 0, "150" gives 99 without stepping, "50" stepped
    // by +1 gives 51, and "99" stepped by +1 stays 99.
    if (!CurrentNumber(value))
        value = m_min;
    else if (value < m_min || value > m_max)
        value = std::clamp(value, m_min, m_max);
    else
        value = std::clamp<std::int64_t>(value + steps, m_min, m_max);
    lineEdit()->setText(QString::number(value));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled CUpDownEdit::stepEnabled() const
{
    if (!isEnabled() || isReadOnly())
        return StepNone;
    std::int64_t value = 0;
    // Both arrows stay on for a text outside the range or not a number, so one step brings it
    // back.
    if (!CurrentNumber(value) || value < m_min || value > m_max)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (value < m_max)
        e |= StepUpEnabled;
    if (value > m_min)
        e |= StepDownEnabled;
    return e;
}

QValidator::State CUpDownEdit::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // An empty input is also Acceptable, since all_of holds when there are no characters.
    return AllDigits(input) ? QValidator::Acceptable : QValidator::Invalid;
}

QSize CUpDownEdit::sizeHint() const
{
    // Room for the longest text the limit allows.
    ensurePolished();
    // Without a limit, the width fits the digits of the maximum: a maximum of 99 gives room for
    // "99".
    const int chars = m_textLimit > 0 ? m_textLimit : int(QString::number(m_max).size());
    const QFontMetrics fm(font());
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QSize text(fm.horizontalAdvance(QString(chars, u'9')) + 4, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, text, this);
}
