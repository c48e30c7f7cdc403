// SPDX-License-Identifier: MIT
// The error box on Qt.
#include "app/qt/QtErrorBox.h"

#include <QMessageBox>

#include "text/DisplayText.h"

void QtErrorBox::ShowError(const std::string& caption, const std::string& message) {
    // A box raised before the window is up (a missing library, say) stands alone.
    QWidget* parent = mainWindow_ != nullptr && mainWindow_->isVisible() ? mainWindow_ : nullptr;
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(DisplayText(caption)),
                    QString::fromUtf8(DisplayText(message)), QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
