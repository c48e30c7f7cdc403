// SPDX-License-Identifier: MIT
// The Qt window's device list as an operator uses it: a selection that no
// gesture removes, the context menu and the keys that copy a line or its
// serial number alone, the explanation an empty list draws, and the names a
// screen reader reads; each with the library's call log unchanged.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "tests/app/MainWindowFixture.h"
#include "tests/app/RunUntilIdle.h"

namespace {

// A named line, one whose serial read fails, a blank and an unlisted one.
const std::string FourDevices = "0 8002 1F2A3B4C5D\n2 8002 fail\n3 8613 1\n7 0042 1\n";
// The lines for FourDevices in slot order. Tests index them by row, not by device number: row 1 is
// device #2 and row 3 is device #7.
const Lines FourLines = {Named(0), "Relay Card (Device #2/SN: <error>)", "Blank Device (Device #3)",
                         "Unknown PID [0042] (Device #7)"};

// Base of the fixtures below. StartOnFourDevices brings the window to a known state and records
// the call log and clipboard that later checks compare with.
class DeviceListTest : public MainWindowTest {
  protected:
    // The window on four devices, active, its idle read done, row `row` selected.
    void StartOnFourDevices(int row) {
        Start(FourDevices);
        Activate();
        ASSERT_EQ(Rows(), FourLines);
        ClickRow(row);
        ASSERT_EQ(List()->ItemIndex(), row);
        // The idle read has to be over before the log is copied into calls; if it came later, the
        // tests would take it for a call made by their gesture.
        RunUntilIdle();
        ASSERT_EQ(VendorReads(), 1);
        calls = Log();
        // A known text on the clipboard tells "nothing was copied" apart from any copied line.
        QGuiApplication::clipboard()->setText("held before");
    }

  public:
    // Points in the list's viewport, for the gestures.
    QPoint RowPoint(int row, int x) const {
        // The rectangle is in viewport coordinates, so the point is good only for events sent to
        // the viewport. The height is the middle of the row; the caller picks x.
        const QRect rect = List()->visualItemRect(List()->item(row));
        return {x, rect.center().y()};
    }
    // Two row heights under the last row's bottom edge, so that no row is hit: with rows 20 high
    // and the last ending at 79, y is 119.
    QPoint BelowTheRows() const {
        const QRect last = List()->visualItemRect(List()->item(List()->count() - 1));
        return {last.center().x(), last.bottom() + 2 * last.height()};
    }

