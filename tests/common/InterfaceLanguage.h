#pragma once
// Windows under another interface language, and the texts a window shows
// that were left in English.
#include "app/QtTranslations.h"
#include "foundation/LocalizedStrings.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QTreeWidget>
#include <QWidget>

#include <map>
#include <memory>

// The string array, Qt's texts and the windows' texts in Russian, as the
// program starts under a Russian interface; English again at the end of the
// scope. Windows built in the scope take their texts in Russian.
class ScopedRussianInterface {
public:
    ScopedRussianInterface()
    {
        gStrings.LoadLanguage(CLocalizedStrings::kLangRussian);
        m_qt = InstallQtTranslations(gStrings.GetUiCountryCode());
        m_program = InstallProgramTranslation(gStrings.GetUiCountryCode());
    }
    ~ScopedRussianInterface()
    {
        m_program.reset();
        m_qt.reset();
        gStrings.LoadLanguage(CLocalizedStrings::kLangEnglish);
    }
    ScopedRussianInterface(const ScopedRussianInterface&) = delete;
    ScopedRussianInterface& operator=(const ScopedRussianInterface&) = delete;
    bool Loaded() const { return m_program != nullptr; }

private:
    std::unique_ptr<QTranslator> m_qt;
    std::unique_ptr<QTranslator> m_program;
};

namespace InterfaceLanguageDetail {

// A text with a word of two or more Latin letters once its mnemonics, markup,
// accelerator key, web addresses and the allowed words are taken out.
inline bool HasEnglish(QString text, const QStringList& allowed)
{
    // A menu item's accelerator key after the tab (Ctrl+N, F1, Ctrl++) stays as it is.
    static const QRegularExpression accelerator(QStringLiteral("\t(((Ctrl|Shift|Alt)\\+)+\\S+|F\\d{1,2})$"));
    text.remove(accelerator);
    if (text.contains(QLatin1Char('<')))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    static const QRegularExpression address(QStringLiteral(R"((https?://|www\.)\S+|\S+@\S+\.\S+)"));
    text.remove(address);
    for (const QString& word : allowed)
        text.remove(word);
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    return latinWord.match(text).hasMatch();
}

// The control's path below the window, by class and object name.
inline QString Where(const QObject* o)
{
    QString path;
    for (; o; o = o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() ? nullptr : o->parent())
        path.prepend(QLatin1Char('/') + QString::fromLatin1(o->metaObject()->className()) +
                     (o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName()));
    return path;
}

inline void CheckText(QStringList& out, const QString& where, const char* what, const QString& text,
                      const QStringList& allowed)
{
    if (!text.isEmpty() && HasEnglish(text, allowed))
        out << where + QLatin1Char(' ') + QLatin1String(what) + QStringLiteral(": \"") + text + QLatin1Char('"');
}

inline void CheckText(QStringList& out, const QObject* o, const char* what, const QString& text, const QStringList& allowed)
{
    CheckText(out, Where(o), what, text, allowed);
}

// A menu's items and popups; `where` names the menu by its titles.
inline void CheckMenu(QStringList& out, const QString& where, const QList<QAction*>& actions, const QStringList& allowed)
{
    for (const QAction* a : actions) {
        if (a->isSeparator())
            continue;
        CheckText(out, where, "menu item", a->text(), allowed);
        // Qt's own tooltip repeats the text without its mnemonic and dots.
        QString shown = a->text();
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        shown.remove(QStringLiteral("...")).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        if (a->toolTip() != shown)
            CheckText(out, where, "menu item tooltip", a->toolTip(), allowed);
        CheckText(out, where, "menu item status tip", a->statusTip(), allowed);
        if (const QMenu* popup = a->menu()) {
            const QString inner = where + QLatin1Char('/') + QString(a->text()).remove(QLatin1Char('&'));
            CheckText(out, inner, "menu title", popup->title(), allowed);
            CheckMenu(out, inner, popup->actions(), allowed);
        }
    }
}

} // namespace InterfaceLanguageDetail

// The texts of a window and its children (titles, labels, buttons, groups,
// tabs, list headers, tooltips, accessible names, menus and their popups,
// fixed combo-box items) that still hold an English word, each with the
// path of the control that shows it. Data the user typed (line edits,
// editable combo boxes, list rows) is not looked at; words in `allowed`
// (product names, data of the test) do not count.
inline QStringList EnglishTextsLeft(const QWidget* window, const QStringList& allowed = {})
{
    using namespace InterfaceLanguageDetail;
    QStringList out;
    QList<const QWidget*> widgets{window};
    for (QWidget* w : window->findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        if (w->isWindow())
            CheckText(out, w, "window title", w->windowTitle(), allowed);
        CheckText(out, w, "tooltip", w->toolTip(), allowed);
        CheckText(out, w, "what's this", w->whatsThis(), allowed);
        CheckText(out, w, "accessible name", w->accessibleName(), allowed);
        CheckText(out, w, "accessible description", w->accessibleDescription(), allowed);
        if (auto* label = qobject_cast<const QLabel*>(w))
            CheckText(out, w, "label", label->text(), allowed);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            CheckText(out, w, "button", button->text(), allowed);
        else if (auto* group = qobject_cast<const QGroupBox*>(w))
            CheckText(out, w, "group", group->title(), allowed);
        else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                CheckText(out, w, "tab", tabs->tabText(i), allowed);
                CheckText(out, w, "tab tooltip", tabs->tabToolTip(i), allowed);
            }
        } else if (auto* tree = qobject_cast<const QTreeWidget*>(w)) {
            if (const QTreeWidgetItem* header = tree->headerItem())
                for (int c = 0; c < header->columnCount(); ++c)
                    CheckText(out, w, "column", header->text(c), allowed);
        } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i)
                    CheckText(out, w, "combo item", combo->itemText(i), allowed);
        } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
            CheckText(out, w, "placeholder", edit->placeholderText(), allowed);
        }
        // A popup's items are named by the titles of the menu bar's path to it.
        if (!qobject_cast<const QMenu*>(w))
            CheckMenu(out, Where(w), w->actions(), allowed);
    }
    out.removeDuplicates();
    return out;
}

