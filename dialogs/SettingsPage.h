#pragma once
// A page of the settings sheet (CSettingsSheet). The sheet builds every
// page's controls when it builds itself, so that it is laid out for its
// largest page; a page is initialised (OnInitDialog, its controls filled
// from the settings) when it is first shown. Only a page that was shown
// takes part in OK: a page never shown checks and writes nothing.
//
// OK runs in two rounds: the checks of every shown page (OnApply), in page
// order, then, only when all passed, the writes (OnOK). A page whose checks
// refuse has made itself the active page, focused the control at fault and
// told the user; nothing is written then.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

class CCountryCurrency;
class CHistoryDb;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class CSettingsSheet;
class SettingsStore;
struct _APP_SETTINGS;

// What the pages edit and where they write it. The application owns all of
// it; it outlives the sheet.
struct EditedSettings {
    _APP_SETTINGS* opts = nullptr;                  // the live settings record
    QList<_COL_ID_WIDTH>* pettyCashCols = nullptr;  // the petty-cash list's columns
    SettingsStore* profile = nullptr;               // the "Settings" values
    CHistoryDb* db = nullptr;                       // the history database
    CCountryCurrency* currency = nullptr;           // the current currency; null: the user's country
};

class CSettingsPage : public QWidget {
    Q_OBJECT

public:
    CSettingsPage(int templateId, const QString& caption, const EditedSettings& target, QWidget* parent = nullptr);
    ~CSettingsPage() override;

    int TemplateId() const { return m_templateId; }
    const QString& Caption() const { return m_caption; }

    // Builds the controls unless that was done already.
    void CreateControls();
    // Initialises the page unless that was done already; the sheet calls it
    // when it shows the page.
    void EnsureInitialised();
    BOOL IsInitialised() const { return m_initialised; }

    // The checks of OK. FALSE refuses (see the file comment).
    virtual BOOL OnApply() { return TRUE; }
    // The writes of OK; they run only after every shown page's checks passed.
    virtual void OnOK() {}

    CSettingsSheet* Sheet() const { return m_sheet; }
    void SetSheet(CSettingsSheet* sheet) { m_sheet = sheet; }

    // The page's control with the id (its objectName), or null.
    template <typename T = QWidget>
    T* Control(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

    // The number of a text made of decimal digits only; FALSE for an empty
    // text, any other character, or a number beyond 64 bits.
    static BOOL ReadDigitsOnly(const QString& text, std::uint64_t& value);

protected:
    virtual void BuildControls() = 0;
    // Fills the controls. The result follows the dialog convention: FALSE
    // when the page has set the focus itself.
    virtual BOOL OnInitDialog() { return TRUE; }

    // A refusal of the checks: makes this page active, focuses the control
    // (when given) and shows the text; FALSE.
    BOOL Refuse(QWidget* control, const QString& text, UINT type);

    // Controls of the page, named by their ids. A label's mnemonic focuses its buddy.
    QCheckBox* MakeCheck(int id, const QString& text);
    QComboBox* MakeCombo(int id, bool editable);
    QPushButton* MakeButton(int id, const QString& text);
    QLabel* MakeLabel(const QString& text, QWidget* buddy, int id = -1);
    // "&Reset to Defaults" (1018) at the bottom right of the page's layout.
    QPushButton* AddResetToDefaults(QBoxLayout* page);
    // A combo box's item data (Qt::UserRole) of the selected row, else fallback.
    static DWORD SelectedData(const QComboBox* combo, DWORD fallback);

    void showEvent(QShowEvent* event) override;

    EditedSettings m_target;

private:
    int m_templateId;
    QString m_caption;
    CSettingsSheet* m_sheet = nullptr;
    bool m_controlsCreated = false;
    BOOL m_initialised = FALSE;
};

// A note or hint drawn in the colour of the 3-D dark shadow, as the dialogs'
// dimmed texts are.
void SetNoteColour(QWidget* note);

// The list's selection stays visible while another control has the focus.
void KeepSelectionVisible(QWidget* list);
