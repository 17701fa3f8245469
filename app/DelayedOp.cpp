/*
 * Runs the wait window of a delayed job. BuildControls lays out the controls in dialog units.
 * OnInitDialog registers the window in the shared state so the worker's PostToWindow can queue
 * messages to it. DoModal runs a nested event loop until End. Worker messages are handled on the
 * GUI thread by OnAppMessage. The button, Escape, close button and abort poll lead to Cancel,
 * while the grace timer and the job's end lead to End. End and the exit of DoModal stop both
 * timers and unregister, after which PostToWindow posts nothing.
 */
#include "app/DelayedOp.h"

#include "app/DelayedOpShared.h"
#include "app/DialogUnits.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace {

// The window's template, in dialog units.
constexpr int kWidth = 226;
constexpr int kHeight = 66;

// 0 is left and 1 is right, keeping the vertical part; any other value keeps the current
// alignment. Example: 1 with AlignLeft|AlignVCenter gives AlignRight|AlignVCenter.
Qt::Alignment LineAlignment(int requested, Qt::Alignment current)
{
    const Qt::Alignment vertical = current & Qt::AlignVertical_Mask;
    switch (requested) {
    case 0: return Qt::AlignLeft | vertical;
    case 1: return Qt::AlignRight | vertical;
    default: return current;
    }
}

} // namespace

// Example: "Save && &Exit" becomes "Save & Exit".
QString StripMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            break;
        out += text[i];
    }
    return out;
}

void DelayedOpShared::PostToWindow(UINT message, qintptr wParam, qintptr lParam)
{
    // The lock is held while queueing, so the window cannot unregister between the check and the
    // post. The call itself runs later on the window's thread.
    std::lock_guard<std::mutex> lock(mutex);
    if (CDelayedOp* w = window)
        QMetaObject::invokeMethod(w, [w, message, wParam, lParam] { w->OnAppMessage(message, wParam, lParam); },
                                  Qt::QueuedConnection);
}

CDelayedOp::CDelayedOp(const DelayedOpParams& job, std::shared_ptr<DelayedOpShared> shared, QWidget* parent)
    : CDialog(parent), m_job(job), m_shared(std::move(shared))
{
    // Without a visible owner the window stands on its own, with a taskbar
    // entry. A title and a close button, nothing to minimise or maximise.
    setWindowFlags((parent ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The grace timer fires once; the abort poll repeats until stopped.
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, &CDelayedOp::OnGraceTimeout);
    connect(&m_abortPoll, &QTimer::timeout, this, &CDelayedOp::OnAbortPoll);
}

CDelayedOp::~CDelayedOp() { Unregister(); }

void CDelayedOp::Unregister()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Clears the slot only if it still points at this window.
    if (m_shared->window == this)
        m_shared->window = nullptr;
}

void CDelayedOp::BuildControls()
{
    const DialogUnits du(font());
    // The objectName is the control id in decimal, so the controls can be found by id.
    auto place = [&du](QWidget* w, int id, int x, int y, int cx, int cy) {
        w->setObjectName(QString::number(id));
        w->setGeometry(du.Rect(x, y, cx, cy));
    };
    m_iconFrame = new QLabel(this);
    place(m_iconFrame, IDC_DELAYED_OP_ICON, 7, 7, 20, 20);
    m_line1 = new QLabel(this);
    place(m_line1, IDC_DELAYED_OP_LINE1, 34, 7, 185, 9);
    m_line2 = new QLabel(this);
    place(m_line2, IDC_DELAYED_OP_LINE2, 34, 18, 185, 9);
    for (QLabel* line : {m_line1, m_line2})
        line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_progress = new QProgressBar(this);
    place(m_progress, IDC_DELAYED_OP_PROGRESS, 34, 30, 185, 10);
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    place(m_cancel, IDCANCEL, 169, 46, 50, 14);
    // Enter must not end the window under a running job.
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // 226 by 66 dialog units, converted with the window's font.
    setFixedSize(du.X(kWidth), du.Y(kHeight));
    m_dragger.Attach(this);
}

