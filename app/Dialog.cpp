#include "app/Dialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

namespace {
CDialog::ModalLoopHook& Hook()
{
    static CDialog::ModalLoopHook hook;
    return hook;
}

// Dialogs run on the UI thread only.
int g_runningDialogs = 0;

struct RunningDialogCount {
    RunningDialogCount() { ++g_runningDialogs; }
    ~RunningDialogCount() { --g_runningDialogs; }
    RunningDialogCount(const RunningDialogCount&) = delete;
    RunningDialogCount& operator=(const RunningDialogCount&) = delete;
};
} // namespace

CDialog::CDialog(QWidget* parent) : QDialog(parent) {}

CDialog::~CDialog() = default;

void CDialog::SetModalLoopHook(ModalLoopHook hook) { Hook() = std::move(hook); }

int CDialog::RunningDialogs() { return g_runningDialogs; }

void CDialog::CreateControls()
{
    if (m_controlsCreated)
        return;
    m_controlsCreated = true;
    BuildControls();
}

int CDialog::DoModal()
{
    if (m_running)
        return -1;
    m_running = true;
    const RunningDialogCount running;
    m_endedEarly = false;
    CreateControls();
    // The dialog has its laid-out size while it initialises, as a window
    // made from a template has.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    m_initialising = true;
    OnInitDialog();
    m_initialising = false;
    int result = 0;
    if (m_endedEarly) {
        result = m_earlyResult;
        setResult(result);
    } else {
        const ModalLoopHook hook = Hook();
        result = hook ? hook(*this) : RunModalLoop();
    }
    m_running = false;
    return result;
}

int CDialog::RunModalLoop()
{
    // QDialog::exec() would end its loop when the dialog is merely hidden;
    // this loop ends only in done().
    setWindowModality(m_applicationModal ? Qt::ApplicationModal : Qt::NonModal);
    setResult(0);
    show();
    QEventLoop loop;
    QPointer<CDialog> self(this);
    m_loop = &loop;
    m_loopLevel = QThread::currentThread()->loopLevel() + 1;
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    m_loop = nullptr;
    m_loopLevel = 0;
    return result();
}

void CDialog::done(int result)
{
    QDialog::done(result);
    if (m_loop) {
        m_loop->exit(0);
        m_loop = nullptr;
    }
}

void CDialog::closeEvent(QCloseEvent* event)
{
    // QDialog ignores a close of a hidden dialog; the main window hidden
    // under a modal report is closed that way when the report ends.
    if (m_loop && !isVisible()) {
        QPointer<CDialog> self(this);
        reject();
        if (self && m_loop)
            event->ignore();
        else
            event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

void CDialog::EndDialog(int result)
{
    if (m_initialising || (!isVisible() && !m_loop)) {
        m_endedEarly = true;
        m_earlyResult = result;
        setResult(result);
        return;
    }
    done(result);
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::accept() { OnOK(); }

void CDialog::reject() { OnCancel(); }
