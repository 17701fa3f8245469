/*
 * Gives dialog controls accessible names and restores the earlier names on ClearAll. It also runs
 * two kinds of server that answer screen readers through a dialog callback. A list-view server
 * writes each row's callback name into its model under Qt::AccessibleTextRole and writes again
 * when the model signals a change. A control server registers itself in a process-wide map keyed
 * by control and installs an accessibility factory once. From then on, the control's accessible
 * interface is rebuilt as CtrlValueAccessible, which asks the server for the Value text. The
 * Create/Remove functions set the last error to the outcome.
 */
#include "app/AccNameHelper.h"

#include "foundation/LastError.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

namespace {

using AccessibilityCtrl::CAccPropServer_Ctrl;

// The value servers in force, by control.
QHash<const QObject*, CAccPropServer_Ctrl*>& ValueServers()
{
    // A function-local static, so the map lives for the whole process. Each control has at most
    // one entry: a new server for the same control replaces the earlier one.
    static QHash<const QObject*, CAccPropServer_Ctrl*> servers;
    return servers;
}

// Null when the control has no server; the factory then declines the control.
CAccPropServer_Ctrl* ValueServerFor(const QObject* control) { return ValueServers().value(control, nullptr); }

// The accessible interface of a control that has a value server: the value
// comes from the server, everything else as the control would answer it. An
// edit box keeps its text interface.
class CtrlValueAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The role is chosen once, from the widget's class, when the interface is built.
    explicit CtrlValueAccessible(QWidget* w) : QAccessibleWidget(w, RoleFor(w)) {}

    static QAccessible::Role RoleFor(QWidget* w)
    {
        if (qobject_cast<QLineEdit*>(w))
            return QAccessible::EditableText;
        if (qobject_cast<QLabel*>(w))
            return QAccessible::StaticText;
        if (qobject_cast<QComboBox*>(w))
            return QAccessible::ComboBox;
        return QAccessible::Client;
    }

    // Value asks the registered server with childId 0 first; when there is no server or the
    // callback returns FALSE, the control's own value is used. Name falls back to a label's text
    // when the base answer is empty.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            QString value;
            if (CAccPropServer_Ctrl* server = ValueServerFor(object()); server && server->GetPropValue(0, value))
                return value;
            return OwnValue();
        }
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(widget()))
                s = label->text();
        }
        return s;
    }

    // For a line edit, editable and readOnly mirror isReadOnly(), and any echo mode other than
    // Normal is reported as a password edit.
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        if (auto* le = LineEdit()) {
            st.editable = !le->isReadOnly();
            st.readOnly = le->isReadOnly();
            st.passwordEdit = le->echoMode() != QLineEdit::Normal;
            st.selectableText = true;
        }
        return st;
    }

    // The text interface is offered only for line edits; labels, combo boxes and other widgets get
    // the base answer.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && LineEdit())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Only selection 0 exists. The offsets are start and one past the end: start 2 with length 3
    // gives 2 and 5. Every other case reports 0 and 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QLineEdit* le = LineEdit();
        if (selectionIndex != 0 || !le || !le->hasSelectedText())
            return;
        *startOffset = le->selectionStart();
        *endOffset = le->selectionStart() + le->selectionLength();
    }
    int selectionCount() const override { return LineEdit() && LineEdit()->hasSelectedText() ? 1 : 0; }
    // A line edit holds a single selection, so adding one replaces the current one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        if (auto* le = LineEdit())
            le->deselect();
    }
    // Converts the end offset to a length: offsets 2 and 5 become setSelection(2, 3).
    void setSelection(int, int startOffset, int endOffset) override
    {
        if (auto* le = LineEdit())
            le->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return LineEdit() ? LineEdit()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (auto* le = LineEdit())
            le->setCursorPosition(position);
    }
    // Taken from ShownText, so masked text comes back as stars: "abc" in Password mode gives
    // "***", and offsets 1 to 2 give "*".
    QString text(int startOffset, int endOffset) const override
    {
        return ShownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(ShownText().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint& point) const override
    {
        QLineEdit* le = LineEdit();
        // The point arrives in global coordinates and is mapped into the line edit first; -1 when
        // the widget is not a line edit.
        return le ? le->cursorPositionAt(le->mapFromGlobal(point)) : -1;
    }
    // Moving the cursor to the end and then to the start scrolls both ends into view, and leaves
    // the cursor at startIndex.
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        if (auto* le = LineEdit()) {
            le->setCursorPosition(endIndex);
            le->setCursorPosition(startIndex);
        }
    }
    // No formatting is reported: a single empty attribute run covers the whole shown text.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QLineEdit* LineEdit() const { return qobject_cast<QLineEdit*>(widget()); }

    // NoEcho shows nothing, so characterCount is 0. Other masked modes give one '*' per character.
    QString ShownText() const
    {
        const QLineEdit* le = LineEdit();
        if (!le || le->echoMode() == QLineEdit::NoEcho)
            return QString();
        if (le->echoMode() != QLineEdit::Normal)
            return QString(le->text().size(), QLatin1Char('*'));
        return le->text();
    }

    // Order: line edit (its shown text), label text, combo box current text, then the base
    // widget's Value.
    QString OwnValue() const
    {
        if (LineEdit())
            return ShownText();
        if (auto* label = qobject_cast<QLabel*>(widget()))
            return label->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget()))
            return combo->currentText();
        return QAccessibleWidget::text(QAccessible::Value);
    }
};

