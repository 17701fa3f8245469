#include "app/MessageBoxSeam.h"

#include "foundation/EventLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageBoxSeam::Handler& BoxHandler()
{
    static MessageBoxSeam::Handler handler;
    return handler;
}

MessageBoxSeam::BeepHandler& BeepHandlerRef()
{
    static MessageBoxSeam::BeepHandler handler;
    return handler;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

QList<ButtonSpec> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int RunQMessageBox(const MessageBoxRequest& r)
{
    const QList<ButtonSpec> buttons = ButtonsFor(r.type);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return buttons.size() == 1 ? IDOK : IDCANCEL;
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(r);
    box->exec();
    const QMessageBox::StandardButton pressed = box->standardButton(box->clickedButton());
    for (const ButtonSpec& b : buttons) {
        if (b.button == pressed)
            return b.result;
    }
    // Closed without a button: Cancel where there is one, else the only or last button.
    for (const ButtonSpec& b : buttons) {
        if (b.result == IDCANCEL)
            return IDCANCEL;
    }
    return buttons.size() == 1 ? buttons.first().result : IDNO;
}

} // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const MessageBoxRequest& r)
{
    const QList<ButtonSpec> buttons = ButtonsFor(r.type);
    auto box = std::make_unique<QMessageBox>(IconFor(r.type), r.caption, r.text, QMessageBox::NoButton, r.owner);
    QMessageBox::StandardButtons set;
    for (const ButtonSpec& b : buttons)
        set |= b.button;
    box->setStandardButtons(set);
    const int defIndex = int((r.type & MB_DEFMASK) >> 8);
    box->setDefaultButton(buttons.value(defIndex < buttons.size() ? defIndex : 0).button);
    return box;
}

void MessageBoxSeam::SetHandler(Handler handler) { BoxHandler() = std::move(handler); }

void MessageBoxSeam::SetBeepHandler(BeepHandler handler) { BeepHandlerRef() = std::move(handler); }

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type)
{
    MessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption.isEmpty() ? QString::fromUtf16(kEventSourceTitle) : caption;
    r.type = type;
    if (const auto& handler = BoxHandler())
        return handler(r);
    return RunQMessageBox(r);
}

void MessageBeep(UINT type)
{
    if (const auto& handler = BeepHandlerRef()) {
        handler(type);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

MessageBoxScript::MessageBoxScript()
{
    MessageBoxSeam::SetHandler([this](const MessageBoxRequest& r) {
        m_boxes.append(r);
        return m_answers.isEmpty() ? int(IDCANCEL) : m_answers.takeFirst();
    });
    MessageBoxSeam::SetBeepHandler([this](UINT type) { m_beeps.append(type); });
}

MessageBoxScript::~MessageBoxScript()
{
    MessageBoxSeam::SetHandler({});
    MessageBoxSeam::SetBeepHandler({});
}
