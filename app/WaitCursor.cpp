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

void CWaitCursor::Restore() { QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor)); }

int CWaitCursor::Depth() { return gDepth; }
