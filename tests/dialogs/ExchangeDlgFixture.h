#pragma once
// The export and import dialogs over scripted exports, imports and resets:
// each operation runs a function of the test on the runner's worker, and
// keeps the state it was given, which the dialog keeps alive after its job.
#include "app/DelayedOpShared.h"
#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/MessageBoxSeam.h"
#include "common/ModalLoopStandIn.h"
#include "dialogs/DatabaseExchangeDlg.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

class ScriptedExchange : public IDatabaseExchange {
public:
    std::function<int(const QString&, ExportState&)> onExport = [](const QString&, ExportState&) { return 0; };
    std::function<int(const QString&, ImportState&)> onImport = [](const QString&, ImportState&) { return 0; };
    std::function<int(ResetState&)> onReset = [](ResetState&) { return 0; };

    int Export(const QString& path, ExportState& state) override
    {
        ++calls;
        lastPath = path;
        lastPassword = state.password;
        lastExport = &state;
        return onExport(path, state);
    }
    int Import(const QString& path, ImportState& state) override
    {
        ++calls;
        lastPath = path;
        lastPassword = state.password;
        lastImport = &state;
        return onImport(path, state);
    }
    int Reset(ResetState& state) override
    {
        ++calls;
        return onReset(state);
    }

    int calls = 0;
    QString lastPath;
    QString lastPassword;
    ExportState* lastExport = nullptr;
    ImportState* lastImport = nullptr;
};

// Fills the state's secrets as a real operation would, so that a test can
// see them wiped.
template <typename State>
void FillSecrets(State& state)
{
    std::fill(std::begin(state.key.key), std::end(state.key.key), std::uint8_t(0xAB));
    state.key.keyLen = 32;
    state.buffers.AllocateIn();
    state.buffers.AllocateOut();
    state.buffers.In()[0] = 0xCD;
}

template <typename State>
bool SecretsWiped(const State& state)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&state.key);
    return std::all_of(bytes, bytes + sizeof state.key, [](std::uint8_t b) { return b == 0; }) &&
           !state.buffers.In() && !state.buffers.Out() && state.password.isEmpty();
}

class ExchangeDlgFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_services.operations = &m_ops;
    }
    void TearDown() override
    {
        CDialog::SetModalLoopHook({});
        DelayedOpTesting::SetRunnerHook({});
    }

    // Jobs run on this thread, with the cancel flag as given, and the runner
    // answers runnerResult once the job has returned.
    static void RunJobsHere(int runnerResult, int cancelFlag)
    {
        DelayedOpTesting::SetRunnerHook([=](DelayedOpParams& job, int* result) {
            CancelState cancel;
            cancel.cancelFlag = std::make_shared<std::atomic<int>>(cancelFlag);
            StatusLink status(std::make_shared<DelayedOpShared>());
            *result = job.callback(cancel, status, nullptr, 0, 0, 0);
            return runnerResult;
        });
    }

    // Runs the dialog; act works it while it is shown, then it is cancelled
    // unless it ended. The dialog's result.
    template <typename Dlg>
    int Run(Dlg& dlg, const std::function<void(Dlg&)>& act)
    {
        return RunWithModalLoopStandIn(dlg, act);
    }

    template <typename T = QWidget>
    static T* Ctl(QWidget& dlg, int id)
    {
        return dlg.findChild<T*>(QString::number(id));
    }
    static void SetText(QWidget& dlg, int id, const QString& text) { Ctl<QLineEdit>(dlg, id)->setText(text); }
    static void ClickOk(QWidget& dlg) { Ctl<QPushButton>(dlg, IDOK)->click(); }
    static bool HasFocus(QWidget& dlg, int id) { return dlg.focusWidget() == Ctl(dlg, id); }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    ScriptedExchange m_ops;
    DatabaseDlgServices m_services;
};
