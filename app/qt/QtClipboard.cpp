// SPDX-License-Identifier: MIT
// The clipboard on Qt.
#include "app/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "text/DisplayText.h"

void QtClipboard::SetAsText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString shown = QString::fromUtf8(DisplayText(text));
    clipboard->setText(shown, QClipboard::Clipboard);
    // Qt reports no failure; a clipboard that another client would not give
    // up still reads back what that client holds.
    if (clipboard->text(QClipboard::Clipboard) != shown) throw EClipboardError();
}
