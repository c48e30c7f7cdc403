// The main window's creation handler, commands and idle handler.
#include "MainUnit.h"

TMainForm::TMainForm(TApplication& application, TMainUnit& unit, TListBox& unloadedList,
                     Clipboard& clipboard, BusyCursor& busyCursor)
    : application_(application),
      unit_(unit),
      unloadedList_(unloadedList),
      clipboard_(clipboard),
      busyCursor_(busyCursor),
      scanner_(unit.Library, unit.ProductCatalogue, unit.DeviceTable, unloadedList) {}

void TMainForm::FormCreate() {
    if (unit_.LoadProductCatalogue) unit_.LoadProductCatalogue(unit_.ProductCatalogue);
    {
        BusyScope busy(busyCursor_);
        scanner_.ScanDevices();
    }
    application_.OnIdle().Arm([this](bool& done) { ReadConfigurationByte(done); });
}

void TMainForm::ReloadButtonClick() {
    BusyScope busy(busyCursor_);
    scanner_.RedetectDevices();
}

void TMainForm::CopySNToClipboardClick() {
    clipboard_.SetAsText(unloadedList_.Items(unloadedList_.ItemIndex()));
}

void TMainForm::ReadConfigurationByte(bool& /*done*/) {
    const int row = unloadedList_.ItemIndex();
    if (row < 0) return;
    const TDeviceEntry& entry = unit_.DeviceTable.at(static_cast<std::size_t>(row));
    std::uint32_t dataLength = 1;
    std::uint8_t data = 0;
    // Neither the status nor the byte is used: the read happens once, whatever it gives.
    unit_.Library.Functions().GenericVendorRead(entry.DeviceIndex, ConfigurationRequest,
                                                ConfigurationValue, ConfigurationIndex, &dataLength,
                                                &data);
    application_.OnIdle().Clear();
}
