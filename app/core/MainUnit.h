// The main window's unit: the program-wide arrays and the window's logic,
// its creation handler, its two commands and its idle handler.
#pragma once

#include <filesystem>
#include <functional>

#include "Application.h"
#include "BusyCursor.h"
#include "Clipboard.h"
#include "DeviceScan.h"
#include "DeviceTable.h"
#include "ListBox.h"
#include "OSTRELLibrary.h"
#include "ProductCatalogue.h"

using TCatalogueLoader = std::function<void(TProductCatalogue& catalogue)>;

// The program-wide data, held for the whole run. Members go in reverse order,
// so at the end the product catalogue is released before the device table,
// and the library is unloaded last.
struct TMainUnit {
    TMainUnit(OSTRELLibrary library, TCatalogueLoader loadProductCatalogue)
        : Library(std::move(library)), LoadProductCatalogue(std::move(loadProductCatalogue)) {}

    OSTRELLibrary Library;
    TCatalogueLoader LoadProductCatalogue;
    TDeviceTable DeviceTable;
    TProductCatalogue ProductCatalogue;
};

// The vendor request of the configuration byte read, with its value and index.
inline constexpr std::uint32_t ConfigurationRequest = 0xA2;
inline constexpr std::uint32_t ConfigurationValue = 7;
inline constexpr std::uint32_t ConfigurationIndex = 0;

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
    void CopySNToClipboardClick();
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
