#pragma once
// The "Import Database" dialog: replaces the whole history database with the
// one in an export file (optionally password-protected), or resets it to an
// empty database once the user has typed the confirmation phrase. The
// dialog's result tells the main window what happened.
//
// An export file dropped on the dialog fills in its path.
#include "dialogs/DatabaseExchangeDlg.h"

#include <QString>

#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QRadioButton;

// What the caller asks of the dialog; the import writes the chosen mode back.
struct _IMPORT_REQUEST {
    enum : int { ModeBlank = 1, ModeFile = 2 };
    int mode = ModeFile;
    QString path;  // may be empty
};

class CImportDlg : public CDatabaseExchangeDlg {
    Q_OBJECT

public:
    enum : int { kTemplateId = 165, IDI_IMPORT_DIALOG = 164 };
    enum : int {
        IDC_CONFIRMATION = 1106,
        IDC_PATH = 1107,
        IDC_IMPORT_BLANK = 1168,
        IDC_IMPORT_FILE = 1169,
        IDC_EXPORT_LINK = 1170,
        IDC_WARNING_ICON = 1171,
        IDC_CONFIRMATION_HINT = 1172,
    };
    // Results besides IDCANCEL and kFatalExchangeResult.
    enum : int {
        kImportedResult = 0x400,     // a database was imported from a file
        kResetResult = 0x300,        // the database was reset to an empty one
        kExportFirstResult = 4505,   // the user asked to export the database first
    };

    CImportDlg(_IMPORT_REQUEST& request, const DatabaseDlgServices& services, QWidget* parent = nullptr);
    ~CImportDlg() override;

    // Whether the typed text is the confirmation phrase: both are compared
    // without blanks and control characters, without quotes and apostrophes,
    // and regardless of case. An empty phrase matches nothing.
    static bool MatchesConfirmationPhrase(const QString& typed);

    // FALSE while a job runs.
    bool IsDroppingAllowed() const { return m_dropAllowed; }

    void OnBnClickedImportBlank();
    void OnBnClickedImportFile();
    void OnBnClickedBrowse();
    void OnBnClickedImport();
    void OnExportLink();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // 1 blank database, 2 from a file, 0 neither chosen.
    int SelectedMode() const;
    void ApplyMode();
    void ImportBlank();
    void ImportFile();
    // The jobs; their results (0, 1, -1, -2, -3).
    int RunImportJob(const QString& path, QString password);
    int RunResetJob();

    _IMPORT_REQUEST& m_request;
    // The last import's state. Its job shares it; it is wiped when the job ends.
    std::shared_ptr<ImportState> m_state;
    bool m_dropAllowed = true;
    bool m_importWarningAsked = false;

    QRadioButton* m_importBlank = nullptr;
    QRadioButton* m_importFile = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_warningIcon = nullptr;
    QLabel* m_exportLink = nullptr;
};
