// SPDX-License-Identifier: MIT
// The Qt main window on the stand-in library: start-up, the commands, the
// keys, the idle read, the layout and the splitter, read back through the
// widgets, the clipboard and the library's call log.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QEventLoop>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/core/MainFormLayout.h"
#include "app/qt/QtErrorBox.h"
#include "app/qt/QtIdleHost.h"
#include "tests/FakeOSTREL.h"
#include "tests/Fixtures.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/RunUntilIdle.h"

namespace {

// Records the list's rows and the log's length when the window is first shown.
class ShowWatcher : public QObject {
  public:
    // Cleared after its first call, so a later show does not overwrite what was recorded.
    std::function<void()> OnShow;

  protected:
    // Installed on the application, the filter sees the events of other objects too, so the object
    // name picks out the main form. It returns false so that the event still reaches its receiver.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->objectName() == "MainForm" && OnShow) {
            OnShow();
            OnShow = nullptr;
        }
        return false;
    }
};

// One devices file with the rows it should produce and the exact library calls the scan should
// log, in order.
struct StartCase {
    const char* name;
    std::string devices;
    Lines rows;
    Lines scanLog;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

// Fills every slot, so the mask is FFFFFFFF. The PIDs run from 1000 for slot 0 to 101F for slot
// 31; none is in the catalogue, so each row reads "Unknown PID" and no serial number call is
// expected.
StartCase ThirtyTwoDevices() {
    StartCase c{"ThirtyTwo", "", {}, {"GetDevices -> FFFFFFFF"}};
    for (int slot = 0; slot < 32; ++slot) {
        // Four hex digits and the terminating null.
        char pid[5];
        std::snprintf(pid, sizeof pid, "%04X", 0x1000 + slot);
        c.devices += std::to_string(slot) + " " + pid + " 1\n";
        c.rows.push_back(std::string("Unknown PID [") + pid + "] (Device #" + std::to_string(slot) +
                         ")");
        c.scanLog.push_back("QueryDeviceInfo " + std::to_string(slot) + " -");
    }
    return c;
}

class StartUpTest : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

// Compares the counts taken at the moment of the show event with the final ones: if they are
// equal, the scan was complete before the window appeared. The idle read is then checked
// separately, after the loop has run.
TEST_P(StartUpTest, WindowIsFirstShownWithTheScannedLinesAndReadsOnceWhenIdle) {
    const StartCase& c = GetParam();
    ShowWatcher watcher;
    std::size_t rowsAtShow = 0;
    std::size_t logAtShow = 0;
    watcher.OnShow = [&] {
        rowsAtShow = static_cast<std::size_t>(List()->count());
        logAtShow = Log().size();
    };
    // The filter has to be in place before Start, which shows the window, and is removed
    // afterwards because the watcher is a local object.
    qApp->installEventFilter(&watcher);
    Start(c.devices);
    qApp->removeEventFilter(&watcher);

    EXPECT_EQ(rowsAtShow, c.rows.size());
    EXPECT_EQ(Log(), c.scanLog);
    EXPECT_EQ(logAtShow, c.scanLog.size());
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(List()->ItemIndex(), c.rows.empty() ? -1 : 0);
    EXPECT_EQ(Find<QtListBox>("LogList")->count(), 0);
    // The hook is armed even when no device was found; the read is still to come, as the log above
    // holds the scan alone.
    EXPECT_TRUE(application.OnIdle().Armed());
    EXPECT_TRUE(errorBox.Shown.empty());

    // The second run would expose a read that repeats itself.
    RunUntilIdle();
    RunUntilIdle();
    Lines expected = c.scanLog;
    if (!c.rows.empty()) {
        // Takes the slot from the first device's log line, since scanLog[0] is the mask.
        // "QueryDeviceInfo " is 16 characters long, so in "QueryDeviceInfo 31 -" the next space is
        // at 18 and substr(16, 2) gives "31".
        const std::string firstSlot = c.scanLog[1].substr(16, c.scanLog[1].find(' ', 16) - 16);
        expected.push_back("GenericVendorRead " + firstSlot + " A2 7 0 1");
    }
    EXPECT_EQ(Log(), expected);
    // The hook is cleared once the read is done, but stays armed while there is no row to read
    // from.
    EXPECT_EQ(application.OnIdle().Armed(), c.rows.empty());
}

// In the mask, bit n stands for slot n: slot 31 alone gives 80000000, and slots 0, 5 and 17 give 1
// + 20 + 20000 = 00020021 in hex. In the "Three" case only the device with PID 8002 has its serial
// number fetched.
INSTANTIATE_TEST_SUITE_P(
    Devices, StartUpTest,
    ::testing::Values(
        StartCase{"None", "", {}, {"GetDevices -> 00000000"}},
        StartCase{"One",
                  "31 04D2 1\n",
                  {"Unknown PID [04D2] (Device #31)"},
                  {"GetDevices -> 80000000", "QueryDeviceInfo 31 -"}},
        StartCase{"Three",
                  "0 8002 1F2A3B4C5D\n5 8613 1\n17 2A11 5\n",
                  {Named(0), "Blank Device (Device #5)", "Unknown PID [2A11] (Device #17)"},
                  {"GetDevices -> 00020021", "QueryDeviceInfo 0 -", "GetDeviceSerialNumber 0 -> 0",
                   "QueryDeviceInfo 5 -", "QueryDeviceInfo 17 -"}},
        ThirtyTwoDevices()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ComponentsCarryTheirNamesAndTheWindowItsCaptionAndIcon) {
    Start("");
    EXPECT_EQ(window->windowTitle(), "OSTREL Read Device SerialNumbers");
    for (const char* name : {"MainPanel", "Panel5", "UnloadedList", "ReloadButton",
                             "CopySNToClipboard", "Splitter2", "LogList"}) {
        // Find has already reported a missing widget, so the guard only keeps the loop from
        // dereferencing null.
        if (QWidget* widget = Find(name)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
        }
    }
    EXPECT_EQ(Button("ReloadButton")->text(), "&Redetect");
    EXPECT_EQ(Button("CopySNToClipboard")->text(), "Copy to clipboard");
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(32, 32)));
}