BOOL CDelayedOp::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // From here on, the worker's messages reach this window.
        m_shared->window = this;
    }

    m_icon = m_job.icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : m_job.icon;
    const QList<QSize> sizes = m_icon.availableSizes();
    // The first size the icon offers, or 32 by 32 when it lists none.
    m_iconSize = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
    m_line1->setAlignment(LineAlignment(m_job.alignLine1, m_line1->alignment()));
    m_line2->setAlignment(LineAlignment(m_job.alignLine2, m_line2->alignment()));

    const QFontMetrics fm(m_cancel->font());
    const QString measured = StripMnemonics(m_cancel->text());
    // The margins are measured from the initial Cancel text: a 75 px button with 35 px of text
    // gives an x margin of 20. SetCancelText keeps these margins.
    m_textMargin = QPoint((m_cancel->width() - fm.horizontalAdvance(measured)) / 2,
                          (m_cancel->height() - fm.height()) / 2);

    m_progress->setRange(0, 100);
    // An out-of-range shared value starts the bar as a marquee.
    ShowProgress(m_shared->progress.load());

    if (m_shared->noCancel.load()) {
        m_cancel->setEnabled(false);
        m_cancel->hide();
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    m_line1->clear();
    m_line2->clear();
    ApplyTexts(DOT_ALL);

    // The abort poll runs only when the job has an abort object.
    if (m_job.abort)
        m_abortPoll.start(kDelayedOpAbortPollMs);
    return TRUE;
}

int CDelayedOp::DoModal()
{
    // -1 when the job is already running or a loop is active.
    if (IsRunning() || m_loop)
        return -1;
    CreateControls();
    OnInitDialog();
    // If End was already called, no window is shown and its code is returned.
    if (m_ended)
        return m_endCode;
    setWindowModality(Qt::ApplicationModal);
    show();
    if (DelayedOpTesting::WindowShown())
        QTimer::singleShot(0, this, [this] {
            if (const auto& hook = DelayedOpTesting::WindowShown())
                hook(*this);
        });
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    m_grace.stop();
    m_abortPoll.stop();
    Unregister();
    hide();
    // A loop that ended without End gives -1.
    return m_ended ? m_endCode : -1;
}

void CDelayedOp::End(int code)
{
    // Only the first End counts; later codes are ignored.
    if (m_ended)
        return;
    m_ended = true;
    m_endCode = code;
    m_grace.stop();
    m_abortPoll.stop();
    Unregister();
    setResult(code);
    if (m_loop)
        m_loop->exit(0);
}

BOOL CDelayedOp::Cancel()
{
    if (m_cancelling)
        return TRUE;
    m_cancelling = true;
    // The stopping text is shown before the cancel request goes out.
    SetCancelText(m_shared->texts.Get().text[DelayedOpText::Stopping]);
    m_cancel->setEnabled(false);
    m_shared->RequestCancel();
    // Without the detach flag the window waits for the job indefinitely.
    if (m_job.flags & DOF_DETACH_AFTER_GRACE)
        m_grace.start(int(m_job.graceMs));
    return TRUE;
}

void CDelayedOp::OnOK() {}

void CDelayedOp::OnCancel()
{
    if (!m_shared->noCancel.load())
        Cancel();
}

// The abort poll starts this timer even without the detach flag, but the timeout then does
// nothing.
void CDelayedOp::OnGraceTimeout()
{
    // The worker is never killed: the window stops waiting for it.
    if (m_job.flags & DOF_DETACH_AFTER_GRACE)
        End(kDelayedOpWorkerLeft);
}

void CDelayedOp::OnAbortPoll()
{
    // Acts once per window: the poll stops after the abort is first seen.
    if (m_abortSeen || !m_job.abort || !m_job.abort->IsSet())
        return;
    m_abortSeen = true;
    m_abortPoll.stop();
    m_grace.start(int(m_job.graceMs));
    OnAppMessage(WM_DELAYED_OP_CANCEL, 0, 0);
}

