#include "mainwnd/PelkoraDlg.h"

#include "app/DialogUnits.h"
#include "app/PelkoraApp.h"
#include "foundation/EventLog.h"
#include "mainwnd/MainWndIds.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>

// The images of the main window are compiled into this library; they must be
// registered before the first one is loaded.
void InitMainWndResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(MainWndImages);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

enum class Kind { Label, SymbolLabel, Edit, ReadOnlyEdit, Button, DefaultButton, Combo, Group, Frame, RowArea, List, Note };

// One control of the window's template, in dialog units.
struct TemplateControl {
    int id;
    Kind kind;
    const char* text;  // English; the window shows its translation
    int x, y, cx, cy;
    int buddy;  // the control a label's mnemonic focuses, 0 for none
};

// The template: the logo and the petty-cash panel on the left, the count
// sheet on the right (its row area, then the amount block with the
// Counted-By block beside it). The amount labels are as wide as the widest
// of them in the dialog's font.
constexpr TemplateControl kTemplate[] = {
    {IDC_LOGO_FRAME, Kind::Frame, "", 7, 7, 150, 80, 0},
    {IDC_PETTY_CASH_GROUP, Kind::Group, QT_TRANSLATE_NOOP("CPelkoraDlg", "P&etty Cash"), 7, 92, 150, 101, 0},
    {IDC_ADD_PETTY_CASH, Kind::Button, "&+", 115, 103, 17, 13, 0},
    {IDC_REMOVE_PETTY_CASH, Kind::Button, "&-", 134, 103, 17, 13, 0},
    {IDC_PETTY_CASH_LIST, Kind::List, "", 13, 120, 138, 67, 0},

    {IDC_ROW_AREA, Kind::RowArea, "", 165, 7, 300, 120, 0},

    {IDC_LBL_CASH_DRAWER, Kind::Label, QT_TRANSLATE_NOOP("CPelkoraDlg", "C&ash Drawer Amt:"), 165, 132, 64, 13, IDC_CASH_DRAWER_AMT},
    {IDC_SYM_BEFORE_CASH_DRAWER, Kind::SymbolLabel, "$", 236, 132, 8, 13, 0},
    {IDC_CASH_DRAWER_AMT, Kind::Edit, "", 246, 132, 70, 13, 0},
    {IDC_SYM_AFTER_CASH_DRAWER, Kind::SymbolLabel, "$", 318, 132, 8, 13, 0},

    {IDC_LBL_TOTAL_COUNTED, Kind::Label, QT_TRANSLATE_NOOP("CPelkoraDlg", "&Total Counted:"), 165, 148, 64, 13, IDC_TOTAL_COUNTED},
    {IDC_SYM_BEFORE_TOTAL_COUNTED, Kind::SymbolLabel, "$", 236, 148, 8, 13, 0},
    {IDC_TOTAL_COUNTED, Kind::ReadOnlyEdit, "", 246, 148, 70, 13, 0},
    {IDC_SYM_AFTER_TOTAL_COUNTED, Kind::SymbolLabel, "$", 318, 148, 8, 13, 0},

    {IDC_LBL_PETTY_CASH, Kind::Label, QT_TRANSLATE_NOOP("CPelkoraDlg", "&Petty Cash:"), 165, 164, 64, 13, IDC_PETTY_CASH_TOTAL},
    {IDC_SYM_BEFORE_PETTY_CASH, Kind::SymbolLabel, "$", 236, 164, 8, 13, 0},
    {IDC_PETTY_CASH_TOTAL, Kind::ReadOnlyEdit, "", 246, 164, 70, 13, 0},
    {IDC_SYM_AFTER_PETTY_CASH, Kind::SymbolLabel, "$", 318, 164, 8, 13, 0},

    {IDC_LBL_DIFFERENCE, Kind::Label, QT_TRANSLATE_NOOP("CPelkoraDlg", "Di&fference:"), 165, 180, 64, 13, IDC_DIFFERENCE},
    {IDC_SYM_BEFORE_DIFFERENCE, Kind::SymbolLabel, "$", 236, 180, 8, 13, 0},
    {IDC_DIFFERENCE, Kind::ReadOnlyEdit, "", 246, 180, 70, 13, 0},
    {IDC_SYM_AFTER_DIFFERENCE, Kind::SymbolLabel, "$", 318, 180, 8, 13, 0},

    {IDC_PETTY_SELECTION_NOTE, Kind::Note, "", 330, 164, 22, 13, 0},

    {IDC_LBL_COUNTED_BY, Kind::Label, QT_TRANSLATE_NOOP("CPelkoraDlg", "Counted B&y:"), 355, 133, 110, 10, IDC_COUNTED_BY},
    {IDC_COUNTED_BY, Kind::Combo, "", 355, 145, 74, 13, 0},
    {IDC_ADD_USER, Kind::Button, "+", 431, 145, 16, 13, 0},
    {IDC_REMOVE_USER, Kind::Button, "-", 449, 145, 16, 13, 0},
    {IDC_DONE, Kind::DefaultButton, QT_TRANSLATE_NOOP("CPelkoraDlg", "&DONE"), 355, 164, 110, 29, 0},
};

