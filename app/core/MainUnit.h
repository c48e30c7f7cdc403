// SPDX-License-Identifier: MIT
// The main window's unit: the program-wide arrays and the window's logic,
// its creation handler, its two commands and its idle handler.
#pragma once

#include <filesystem>
#include <string>

#include "app/core/Application.h"
#include "app/core/BusyCursor.h"
#include "app/core/Clipboard.h"
#include "app/core/ListBox.h"
#include "catalogue/ProductCatalogue.h"
#include "devices/DeviceScan.h"
#include "devices/DeviceTable.h"
#include "devices/OSTRELLibrary.h"

// The program-wide data, held for the whole run. Members go in reverse order,
// so at the end the product catalogue is released before the device table,
// and the library is unloaded last.
struct TMainUnit {
    // The catalogue file is read from `programFolder`.
    TMainUnit(OSTRELLibrary library, std::filesystem::path programFolder)
        : Library(std::move(library)), ProgramFolder(std::move(programFolder)) {}

    OSTRELLibrary Library;
    std::filesystem::path ProgramFolder;
    TDeviceTable DeviceTable;
    TProductCatalogue ProductCatalogue;
};

// The window's logic, over the list box, the clipboard and the pointer that a
// toolkit backend provides. Its handlers raise errors; the backend runs them
// through TApplication::Dispatch.
class TMainForm {
  public:
    TMainForm(TApplication& application, TMainUnit& unit, TListBox& unloadedList,
              Clipboard& clipboard, BusyCursor& busyCursor);

    // Loads the catalogue, scans, then arms the idle hook; an error skips the
    // steps after it.
    void FormCreate();
    void ReloadButtonClick();
    // "Copy to clipboard": the selected row's whole line, not its serial number alone.
    void CopySNToClipboardClick();
    // The selected row's serial number alone, as its line shows it. Does
    // nothing, without an error, when the row has none or no row is selected.
    void CopySerialNumberClick();
    // Whether the context menu's entries have something to copy; the button
    // and Ctrl+C copy even so, and show the index error for an empty list.
    bool CanCopyLine() const;
    bool CanCopySerialNumber() const;
    // What the device list shows in place of rows while it has none; empty
    // while it has rows.
    std::string EmptyListText() const;
    // The idle handler: the configuration byte read, once, to the device of
    // the selected row.
    void ReadConfigurationByte(bool& done);

  private:
    TApplication& application_;
    TMainUnit& unit_;
    TListBox& unloadedList_;
    Clipboard& clipboard_;
    BusyCursor& busyCursor_;
    DeviceScanner scanner_;
};
