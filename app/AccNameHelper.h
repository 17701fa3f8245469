#pragma once
// Names and values for screen readers where a control shows none itself.
//
// CAccNameHelper gives controls of a dialog fixed accessible names and takes
// them back (ClearAll) when the dialog goes. The servers answer at the moment
// they are asked, through a callback of the dialog: a name for each item of
// a list view, a value for a control. A callback that returns FALSE leaves
// the item's or control's own name or value in place.
//
// A list item's name is kept in the list's model under Qt::AccessibleTextRole
// (every column of the item's row) and asked again whenever the model
// changes; the model must keep that role (the item-widget classes and
// QStandardItemModel do). A control's value is answered by the control's
// accessible interface, which the server provides while it exists.
//
// Results follow the program's rules: BOOL results, the last error holding
// the outcome of the underlying call (0 when it succeeded).
#include "foundation/WinTypes.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class QAbstractItemModel;
class QAbstractItemView;

// A failing outcome of the accessibility calls: an argument that is no
// control of the expected kind.
inline constexpr DWORD kAccResultInvalidArg = 0x80070057u;

using ListViewAccNameCallback = BOOL (*)(QWidget* list, int item, QString& text, void* context);
using CtrlAccValueCallback = BOOL (*)(QWidget* control, QString& text, void* context);

class CAccNameHelper {
public:
    CAccNameHelper();
    ~CAccNameHelper();
    CAccNameHelper(const CAccNameHelper&) = delete;
    CAccNameHelper& operator=(const CAccNameHelper&) = delete;

    // Names the dialog's control controlId (its objectName, in decimal).
    // FALSE with last error 2 when the dialog has no such control.
    BOOL SetAccessibleName(QWidget* dialog, int controlId, const QString& text);
    // Takes back every name given (each control has its earlier name again)
    // and forgets the controls.
    BOOL ClearAll();

private:
    // A named control and the name it had before.
    struct Named {
        QPointer<QWidget> control;
        QString previousName;
    };
    std::map<QWidget*, Named> m_named;
};

namespace AccessibilityListView {

class CAccPropServer_ListView {
public:
    CAccPropServer_ListView(QAbstractItemView* list, ListViewAccNameCallback callback, void* context);
    ~CAccPropServer_ListView();
    CAccPropServer_ListView(const CAccPropServer_ListView&) = delete;
    CAccPropServer_ListView& operator=(const CAccPropServer_ListView&) = delete;

    // The name of a child: 0 is the list itself (never answered), n the
    // item n - 1. TRUE and the text when the callback gave one.
    BOOL GetPropValue(int childId, QString& text) const;
    // Asks the callback for every item again.
    void Refresh();
    QWidget* Window() const;

private:
    void Clear();

    QPointer<QAbstractItemView> m_list;
    QPointer<QAbstractItemModel> m_model;
    ListViewAccNameCallback m_callback;
    void* m_context;
    bool m_refreshing = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace AccessibilityListView

namespace AccessibilityCtrl {

class CAccPropServer_Ctrl {
public:
    CAccPropServer_Ctrl(QWidget* control, CtrlAccValueCallback callback, void* context);
    ~CAccPropServer_Ctrl();
    CAccPropServer_Ctrl(const CAccPropServer_Ctrl&) = delete;
    CAccPropServer_Ctrl& operator=(const CAccPropServer_Ctrl&) = delete;

    // The value of the control itself (childId 0); TRUE and the text when
    // the callback gave one.
    BOOL GetPropValue(int childId, QString& text) const;
    QWidget* Window() const;

private:
    QPointer<QWidget> m_control;
    CtrlAccValueCallback m_callback;
    void* m_context;
};

} // namespace AccessibilityCtrl

// Null, with the last error set, when the window is not a list view.
AccessibilityListView::CAccPropServer_ListView* CreateListViewAccNameServer(QWidget* list, ListViewAccNameCallback callback,
                                                                            void* context);
AccessibilityCtrl::CAccPropServer_Ctrl* CreateCtrlAccValueServer(QWidget* control, CtrlAccValueCallback callback,
                                                                 void* context);
// Destroy the server and null the caller's pointer; a null pointer is TRUE at once.
BOOL RemoveListViewAccNameServer(AccessibilityListView::CAccPropServer_ListView*& server);
BOOL RemoveCtrlAccValueServer(AccessibilityCtrl::CAccPropServer_Ctrl*& server);