constexpr int kTemplateWidth = 472;
constexpr int kTemplateHeight = 200;

bool IsAmountLabel(int id)
{
    return id == IDC_LBL_CASH_DRAWER || id == IDC_LBL_TOTAL_COUNTED || id == IDC_LBL_PETTY_CASH ||
           id == IDC_LBL_DIFFERENCE;
}

} // namespace

CPelkoraDlg::CPelkoraDlg(CPelkoraApp& app, RescaleRecord* rescale, QWidget* parent)
    : CDialog(parent), m_app(app), m_uiThreadId(QThread::currentThreadId()), m_rescale(rescale)
{
    InitMainWndResources();
    // The program's own window with its entry in the taskbar, not a dialog
    // over some owner: the desktop sees a normal window, and its loop leaves
    // the windows it opens alone.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    SetApplicationModal(false);
}

CPelkoraDlg::~CPelkoraDlg()
{
    // A window that is still open when it goes (never closed by its modal
    // loop) is torn down here; the rows' widgets are its children, and the
    // currency must not keep handles to them past it.
    if (!m_destroyed)
        OnDestroy();
    m_app.Currency().DestroyDenominationRows(FALSE);
}

void CPelkoraDlg::BuildControls()
{
    // The menu bar takes the top of the window; the template's controls lie
    // below it. The window has its template's size from here on, but its
    // controls are made only once it is known to fit its screen
    // (CreateTemplateControls): a window built again in a smaller font would
    // have made them for nothing.
    CreateMenuBar();
    CreateCommands();
    resize(TemplateClientSize());
    m_dragger.Attach(this);
}

