// SPDX-License-Identifier: MIT
// The splitter bar.
#include "app/qt/SplitterBar.h"

#include <QMouseEvent>
#include <cmath>

// Turns a drag with the left button into vertical offsets for its owner. A press stores the
// pointer's height on the screen and calls OnDragStart, moves then report through OnDrag, and the
// release ends the drag. The bar doesn't move itself; the owner places it.
SplitterBar::SplitterBar(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setCursor(Qt::SplitVCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    dragging_ = true;
    // Global, since the bar itself moves while it is dragged.
    pressY_ = event->globalPosition().y();
    if (OnDragStart) OnDragStart();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QFrame::mouseMoveEvent(event);
    // The whole distance since the press, rounded: from 200.0 to 212.6 reports 13.
    if (OnDrag) OnDrag(static_cast<int>(std::lround(event->globalPosition().y() - pressY_)));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}
