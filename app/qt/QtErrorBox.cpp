// SPDX-License-Identifier: MIT
// The error box on Qt.
#include "app/qt/QtErrorBox.h"

#include <QMessageBox>

#include "text/DisplayText.h"

void QtErrorBox::ShowError(const std::string& caption, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(DisplayText(caption)),
                    QString::fromUtf8(DisplayText(message)), QMessageBox::Ok);
    box.setObjectName("ErrorBox");
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