// Rows 0 and 2 have the same name and serial number and differ only in the device number, so
// copying the wrong one of them would be noticed.
TEST_F(MainWindowTest, SelectedLineIsCopiedByTheButtonAndByCtrlC) {
    Start("0 8002 1F2A3B4C5D\n3 8613 1\n9 8002 1F2A3B4C5D\n");
    Activate();
    ClickRow(1);
    EXPECT_EQ(List()->ItemIndex(), 1);
    QTest::mouseClick(Button("CopySNToClipboard"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Blank Device (Device #3)");

    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(List()->ItemIndex(), 2);
    QTest::keySequence(List(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(Named(9)));
    EXPECT_TRUE(errorBox.Shown.empty());
}

// An empty list has ItemIndex -1, which is the index the message quotes. The button and the key
// each raise the error once, hence two equal entries, and the text put on the clipboard beforehand
// shows that neither wrote to it.
TEST_F(MainWindowTest, CopyOnAnEmptyListShowsTheIndexErrorAndLeavesTheClipboard) {
    Start("");
    Activate();
    QGuiApplication::clipboard()->setText("held before");
    QTest::mouseClick(Button("CopySNToClipboard"), Qt::LeftButton);
    QTest::keySequence(List(), QKeySequence::Copy);
    const ShownError shown{"Tarnwick", "List index out of bounds (-1)"};
    EXPECT_EQ(errorBox.Shown, (std::vector<ShownError>{shown, shown}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "held before");
}

enum class Trigger { Click, AltR, F5 };

void PrintTo(Trigger trigger, std::ostream* out) { *out << static_cast<int>(trigger); }

std::string TriggerName(const ::testing::TestParamInfo<Trigger>& info) {
    switch (info.param) {
        case Trigger::Click:
            return "Click";
        case Trigger::AltR:
            return "AltR";
        case Trigger::F5:
            return "F5";
    }
    // Reached only by a value outside the enumerators; the function has to return something on
    // that path.
    return "";
}

class RedetectTest : public MainWindowTest, public ::testing::WithParamInterface<Trigger> {};

// Runs once for each trigger and expects the same rows and the same library calls from all three,
// so the button, its mnemonic and F5 have to lead to one and the same redetection.
TEST_P(RedetectTest, ListShowsTheDevicesOfTheChangedFileWithRowZeroSelected) {
    Start("2 8002 1F2A3B4C5D\n5 8613 1\n");
    Activate();
    RunUntilIdle();
    // The single idle read is used up before the redetection, so that the count of 1 at the end
    // proves that redetecting does not cause another.
    ASSERT_EQ(VendorReads(), 1);
    folder.Write("devices", "1 8613 1\n5 8002 1F2A3B4C5D\n7 0042 1\n");
    // Moves the selection off row 0; otherwise finding row 0 selected afterwards would prove
    // nothing.
    ClickRow(1);
    // Marks where the log stands now, so that only the calls made by the redetection are compared
    // below.
    const std::size_t logBefore = Log().size();

    switch (GetParam()) {
        case Trigger::Click:
            QTest::mouseClick(Button("ReloadButton"), Qt::LeftButton);
            break;
        case Trigger::AltR:
            QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
            break;
        case Trigger::F5:
            QTest::keyClick(window.get(), Qt::Key_F5);
            break;
    }
    const Lines expectedRows{"Blank Device (Device #1)", Named(5),
                             "Unknown PID [0042] (Device #7)"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == expectedRows; }));
    EXPECT_EQ(List()->ItemIndex(), 0);

    // The redetection first clears the devices, then queries all 32 slots, each answering 260, and
    // only then scans as at start-up. The new mask has bits 1, 5 and 7 set: 2 + 20 + 80 = A2 in
    // hex.
    Lines expectedLog{"ClearDevices"};
    for (int slot = 0; slot < 32; ++slot) {
        expectedLog.push_back("QueryDeviceInfo " + std::to_string(slot) + " 260");
    }
    for (const char* line : {"GetDevices -> 000000A2", "QueryDeviceInfo 1 -", "QueryDeviceInfo 5 -",
                             "GetDeviceSerialNumber 5 -> 0", "QueryDeviceInfo 7 -"}) {
        expectedLog.push_back(line);
    }
    const Lines log = Log();
    EXPECT_EQ(Lines(log.begin() + static_cast<long>(logBefore), log.end()), expectedLog);

    RunUntilIdle();
    EXPECT_EQ(VendorReads(), 1);
    EXPECT_TRUE(errorBox.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Triggers, RedetectTest,
                         ::testing::Values(Trigger::Click, Trigger::AltR, Trigger::F5),
                         TriggerName);

// Both devices would do for a read, so the slot in the log tells which row counted: row 1 is slot
// 5, chosen by the click before the loop went idle. Selecting, copying and redetecting afterwards
// must not add a second read.
TEST_F(MainWindowTest, IdleReadGoesToTheDeviceOfTheRowSelectedThenAndHappensOnce) {
    Start("2 8613 1\n5 8613 1\n");
    Activate();
    ClickRow(1);
    RunUntilIdle();
    EXPECT_EQ(Log().back(), "GenericVendorRead 5 A2 7 0 1");

    ClickRow(0);
    QTest::mouseClick(Button("CopySNToClipboard"), Qt::LeftButton);
    QTest::mouseClick(Button("ReloadButton"), Qt::LeftButton);
    RunUntilIdle();
    RunUntilIdle();
    EXPECT_EQ(VendorReads(), 1);
}

TEST_F(MainWindowTest, StartWithoutDevicesReadsOnlyAfterARedetectionFindsOne) {
    Start("");
    Activate();
    // Idle steps and redetections alternate while there is no device: the pending read must
    // neither run, nor raise an error, nor be dropped.
    for (int step = 0; step < 3; ++step) {
        RunUntilIdle();
        QTest::mouseClick(Button("ReloadButton"), Qt::LeftButton);
    }
    EXPECT_EQ(VendorReads(), 0);
    EXPECT_TRUE(errorBox.Shown.empty());
    EXPECT_EQ(List()->ItemIndex(), -1);

    folder.Write("devices", "4 8613 1\n6 8613 1\n");
    QTest::mouseClick(Button("ReloadButton"), Qt::LeftButton);
    // The click has scanned but not read; the read waits for the next idle step, which goes to
    // slot 4, the first row.
    EXPECT_EQ(VendorReads(), 0);
    RunUntilIdle();
    EXPECT_EQ(Log().back(), "GenericVendorRead 4 A2 7 0 1");
    EXPECT_FALSE(application.OnIdle().Armed());
}

TEST_F(MainWindowTest, LibraryThatCannotBeBoundLeavesTheWindowEmptyWithTheError) {
    // Has to be changed before Start, which builds the library from this folder.
    libraryFolder = IncompleteFolder;
    Start("0 8002 1\n");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(List()->count(), 0);
    ASSERT_EQ(errorBox.Shown.size(), 1u);
    EXPECT_EQ(errorBox.Shown[0].Caption, "Tarnwick");
    // Only the start of the message is compared, as the rest depends on which function is found
    // missing first.
    EXPECT_TRUE(errorBox.Shown[0].Message.starts_with("The device library libOSTREL.so has no"))
        << errorBox.Shown[0].Message;
    EXPECT_FALSE(application.OnIdle().Armed());
    // With the hook not armed, going idle must not raise the error a second time.
    RunUntilIdle();
    EXPECT_EQ(errorBox.Shown.size(), 1u);
}

// The two names need different decoding within one catalogue. In the first, E4 followed by "t" is
// not valid UTF-8, so the bytes are read as Windows-1252, where 80 is the euro sign. In the
// second, E2 80 93 is the UTF-8 form of the dash.
TEST_F(MainWindowTest, NamesInWindows1252AndInUtf8ReachListAndClipboardIntact) {
    catalogue =
        "[0001]\nNom=Messger\xE4t \x80\x84\x96\x9F\n"
        "[0002]\nNom=Relais \xE2\x80\x93 \xC5\x93uvre\n";
    Start("0 0001 1\n1 0002 2\n");
    Activate();
    EXPECT_EQ(List()->item(0)->text(), "Messgerät €„–Ÿ (Device #0/SN: 0000 0000 0000 0001)");
    EXPECT_EQ(List()->item(1)->text(), "Relais – œuvre (Device #1/SN: 0000 0000 0000 0002)");
    // Items gives back the catalogue's own bytes, while the item's text above is the decoded
    // Unicode.
    EXPECT_EQ(List()->Items(0),
              "Messger\xE4t \x80\x84\x96\x9F (Device #0/SN: 0000 0000 0000 0001)");

    // Compares the clipboard with the decoded row text, so a copy that passed on the raw bytes
    // would fail.
    for (int row : {0, 1}) {
        ClickRow(row);
        QTest::mouseClick(Button("CopySNToClipboard"), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), List()->item(row)->text());
    }
}

TEST_F(MainWindowTest, ComponentsFollowTheLayoutAtTheWindowsScaleAndCaptionsFit) {
    Start("");
    const double s = window->ScaleFactor();
    EXPECT_GE(s, 1.0);
    // The scale has to grow with the font as well as with the display: a font 26 pixels high needs
    // a factor of at least 2.
    EXPECT_GE(s, window->fontMetrics().height() / 13.0);
    EXPECT_EQ(window->size(), QSize(Scaled(525, s), Scaled(150, s)));

    // Computes the layout afresh for a client size and compares it with the real geometry of each
    // widget. Geometry is relative to the parent, so the layout's bounds are too.
    const auto expectPlaced = [&](TSize client) {
        SCOPED_TRACE(std::to_string(client.Width) + "x" + std::to_string(client.Height));
        // The log list keeps its scaled height of 33 at both sizes checked, since only the
        // splitter changes it.
        const TMainFormLayout layout = LayoutMainForm(client, Scaled(33, s), s);
        const std::pair<const char*, TBounds> placed[] = {
            {"MainPanel", layout.MainPanel},
            {"Splitter2", layout.Splitter2},
            {"LogList", layout.LogList},
            {"Panel5", layout.Panel5},
            {"UnloadedList", layout.UnloadedList},
            {"ReloadButton", layout.ReloadButton},
            {"CopySNToClipboard", layout.CopySNToClipboard}};
        for (const auto& [name, bounds] : placed) {
            EXPECT_EQ(Find(name)->geometry(),
                      QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height))
                << name;
        }
    };
    expectPlaced(DesignClientSize(s));
    for (const char* name : {"ReloadButton", "CopySNToClipboard"}) {
        // The size hint is what the style needs to draw the whole caption, so a smaller button
        // would cut it off.
        const QSize needed = Button(name)->sizeHint();
        EXPECT_GE(Button(name)->width(), needed.width()) << name;
        EXPECT_GE(Button(name)->height(), needed.height()) << name;
    }

    const QSize grown = window->size() + QSize(Scaled(100, s), Scaled(50, s));
    window->resize(grown);
    // A resize may take effect only after further events, so the geometry is compared once the log
    // list has taken the new width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find("LogList")->width() == grown.width(); }));
    expectPlaced({grown.width(), grown.height()});
    EXPECT_EQ(Find("CopySNToClipboard")->pos(), QPoint(Scaled(424, s), Scaled(40, s)));
}

// The pixels that differ between two images of a button of one size, but for
// its rounded corners, where the style lets what is under the button show.
int ChangedPixels(const QImage& button, const QImage& before) {
    constexpr int corner = 3;
    int changed = 0;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            // A pixel is in a corner only if it is near an edge in both directions, so the
            // straight edges between the corners are still compared.
            const bool inCorner = (x < corner || x >= button.width() - corner) &&
                                  (y < corner || y >= button.height() - corner);
            changed += !inCorner && button.pixel(x, y) != before.pixel(x, y);
        }
    }
    return changed;
}

