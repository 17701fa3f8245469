// The main window's initialisation, its place on the screen across runs, the
// fit test that has it built again in a smaller font, and its clean-up.
#include "mainwnd/PelkoraDlg.h"

#include "app/DisplayMonitors.h"
#include "app/DpiScale.h"
#include "app/ImageResources.h"
#include "app/PelkoraApp.h"
#include "app/ProgramMainWindow.h"
#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"
#include "storage/CountryCurrencyDb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kAppIconId = 128;
constexpr int kLogoIconId = 129;
// The main window is built again smaller at most this many times.
constexpr int kMaxRescaleAttempts = 8;
constexpr int kCountedByTextLimit = 256;

const QString kMidPointX = QStringLiteral("AppWndMdPtX");
const QString kMidPointY = QStringLiteral("AppWndMdPtY");

} // namespace

BOOL CPelkoraDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_created = TRUE;
    m_uiThreadId = QThread::currentThreadId();
    GetDpiScale(m_dpiScale, this);
    m_appIcon = QIcon(LoadIconForDpi(kAppIconId, 48, 48, FALSE, kProgramIconModule));
    if (!m_appIcon.isNull())
        setWindowIcon(m_appIcon);

    const int restored = RestoreWindowMidPoint();
    if (restored != 1) {
        if (restored < 0)
            gEventLog.Log(965, "r=%d", restored);
        const int placed = PlaceOnStartupMonitor();
        if (placed < 0)
            gEventLog.Log(531, "r=%d", placed);
    }

    if (EndWhenTooLarge())
        return FALSE;
    CreateTemplateControls();

    SetProgramMainWindow(this);
    m_initialised = TRUE;
    SetTitleNote(m_titleNote);

    // From here on the keyboard rules and the accelerator tables are in force.
    QCoreApplication::instance()->installEventFilter(this);
    setAcceptDrops(true);
    m_totalsEnabled = FALSE;

    if (!BuildCountryMenu())
        gEventLog.LogId(532);
    RemoveUninstallMenuItem();

    const _APP_SETTINGS& opts = m_app.Settings().opts;
    if (!m_countedByUsers.LoadUsers(m_app.Db()))
        gEventLog.LogId(315);
    const int digitLimit = int(opts.LimitCountDigits);
    if (!m_pettyCash.LoadPettyCash(m_app.Db(), digitLimit, &GetCountryCurrencyFormat))
        gEventLog.Log(316, "lmt=%d", digitLimit);

    if (!RecordControlAnchors())
        gEventLog.LogId(536);
    if (!CreateDenominationRows())
        gEventLog.LogId(537);
    SetPettyCashListExpanded(opts.ExpandPettyCashLst ? 1 : 0);
    if (!ApplyMenuStates())
        gEventLog.LogId(538);
    // The rows decide the window's final size, which can exceed the
    // template's: a window that outgrew its screen is built again smaller
    // rather than shown cut off.
    if (EndWhenTooLarge())
        return FALSE;

    CreateAccessibility();
    InitPettyCashList();

    if (m_pettyList) {
        m_pettyList->header()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pettyList->header(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { OnPettyHeaderContextMenu(pos); });
    }

    m_logo = LoadIconForDpi(kLogoIconId, 246, 131, FALSE, kProgramIconModule);
    QLineEdit* countedByEdit = m_countedBy ? m_countedBy->lineEdit() : nullptr;
    if (countedByEdit) {
        countedByEdit->setMaxLength(kCountedByTextLimit);
        if (countedByEdit->objectName().isEmpty())
            countedByEdit->setObjectName(QString::number(IDC_COUNTED_BY_EDIT));
        m_countedByEditId = countedByEdit->objectName().toInt();
    } else {
        gEventLog.LogId(543);
    }

    SetEditTextUntruncated(m_cashDrawer, m_app.Currency().GetFormatter().FormatAmount(
                                             m_app.PersistentData().drwAmt,
                                             CAmountFormatter::FA_NO_SYMBOL | CAmountFormatter::FA_ROUND_TO_DIGITS));
    InitDoneFlow();

    if (!ApplyPettyColumnOrder())
        gEventLog.LogId(544);
    FillCountedByCombo(opts.RememberCntdBy ? TRUE : FALSE);

    m_totalsEnabled = TRUE;
    RecalcTotals(TRUE, nullptr);
    UpdatePettySelectionUi();

    // A rebuild keeps the window fitted as start-up did, unless start-up was
    // told to show it whatever its size.
    m_fitOnRebuild = m_rescale && (m_rescale->attempt < kMaxRescaleAttempts ||
                                   font().pointSize() <= CPelkoraApp::kMinMainWindowPointSize);

    FocusFirstCountEdit();
    return FALSE;
}

