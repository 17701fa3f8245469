#pragma once
// The About box: over the program's logo the product title and the version
// with the kind of installation, a read-only box with the diagnostic text of
// the computer and a button that copies it, and a link to the vendor's
// software page.
#include "app/Dialog.h"
#include "app/MenuBarDragger.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QImage>
#include <QString>

#include <functional>

class QLabel;
class QPaintEvent;
class QPlainTextEdit;

class CAboutDlg : public CDialog {
    Q_OBJECT

public:
    enum : int { kTemplateId = 100 };
    enum : int {
        IDC_TITLE = 1045,
        IDC_VERSION = 1105,
        IDC_SYSTEM_INFO = 1106,
        IDC_COPY = 1116,
        IDC_WEB_LINK = 1173,
    };
    enum : int { IDB_LOGO = 147 };

    // Opens a web address for the owner; FALSE with the last error set when
    // it could not. Without one, links open through OpenUrl.
    using UrlOpener = std::function<BOOL(QWidget* owner, const QString& url)>;
    static void SetUrlOpener(UrlOpener opener);

    // systemInfo: the diagnostic text to show; empty means the computer's
    // (GetSystemInfoText with display details).
    explicit CAboutDlg(QWidget* parent = nullptr, std::function<QString()> systemInfo = {});
    ~CAboutDlg() override;

    // "Version 1.3.17", a tab, " [Desktop]" or " [Windows Store]" (package
    // state 2), and the special-build note when asked.
    static QString VersionText(int packageState, bool specialBuild);
    // The vendor's software page.
    static QString SoftwarePageUrl();

    // The diagnostic text with CR LF line ends, as the clipboard gets it.
    const QString& SystemInfoText() const { return m_text; }

    void OnBnClickedCopy();
    void OnNMClickWebLink();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QString()> m_systemInfo;
    QString m_text;
    QImage m_logo;
    _DPI_SCALE m_dpiScale;
    CMenuBarDragger m_dragger;

    QWidget* m_banner = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QPlainTextEdit* m_description = nullptr;
};
