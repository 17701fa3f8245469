#pragma once
// The settings sheet: one tab per page, OK and Cancel. The sheet does not
// own its pages; they must outlive its run (the caller keeps both, the
// sheet first). See CSettingsPage for how OK checks and writes the pages.
//
// F1 opens the online manual; the whole sheet can be dragged by the empty
// spots of any page.
#include "app/Dialog.h"
#include "app/MenuBarDragger.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QPointer>
#include <QString>

class CSettingsPage;
class QDialogButtonBox;
class QTabWidget;

class CSettingsSheet : public CDialog {
    Q_OBJECT

public:
    // captionId: an entry of the localized string array. firstPage: the
    // index of the page shown first.
    CSettingsSheet(int captionId, QWidget* parent, int firstPage = 0);
    CSettingsSheet(const QString& caption, QWidget* parent, int firstPage = 0);
    ~CSettingsSheet() override;

    void AddPage(CSettingsPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CSettingsPage* GetPage(int index) const;
    // -1 when the page is not one of the sheet's.
    int GetPageIndex(const CSettingsPage* page) const;
    CSettingsPage* FindPageByTemplate(int templateId) const;

    // Before the run: the page shown first. While running: shows the page.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CSettingsPage* page);
    int GetActiveIndex() const;
    CSettingsPage* GetActivePage() const { return GetPage(GetActiveIndex()); }

    CMenuBarDragger& Dragger() { return m_dragger; }

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    // Checks every shown page, then writes them all (see CSettingsPage).
    void OnOK() override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page's controls and its tab, which also drags the sheet.
    void AddTab(CSettingsPage* page);
    void OnPageChanged(int index);
    // Keeps the sheet at least as high as its pages need at its width.
    void FitHeightToWidth();

    CMenuBarDragger m_dragger;
    int m_startPage = 0;
    QList<QPointer<CSettingsPage>> m_pages;
    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

// Makes a sheet the program's open settings sheet for the scope's lifetime.
class OpenSettingsSheetScope {
public:
    explicit OpenSettingsSheetScope(CSettingsSheet* sheet);
    ~OpenSettingsSheetScope();
    OpenSettingsSheetScope(const OpenSettingsSheetScope&) = delete;
    OpenSettingsSheetScope& operator=(const OpenSettingsSheetScope&) = delete;

private:
    CSettingsSheet* m_previous;
};

// The open settings sheet; null when none.
CSettingsSheet* GetOpenSettingsSheet();

// Makes the page of the open sheet whose template id is given the active
// page; TRUE when found. Without an open sheet: event 654 and FALSE.
BOOL ActivateSettingsPage(int pageTemplateId);