// Builds an interface only for widgets that have a server in the map. Null leaves the choice to
// Qt's other factories and its default.
QAccessibleInterface* ValueServerFactory(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && ValueServerFor(object))
        return new CtrlValueAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Drops the control's cached accessible interface unless it is already the
// kind wanted, so that the next question builds the right one.
void RenewAccessibleInterface(QWidget* control, bool wantServed)
{
    // The map has already been updated before this call, so an interface created here by the
    // factory is already the wanted kind and is kept.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return;
    const bool served = dynamic_cast<CtrlValueAccessible*>(iface) != nullptr;
    // Removing it from Qt's cache by id makes the next query build a fresh interface through the
    // factories.
    if (served != wantServed)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

CAccNameHelper::CAccNameHelper() = default;

CAccNameHelper::~CAccNameHelper() = default;

BOOL CAccNameHelper::SetAccessibleName(QWidget* dialog, int controlId, const QString& text)
{
    // The control is a descendant whose objectName is the id in decimal: id 1149 is found as
    // "1149".
    QWidget* control = dialog ? dialog->findChild<QWidget*>(QString::number(controlId)) : nullptr;
    if (!control) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The earlier name is captured only on the first naming, so repeated names still restore the
    // original one.
    if (m_named.find(control) == m_named.end())
        m_named[control] = Named{control, control->accessibleName()};
    control->setAccessibleName(text.isNull() ? QString() : text);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CAccNameHelper::ClearAll()
{
    // A control destroyed since it was named holds a null QPointer and is skipped.
    for (auto& [key, named] : m_named) {
        Q_UNUSED(key);
        // A control that is gone has nothing left to take back.
        if (named.control)
            named.control->setAccessibleName(named.previousName);
    }
    m_named.clear();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace AccessibilityListView {

// The model is taken once, at construction; later refreshes and Clear work on this model only.
CAccPropServer_ListView::CAccPropServer_ListView(QAbstractItemView* list, ListViewAccNameCallback callback, void* context)
    : m_list(list), m_model(list ? list->model() : nullptr), m_callback(callback), m_context(context)
{
    QAbstractItemModel* model = m_model;
    if (!model)
        return;
    // The lambdas capture this. They are disconnected in the destructor, and because the model is
    // their context they also drop if the model is destroyed.
    auto refresh = [this] { Refresh(); };
    m_connections << QObject::connect(model, &QAbstractItemModel::rowsInserted, model, refresh)
                  << QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, refresh)
                  << QObject::connect(model, &QAbstractItemModel::rowsMoved, model, refresh)
                  << QObject::connect(model, &QAbstractItemModel::columnsInserted, model, refresh)
                  << QObject::connect(model, &QAbstractItemModel::modelReset, model, refresh)
                  << QObject::connect(model, &QAbstractItemModel::layoutChanged, model, refresh)
                  << QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                                      [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                                          // A change that touches only the accessible-text role is
                                          // skipped, so the server's own writes do not start
                                          // another round.
                                          if (roles.size() == 1 && roles.first() == Qt::AccessibleTextRole)
                                              return;
                                          Refresh();
                                      });
    // First fill of every row.
    Refresh();
}

CAccPropServer_ListView::~CAccPropServer_ListView()
{
    // Disconnects before Clear, so clearing the names triggers no refresh.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    Clear();
}

QWidget* CAccPropServer_ListView::Window() const { return m_list; }

// childId n stands for row n - 1: childId 1 is row 0. On FALSE, text stays empty.
BOOL CAccPropServer_ListView::GetPropValue(int childId, QString& text) const
{
    text.clear();
    if (childId <= 0 || !m_callback || !m_list)
        return FALSE;
    QString answer;
    if (!m_callback(m_list, childId - 1, answer, m_context))
        return FALSE;
    text = answer;
    return TRUE;
}

void CAccPropServer_ListView::Refresh()
{
    QAbstractItemModel* model = m_model;
    // m_refreshing stops re-entry: setData can emit dataChanged synchronously with other roles,
    // and that call then returns at once.
    if (!model || m_refreshing)
        return;
    m_refreshing = true;
    const int rows = model->rowCount();
    // At least column 0 is visited, even when the model reports no columns.
    const int columns = qMax(1, model->columnCount());
    for (int row = 0; row < rows; ++row) {
        QString name;
        // The callback is asked once per row, and the same name goes into every column of that
        // row.
        const BOOL given = GetPropValue(row + 1, name);
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            const QVariant current = model->data(index, Qt::AccessibleTextRole);
            // Writes only when the stored value differs, avoiding needless dataChanged signals.
            // When the callback declines, a stored name is removed so the item's own text shows
            // again.
            if (given && current != QVariant(name))
                model->setData(index, name, Qt::AccessibleTextRole);
            else if (!given && current.isValid())
                model->setData(index, QVariant(), Qt::AccessibleTextRole);
        }
    }
    m_refreshing = false;
}

void CAccPropServer_ListView::Clear()
{
    QAbstractItemModel* model = m_model;
    if (!model)
        return;
    // Set so that a live connection cannot start a refresh partway through the clearing.
    m_refreshing = true;
    const int rows = model->rowCount();
    const int columns = qMax(1, model->columnCount());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index, Qt::AccessibleTextRole).isValid())
                model->setData(index, QVariant(), Qt::AccessibleTextRole);
        }
    }
    m_refreshing = false;
}

} // namespace AccessibilityListView

