// The main window's painting, its timers with the Counted-By highlight, and
// its private messages.
#include "mainwnd/PelkoraDlg.h"

#include "app/PelkoraApp.h"
#include "mainwnd/MainWndIds.h"

#include <QComboBox>
#include <QMoveEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QThread>
#include <QTimer>

namespace {

// The background of the Counted-By combo while it is highlighted.
const QColor kHighlightColour(255, 192, 192);
constexpr int kBlinkIntervalMs = 70;
// Ticks after the one that starts a blink.
constexpr int kBlinkTicks = 8;
constexpr int kLogoWidth = 246;
constexpr int kLogoHeight = 131;

} // namespace

void CPelkoraDlg::paintEvent(QPaintEvent* event)
{
    CDialog::paintEvent(event);
    // The logo fills the place the petty-cash list leaves while it is collapsed.
    const QWidget* frame = Control(IDC_LOGO_FRAME);
    if (m_pettyListExpanded || m_logo.isNull() || !frame)
        return;
    QSize size(qRound(kLogoWidth * m_dpiScale.x), qRound(kLogoHeight * m_dpiScale.y));
    // In a small font the frame is smaller than the logo: the logo is shrunk
    // to fit rather than drawn over its neighbours.
    if (size.width() > frame->width() || size.height() > frame->height())
        size = size.scaled(frame->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(frame->geometry().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(target, palette().color(QPalette::Window));
    painter.drawPixmap(target, m_logo);
}

void CPelkoraDlg::resizeEvent(QResizeEvent* event)
{
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_menuBarHeight);
    CDialog::resizeEvent(event);
}

void CPelkoraDlg::moveEvent(QMoveEvent* event)
{
    CDialog::moveEvent(event);
    // The window manager reports the frame it draws with a move of the window.
    CentreWithRealFrame();
}

void CPelkoraDlg::OnTimer(int id)
{
    if (id == IDT_COUNTED_BY_BLINK)
        OnCountedByBlinkTick();
}

void CPelkoraDlg::StartCountedByBlink(int mode)
{
    if (m_blinkActive)
        return;
    if (!m_blinkTimer) {
        m_blinkTimer = new QTimer(this);
        m_blinkTimer->setObjectName(QString::number(IDT_COUNTED_BY_BLINK));
        m_blinkTimer->setInterval(kBlinkIntervalMs);
        connect(m_blinkTimer, &QTimer::timeout, this, [this] { OnTimer(IDT_COUNTED_BY_BLINK); });
    }
    m_blinkActive = true;
    m_blinkMode = mode;
    m_blinkTicks = kBlinkTicks;
    m_blinkTimer->start();
}

void CPelkoraDlg::StopCountedByBlink()
{
    if (m_blinkTimer)
        m_blinkTimer->stop();
    m_blinkActive = false;
    if (m_countedByHighlight)
        SetCountedByHighlight(false);
}

void CPelkoraDlg::OnCountedByBlinkTick()
{
    if (!m_blinkActive)
        return;
    SetCountedByHighlight(!m_countedByHighlight);
    if (--m_blinkTicks < 0) {
        StopCountedByBlink();
        // A reminder that allows going on finishes the count without a name.
        if (m_blinkMode != 2)
            DoDone(FALSE);
    }
}

void CPelkoraDlg::SetCountedByHighlight(bool on)
{
    m_countedByHighlight = on;
    if (!m_countedBy)
        return;
    // The combo and its edit share the highlight.
    QPalette p = m_countedBy->palette();
    p.setColor(QPalette::Base, on ? kHighlightColour : palette().color(QPalette::Base));
    m_countedBy->setPalette(p);
    m_countedBy->repaint();
}

void CPelkoraDlg::PostAppMessage(UINT message, qintptr wParam, qintptr lParam, const QVariant& data)
{
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam, data] { OnAppMessage(message, wParam, lParam, data); },
        Qt::QueuedConnection);
}

qintptr CPelkoraDlg::SendAppMessage(UINT message, qintptr wParam, qintptr lParam, const QVariant& data)
{
    if (QThread::currentThread() == thread())
        return OnAppMessage(message, wParam, lParam, data);
    qintptr answer = 0;
    QMetaObject::invokeMethod(
        this, [this, &answer, message, wParam, lParam, data] { answer = OnAppMessage(message, wParam, lParam, data); },
        Qt::BlockingQueuedConnection);
    return answer;
}

qintptr CPelkoraDlg::OnAppMessage(UINT message, qintptr wParam, qintptr lParam, const QVariant& data)
{
    switch (message) {
    case WM_APP_PETTY_END_EDIT:
    case WM_APP_PETTY_BEGIN_EDIT:
    case WM_APP_PETTY_NEXT_CELL:
    case WM_APP_PETTY_COLUMNS_MOVED:
        return OnPettyCashMessage(message, wParam, lParam, data);
    case WM_APP_REOPEN_DATABASE:
        // An import or a reset replaced the database file.
        return m_app.LoadPersistentData(wParam ? TRUE : FALSE, lParam ? TRUE : FALSE) ? kReopenDatabaseDone : 0;
    case WM_APP_RELOAD_PERSISTENT_DATA:
        OnReloadPersistentData();
        return 0;
    case WM_APP_IMPORT_DROPPED_FILE:
        OnImportDroppedFile(data.toString());
        return 0;
    default:
        // A message whose handler the window does not have is dropped.
        return 0;
    }
}
