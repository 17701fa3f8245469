/*
 * Counts live wait cursors in gDepth, and pairs each setOverrideCursor with one
 * restoreOverrideCursor on Qt's override-cursor stack.
 */
#include "app/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int gDepth = 0;
} // namespace

CWaitCursor::CWaitCursor()
{
    ++gDepth;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    --gDepth;
    QGuiApplication::restoreOverrideCursor();
}

int CWaitCursor::Depth() { return gDepth; }