// "Copy to clipboard" keeps its place while UnloadedList grows under it in a
// wider window and "&Redetect" over it in a taller one: it stays in front of
// both, drawn whole, and a click anywhere on it copies.
TEST_F(MainWindowTest, CopyButtonStaysInFrontWhenTheWindowGrows) {
    Start("0 8002 1F2A3B4C5D\n1 8002 1F2A3B4C5D\n2 8002 1F2A3B4C5D\n");
    Activate();
    const double s = window->ScaleFactor();
    QPushButton* copy = Button("CopySNToClipboard");
    // Held in window coordinates, so that the position, the grabbed image and the click all refer
    // to the same area whatever the button's parent is.
    const QRect rect(copy->mapTo(window.get(), QPoint(0, 0)), copy->size());
    const QImage atStart = window->grab(rect).toImage();
    const std::size_t logAtStart = Log().size();
    // Extra width alone brings the list under the button and extra height alone brings "&Redetect"
    // there; the last three sizes do both.
    const struct {
        int wider;
        int taller;
    } sizes[] = {{30, 0}, {100, 0}, {0, 8}, {0, 50}, {0, 150}, {30, 50}, {100, 50}, {100, 150}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.wider) + " wider, " + std::to_string(size.taller) +
                     " taller");
        // Each size is counted from the starting size, not from the previous one.
        const QSize grown =
            QSize(Scaled(525, s) + Scaled(size.wider, s), Scaled(150, s) + Scaled(size.taller, s));
        window->resize(grown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == grown; }));
        const QRect reload = Button("ReloadButton")->geometry();
        // Guards the test's own premise: if nothing overlapped the button, the checks below would
        // pass without proving anything.
        EXPECT_TRUE(List()->width() > copy->x() || reload.intersects(copy->geometry()))
            << "nothing overlaps the button at this size";
        EXPECT_EQ(QRect(copy->mapTo(window.get(), QPoint(0, 0)), copy->size()), rect);
        EXPECT_EQ(ChangedPixels(window->grab(rect).toImage(), atStart), 0)
            << "pixels of the button not drawn as at start";
        int elsewhere = 0;
        // QRect's right and bottom are the last points inside it, so the loops include them.
        // childAt returns the topmost child at a point, so any other widget found there lies in
        // front of the button.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                elsewhere += window->childAt(x, y) != copy;
            }
        }
        EXPECT_EQ(elsewhere, 0) << "of the button's " << rect.width() * rect.height()
                                << " points, those that find another widget";

        // Through the window, as the pointer clicks: the widget under the
        // point takes it.
        List()->setCurrentRow(1);
        // Overwrites the copy made in the previous pass, so that each size has to produce its own.
        // Row 1 still being selected shows that the click did not fall through to the list.
        QGuiApplication::clipboard()->setText("held before");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(List()->ItemIndex(), 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Named(1));
    }
    // A click that landed on "&Redetect" would have started a scan and lengthened the log.
    EXPECT_EQ(Log().size(), logAtStart) << "a click reached the library";
    EXPECT_TRUE(errorBox.Shown.empty());
}

