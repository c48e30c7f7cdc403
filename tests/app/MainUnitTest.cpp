// SPDX-License-Identifier: MIT
// The window's logic without a toolkit: creation, the two commands, the idle
// hook's states and the error box, over the recording fake library.
#include "app/core/MainUnit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/CatalogueLoader.h"
#include "tests/FakeOSTREL.h"
#include "tests/Fixtures.h"
#include "tests/TempFolder.h"
#include "tests/app/FakeControls.h"

namespace {

// Members are built in the order declared, and that order matters: the fake library is reset
// before the unit binds to it, and the form comes last because it works on the objects above it.
// Tests change those objects directly and watch what the form does with them. FormCreate is left
// to each test, so devices can be attached first.
class MainUnitTest : public ::testing::Test {
  protected:
    // Some tests call Reset again in a loop and go on using this reference, so Reset must hand
    // back the same state object each time.
    fake_ostrel::State& fake = fake_ostrel::Reset();
    TempFolder programFolder;
    // The section name is the product ID in hex: a device with PID 0x8002 is listed as "Relay
    // Card", while 0x1234 has no entry and shows as unknown.
    std::filesystem::path catalogueFile =
        programFolder.Write(CatalogueFileName, "[8002]\nNom=Relay Card\n");
    TMainUnit unit{OSTRELLibrary(fake_ostrel::Library()), programFolder.Path()};
    RecordingErrorBox errorBox;
    TApplication application{"Tarnwick", errorBox};
    FakeListBox list;
    FakeClipboard clipboard;
    CountingBusyCursor busy;
    TMainForm form{application, unit, list, clipboard, busy};