void CDelayedOp::OnAppMessage(UINT message, qintptr wParam, qintptr lParam)
{
    switch (message) {
    case WM_DELAYED_OP_STATUS:
        // The percentage is read from the shared atomic, not from the message.
        if (wParam)
            ShowProgress(m_shared->progress.load());
        if (lParam)
            ApplyTexts(DWORD(lParam));
        break;
    case WM_DELAYED_OP_END: End(int(wParam)); break;
    case WM_DELAYED_OP_CANCEL: Cancel(); break;
    case WM_DELAYED_OP_CONTROLS:
        if (wParam & 2)
            ApplyTexts(DWORD(lParam));
        if (wParam & 1)
            ApplyCancelAllowed();
        break;
    default: break;
    }
}

void CDelayedOp::ShowProgress(int percent)
{
    // Values outside 0 to 100 switch the bar to a marquee (range 0 to 0). m_marquee avoids
    // repeating setRange. For example, -1 gives a marquee, and 50 then gives 0 to 100 showing 50.
    if (percent < 0 || percent > 100) {
        if (m_marquee != 1) {
            m_progress->setRange(0, 0);
            m_marquee = 1;
        }
        return;
    }
    if (m_marquee != 0) {
        m_progress->setRange(0, 100);
        m_marquee = 0;
    }
    m_progress->setValue(percent);
}

void CDelayedOp::ApplyTexts(DWORD mask)
{
    // One copy of the texts, so every field comes from the same state.
    const DelayedOpText t = m_shared->texts.Get();
    if (mask & DOT_TITLE)
        setWindowTitle(t.text[DelayedOpText::Title]);
    // The Cancel text is applied only before cancelling, and the stopping text only after.
    if ((mask & DOT_CANCEL) && !m_cancelling)
        SetCancelText(t.text[DelayedOpText::CancelButton]);
    if ((mask & DOT_STOPPING) && m_cancelling)
        SetCancelText(t.text[DelayedOpText::Stopping]);
    if (mask & DOT_LINE1)
        m_line1->setText(t.text[DelayedOpText::Line1]);
    if (mask & DOT_LINE2)
        m_line2->setText(t.text[DelayedOpText::Line2]);
}

void CDelayedOp::SetCancelText(const QString& text)
{
    const QFontMetrics fm(m_cancel->font());
    const QString measured = StripMnemonics(text);
    const QRect old = m_cancel->geometry();
    const int width = fm.horizontalAdvance(measured) + 2 * m_textMargin.x();
    const int height = fm.height() + 2 * m_textMargin.y();
    // The right edge is kept: with old right edge 218 and width 60, x becomes 159.
    m_cancel->setGeometry(old.right() + 1 - width, old.top(), width, height);
    m_cancel->setText(text);
}

void CDelayedOp::ApplyCancelAllowed()
{
    const bool allowed = !m_shared->noCancel.load();
    m_cancel->setVisible(allowed);
    // Enabled only while cancelling is allowed and no cancel is under way.
    m_cancel->setEnabled(allowed && !m_cancelling);
}

void CDelayedOp::paintEvent(QPaintEvent* event)
{
    CDialog::paintEvent(event);
    if (!m_iconFrame)
        return;
    QPainter p(this);
    const QRect frame = m_iconFrame->geometry();
    // Fills the frame with the button colour and centres the icon at its chosen size.
    p.fillRect(frame, palette().color(QPalette::Button));
    const QRect target(frame.center().x() - m_iconSize.width() / 2, frame.center().y() - m_iconSize.height() / 2,
                       m_iconSize.width(), m_iconSize.height());
    m_icon.paint(&p, target);
}

void CDelayedOp::keyPressEvent(QKeyEvent* event)
{
    // No help here.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    CDialog::keyPressEvent(event);
}

bool CDelayedOp::event(QEvent* e)
{
    // Accepting the override for F1 stops any shortcut from acting on it.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        e->accept();
        return true;
    }
    return CDialog::event(e);
}

void CDelayedOp::closeEvent(QCloseEvent* event)
{
    // The window closes only with its job; the close button asks for Cancel.
    event->ignore();
    // Only a close from the window system asks for Cancel; programmatic closes are simply ignored.
    if (!m_ended && event->spontaneous())
        OnCancel();
}
