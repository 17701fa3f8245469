#pragma once
// What the database export and import dialogs share: the dialog's icon, the
// export file's path with its Browse button, the password edit with its
// Show/Hide button, the jobs they run behind the wait window, and their
// error boxes.
//
// A job runs through the delayed-operation runner with Cancel allowed; a
// Cancel only asks the job to stop and the runner waits for it, however
// long it takes, so that the database is never left half exchanged. The job
// shares its state with the dialog; the dialog wipes the secrets in it as
// soon as the job has ended.
#include "app/Dialog.h"
#include "app/DelayedOpRunner.h"
#include "app/MenuBarDragger.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "storage/AppSettings.h"
#include "storage/DatabaseExchange.h"

#include <QString>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The result with which either dialog ends after a fatal failure: the
// database could not be put back in use, and the program ends at once.
inline constexpr int kFatalExchangeResult = 0xDEAD;

// The extension of export files, without its dot.
inline constexpr char16_t kExportFileExtension[] = u"plkracsv";

// What the dialogs need of the running program.
struct DatabaseDlgServices {
    // The database, the crypto service and the main window's messages.
    DatabaseExchangeHost host;
    // "Pbkdf2IterExpDb".
    DWORD exportIterations = _APP_SETTINGS().Pbkdf2IterExpDb;
    // The main window saves its persistent state before an import; FALSE
    // when a step failed.
    std::function<BOOL()> savePersistentState;
    // The export, import and reset; null: the program's own. Must outlive
    // every job that a dialog runs.
    IDatabaseExchange* operations = nullptr;

    IDatabaseExchange& Operations() const { return operations ? *operations : DatabaseExchangeOperations(); }
};

// How a job ended.
struct ExchangeJobEnd {
    int runner = -1;     // the runner's result
    bool ended = false;  // the job returned
    int job = -1;        // its result, once it returned
    DWORD error = 0;     // the job's last error; the runner's when the runner failed or the job has not returned

    // The result the dialogs act on. Once the job has returned its result
    // stands, whatever the runner answered: a Cancel pressed after the end
    // makes the runner answer 2, yet the work was done. Otherwise -2 for a
    // cancellation or a job left behind, -1 for any other failure.
    int Result() const;
};

class CDatabaseExchangeDlg : public CDialog {
    Q_OBJECT

public:
    enum : int {
        IDC_DIALOG_ICON = 1162,
        IDC_PASSWORD = 1084,
        IDC_BROWSE = 1095,
        IDC_SHOW_PASSWORD = 1116,
    };
    static constexpr int kPathLimit = 1040;
    static constexpr int kPasswordLimit = 256;
    static constexpr int kDialogIconSize = 48;
    static constexpr DWORD kJobGraceMs = 15000;

    ~CDatabaseExchangeDlg() override;

    // Shows the typed password, or hides it again behind the edit's own echo.
    void OnBnClickedShowPassword();
    bool IsPasswordShown() const { return m_passwordShown; }

    // The file filter of the Browse dialogs.
    static QString ExportFileFilter();

protected:
    explicit CDatabaseExchangeDlg(const DatabaseDlgServices& services, QWidget* parent);

    // The controls both dialogs have; BuildControls of the dialog places them.
    QLabel* CreateIconFrame(int id, QWidget* parent);
    void CreatePathControls(int pathId, QWidget* parent);
    void CreatePasswordControls(QWidget* parent);
    QDialogButtonBox* CreateButtons(const QString& okText);
    // F1 and the dragging of the window, once the controls stand.
    void FinishControls();

    // Limits, the password edit's echo and the Show/Hide text; the dialog
    // icon (logged as dialogIconEvent when missing) and the small system
    // icon (smallIconEvent "w=%d, h=%d") in their frames.
    void InitCommonControls(int dialogIconId, int dialogIconEvent, QLabel* smallFrame, int smallIconId,
                            int smallIconEvent);

    // The save (export) or open (import) dialog; a chosen file goes into the
    // path edit. A failing dialog logs failureEvent "r=%d, fltr=\"%s\"".
    void BrowseForExportFile(bool save, int failureEvent);

    // Runs the work on the runner's worker with the wait text; the dialog
    // is the job's owner.
    ExchangeJobEnd RunJob(int waitTextId, std::function<int(CancelState& cancel)> work);

    // "<caption>\n\n[<path>\n\n]ERROR: (<code>) <text>" in an error box.
    void ShowFailureBox(int captionId, const QString* path, DWORD code);
    // A text of the string array with "#E#" replaced by the support address.
    void ShowFatalBox(int textId);
    void ShowErrorBox(const QString& text);

    // The password as typed, in a buffer of its own (not shared with the edit).
    QString TypedPassword() const;

    const DatabaseDlgServices& Services() const { return m_services; }

    QLabel* m_pathLabel = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_showPassword = nullptr;
    QLabel* m_dialogIcon = nullptr;
    _DPI_SCALE m_dpiScale;

private:
    DatabaseDlgServices m_services;
    CMenuBarDragger m_dragger;
    bool m_passwordShown = false;
    int m_hiddenEchoMode = 0;
};