    // Adds to the mask, so devices attached earlier stay present. Every device gets the serial
    // number, but just the named lines show it, padded to sixteen hex digits in groups of four:
    // 0000 001F 2A3B 4C5D.
    void Attach(int slot, std::uint32_t pid) {
        fake.Mask |= 1u << slot;
        fake.Slots[slot].PID = pid;
        fake.Slots[slot].SerialNumber = 0x1F2A3B4C5Dull;
    }
    // Counts since the call log was last emptied, so a test that clears fake.Calls also restarts
    // this count.
    long VendorReads() const {
        return std::count_if(fake.Calls.begin(), fake.Calls.end(), [](const std::string& call) {
            return call.starts_with("GenericVendorRead");
        });
    }
};

// Slots 0 and 4 become rows 0 and 1: a row's index is not its device number. The vendor read is
// left to the idle hook, so creation itself must make none.
TEST_F(MainUnitTest, FormCreateLoadsTheCatalogueThenScansThenArmsTheHook) {
    Attach(0, 0x8002);
    Attach(4, 0x1234);
    EXPECT_FALSE(application.OnIdle().Armed());
    form.FormCreate();

    // A named line: the catalogue was there when the scan made it.
    EXPECT_EQ(unit.ProductCatalogue.size(), 1u);
    EXPECT_EQ(list.Rows, (std::vector<std::string>{"Relay Card (Device #0/SN: 0000 001F 2A3B 4C5D)",
                                                   "Unknown PID [1234] (Device #4)"}));
    EXPECT_EQ(list.Selected, 0);
    EXPECT_EQ(unit.DeviceTable.size(), 2u);
    EXPECT_TRUE(application.OnIdle().Armed());
    EXPECT_EQ(busy.Shown, 1);
    EXPECT_EQ(busy.Depth, 0);
    EXPECT_EQ(VendorReads(), 0);
}

// The catalogue loads before the scan fails, hence its one entry; arming the hook comes after the
// scan and is skipped. The hook belongs to the application, and the fixture's own form never runs
// FormCreate here, so nothing else could have armed it.
TEST_F(MainUnitTest, AnErrorInFormCreateSkipsTheLaterStepsAndReachesTheErrorBox) {
    TMainUnit unbound(OSTRELLibrary(IncompleteFolder), programFolder.Path());
    TMainForm unboundForm(application, unbound, list, clipboard, busy);
    // Dispatch catches what the handler throws, passes it to the error box and returns false.
    EXPECT_FALSE(application.Dispatch([&] { unboundForm.FormCreate(); }));
    ASSERT_EQ(errorBox.Shown.size(), 1u);
    EXPECT_TRUE(errorBox.Shown[0].Message.starts_with("The device library "))
        << errorBox.Shown[0].Message;
    EXPECT_EQ(unbound.ProductCatalogue.size(), 1u);
    EXPECT_FALSE(application.OnIdle().Armed());
}

// The idle hook's state table, row by row.
TEST_F(MainUnitTest, IdleHookReadsOnceFromTheSelectedRowsDevice) {
    Attach(2, 0x8613);
    Attach(5, 0x8613);
    EXPECT_TRUE(application.DoIdle()) << "empty hook at start";
    EXPECT_TRUE(fake.Calls.empty());

    form.FormCreate();
    list.Selected = 1;
    // Drops the scan's calls so that the comparison below sees the idle step alone. Row 1 is
    // device 5, the first number in the logged read.
    fake.Calls.clear();
    EXPECT_TRUE(application.DoIdle());
    EXPECT_EQ(fake.Calls, std::vector<std::string>{"GenericVendorRead 5 A2 7 0 1"});
    EXPECT_FALSE(application.OnIdle().Armed());

    // Neither command may arm the hook again, so selecting another row and idling twice must leave
    // the count at the one read already made.
    form.ReloadButtonClick();
    form.CopySNToClipboardClick();
    list.Selected = 0;
    application.DoIdle();
    application.DoIdle();
    EXPECT_EQ(VendorReads(), 1);
    EXPECT_TRUE(errorBox.Shown.empty());
}

// With an empty list ItemIndex is -1. Each step then reports that it is done but leaves the hook
// armed, so the read waits until a row exists.
TEST_F(MainUnitTest, IdleHookStaysArmedWhileNoRowIsSelected) {
    form.FormCreate();
    for (int step = 0; step < 3; ++step) EXPECT_TRUE(application.DoIdle());
    EXPECT_TRUE(application.OnIdle().Armed());
    EXPECT_EQ(VendorReads(), 0);

    // A redetection neither arms nor empties the hook; the next idle step reads.
    Attach(7, 0x8002);
    // The rebuilt list selects its first row, which gives the waiting hook a device to read.
    form.ReloadButtonClick();
    EXPECT_TRUE(application.OnIdle().Armed());
    EXPECT_EQ(VendorReads(), 0);
    application.DoIdle();
    EXPECT_EQ(fake.Calls.back(), "GenericVendorRead 7 A2 7 0 1");
    EXPECT_FALSE(application.OnIdle().Armed());
}

TEST_F(MainUnitTest, RedetectShowsTheBusyPointerAndRebuildsTheList) {
    Attach(1, 0x8613);
    form.FormCreate();
    // Unplugs device 1. Its line must go on the next scan, as the list is rebuilt and not added
    // to.
    fake.Mask = 0;
    Attach(3, 0x8613);
    form.ReloadButtonClick();
    EXPECT_EQ(list.Rows, std::vector<std::string>{"Blank Device (Device #3)"});
    EXPECT_EQ(unit.DeviceTable.size(), 1u);
    // One showing for FormCreate and one for the redetection; a Depth of 0 shows that each Begin
    // had its End.
    EXPECT_EQ(busy.Shown, 2);
    EXPECT_EQ(busy.Depth, 0);
}

TEST_F(MainUnitTest, CopyPutsTheWholeSelectedLine) {
    Attach(3, 0x8613);
    Attach(9, 0x8002);
    form.FormCreate();
    list.Selected = 1;
    form.CopySNToClipboardClick();
    EXPECT_EQ(clipboard.Text, "Relay Card (Device #9/SN: 0000 001F 2A3B 4C5D)");
}

// Covers both ways a copy can fail: no selected row, where index -1 raises, and a clipboard that
// refuses. FakeClipboard throws before it stores the text, so the old contents survive.
TEST_F(MainUnitTest, CopyErrorsReachTheErrorBoxAndLeaveTheClipboard) {
    struct Case {
        bool withDevice;
        bool clipboardRefuses;
        std::string shown;
    };
    for (const Case& c : {Case{false, false, "List index out of bounds (-1)"},
                          Case{true, true, "Cannot open clipboard."}}) {
        SCOPED_TRACE(c.shown);
        // All cases share one fixture, so the devices, boxes, rows and table left by the last one
        // are cleared before FormCreate runs again.
        fake_ostrel::Reset();
        errorBox.Shown.clear();
        list.RemoveAllRows();
        unit.DeviceTable.clear();
        if (c.withDevice) Attach(3, 0x8613);
        form.FormCreate();
        clipboard.Refuses = c.clipboardRefuses;

        EXPECT_FALSE(application.Dispatch([&] { form.CopySNToClipboardClick(); }));
        EXPECT_EQ(errorBox.Shown, (std::vector<ShownError>{{"Tarnwick", c.shown}}));
        EXPECT_EQ(clipboard.Text, "held before");
    }
}

// The serial number alone: only a named line whose read succeeded has one; the
// others change nothing, and no copy calls the library.
TEST_F(MainUnitTest, CopySerialNumberTakesTheTextTheScanKeptOrDoesNothing) {
    struct Case {
        const char* what;
        std::uint32_t pid;
        bool readFails;
        bool clipboardRefuses;
        bool canCopy;
        std::string clipboardAfter;
        // What a single click shows; the loop below clicks three times and expects this three
        // times over.
        std::vector<ShownError> shown;
    };
    const Case cases[] = {
        {"named", 0x8002, false, false, true, "0000 001F 2A3B 4C5D", {}},
        {"named, clipboard refuses",
         0x8002,
         false,
         true,
         true,
         "held before",
         {{"Tarnwick", "Cannot open clipboard."}}},
        {"<error>", 0x8002, true, false, false, "held before", {}},
        {"blank", 0x8613, false, false, false, "held before", {}},
        {"unlisted", 0x1234, false, false, false, "held before", {}},
        {"empty list", 0, false, false, false, "held before", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_ostrel::Reset();
        list.RemoveAllRows();
        unit.DeviceTable.clear();
        errorBox.Shown.clear();
        clipboard.Text = "held before";
        clipboard.Refuses = c.clipboardRefuses;
        // PID 0 marks the case with no device at all.
        if (c.pid != 0) Attach(6, c.pid);
        // Must follow Attach, which sets the serial number. Without one the read fails during the
        // scan and the line keeps no text to copy.
        if (c.readFails) fake.Slots[6].SerialNumber.reset();
        form.FormCreate();
        // Taken after the scan, so a read made by CanCopySerialNumber or by a copy would show up
        // as a difference.
        const std::vector<std::string> callsBefore = fake.Calls;

        // The answer depends on the line and not on the clipboard: it is true even in the case
        // where the clipboard will refuse.
        EXPECT_EQ(form.CanCopySerialNumber(), c.canCopy);
        for (int copy = 0; copy < 3; ++copy) {
            application.Dispatch([&] { form.CopySerialNumberClick(); });
        }
        EXPECT_EQ(clipboard.Text, c.clipboardAfter);
        std::vector<ShownError> shown;
        for (int copy = 0; copy < 3; ++copy)
            shown.insert(shown.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(errorBox.Shown, shown);
        EXPECT_EQ(fake.Calls, callsBefore);
    }
}

// The text is the same before the first scan and after one that finds no device. A library that
// failed to load gets its own message, which a further redetection must not replace.
TEST_F(MainUnitTest, EmptyListTextSaysWhyTheListIsEmptyAndGoesWithTheFirstRow) {
    EXPECT_EQ(form.EmptyListText(), "No device found. Connect a device, then press Redetect.");
    form.FormCreate();
    EXPECT_EQ(form.EmptyListText(), "No device found. Connect a device, then press Redetect.");
    Attach(2, 0x8613);
    form.ReloadButtonClick();
    EXPECT_EQ(form.EmptyListText(), "");

    TMainUnit unbound(OSTRELLibrary(IncompleteFolder), programFolder.Path());
    // A list of its own, because the fixture's list already holds a row by now.
    FakeListBox unboundList;
    TMainForm unboundForm(application, unbound, unboundList, clipboard, busy);
    application.Dispatch([&] { unboundForm.FormCreate(); });
    EXPECT_EQ(unboundForm.EmptyListText(), "The device library could not be loaded.");
    application.Dispatch([&] { unboundForm.ReloadButtonClick(); });
    EXPECT_EQ(unboundForm.EmptyListText(), "The device library could not be loaded.");
    EXPECT_EQ(unboundList.ItemIndex(), -1);
}

// With one row, 0 is the sole valid index. The values tried are the "nothing selected" index, the
// first one past the end and one further out, and the message must name the index asked for.
TEST_F(MainUnitTest, ItemsRaisesForRowsThatDoNotExist) {
    TDeviceLine line;
    line.Text = "only row";
    list.AppendDeviceLine({}, line);
    EXPECT_EQ(list.Items(0), "only row");
    for (int row : {-1, 1, 7}) {
        try {
            list.Items(row);
            ADD_FAILURE() << "row " << row << " raised nothing";
        } catch (const EListError& error) {
            EXPECT_EQ(error.what(), "List index out of bounds (" + std::to_string(row) + ")");
        }
    }
}

// The box adds a full stop to a message that lacks one. DoIdle still returns true, so a failing
// handler does not ask for another step at once.
TEST(ApplicationTest, IdleErrorsGoToTheErrorBoxAndTheLoopGoesOn) {
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    application.OnIdle().Arm([](bool&) { throw std::runtime_error("Device gone"); });
    EXPECT_TRUE(application.DoIdle());
    EXPECT_EQ(errorBox.Shown, (std::vector<ShownError>{{"Tarnwick", "Device gone."}}));
}

TEST(ApplicationTest, DoneFlagLeftFalseAsksForAnotherStep) {
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    int calls = 0;
    // Calls one and two set done to false, which DoIdle returns; the third sets it to true.
    application.OnIdle().Arm([&](bool& done) { done = ++calls >= 3; });
    EXPECT_FALSE(application.DoIdle());
    EXPECT_FALSE(application.DoIdle());
    EXPECT_TRUE(application.DoIdle());
    EXPECT_EQ(calls, 3);
}

TEST(ApplicationTest, NoIdleStepWhileTheErrorBoxIsOpen) {
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    int idleCalls = 0;
    application.OnIdle().Arm([&](bool&) { ++idleCalls; });
    // Runs inside ShowError, as events do while a box is open. DoIdle must report done there
    // without calling the handler, or the handler could raise a second box over the first.
    errorBox.WhileOpen = [&] {
        EXPECT_TRUE(application.InErrorBox());
        EXPECT_TRUE(application.DoIdle());
    };
    application.ShowException("Boom");
    EXPECT_EQ(idleCalls, 0);
    EXPECT_FALSE(application.InErrorBox());
    // The hook was only held back, not emptied, so the first step after the box closes calls it.
    application.DoIdle();
    EXPECT_EQ(idleCalls, 1);
}

// The string is captured by value and so lives inside the handler. Reading it after Clear checks
// that the handler is kept alive until it returns, even though the hook no longer holds it.
TEST(ApplicationTest, HandlerMayEmptyTheHookWhileItRuns) {
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    std::string captured = "still alive";
    application.OnIdle().Arm([&application, captured](bool&) {
        application.OnIdle().Clear();
        EXPECT_EQ(captured, "still alive");
    });
    application.DoIdle();
    EXPECT_FALSE(application.OnIdle().Armed());
}

}  // namespace