int CPelkoraDlg::DoModal()
{
    const int result = CDialog::DoModal();
    // A modal loop that ended has closed the window. (A test's loop may
    // return with the window still open; it is torn down when it goes.)
    if (m_created && !m_destroyed && !isVisible())
        OnDestroy();
    return result;
}

void CPelkoraDlg::OnDestroy()
{
    m_destroyed = TRUE;
    StopCountedByBlink();
    DetachPettyCashList();
    QCoreApplication::instance()->removeEventFilter(this);

    // Only the window that was shown has a place worth keeping: one ended for
    // another round of the start-up loop was never on the screen.
    const bool shown = m_initialised && result() != kRescaleDialogResult;
    if (shown && !SaveWindowMidPoint())
        gEventLog.LogId(964);

    m_accNames.ClearAll();
    RemoveListViewAccNameServer(m_accPettyList);
    for (AccessibilityCtrl::CAccPropServer_Ctrl*& server : m_accValue)
        RemoveCtrlAccValueServer(server);

    // A window ended for another round of the start-up loop leaves the rows
    // for the next window.
    m_app.Currency().DestroyDenominationRows(shown ? TRUE : FALSE);
    if (ProgramMainWindow() == this)
        SetProgramMainWindow(nullptr);
}

void CPelkoraDlg::SetTitleNote(const QString& note)
{
    m_titleNote = note;
    const QString title = QString::fromUtf16(kEventSourceTitle);
    setWindowTitle(note.isEmpty() ? title : title + QStringLiteral(" - [") + note + QStringLiteral("]"));
}

QSize CPelkoraDlg::GuessedFrameExtra() const
{
    // The window system adds at least a title bar, and a border around it
    // all (the frame of a window inside a window stands in for its width).
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    return QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2 * border);
}

bool CPelkoraDlg::IsFramed() const { return frameGeometry().size() != size(); }

QSize CPelkoraDlg::FrameExtra() const
{
    return IsFramed() ? frameGeometry().size() - size() : GuessedFrameExtra();
}

QSize CPelkoraDlg::FitFrameExtra() const
{
    // Until the window manager has framed the window its frame is guessed;
    // a rebuild judges the window by the same guess, so that it never
    // chooses a larger font than a fresh start would.
    return GuessedFrameExtra().expandedTo(frameGeometry().size() - size());
}

QSize CPelkoraDlg::FrameSize() const { return size() + FrameExtra(); }

QRect CPelkoraDlg::FrameRect() const { return QRect(pos(), FrameSize()); }

void CPelkoraDlg::CentreInWorkArea(const QRect& work)
{
    const QSize frame = FrameSize();
    m_keptCentre.CentredIn(work, pos());
    // A window larger than the work area keeps its title bar on the screen.
    const QPoint topLeft = KeepInsideWorkArea(work, m_keptCentre.Place(FrameRect(), frame), frame);
    move(topLeft);
    m_keptCentre.Placed(QRect(topLeft, frame));
}

void CPelkoraDlg::CentreWithRealFrame()
{
    if (m_centredWithRealFrame || !m_initialised || !IsFramed())
        return;
    m_centredWithRealFrame = true;
    const QRect frame = FrameRect();
    MoveAroundKeptCentre(frame, frame.size());
}

BOOL CPelkoraDlg::SaveWindowMidPoint()
{
    const QRect frame = FrameRect();
    const int x = frame.x() + frame.width() / 2;
    const int y = frame.y() + frame.height() / 2;
    // Negative coordinates (a monitor left of or above the primary one) are
    // kept as their 32-bit pattern.
    const BOOL okX = m_app.Profile().WriteDword(kMidPointX, DWORD(std::uint32_t(std::int32_t(x))));
    const BOOL okY = m_app.Profile().WriteDword(kMidPointY, DWORD(std::uint32_t(std::int32_t(y))));
    return okX && okY ? TRUE : FALSE;
}

int CPelkoraDlg::RestoreWindowMidPoint()
{
    const SettingsStore& profile = m_app.Profile();
    if (!profile.Exists(kMidPointX))
        return 0;
    DWORD x = 0;
    DWORD y = 0;
    if (!profile.ReadDword(kMidPointX, x) || !profile.ReadDword(kMidPointY, y))
        return -1;
    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    const int m = MonitorFromPoint(monitors, QPoint(int(std::int32_t(x)), int(std::int32_t(y))));
    if (m < 0 || monitors[m].rcWork.isEmpty())
        return -1;
    CentreInWorkArea(monitors[m].rcWork);
    return 1;
}