namespace AccessibilityCtrl {

CAccPropServer_Ctrl::CAccPropServer_Ctrl(QWidget* control, CtrlAccValueCallback callback, void* context)
    : m_control(control), m_callback(callback), m_context(context)
{
    // A static initialiser, so the factory is installed once per process on the first
    // construction. It is never removed.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&ValueServerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    if (!control)
        return;
    // Replaces any earlier server registered for the same control.
    ValueServers().insert(control, this);
    // Runs after the insert, so a rebuilt interface comes from the factory.
    RenewAccessibleInterface(control, true);
}

CAccPropServer_Ctrl::~CAccPropServer_Ctrl()
{
    if (!m_control)
        return;
    // Removes the entry only if it is still this server's, so a later server for the same control
    // keeps its registration.
    if (ValueServers().value(m_control.data()) == this)
        ValueServers().remove(m_control.data());
    // Drops the served interface so that the control's plain one is built again.
    RenewAccessibleInterface(m_control, false);
}

QWidget* CAccPropServer_Ctrl::Window() const { return m_control; }

BOOL CAccPropServer_Ctrl::GetPropValue(int childId, QString& text) const
{
    text.clear();
    // Only the control itself (childId 0) has a value.
    if (childId != 0 || !m_callback || !m_control)
        return FALSE;
    QString answer;
    if (!m_callback(m_control, answer, m_context))
        return FALSE;
    text = answer;
    return TRUE;
}

} // namespace AccessibilityCtrl

AccessibilityListView::CAccPropServer_ListView* CreateListViewAccNameServer(QWidget* list, ListViewAccNameCallback callback,
                                                                            void* context)
{
    auto* view = qobject_cast<QAbstractItemView*>(list);
    // A list view without a model at creation is refused.
    if (!view || !view->model()) {
        SetLastError(kAccResultInvalidArg);
        return nullptr;
    }
    auto* server = new AccessibilityListView::CAccPropServer_ListView(view, callback, context);
    SetLastError(ERROR_SUCCESS);
    return server;
}

AccessibilityCtrl::CAccPropServer_Ctrl* CreateCtrlAccValueServer(QWidget* control, CtrlAccValueCallback callback,
                                                                 void* context)
{
    if (!control) {
        SetLastError(kAccResultInvalidArg);
        return nullptr;
    }
    auto* server = new AccessibilityCtrl::CAccPropServer_Ctrl(control, callback, context);
    SetLastError(ERROR_SUCCESS);
    return server;
}

BOOL RemoveListViewAccNameServer(AccessibilityListView::CAccPropServer_ListView*& server)
{
    // A null pointer returns TRUE without touching the last error.
    if (!server)
        return TRUE;
    delete server;
    server = nullptr;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveCtrlAccValueServer(AccessibilityCtrl::CAccPropServer_Ctrl*& server)
{
    if (!server)
        return TRUE;
    delete server;
    server = nullptr;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