TEST_F(MainWindowTest, SplitterResizesLiveAndKeepsThirtyPixelsTimesSEachSide) {
    Start("");
    const double s = window->ScaleFactor();
    QWidget* splitter = Find("Splitter2");
    EXPECT_EQ(splitter->cursor().shape(), Qt::SplitVCursor);
    // Sends a mouse event straight to the splitter, with dy counted from one pixel below its top
    // edge. The global point is worked out from where the splitter stands at that moment, so after
    // a move the next dy starts from the new place.
    const auto send = [&](QEvent::Type type, int dy, Qt::MouseButtons buttons) {
        const QPointF local(splitter->width() / 2.0, 1 + dy);
        const QPointF global =
            splitter->mapToGlobal(QPointF(splitter->width() / 2.0, 1)) + QPointF(0, dy);
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter, &event);
    };

    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    // Ten pixels up make the log list ten higher before the button is released; the distance is in
    // real pixels and is not scaled.
    send(QEvent::MouseMove, -10, Qt::LeftButton);
    EXPECT_EQ(Find("LogList")->height(), Scaled(33, s) + 10) << "resized while dragging";
    // Far beyond the window, so the drag has to stop at the minimum height of the main panel.
    send(QEvent::MouseMove, -5000, Qt::LeftButton);
    EXPECT_EQ(Find("MainPanel")->height(), Scaled(30, s));
    send(QEvent::MouseButtonRelease, -5000, Qt::NoButton);

    // A second drag the other way, to reach the minimum of the log list.
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, 5000, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 5000, Qt::NoButton);
    EXPECT_EQ(Find("LogList")->height(), Scaled(30, s));
    // bottom() is the last row inside the rectangle, so a list that ends at the window's edge
    // gives the height less one.
    EXPECT_EQ(Find("LogList")->geometry().bottom(), window->height() - 1);

    // Resizing the window changes MainPanel only.
    window->resize(window->width(), window->height() + 40);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Find("LogList")->geometry().bottom() == window->height() - 1; }));
    EXPECT_EQ(Find("LogList")->height(), Scaled(30, s));
}