int CPelkoraDlg::PlaceOnStartupMonitor()
{
    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    if (monitors.isEmpty())
        return 0;
    // A program started from the desktop opens where the user is working:
    // on the monitor under the mouse pointer.
    const QPoint pointer = QCursor::pos();
    int m = -1;
    for (qsizetype i = 0; i < monitors.size() && m < 0; ++i) {
        if (monitors[i].rcMonitor.contains(pointer))
            m = int(i);
    }
    if (m < 0)
        m = PrimaryMonitor(monitors);
    if (monitors[m].rcWork.isEmpty()) {
        gEventLog.Log(674, "r=%d", -1);
        return -1;
    }
    CentreInWorkArea(monitors[m].rcWork);
    return 1;
}

BOOL CPelkoraDlg::GetWindowAndWorkAreaSize(QSize& window, QSize& workArea) const
{
    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    const int m = MonitorFromRect(monitors, FrameRect());
    if (m < 0)
        return FALSE;
    window = FrameSize();
    workArea = monitors[m].rcWork.size();
    return TRUE;
}

BOOL CPelkoraDlg::GetMonitorsInfo(QList<MONITOR_DBG_INFO>& monitors) const
{
    monitors = GetDisplayMonitors();
    const int m = MonitorFromRect(monitors, FrameRect());
    for (qsizetype i = 0; i < monitors.size(); ++i)
        monitors[i].holdsAppWindow = i == m;
    return monitors.isEmpty() ? FALSE : TRUE;
}

BOOL CPelkoraDlg::EndWhenTooLarge()
{
    if (!m_rescale || m_rescale->attempt >= kMaxRescaleAttempts)
        return FALSE;
    QSize window;
    QSize screen;
    if (!GetWindowAndWorkAreaSize(window, screen)) {
        gEventLog.LogId(545);
        return FALSE;
    }
    window = size() + FitFrameExtra();
    if (window.width() <= screen.width() && window.height() <= screen.height())
        return FALSE;
    gEventLog.LogInfo("[1049] Rescaling main wnd: attempt=%d, szMainWnd={%d, %d}, szScr={%d, %d}", m_rescale->attempt,
                      window.width(), window.height(), screen.width(), screen.height());
    ++m_rescale->attempt;
    EndDialog(kRescaleDialogResult);
    return TRUE;
}

void CPelkoraDlg::CreateAccessibility()
{
    static const struct {
        int id;
        int text;
    } kNames[] = {
        {IDC_ADD_PETTY_CASH, IDS_ACC_ADD_PETTY_CASH_ITEM},
        {IDC_REMOVE_PETTY_CASH, IDS_ACC_REMOVE_PETTY_CASH_ITEMS},
        {IDC_ADD_USER, IDS_ACC_ADD_COUNTED_BY},
        {IDC_REMOVE_USER, IDS_ACC_REMOVE_COUNTED_BY},
        {IDC_CASH_DRAWER_AMT, IDS_ACC_CASH_DRAWER_AMOUNT},
    };
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        if (!m_accNames.SetAccessibleName(this, kNames[i].id, gStrings.GetString(kNames[i].text)))
            gEventLog.Log(539, "i=%d, ctrl=%d, val=0x%x", i, kNames[i].id, GetLastError());
    }

    m_accPettyList = CreateListViewAccNameServer(m_pettyList, &CPelkoraDlg::PettyListAccName, this);
    if (!m_accPettyList)
        gEventLog.LogId(540);

    const int valueIds[] = {IDC_CASH_DRAWER_AMT, IDC_TOTAL_COUNTED, IDC_PETTY_CASH_TOTAL, IDC_DIFFERENCE};
    bool missing = false;
    for (int k = 0; k < 4; ++k) {
        m_accValue[k] = CreateCtrlAccValueServer(Control(valueIds[k]), &CPelkoraDlg::AmountFieldAccValue, this);
        missing = missing || !m_accValue[k];
    }
    if (missing)
        gEventLog.Log(541, "p1=0x%p, p2=0x%p, p3=0x%p, p4=0x%p", static_cast<const void*>(m_accValue[0]),
                      static_cast<const void*>(m_accValue[1]), static_cast<const void*>(m_accValue[2]),
                      static_cast<const void*>(m_accValue[3]));
}
