#pragma once
// The "Export Database" dialog: writes the whole history database into one
// export file, saved where the user says or e-mailed as an attachment,
// optionally encrypted with a password.
//
// The password is used exactly as typed; only the path is trimmed. A failed
// or cancelled export leaves the file the user named as it was: only a file
// this very attempt put in place is ever deleted.
#include "dialogs/DatabaseExchangeDlg.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;

// What the caller asks of the dialog; OK writes the chosen mode and the
// encrypt flag back.
struct _EXPORT_REQUEST {
    enum : int { ModeEmail = 1, ModeSaveToFile = 2 };
    int mode = ModeSaveToFile;
    QString path;     // empty: the dialog proposes one
    int encrypt = 0;  // 0 or 1
};

class CExportDlg : public CDatabaseExchangeDlg {
    Q_OBJECT

public:
    enum : int { kTemplateId = 162, IDI_EXPORT_DIALOG = 163 };
    enum : int {
        IDC_PATH = 1106,
        IDC_SAVE_TO_FILE = 1163,
        IDC_ENCRYPT = 1164,
        IDC_EMAIL = 1165,
        IDC_INFO_ICON = 1153,
        IDC_WARNING = 1167,
    };

    CExportDlg(_EXPORT_REQUEST& request, const DatabaseDlgServices& services, QWidget* parent = nullptr);
    ~CExportDlg() override;

    // "Pelkora Database Export (YYYY-MM-DD).plkracsv" for today's local date.
    static QString DefaultFileName();

    void OnBnClickedSaveToFile();
    void OnBnClickedEmail();
    void OnBnClickedEncrypt();
    void OnBnClickedBrowse();
    void OnBnClickedExport();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // 1 e-mail, 2 save to a file, 0 neither chosen.
    int SelectedMode() const;
    void ApplyModeAndEncryption();
    // Runs the export job into path; its result (0, -1, -2, -3).
    int RunExportJob(const QString& path, QString password);
    // Sends the exported file; FALSE after the failure was logged and shown.
    BOOL EmailExport(const QString& path);

    _EXPORT_REQUEST& m_request;
    // The last attempt's state. Its job shares it; it is wiped when the job ends.
    std::shared_ptr<ExportState> m_state;

    QRadioButton* m_email = nullptr;
    QRadioButton* m_saveToFile = nullptr;
    QCheckBox* m_encrypt = nullptr;
    QLabel* m_infoIcon = nullptr;
    QLabel* m_warning = nullptr;
};
