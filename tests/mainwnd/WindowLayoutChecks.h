#pragma once
// What a shown window's layout must never do, whatever the language of its
// texts: controls lying over one another or past the window's edge, a group
// title wider than its group, a list column narrower than its title, menu-bar
// titles pushed into the overflow button.
#include "common/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

// Each such fault of the window's own controls (its direct children), with
// the controls' paths and places.
inline QStringList LayoutFaults(const QWidget* window)
{
    using InterfaceLanguageDetail::Where;
    QStringList out;
    const auto place = [](const QWidget* w) {
        const QRect g = w->geometry();
        return QStringLiteral("%1x%2 at %3,%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
    };
    QList<const QWidget*> controls;
    for (const QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisible())
            continue;
        if (auto* bar = qobject_cast<const QMenuBar*>(w)) {
            const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
            if (more && more->isVisible())
                out << Where(bar) + QStringLiteral(": the menu titles do not fit, ") + place(bar);
            continue;
        }
        if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            if (group->minimumSizeHint().width() > group->width())
                out << Where(group) + QStringLiteral(" \"") + group->title() + QStringLiteral("\": ") + place(group) +
                           QStringLiteral(", its title needs %1").arg(group->minimumSizeHint().width());
            continue;
        }
        if (auto* list = qobject_cast<const QTreeWidget*>(w)) {
            // Each column as wide as its title in the header needs.
            const QHeaderView* header = list->header();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < list->columnCount() && !header->isHidden(); ++c) {
                const QString title = list->headerItem()->text(c);
                const int need = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
                if (!header->isSectionHidden(c) && header->sectionSize(c) < need)
                    out << Where(list) + QStringLiteral(" column \"") + title +
                               QStringLiteral("\": %1 wide, needs %2").arg(header->sectionSize(c)).arg(need);
            }
        }
        const auto* label = qobject_cast<const QLabel*>(w);
        if ((label && !label->text().isEmpty()) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            controls << w;
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QWidget* a = controls.at(i);
        if (!window->rect().contains(a->geometry()))
            out << Where(a) + QStringLiteral(": ") + place(a) + QStringLiteral(" reaches past the window, %1x%2")
                                                                 .arg(window->width()).arg(window->height());
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* b = controls.at(j);
            if (a->geometry().intersects(b->geometry()))
                out << Where(a) + QStringLiteral(" ") + place(a) + QStringLiteral(" lies over ") + Where(b) +
                           QStringLiteral(" ") + place(b);
        }
    }
    return out;
}
