/*
 * Runs a tabbed dialog over pages it does not own, holding them through QPointer so that a page
 * the caller has deleted reads as null and is skipped. Pages added before BuildControls get their
 * tabs there, and later ones get a tab at once. Before the run, the active page is only recorded
 * in m_startPage, which OnInitDialog checks and applies. After that, tab switches initialise pages
 * as they are first shown, and OK applies only the pages that were initialised. A function-local
 * static holds the open sheet: OpenSettingsSheetScope sets and restores it, and the destructor
 * clears it if it still names this sheet.
 */
#include "dialogs/SettingsSheet.h"

#include "app/ShellServices.h"
#include "dialogs/SettingsPage.h"
#include "foundation/EventLog.h"
#include "foundation/LocalizedStrings.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The static is returned by reference so that the scope class and the destructor can assign
// through it.
CSettingsSheet*& OpenSheet()
{
    static CSettingsSheet* sheet = nullptr;
    return sheet;
}

} // namespace

CSettingsSheet::CSettingsSheet(int captionId, QWidget* parent, int firstPage)
    : CSettingsSheet(gStrings.GetString(captionId), parent, firstPage)
{
}

CSettingsSheet::CSettingsSheet(const QString& caption, QWidget* parent, int firstPage)
    : CDialog(parent), m_startPage(firstPage)
{
    setWindowTitle(caption);
}

CSettingsSheet::~CSettingsSheet()
{
    m_dragger.Detach();
    // The pages belong to the caller.
    for (const QPointer<CSettingsPage>& page : m_pages) {
        if (page)
            page->setParent(nullptr);
    }
    // A sheet destroyed while another sheet is registered leaves that registration alone.
    if (OpenSheet() == this)
        OpenSheet() = nullptr;
}

void CSettingsSheet::AddPage(CSettingsPage* page)
{
    // Null and duplicate pages are ignored, so a page has at most one tab.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->SetSheet(this);
    m_pages.append(page);
    // Before BuildControls m_tabs is null, and BuildControls adds the tabs for pages collected so
    // far.
    if (m_tabs)
        AddTab(page);
}

void CSettingsSheet::AddTab(CSettingsPage* page)
{
    page->CreateControls();
    m_tabs->addTab(page, page->Caption());
    m_dragger.AttachPage(this, page);
}

CSettingsPage* CSettingsSheet::GetPage(int index) const
{
    // An index out of range gives null, and so does a slot whose page was deleted.
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

int CSettingsSheet::GetPageIndex(const CSettingsPage* page) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // A null page never matches, not even a deleted page's null slot.
        if (page && m_pages.at(i) == page)
            return i;
    }
    return -1;
}

CSettingsPage* CSettingsSheet::FindPageByTemplate(int templateId) const
{
    for (const QPointer<CSettingsPage>& page : m_pages) {
        if (page && page->TemplateId() == templateId)
            return page;
    }
    return nullptr;
}

BOOL CSettingsSheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    // Before the tabs exist or the dialog runs, the index is only stored; OnInitDialog applies it.
    if (!m_tabs || !IsRunning()) {
        m_startPage = index;
        return TRUE;
    }
    // The tab is looked up by widget because its index can differ from the page index when deleted
    // pages got no tab.
    m_tabs->setCurrentIndex(m_tabs->indexOf(GetPage(index)));
    return TRUE;
}

BOOL CSettingsSheet::SetActivePage(CSettingsPage* page) { return SetActivePage(GetPageIndex(page)); }

int CSettingsSheet::GetActiveIndex() const
{
    if (!m_tabs || !IsRunning())
        return m_startPage;
    return GetPageIndex(qobject_cast<CSettingsPage*>(m_tabs->currentWidget()));
}

void CSettingsSheet::BuildControls()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("12320"));
    for (const QPointer<CSettingsPage>& page : m_pages) {
        if (page)
            AddTab(page);
    }

    m_buttons = new QDialogButtonBox(this);
    QPushButton* ok = m_buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    QPushButton* cancel = m_buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    // OK and Cancel go through the virtual handlers, so the pages' checks run before the dialog
    // closes.
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);

    AddOnlineManualKey(this);

    m_dragger.Attach(this);
}

BOOL CSettingsSheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A start page that is out of range or deleted falls back to index 0; if that is missing too,
    // no tab is chosen.
    if (!GetPage(m_startPage))
        m_startPage = 0;
    if (CSettingsPage* first = GetPage(m_startPage))
        m_tabs->setCurrentIndex(m_tabs->indexOf(first));
    // Connected after the start tab is set, so that switch does not reach OnPageChanged;
    // UniqueConnection stops a repeated call from connecting twice.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CSettingsSheet::OnPageChanged, Qt::UniqueConnection);
    return TRUE;
}

void CSettingsSheet::OnPageChanged(int index)
{
    // Pages are initialised when first shown, and OnOK uses this to skip pages never opened.
    if (auto* page = qobject_cast<CSettingsPage*>(m_tabs->widget(index)))
        page->EnsureInitialised();
}

bool CSettingsSheet::event(QEvent* event)
{
    const bool handled = CDialog::event(event);
    // The layout has taken the new sizes of the controls by now.
    if (event->type() == QEvent::LayoutRequest)
        FitHeightToWidth();
    return handled;
}

void CSettingsSheet::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    FitHeightToWidth();
}

void CSettingsSheet::FitHeightToWidth()
{
    // A window's minimum height leaves out how much higher its wrapped texts
    // grow when it is narrower than they like (only its first size counts
    // them), so the sheet holds its minimum height itself: the pages' height
    // at its width, never below the layout's own minimum.
    QLayout* sheetLayout = layout();
    if (!sheetLayout)
        return;
    int needed = sheetLayout->totalMinimumSize().height();
    if (sheetLayout->hasHeightForWidth())
        needed = std::max(needed, sheetLayout->totalHeightForWidth(width()));
    if (needed != minimumHeight())
        setMinimumHeight(needed);
}

void CSettingsSheet::OnOK()
{
    QList<CSettingsPage*> shown;
    for (const QPointer<CSettingsPage>& page : m_pages) {
        if (page && page->IsInitialised())
            shown.append(page);
    }
    // Pages are checked in page order. The first refusal stops the OK, no page's OnOK runs, and
    // the dialog stays open. Only when every page accepts does each one write, and then the dialog
    // closes.
    for (CSettingsPage* page : shown) {
        if (!page->OnApply()) {
            // The page showed itself already; this holds when it could not.
            SetActivePage(page);
            return;
        }
    }
    for (CSettingsPage* page : shown)
        page->OnOK();
    CDialog::OnOK();
}

// The previous sheet is restored on destruction, so nested scopes unwind in order.
OpenSettingsSheetScope::OpenSettingsSheetScope(CSettingsSheet* sheet) : m_previous(OpenSheet()) { OpenSheet() = sheet; }

OpenSettingsSheetScope::~OpenSettingsSheetScope() { OpenSheet() = m_previous; }

CSettingsSheet* GetOpenSettingsSheet() { return OpenSheet(); }

BOOL ActivateSettingsPage(int pageTemplateId)
{
    CSettingsSheet* sheet = OpenSheet();
    if (!sheet) {
        gEventLog.LogId(654);
        return FALSE;
    }
    CSettingsPage* page = sheet->FindPageByTemplate(pageTemplateId);
    // A template id that no page has gives FALSE.
    return page ? sheet->SetActivePage(page) : FALSE;
}
