// SPDX-License-Identifier: MIT
// A horizontal splitter bar: reports how far the pointer has moved since the
// bar was pressed, so that the window resizes its panes while dragging.
#pragma once

#include <QFrame>
#include <functional>

class SplitterBar : public QFrame {
  public:
    explicit SplitterBar(QWidget* parent = nullptr);

    std::function<void()> OnDragStart;
    // Pixels down from where the drag started.
    std::function<void(int offset)> OnDrag;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool dragging_ = false;
    double pressY_ = 0;
};
