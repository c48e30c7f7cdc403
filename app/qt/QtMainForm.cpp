// SPDX-License-Identifier: MIT
// The main window on Qt.
#include "app/qt/QtMainForm.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "app/core/BusyCursor.h"
#include "app/core/MainFormLayout.h"
#include "app/qt/QtListBox.h"
#include "app/qt/SplitterBar.h"
#include "app/qt/TarnwickIcon.h"

// Builds the main window, places its components for the current size, log height and scale factor,
// and leads buttons, keys and menu items to TMainForm's handlers. Those calls go through
// RunHandler, which dispatches them by way of the application and then refreshes the device list's
// empty text. Window resizes and splitter drags both end in PlaceComponents. Busy shows the wait
// cursor on Qt's stack of override cursors, so each Begin needs its own End.
class QtMainForm::Busy : public BusyCursor {
  public:
    void Begin() override { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    void End() override { QGuiApplication::restoreOverrideCursor(); }
};

namespace {

TSize SizeOf(const QSize& size) { return {size.width(), size.height()}; }

void Place(QWidget* widget, const TBounds& bounds) {
    widget->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

// The parent owns the new widget and deletes it, so the form keeps plain pointers.
template <typename Widget>
Widget* Component(QWidget* parent, const char* name, const char* accessibleName) {
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

}  // namespace

QtMainForm::QtMainForm(TApplication& application, TMainUnit& unit)
    : application_(application), busy_(std::make_unique<Busy>()) {
    setObjectName("MainForm");
    setWindowTitle("OSTREL Read Device SerialNumbers");
    setWindowIcon(TarnwickIcon());

    mainPanel_ = Component<QFrame>(this, "MainPanel", "Devices");
    mainPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel5_ = Component<QWidget>(mainPanel_, "Panel5", "Device lines and commands");
    unloadedList_ = Component<QtListBox>(panel5_, "UnloadedList", "Device lines");
    reloadButton_ = Component<QPushButton>(panel5_, "ReloadButton", "Redetect");
    reloadButton_->setText("&Redetect");
    copyButton_ = Component<QPushButton>(panel5_, "CopySNToClipboard", "Copy to clipboard");
    copyButton_->setText("Copy to clipboard");
    splitter_ = Component<SplitterBar>(this, "Splitter2", "Splitter between devices and log");
    logList_ = Component<QtListBox>(this, "LogList", "Log");
    for (QPushButton* button : {reloadButton_, copyButton_}) button->setAutoDefault(false);

    // The design's figures hold for text 13 pixels high whose captions fit
    // 97-pixel buttons; the desktop's font decides how far to enlarge them.
    s_ = ::ScaleFactor(fontMetrics().height(),
                       {SizeOf(reloadButton_->sizeHint()), SizeOf(copyButton_->sizeHint())});
    // Border, row heights and log height are all derived from s_, so they are set only once it is
    // known.
    mainPanel_->setLineWidth(PanelBorder(s_));
    for (QtListBox* list : {unloadedList_, logList_}) {
        list->SetRowHeight(RowHeight(list->fontMetrics().height(), s_));
    }
    logListHeight_ = DesignLogListHeight(s_);

    setTabOrder(logList_, unloadedList_);
    setTabOrder(unloadedList_, reloadButton_);
    setTabOrder(reloadButton_, copyButton_);
    logList_->setFocus();

    // Made once the list exists, and before any handler can run, since RunHandler dereferences
    // form_. At the end form_ goes before busy_ and clipboard_, which are declared ahead of it;
    // the list, a child widget, goes later still, with the base class.
    form_ = std::make_unique<TMainForm>(application_, unit, *unloadedList_, clipboard_, *busy_);
    connect(reloadButton_, &QPushButton::clicked, this,
            [this] { RunHandler(&TMainForm::ReloadButtonClick); });
    connect(copyButton_, &QPushButton::clicked, this,
            [this] { RunHandler(&TMainForm::CopySNToClipboardClick); });
    unloadedList_->OnCopy = [this] { RunHandler(&TMainForm::CopySNToClipboardClick); };
    unloadedList_->OnCopySerialNumber = [this] { RunHandler(&TMainForm::CopySerialNumberClick); };
    unloadedList_->OnContextMenu = [this](const QPoint& globalPos) {
        // Built at its first use, so that it costs the program's start nothing.
        if (listMenu_ == nullptr) CreateListMenu();
        // popup returns at once, without waiting for a choice; the chosen item's triggered signal
        // runs the handler later.
        listMenu_->popup(globalPos);
    };
    // A shortcut on the window works whichever of its components has the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            [this] { RunHandler(&TMainForm::ReloadButtonClick); });

    // The height at the press is kept because each offset counts from there, not from the previous
    // move.
    splitter_->OnDragStart = [this] { dragStartLogListHeight_ = logListHeight_; };
    splitter_->OnDrag = [this](int offset) {
        // Dragging down shrinks the log: from a start of 100, an offset of 30 passes 70 and an
        // offset of -30 passes 130. SplitterLogListHeight settles the height from that wish, the
        // window's height and the scale.
        logListHeight_ = SplitterLogListHeight(dragStartLogListHeight_ - offset, height(), s_);
        PlaceComponents();
    };

    const TSize client = DesignClientSize(s_);
    resize(client.Width, client.Height);
    // Qt holds back the resize event of a hidden window until it is shown, so the components are
    // placed directly here.
    PlaceComponents();

    // Comes last, as the handler may use the list, the clipboard and the busy cursor, and
    // RunHandler needs form_.
    RunHandler(&TMainForm::FormCreate);
}

QtMainForm::~QtMainForm() {
    // The idle handler is bound to this window's logic.
    application_.OnIdle().Clear();
}

void QtMainForm::ShowCentred() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TSize position = CentredPosition(SizeOf(screen.size()), SizeOf(frameGeometry().size()));
    // CentredPosition is given sizes only, so its result is an offset within the screen: Width is
    // the x part and Height the y part. The screen's own origin is added because the primary
    // screen need not start at 0, 0.
    move(screen.left() + position.Width, screen.top() + position.Height);
    show();
}

void QtMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceComponents();
}

void QtMainForm::PlaceComponents() {
    const TMainFormLayout layout = LayoutMainForm(SizeOf(size()), logListHeight_, s_);
    Place(mainPanel_, layout.MainPanel);
    Place(splitter_, layout.Splitter2);
    Place(logList_, layout.LogList);
    Place(panel5_, layout.Panel5);
    // The list and both buttons are children of panel5_, and setGeometry takes coordinates
    // relative to the parent, so their bounds count from that panel's corner and not the window's.
    Place(unloadedList_, layout.UnloadedList);
    Place(reloadButton_, layout.ReloadButton);
    Place(copyButton_, layout.CopySNToClipboard);
}

void QtMainForm::CreateListMenu() {
    listMenu_ = new QMenu(unloadedList_);
    listMenu_->setObjectName("UnloadedListMenu");
    copyLineItem_ = listMenu_->addAction("&Copy line");
    copyLineItem_->setObjectName("CopyLineItem");
    copySerialNumberItem_ = listMenu_->addAction("Copy &serial number");
    copySerialNumberItem_->setObjectName("CopySerialNumberItem");
    // The shortcuts are the list's own keys; the menu only shows them.
    copyLineItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copySerialNumberItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    for (QAction* item : {copyLineItem_, copySerialNumberItem_}) {
        // Ties the shortcut to the menu rather than the whole window, which leaves the key press
        // to the list.
        item->setShortcutContext(Qt::WidgetShortcut);
        // Some platforms hide shortcuts in context menus unless an action asks for them.
        item->setShortcutVisibleInContextMenu(true);
    }
    connect(copyLineItem_, &QAction::triggered, this,
            [this] { RunHandler(&TMainForm::CopySNToClipboardClick); });
    connect(copySerialNumberItem_, &QAction::triggered, this,
            [this] { RunHandler(&TMainForm::CopySerialNumberClick); });
    // The menu is built once and reused, so what can be copied is asked again at each opening.
    connect(listMenu_, &QMenu::aboutToShow, this, [this] {
        copyLineItem_->setEnabled(form_->CanCopyLine());
        copySerialNumberItem_->setEnabled(form_->CanCopySerialNumber());
    });
}

void QtMainForm::RunHandler(void (TMainForm::*handler)()) {
    application_.Dispatch([&] { (form_.get()->*handler)(); });
    // Asked after the handler, which may have changed the rows or the reason there are none. The
    // text is handed over even when rows exist; the list shows it only while it is empty.
    unloadedList_->SetEmptyText(QString::fromStdString(form_->EmptyListText()));
}
