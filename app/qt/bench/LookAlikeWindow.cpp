// SPDX-License-Identifier: MIT
// The look-alike floor that the start-up benchmark (startup.py) measures the
// program against: a Qt Widgets window with the program's widget set (two
// list boxes, two captioned buttons) at the program's client size and scale
// factor, the rows given as arguments (the program's device lines, so that it
// draws the same glyphs) with row 0 selected, the program's icon and caption,
// centred, and nothing else. Each option adds one of the program's own
// extras, so that a run can show what each costs:
//
//   tarnwick_look_alike [OPTION...] [ROW...]
//
//   --library    binds the device library beside the executable
//   --catalogue  loads the catalogue file beside the executable
//   --scan       fills the list from a device scan instead of the ROWs (binds the library)
//   --busy       shows the busy cursor while the rows are filled
//   --panel      puts the list and buttons on the program's panels, with its splitter bar
//   --idle-read  makes the configuration byte read at the first idle step (binds the library)
//
// Not shipped.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/MainFormLayout.h"
#include "app/qt/SplitterBar.h"
#include "app/qt/TarnwickIcon.h"
#include "app/qt/bench/ListRows.h"
#include "catalogue/CatalogueLoader.h"
#include "devices/ConfigurationRead.h"
#include "devices/DeviceScan.h"

namespace {

TSize SizeOf(const QSize& size) { return {size.width(), size.height()}; }

void Place(QWidget* widget, const TBounds& bounds, int left = 0, int top = 0) {
    widget->setGeometry(left + bounds.Left, top + bounds.Top, bounds.Width, bounds.Height);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    std::set<std::string> options;
    std::vector<std::string> givenRows;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            options.insert(argv[i]);
        } else {
            givenRows.emplace_back(argv[i]);
        }
    }
    const auto option = [&](const char* name) { return options.contains(name); };
    for (const std::string& name : options) {
        if (name != "--library" && name != "--catalogue" && name != "--scan" && name != "--busy" &&
            name != "--panel" && name != "--idle-read") {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    OSTRELLibrary library(folder);
    if (option("--library") || option("--scan") || option("--idle-read")) library.Functions();
    TProductCatalogue catalogue;
    if (option("--catalogue")) LoadProductCatalogue(folder, catalogue);

    QWidget window;
    window.setWindowTitle("OSTREL Read Device SerialNumbers");
    window.setWindowIcon(TarnwickIcon());
    QWidget* panel = &window;
    QFrame* mainPanel = nullptr;
    QWidget* panel5 = nullptr;
    SplitterBar* splitter = nullptr;
    if (option("--panel")) {
        mainPanel = new QFrame(&window);
        mainPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel5 = new QWidget(mainPanel);
        splitter = new SplitterBar(&window);
        panel = panel5;
    }
    auto* unloadedList = new QListWidget(panel);
    auto* reloadButton = new QPushButton("&Redetect", panel);
    auto* copyButton = new QPushButton("Copy to clipboard", panel);
    auto* logList = new QListWidget(&window);
    for (QListWidget* list : {unloadedList, logList}) list->setUniformItemSizes(true);

    const double s = ScaleFactor(window.fontMetrics().height(), {SizeOf(reloadButton->sizeHint()),
                                                                 SizeOf(copyButton->sizeHint())});
    const TSize client = DesignClientSize(s);
    window.resize(client.Width, client.Height);
    const TMainFormLayout layout = LayoutMainForm(client, DesignLogListHeight(s), s);
    Place(logList, layout.LogList);
    if (mainPanel != nullptr) {
        mainPanel->setLineWidth(PanelBorder(s));
        Place(mainPanel, layout.MainPanel);
        Place(panel5, layout.Panel5);
        Place(splitter, layout.Splitter2);
        Place(unloadedList, layout.UnloadedList);
        Place(reloadButton, layout.ReloadButton);
        Place(copyButton, layout.CopySNToClipboard);
    } else {
        const int left = layout.MainPanel.Left + layout.Panel5.Left;
        const int top = layout.MainPanel.Top + layout.Panel5.Top;
        Place(unloadedList, layout.UnloadedList, left, top);
        Place(reloadButton, layout.ReloadButton, left, top);
        Place(copyButton, layout.CopySNToClipboard, left, top);
    }

    if (option("--busy")) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ListRows rows(*unloadedList);
    TDeviceTable table;
    if (option("--scan")) {
        DeviceScanner(library, catalogue, table, rows).ScanDevices();
    } else {
        for (const std::string& row : givenRows) {
            TDeviceLine line;
            line.Text = row;
            rows.AppendDeviceLine({}, line);
        }
        if (!givenRows.empty()) rows.SelectRow(0);
    }
    if (option("--busy")) QGuiApplication::restoreOverrideCursor();

    if (option("--idle-read")) {
        QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window,
            [&, done = false]() mutable {
                if (done || unloadedList->currentRow() < 0) return;
                done = true;
                const std::size_t row = static_cast<std::size_t>(unloadedList->currentRow());
                const std::int32_t device =
                    option("--scan") ? static_cast<std::int32_t>(table.at(row).DeviceIndex) : 0;
                IssueConfigurationByteRead(library.Functions(), device);
            },
            Qt::DirectConnection);
    }

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TSize position =
        CentredPosition(SizeOf(screen.size()), SizeOf(window.frameGeometry().size()));
    window.move(screen.left() + position.Width, screen.top() + position.Height);
    window.show();
    return QApplication::exec();
}