  protected:
    // Null when no popup is open, and also when the open popup is not a QMenu.
    QMenu* OpenMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    // The call log as it stood once the window was idle. A test that finds Log() still equal to it
    // has shown that its gestures made no library call.
    Lines calls;
};

// Through the window, as the platform delivers it, so that a right button
// also brings the context menu's event.
void Click(QWidget* viewport, QPoint at, Qt::KeyboardModifiers modifiers = {},
           Qt::MouseButton button = Qt::LeftButton) {
    // The event goes to the top-level window's handle, so the point has to be mapped from the
    // viewport to that window first.
    QWidget* window = viewport->window();
    QTest::mouseClick(window->windowHandle(), button, modifiers, viewport->mapTo(window, at));
}

// A click, a key or a drag from row 1 (selected before), at a row's text, at
// its blank right part, or below the last row.
enum class Act { Click, Key, Drag };
// RightPart lies on the row but past its text, so it shows whether a row can be hit over its full
// width.
enum class Where { Text, RightPart, BelowTheRows };

// One gesture and the row selected after it. keyOrButton is a Qt::MouseButton for a click and a
// Qt::Key for a key; a drag uses the left button and does not read it. row counts only where the
// point lies on a row, so BelowTheRows cases leave it at 0, and for a key neither row nor where
// has an effect.
struct Gesture {
    const char* name;
    Act act;
    int row;
    Where where;
    Qt::KeyboardModifiers modifiers;
    int keyOrButton;
    int selectedAfter;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's bytes.
void PrintTo(const Gesture& c, std::ostream* out) { *out << c.name; }

class SelectionGestureTest : public DeviceListTest, public ::testing::WithParamInterface<Gesture> {
  protected:
    QPoint Point(int row, Where where) const {
        if (where == Where::BelowTheRows) return BelowTheRows();
        // Text is 20 pixels from the left edge, RightPart 3 pixels short of the viewport's right
        // edge.
        return RowPoint(row, where == Where::Text ? 20 : List()->viewport()->width() - 3);
    }
};

// Each gesture starts with row 1 selected, so a result of 1 means that the selection was kept. The
// copy button is pressed afterwards to show that copying uses the same row that the list reports.
TEST_P(SelectionGestureTest, MovesTheSelectionOrKeepsItButNeverEmptiesIt) {
    const Gesture& g = GetParam();
    StartOnFourDevices(1);
    QWidget* viewport = List()->viewport();
    const QPoint to = Point(g.row, g.where);
    switch (g.act) {
        case Act::Click:
            Click(viewport, to, g.modifiers, static_cast<Qt::MouseButton>(g.keyOrButton));
            // A right button opens the context menu too.
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
            break;
        case Act::Key:
            QTest::keyClick(List(), static_cast<Qt::Key>(g.keyOrButton), g.modifiers);
            break;
        case Act::Drag: {
            const QPoint from = Point(1, Where::Text);
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            // The pointer moves in quarters of the way, so the list gets moves between press and
            // release: for a distance of 80 they land at 20, 40, 60 and 80, the last one on the
            // target.
            for (int step = 1; step <= 4; ++step) {
                QTest::mouseMove(viewport, from + (to - from) * step / 4);
            }
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
            break;
        }
    }
    EXPECT_EQ(List()->ItemIndex(), g.selectedAfter);
    // The index alone would not show a second row that Ctrl or Shift had added to the selection.
    EXPECT_EQ(List()->selectedItems().size(), 1);

    QTest::mouseClick(Button("CopySNToClipboard"), Qt::LeftButton);
    EXPECT_EQ(Clipboard(), QString::fromStdString(FourLines[g.selectedAfter]));
    EXPECT_TRUE(errorBox.Shown.empty());
    EXPECT_EQ(Log(), calls);
}

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
// The buttons are ints because Gesture keeps keys and buttons in the one int field.
constexpr int Left = Qt::LeftButton;
constexpr int Right = Qt::RightButton;

// A drag past the last row ends on it, as on a Windows list box.
INSTANTIATE_TEST_SUITE_P(
    Gestures, SelectionGestureTest,
    ::testing::Values(
        Gesture{"ClickBelowTheLastRow", Act::Click, 0, Where::BelowTheRows, None, Left, 1},
        Gesture{"CtrlClickOnTheSelectedRow", Act::Click, 1, Where::Text, Ctrl, Left, 1},
        Gesture{"CtrlClickOnAnotherRow", Act::Click, 3, Where::Text, Ctrl, Left, 3},
        Gesture{"CtrlClickBelowTheLastRow", Act::Click, 0, Where::BelowTheRows, Ctrl, Left, 1},
        Gesture{"ShiftClickOnAnotherRow", Act::Click, 3, Where::Text, Shift, Left, 3},
        Gesture{"ClickOnARowsBlankRightPart", Act::Click, 2, Where::RightPart, None, Left, 2},
        Gesture{"RightClickOnAnotherRow", Act::Click, 2, Where::Text, None, Right, 2},
        Gesture{"RightClickBelowTheLastRow", Act::Click, 0, Where::BelowTheRows, None, Right, 1},
        Gesture{"CtrlSpaceOnTheSelectedRow", Act::Key, 0, Where::Text, Ctrl, Qt::Key_Space, 1},
        Gesture{"CtrlA", Act::Key, 0, Where::Text, Ctrl, Qt::Key_A, 1},
        Gesture{"Escape", Act::Key, 0, Where::Text, None, Qt::Key_Escape, 1},
        Gesture{"DragToAnotherRow", Act::Drag, 3, Where::Text, None, 0, 3},
        Gesture{"DragBelowTheLastRow", Act::Drag, 0, Where::BelowTheRows, None, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Opener { RightButton, MenuKey, ShiftF10 };

// row is the row the menu must open on. Where the serial number cannot be copied, serialCopied is
// the text that StartOnFourDevices put on the clipboard.
struct MenuCase {
    const char* name;
    Opener opener;
    int row;
    bool serialEnabled;
    QString serialCopied;  // what "Copy serial number" leaves on the clipboard
};
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class ContextMenuTest : public DeviceListTest, public ::testing::WithParamInterface<MenuCase> {};

// Opens the menu twice on the same row: first to check its entries and pick the serial number,
// then to pick the whole line, which works for each row, with or without a serial number.
TEST_P(ContextMenuTest, OffersTheLineAndTheSerialNumberOfTheRowItOpensOn) {
    const MenuCase& c = GetParam();
    // The keys open the menu on the row already selected, so that row is selected at the start.
    // The right button starts from row 0 and has to select its row itself, as the case with row 1
    // shows.
    StartOnFourDevices(c.opener == Opener::RightButton ? 0 : c.row);
    switch (c.opener) {
        case Opener::RightButton:
            Click(List()->viewport(), RowPoint(c.row, 20), {}, Qt::RightButton);
            break;
        case Opener::MenuKey:
            QTest::keyClick(List(), Qt::Key_Menu);
            break;
        case Opener::ShiftF10:
            QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
            break;
    }
    EXPECT_EQ(List()->ItemIndex(), c.row) << "the row is selected first";
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "&Copy line");
    EXPECT_EQ(items[0]->shortcut().toString(), "Ctrl+C");
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), "Copy &serial number");
    EXPECT_EQ(items[1]->shortcut().toString(), "Ctrl+Shift+C");
    EXPECT_EQ(items[1]->isEnabled(), c.serialEnabled);
    for (QAction* item : items) EXPECT_TRUE(item->isShortcutVisibleInContextMenu());

    // By its access key, as an operator picks it; a disabled entry does nothing.
    QTest::keyClick(menu, Qt::Key_S);
    // Picking an enabled entry closes the menu. With a disabled one the menu may stay open, and it
    // must be gone before the right click below opens the next.
    if (c.serialEnabled) {
        EXPECT_EQ(OpenMenu(), nullptr);
    } else if (QMenu* still = OpenMenu()) {
        still->close();
    }
    EXPECT_EQ(Clipboard(), c.serialCopied);

    // The row is the same, but the clipboard must now change to its whole line even where the
    // serial number was not on offer.
    Click(List()->viewport(), RowPoint(c.row, 20), {}, Qt::RightButton);
    ASSERT_NE(OpenMenu(), nullptr);
    QTest::keyClick(OpenMenu(), Qt::Key_C);
    EXPECT_EQ(Clipboard(), QString::fromStdString(FourLines[c.row]));
    EXPECT_TRUE(errorBox.Shown.empty());
    EXPECT_EQ(Log(), calls);
}

// The serial number is padded to 16 digits and grouped in fours: 1F2A3B4C5D becomes 0000 001F 2A3B
// 4C5D. The other rows, with a failed read, a blank device and an unlisted one, have none to copy.
INSTANTIATE_TEST_SUITE_P(
    Rows, ContextMenuTest,
    ::testing::Values(MenuCase{"NamedByRightButton", Opener::RightButton, 0, true,
                               "0000 001F 2A3B 4C5D"},
                      MenuCase{"NamedByMenuKey", Opener::MenuKey, 0, true, "0000 001F 2A3B 4C5D"},
                      MenuCase{"NamedByShiftF10", Opener::ShiftF10, 0, true, "0000 001F 2A3B 4C5D"},
                      MenuCase{"SerialReadFailed", Opener::RightButton, 1, false, "held before"},
                      MenuCase{"Blank", Opener::MenuKey, 2, false, "held before"},
                      MenuCase{"Unlisted", Opener::ShiftF10, 3, false, "held before"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keyboard's menu on a selected row scrolled out of view: the list
// brings the row into view first and the menu opens below it, inside the
// window, on the row it copies.
TEST_F(DeviceListTest, KeyboardMenuScrollsTheSelectedRowIntoViewAndOpensAtIt) {
    std::string devices;
    // All 32 slots are filled, so a row's number is also its device number and Named(c.row) gives
    // the line expected from the copy.
    for (int slot = 0; slot < 32; ++slot) devices += std::to_string(slot) + " 8002 1F2A3B4C5D\n";
    Start(devices);
    Activate();
    QtListBox* list = List();
    const struct {
        const char* name;
        int row;
        bool scrollDown;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"row 0, the list scrolled down, Menu key", 0, true, Qt::Key_Menu, {}},
                 {"row 31, the list at the top, Shift+F10", 31, false, Qt::Key_F10, Shift},
                 {"row 16, the list scrolled down, Shift+F10", 16, true, Qt::Key_F10, Shift}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->setCurrentRow(c.row);
        QScrollBar* bar = list->verticalScrollBar();
        // Set after the current row, because making a row current can itself scroll the list to
        // it. The assertion below makes sure that the row really is out of view.
        bar->setValue(c.scrollDown ? bar->maximum() : bar->minimum());
        ASSERT_FALSE(list->viewport()->rect().contains(list->visualItemRect(list->item(c.row))))
            << "the row is in view before the menu";
        QGuiApplication::clipboard()->setText("held before");
        QTest::keyClick(list, c.key, c.modifiers);
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        // Read only after the menu has opened: the scrolling moves the row, and its rectangle is
        // relative to the viewport.
        const QRect row = list->visualItemRect(list->item(c.row));
        EXPECT_TRUE(list->viewport()->rect().contains(row)) << "the row is not in view";
        const QPoint below = list->viewport()->mapToGlobal(row.bottomLeft());
        // The menu's top left corner must lie on the row's bottom left corner, both in screen
        // coordinates. As pairs, the numbers are printed on a failure.
        EXPECT_EQ(std::pair(menu->x(), menu->y()), std::pair(below.x(), below.y()));
        EXPECT_TRUE(window->frameGeometry().contains(menu->pos()))
            << "the menu opens away from the window";
        QTest::keyClick(menu, Qt::Key_C);
        EXPECT_EQ(Clipboard().toStdString(), Named(c.row));
    }
    EXPECT_TRUE(errorBox.Shown.empty());
}

TEST_F(DeviceListTest, CtrlShiftCCopiesTheSerialNumberAloneOrNothing) {
    StartOnFourDevices(0);
    // Repeated copies must each go through without an error box; the check on errorBox at the end
    // covers all five.
    for (int copy = 0; copy < 5; ++copy) {
        QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(Clipboard(), "0000 001F 2A3B 4C5D");
    // These rows have no serial number. The clipboard is reset for each, so an empty text or a
    // whole line copied by mistake would show.
    for (int row : {1, 2, 3}) {
        ClickRow(row);
        QGuiApplication::clipboard()->setText("held before");
        QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Clipboard(), "held before") << FourLines[row];
    }
    // Ctrl+C still takes the whole line.
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    // The loop left row 3 selected, so its line is the one expected.
    EXPECT_EQ(Clipboard(), QString::fromStdString(FourLines[3]));
    EXPECT_TRUE(errorBox.Shown.empty());
    EXPECT_EQ(Log(), calls);
}

// The ink the list's viewport shows: its bounds, and whether every inked pixel
// is drawn in `colour` or a blend of it with the background.
struct Ink {
    // Stays empty when no pixel differs from the background.
    QRect bounds;
    // True once a single pixel has exactly the colour asked for. Pixels of other colours do not
    // clear it, since the smoothed edges of letters are blends.
    bool fullColourSeen = false;
};

// Grabs the viewport as an image and takes each pixel that differs from the background sample as
// ink. The sample is at x 1, one pixel above the bottom row, so the drawing must leave that spot
// free.
Ink InkOf(QWidget* viewport, QColor colour) {
    const QImage image = viewport->grab().toImage();
    // A corner that neither the text nor a row at the top reaches.
    const QRgb background = image.pixel(1, image.height() - 2);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == background) continue;
            // Uniting with a one-pixel rectangle grows the bounds just enough to take in this
            // pixel.
            ink.bounds |= QRect(x, y, 1, 1);
            // QColor built from a QRgb ignores its alpha, so only red, green and blue are
            // compared.
            if (QColor(pixel).rgb() == colour.rgb()) ink.fullColourSeen = true;
        }
    }
    return ink;
}

// libraryLoads also decides how far the test goes: without a library it ends before the
// redetection.
struct EmptyCase {
    const char* name;
    bool libraryLoads;
    QString text;
};
void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.name; }