void CPelkoraDlg::CreateTemplateControls()
{
    if (m_cashDrawer)
        return;
    for (const TemplateControl& t : kTemplate) {
        const QString text = QCoreApplication::translate("CPelkoraDlg", t.text);
        QWidget* w = nullptr;
        switch (t.kind) {
        case Kind::Label:
        case Kind::SymbolLabel:
        case Kind::Note: {
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            // A symbol before a field stands right next to it.
            const bool symbolBefore = t.id == IDC_SYM_BEFORE_CASH_DRAWER || t.id == IDC_SYM_BEFORE_TOTAL_COUNTED ||
                                      t.id == IDC_SYM_BEFORE_PETTY_CASH || t.id == IDC_SYM_BEFORE_DIFFERENCE;
            label->setAlignment((symbolBefore ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            w = label;
            break;
        }
        case Kind::Edit:
        case Kind::ReadOnlyEdit: {
            auto* edit = new QLineEdit(this);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (t.kind == Kind::ReadOnlyEdit) {
                edit->setReadOnly(true);
                // Read-only fields show on the window's face, as the platform's do.
                QPalette p = edit->palette();
                p.setColor(QPalette::Base, p.color(QPalette::Window));
                edit->setPalette(p);
            }
            w = edit;
            break;
        }
        case Kind::Button:
        case Kind::DefaultButton: {
            auto* button = new QPushButton(text, this);
            button->setAutoDefault(false);
            button->setDefault(t.kind == Kind::DefaultButton);
            w = button;
            break;
        }
        case Kind::Combo: {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            // Enter in the combo belongs to the window's keyboard rules, never
            // to adding the typed text as an item.
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The combo looks the typed text up among its items with its
            // completer's case rule when the focus leaves it or Enter is
            // pressed, and shows the item found: a name typed in another
            // letter case ("BOB" for "Bob") must stay as typed, as it renames
            // the stored user.
            if (QCompleter* completer = combo->completer())
                completer->setCaseSensitivity(Qt::CaseSensitive);
            w = combo;
            break;
        }
        case Kind::Group:
            w = new QGroupBox(text, this);
            break;
        case Kind::Frame: {
            auto* frame = new QFrame(this);
            frame->setFrameShape(QFrame::NoFrame);
            w = frame;
            break;
        }
        case Kind::RowArea: {
            // Only marks where the rows go; it draws nothing.
            auto* frame = new QFrame(this);
            frame->setFrameShape(QFrame::NoFrame);
            w = frame;
            break;
        }
        case Kind::List: {
            w = new CPettyCashList(this);
            break;
        }
        }
        w->setObjectName(QString::number(t.id));
    }
    for (const TemplateControl& t : kTemplate) {
        if (t.buddy)
            static_cast<QLabel*>(Control(t.id))->setBuddy(Control(t.buddy));
    }

    m_countedBy = findChild<QComboBox*>(QString::number(IDC_COUNTED_BY));
    m_pettyList = findChild<CPettyCashList*>(QString::number(IDC_PETTY_CASH_LIST));
    m_cashDrawer = findChild<QLineEdit*>(QString::number(IDC_CASH_DRAWER_AMT));
    m_totalCounted = findChild<QLineEdit*>(QString::number(IDC_TOTAL_COUNTED));
    m_pettyCashTotal = findChild<QLineEdit*>(QString::number(IDC_PETTY_CASH_TOTAL));
    m_difference = findChild<QLineEdit*>(QString::number(IDC_DIFFERENCE));

    connect(m_cashDrawer, &QLineEdit::textChanged, this, [this] { OnEnChangeCashDrawerAmount(); });
    LayOutTemplateControls();
}

void CPelkoraDlg::LayOutTemplateControls()
{
    const DialogUnits du(font());
    int labelWidth = 0;
    for (const TemplateControl& t : kTemplate) {
        QWidget* w = Control(t.id);
        if (!w)
            continue;
        QRect r = du.Rect(t.x, t.y, t.cx, t.cy).translated(0, m_menuBarHeight);
        // An edit is never lower than its text needs.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            r.setHeight(std::max(r.height(), LineEditSizeForText(edit, 0, QFontMetrics(edit->font()).height()).height()));
        w->setGeometry(r);
        if (IsAmountLabel(t.id))
            labelWidth = std::max(labelWidth, w->sizeHint().width());
    }
    for (const TemplateControl& t : kTemplate) {
        if (IsAmountLabel(t.id))
            Control(t.id)->resize(labelWidth, Control(t.id)->height());
    }
}

QSize CPelkoraDlg::TemplateClientSize() const
{
    const DialogUnits du(font());
    return QSize(du.X(kTemplateWidth), du.Y(kTemplateHeight) + m_menuBarHeight);
}

QWidget* CPelkoraDlg::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QAction* CPelkoraDlg::Command(int id) const { return FindCommandAction(this, id); }
