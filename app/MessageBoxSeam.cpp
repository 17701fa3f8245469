#include "app/MessageBoxSeam.h"

#include "foundation/EventLog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>

namespace {

MessageBoxSeam::Handler& BoxHandler()
{
    static MessageBoxSeam::Handler handler;
    return handler;
}

MessageBoxSeam::CloseHandler& CloseHandlerRef()
{
    static MessageBoxSeam::CloseHandler handler;
    return handler;
}

// The real boxes open now, innermost last.
QList<QPointer<QMessageBox>>& OpenBoxes()
{
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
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

// The width a window's title bar needs to show the whole of its title: the
// title in the bold face of window titles, beside the window's icon and the
// minimize, maximize and close buttons, each taken as wide as a title-bar
// button of the window's style. Never wider than the screen the window
// opens on.
int TitleBarWidth(const QWidget& window, const QString& title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int button = window.style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, &window);
    const int needed = QFontMetrics(font).horizontalAdvance(title) + 4 * button;
    const QWidget* owner = window.parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? qMin(needed, screen->availableGeometry().width()) : needed;
}

// Qt sizes a box to its text and buttons, and allows its title far less
// room than a title bar in bold takes: the window manager would shorten the
// title of a box with a short text. The button row spans the box from
// margin to margin; its minimum width holds the box as wide as its title
// bar needs whenever Qt sizes the box again (a box rebuilds its layout, but
// keeps its button row).
void MakeRoomForTitle(QMessageBox& box)
{
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!buttons || !box.layout())
        return;
    const QMargins margins = box.layout()->contentsMargins();
    buttons->setMinimumWidth(TitleBarWidth(box, box.windowTitle()) - margins.left() - margins.right());
}

// TRUE on a thread that is not the UI thread (while there is one): a box
// or a beep asked for there runs on the UI thread, and the caller waits.
bool OffUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

int RunQMessageBox(const MessageBoxRequest& r)
{
    const QList<ButtonSpec> buttons = ButtonsFor(r.type);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return buttons.size() == 1 ? IDOK : IDCANCEL;
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(r);
    OpenBoxes().append(box.get());
    box->exec();
    OpenBoxes().removeAll(QPointer<QMessageBox>(box.get()));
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
    MakeRoomForTitle(*box);
    return box;
}

void MessageBoxSeam::SetHandler(Handler handler) { BoxHandler() = std::move(handler); }

void MessageBoxSeam::SetBeepHandler(BeepHandler handler) { BeepHandlerRef() = std::move(handler); }

void MessageBoxSeam::SetCloseHandler(CloseHandler handler) { CloseHandlerRef() = std::move(handler); }

int MessageBoxSeam::CloseBoxesOf(QWidget* owner)
{
    if (const auto& handler = CloseHandlerRef())
        return handler(owner);
    int closed = 0;
    const QList<QPointer<QMessageBox>> boxes = OpenBoxes();
    for (const QPointer<QMessageBox>& box : boxes) {
        if (box && box->parentWidget() == owner && box->isVisible()) {
            box->close();
            ++closed;
        }
    }
    return closed;
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type)
{
    if (OffUiThread()) {
        int answer = IDCANCEL;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { answer = ShowMessageBox(owner, text, caption, type); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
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
    if (OffUiThread()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [type] { MessageBeep(type); },
                                  Qt::BlockingQueuedConnection);
        return;
    }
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
        int answer = m_answers.isEmpty() ? int(IDCANCEL) : m_answers.takeFirst();
        if (m_onBox) {
            const MessageBoxRequest* outer = m_open;
            const bool outerClosed = m_openClosed;
            m_open = &r;
            m_openClosed = false;
            m_onBox(r);
            if (m_openClosed)
                answer = IDCANCEL;
            m_open = outer;
            m_openClosed = outerClosed;
        }
        return answer;
    });
    MessageBoxSeam::SetBeepHandler([this](UINT type) { m_beeps.append(type); });
    MessageBoxSeam::SetCloseHandler([this](QWidget* owner) {
        if (!m_open || m_openClosed || m_open->owner != owner)
            return 0;
        m_openClosed = true;
        ++m_closed;
        return 1;
    });
}

MessageBoxScript::~MessageBoxScript()
{
    MessageBoxSeam::SetHandler({});
    MessageBoxSeam::SetBeepHandler({});
    MessageBoxSeam::SetCloseHandler({});
}