class EmptyListTest : public DeviceListTest, public ::testing::WithParamInterface<EmptyCase> {};

// Checks one reason in three places, the description property, the accessibility interface and the
// drawn pixels, then that copying has nothing to take, and last that a first row removes the text
// from the list.
TEST_P(EmptyListTest, DrawsItsReasonCentredUntilTheFirstRowReplacesIt) {
    // Has to come before Start, so that the window starts with the incomplete folder.
    if (!GetParam().libraryLoads) libraryFolder = IncompleteFolder;
    Start("");
    Activate();
    QtListBox* list = List();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->accessibleDescription(), GetParam().text);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), GetParam().text);

    const QColor disabled = list->palette().color(QPalette::Disabled, QPalette::Text);
    const Ink ink = InkOf(list->viewport(), disabled);
    // Without ink the bounds would be empty and the centring checks below would mean nothing.
    ASSERT_FALSE(ink.bounds.isEmpty());
    EXPECT_TRUE(ink.fullColourSeen) << "drawn in the disabled-text colour";
    const QRect area = list->viewport()->rect();
    // The gaps on both sides may differ by 2 pixels. In a viewport 300 wide, right() is 299; ink
    // from 50 to 250 leaves 50 on the left and 49 on the right, which passes.
    EXPECT_LE(std::abs(ink.bounds.left() - (area.right() - ink.bounds.right())), 2);
    EXPECT_LE(std::abs(ink.bounds.top() - (area.bottom() - ink.bounds.bottom())), 2);
    // A lower bound on the width, so that a small centred mark cannot pass for the text.
    EXPECT_GT(ink.bounds.width(), QFontMetrics(list->font()).horizontalAdvance("No device") - 1);

    // The button and Ctrl+C give the index error; the menu offers nothing to copy.
    errorBox.Shown.clear();
    // With no row the index is -1, and both ways of copying report it: two errors, one from the
    // button and one from the shortcut.
    QTest::mouseClick(Button("CopySNToClipboard"), Qt::LeftButton);
    QTest::keySequence(List(), QKeySequence::Copy);
    EXPECT_EQ(errorBox.Shown,
              (std::vector<ShownError>{{"Tarnwick", "List index out of bounds (-1)"},
                                       {"Tarnwick", "List index out of bounds (-1)"}}));
    // Cleared again so that the check after the menu sees only errors the menu caused.
    errorBox.Shown.clear();
    QTest::keyClick(List(), Qt::Key_Menu);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* item : menu->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // The access key of a disabled entry must neither copy nor raise the index error that the
    // button gives.
    QTest::keyClick(menu, Qt::Key_C);
    if (QMenu* still = OpenMenu()) still->close();
    EXPECT_TRUE(errorBox.Shown.empty());

    if (!GetParam().libraryLoads) return;
    // Taken before the redetection, so that only the calls it adds are counted.
    const std::size_t callsBefore = Log().size();
    folder.Write("devices", "4 8613 1\n");
    QTest::mouseClick(Button("ReloadButton"), Qt::LeftButton);
    EXPECT_EQ(Rows(), Lines{"Blank Device (Device #4)"});
    EXPECT_EQ(list->accessibleDescription(), "");
    QTest::keyClick(List(), Qt::Key_Menu);
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_TRUE(OpenMenu()->actions()[0]->isEnabled()) << "no \"Copy line\" once a row is there";
    OpenMenu()->close();
    // The explanation was drawn in the middle of the viewport; if it were still there, the ink
    // would reach below the single row.
    const Ink rowInk = InkOf(list->viewport(), disabled);
    EXPECT_LT(rowInk.bounds.bottom(), list->visualItemRect(list->item(0)).bottom() + 1)
        << "nothing drawn below the row";
    // The redetection adds 35 calls: one ClearDevices, a query for each of the 32 slots, then
    // GetDevices and the query of the one device found. A further read for the blank device would
    // break the count.
    EXPECT_EQ(Log().size(), callsBefore + 1 + 32 + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, EmptyListTest,
    ::testing::Values(EmptyCase{"NoDevice", true,
                                "No device found. Connect a device, then press Redetect."},
                      EmptyCase{"NoLibrary", false, "The device library could not be loaded."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceListTest, ScreenReadersGetTheControlsNames) {
    Start("0 8613 1\n");
    // Controls are looked up by object name, and the second string is the name a screen reader
    // gets; the two are unrelated, so renaming an object must leave the accessible name alone.
    const std::pair<const char*, QString> names[] = {{"UnloadedList", "Device lines"},
                                                     {"LogList", "Log"},
                                                     {"ReloadButton", "Redetect"},
                                                     {"CopySNToClipboard", "Copy to clipboard"}};
    for (const auto& [object, name] : names) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Find(object));
        ASSERT_NE(accessible, nullptr) << object;
        EXPECT_EQ(accessible->text(QAccessible::Name), name) << object;
    }
    // The device passed to Start gives the list one row, so the explanation must not be read out.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(List())->text(QAccessible::Description), "")
        << "no explanation while the list has rows";
}

}  // namespace
