// SPDX-License-Identifier: MIT
// The main window's creation handler, commands and idle handler.
#include "app/core/MainUnit.h"

#include "catalogue/CatalogueLoader.h"
#include "devices/ConfigurationRead.h"

// Nothing is loaded or scanned until FormCreate. The form keeps references, so the unit and the
// backend objects must outlive it. The scanner gets the same device table that the idle handler
// later indexes by list row.
TMainForm::TMainForm(TApplication& application, TMainUnit& unit, TListBox& unloadedList,
                     Clipboard& clipboard, BusyCursor& busyCursor)
    : application_(application),
      unit_(unit),
      unloadedList_(unloadedList),
      clipboard_(clipboard),
      busyCursor_(busyCursor),
      scanner_(unit.Library, unit.ProductCatalogue, unit.DeviceTable, unloadedList) {}

void TMainForm::FormCreate() {
    LoadProductCatalogue(unit_.ProgramFolder, unit_.ProductCatalogue);
    {
        // The inner block restores the pointer before the idle hook is armed.
        BusyScope busy(busyCursor_);
        scanner_.ScanDevices();
    }
    // The handler captures this, so the form must live for as long as the hook may run it.
    application_.OnIdle().Arm([this](bool& done) { ReadConfigurationByte(done); });
}

void TMainForm::ReloadButtonClick() {
    BusyScope busy(busyCursor_);
    scanner_.RedetectDevices();
}

void TMainForm::CopySNToClipboardClick() {
    // With no selection the index is -1 and Items raises before the clipboard is touched.
    clipboard_.SetAsText(unloadedList_.Items(unloadedList_.ItemIndex()));
}

void TMainForm::CopySerialNumberClick() {
    // The text the scan made, so a copy makes no library call.
    if (const auto serialNumber = unloadedList_.SerialNumber(unloadedList_.ItemIndex())) {
        clipboard_.SetAsText(*serialNumber);
    }
}

bool TMainForm::CanCopyLine() const { return unloadedList_.ItemIndex() >= 0; }

bool TMainForm::CanCopySerialNumber() const {
    return unloadedList_.SerialNumber(unloadedList_.ItemIndex()).has_value();
}

std::string TMainForm::EmptyListText() const {
    if (unloadedList_.Count() > 0) return "";
    if (unit_.Library.BindingFailed()) return "The device library could not be loaded.";
    return "No device found. Connect a device, then press Redetect.";
}

void TMainForm::ReadConfigurationByte(bool& /*done*/) {
    const int row = unloadedList_.ItemIndex();
    // The hook stays armed, so a later idle step tries again; done stays true, which avoids a busy
    // loop.
    if (row < 0) return;
    // Relies on list rows and table entries sharing one order.
    const TDeviceEntry& entry = unit_.DeviceTable.at(static_cast<std::size_t>(row));
    // Whatever the read gives, it happens once.
    IssueConfigurationByteRead(unit_.Library.Functions(), entry.DeviceIndex);
    application_.OnIdle().Clear();
}