TEST_F(MainWindowTest, FocusStartsOnLogListAndTabRunsThroughTheFourControls) {
    Start("0 8613 1\n");
    Activate();
    ASSERT_EQ(QApplication::focusWidget(), Find("LogList"));
    // Four tabs lead back to the log list, which shows that the order is a closed ring. Each key
    // goes to the widget that has the focus at that moment.
    for (const char* next : {"UnloadedList", "ReloadButton", "CopySNToClipboard", "LogList"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Find(next)) << next;
    }
}

// A library whose device mask remembers the pointer shown while it is asked.
std::optional<Qt::CursorShape> cursorDuringScan;
std::uint32_t OSTREL_CALL GetDevicesNotingTheCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Without an override cursor the arrow is stored, so an empty value means that no scan asked
    // for the mask at all.
    cursorDuringScan = cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    return fake_ostrel::Current().Mask;
}

TEST(BusyCursorTest, ScansShowTheBusyPointerAndRestoreIt) {
    fake_ostrel::Reset();
    TOSTRELFunctions library = fake_ostrel::Library();
    // Replaced before the unit is built, so that the unit's library holds this function.
    library.GetDevices = GetDevicesNotingTheCursor;
    const TempFolder programFolder;
    TMainUnit unit(OSTRELLibrary(library), programFolder.Path());
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    QtMainForm window(application, unit);
    // The window has not been shown and no event loop has run: constructing it is enough to start
    // the scan.
    EXPECT_EQ(cursorDuringScan, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Forgets the first scan, so that the check after the click can only be met by a new one.
    cursorDuringScan.reset();
    window.findChild<QPushButton*>("ReloadButton")->click();
    EXPECT_EQ(cursorDuringScan, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtErrorBoxTest, ShowsAStopBoxWithOneOkAndHoldsTheIdleStepMeanwhile) {
    QtErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    QtIdleHost idleHost(application);
    int idleSteps = 0;
    // This step would run if the message box's own event loop counted as idle, so the count has to
    // be 0 at the end.
    application.OnIdle().Arm([&](bool&) { ++idleSteps; });

    struct Seen {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool modal = false;
    };
    std::optional<Seen> seen;
    // Looks at the box once its own loop is about to wait, then presses OK.
    const auto pressOk = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The signal comes each time the loop is about to wait, so rounds without a box, and
            // those after the first look, are skipped.
            if (box == nullptr || seen) return;
            seen = Seen{box->windowTitle(), box->text(), box->icon(),
                        static_cast<int>(box->buttons().size()),
                        box->windowModality() == Qt::ApplicationModal};
            box->button(QMessageBox::Ok)->click();
        });
    // Closes a box that was not answered within five seconds, so that ShowException returns and
    // the test fails instead of hanging.
    QTimer::singleShot(5000, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    // Returns only when the box is closed, which the handler above does from inside the box's
    // loop.
    application.ShowException("Cannot open clipboard");
    QObject::disconnect(pressOk);

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->caption, "Tarnwick");
    // The full stop is not in the text passed in; it is added on the way to the box.
    EXPECT_EQ(seen->text, "Cannot open clipboard.");
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
    EXPECT_EQ(seen->buttons, 1);
    EXPECT_TRUE(seen->modal);
    EXPECT_EQ(idleSteps, 0);
}

TEST(QtIdleHostTest, DoneFlagLeftFalseRunsTheStepAgainWithoutAnEvent) {
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    QtIdleHost idleHost(application);
    QEventLoop loop;
    int steps = 0;
    // Steps 1 to 4 ask for another step by leaving done false; the fifth removes the hook and ends
    // the loop with 0.
    application.OnIdle().Arm([&](bool& done) {
        if (++steps < 5) {
            done = false;
        } else {
            application.OnIdle().Clear();
            loop.exit(0);
        }
    });
    // The timer ends the loop with 1, so a result of 0 shows that the steps followed one another
    // without waiting for it.
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(steps, 5);
}

}  // namespace