namespace InterfaceLanguageDetail {

// The letter after a single "&" of a text, lower-cased; a null QChar for none.
inline QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return QChar();
}

inline void AddMnemonic(std::map<QChar, QStringList>& keys, const QString& text)
{
    const QChar key = MnemonicOf(text);
    if (!key.isNull())
        keys[key] << text;
}

// Each mnemonic taken by more than one text, and each Latin one.
inline void ReportMnemonics(QStringList& out, const QString& where, const std::map<QChar, QStringList>& keys)
{
    for (const auto& [key, texts] : keys) {
        const QString quoted = QLatin1Char('"') + texts.join(QStringLiteral("\", \"")) + QLatin1Char('"');
        if (texts.size() > 1)
            out << where + QStringLiteral(": ") + quoted + QStringLiteral(" share Alt+") + key;
        if (key >= QLatin1Char('a') && key <= QLatin1Char('z'))
            out << where + QStringLiteral(": ") + quoted + QStringLiteral(" take the Latin Alt+") + key;
    }
}

inline void CheckMenuMnemonics(QStringList& out, const QString& where, const QList<QAction*>& actions)
{
    std::map<QChar, QStringList> keys;
    for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        AddMnemonic(keys, a->text());
        if (const QMenu* popup = a->menu())
            CheckMenuMnemonics(out, where + QLatin1Char('/') + QString(a->text()).remove(QLatin1Char('&')),
                               popup->actions());
    }
    ReportMnemonics(out, where, keys);
}

} // namespace InterfaceLanguageDetail

// The mnemonics ("&" letters) of what a window shows that Alt+letter cannot
// reach on a Russian keyboard: a letter shared by two controls of the window
// (its menu-bar titles included) or by two items of one menu, and a Latin
// letter. Only controls the window shows count (a hidden alternative or
// another tab's page does not).
inline QStringList MnemonicClashes(const QWidget* window)
{
    using namespace InterfaceLanguageDetail;
    QStringList out;
    std::map<QChar, QStringList> keys;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->buddy() && label->textFormat() != Qt::RichText)
                AddMnemonic(keys, label->text());
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            AddMnemonic(keys, button->text());
        } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            AddMnemonic(keys, group->title());
        } else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                AddMnemonic(keys, tabs->tabText(i));
        } else if (auto* bar = qobject_cast<const QMenuBar*>(w)) {
            for (const QAction* a : bar->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                AddMnemonic(keys, a->text());
                if (const QMenu* popup = a->menu())
                    CheckMenuMnemonics(out, QString(a->text()).remove(QLatin1Char('&')), popup->actions());
            }
        }
    }
    ReportMnemonics(out, QString::fromLatin1(window->metaObject()->className()), keys);
    return out;
}

// The same for a popup menu on its own.
inline QStringList MenuMnemonicClashes(const QString& where, const QList<QAction*>& actions)
{
    QStringList out;
    InterfaceLanguageDetail::CheckMenuMnemonics(out, where, actions);
    return out;
}

// The controls a shown window draws with less room than their text needs: a
// label, button, check box or radio button narrower (or, wrapping, lower)
// than its text, or reaching past the window's edge. Each with its path and
// the room it has against the room it needs.
inline QStringList ClippedTexts(const QWidget* window)
{
    using namespace InterfaceLanguageDetail;
    QStringList out;
    const QRect inside = window->rect();
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible())
            continue;
        QString text;
        QSize need;
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            need = label->wordWrap() ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                                     : label->minimumSizeHint();
        } else if (auto* push = qobject_cast<const QPushButton*>(w)) {
            // Its text inside the button's frame (a push button's own
            // minimum width and margins are the style's wish, not the text's).
            text = push->text();
            if (text.isEmpty())
                continue;
            QString shown = text;
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
            shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            const int frame = push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
            need = QSize(push->fontMetrics().horizontalAdvance(shown) + 2 * frame + 2, push->fontMetrics().height());
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            need = button->sizeHint();
        } else {
            continue;
        }
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (w->width() < need.width() || w->height() < need.height() || !inside.contains(at))
            out << Where(w) + QStringLiteral(" \"") + text + QStringLiteral("\": ") +
                       QStringLiteral("%1x%2 at %3,%4, needs %5x%6 in %7x%8")
                           .arg(w->width()).arg(w->height()).arg(at.x()).arg(at.y())
                           .arg(need.width()).arg(need.height()).arg(inside.width()).arg(inside.height());
    }
    return out;
}
