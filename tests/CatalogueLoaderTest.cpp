// SPDX-License-Identifier: MIT
// The catalogue loader on real files: which sections give entries, the sample
// catalogue, and a loaded catalogue naming the stand-in library's devices.
#include "catalogue/CatalogueLoader.h"

#include <gtest/gtest.h>

#include "devices/DeviceScan.h"
#include "devices/OSTRELLibrary.h"
#include "tests/CatalogueCases.h"
#include "tests/Fixtures.h"
#include "tests/RecordingRows.h"
#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"

namespace {

TProductCatalogue LoadFrom(const TempFolder& temp, const std::string& content) {
    temp.Write(CatalogueFileName, content);
    return Load(temp.Path());
}

TEST(LoadProductCatalogue, GivesOneEntryPerProductSectionWithANom) {
    // Section names are hexadecimal and the expected PIDs decimal: [12ab] gives 4779. The literal
    // ending in \x91 is split because a hexadecimal escape would take the following 2 as its own
    // digit; those bytes are a full-width 1, so that name has four bytes but not four hexadecimal
    // digits. In the case with 16377 x's, cutting [12345] to 1234 would show as "4660 X", and the
    // valid [1234] behind it must give nothing either. The long key of k's hides Nom in its own
    // section, while the next section still gives its entry.
    const CatalogueCase cases[] = {
        {"four hexadecimal digits in any case",
         "[12ab]\nNom=Sample Probe\n[12AB]\nNOM=Sample Probe\n[0000]\nNom=Base\n[FFFF]\nNom=Top\n"
         "[Beef]\nnom=Relay\n",
         {"4779 Sample Probe", "4779 Sample Probe", "0 Base", "65535 Top", "48879 Relay"}},
        {"the name keeps everything after the first =", "[12ab]\nNom=A=B\n", {"4779 A=B"}},
        {"an empty or missing Nom gives nothing", "[0001]\nNom=\n[0002]\nName=x\n[0003]\n", {}},
        {"names that are not four hexadecimal digits",
         "[12A]\nNom=X\n[012AB]\nNom=X\n[12G4]\nNom=X\n[Info]\nNom=X\n[-12A]\nNom=X\n[0x12]\nNom="
         "X\n"
         "[+12A]\nNom=X\n[12 A]\nNom=X\n[General]\nNom=X\n[\xEF\xBC\x91"
         "2]\nNom=X\n",
         {}},
        {"blanks around the name are no part of it",
         "[ 12A]\nNom=X\n[\t12ab ]\nNom=Y\n",
         {"4779 Y"}},
        {"a failing section affects neither neighbour",
         "[0001]\nNom=One\n[zzzz]\nNom=Z\n[0002]\nNom=Two\n",
         {"1 One", "2 Two"}},
        {"repeats and 15-bit twins stay, in file order",
         "[8001]\nNom=Meter\n[0001]\nNom=Meter B\n[8001]\nNom=Meter C\n",
         {"32769 Meter", "1 Meter B", "32769 Meter C"}},
        {"each occurrence of a section reads its own keys",
         "[12ab]\nNom=First\n[12AB]\nOther=1\n[12ab]\nNom=Third\n",
         {"4779 First", "4779 Third"}},
        {"Nom is exactly N, O, M",
         "[0001]\nNomx=X\n[0002]\nNo m=X\n[0003]\n Nom \t= Y \n[0004]\nNo=X\nNo\xA0m=X\n",
         {"3 Y"}},
        {"the first Nom counts, even when empty",
         "[0001]\nNom=First\nNOM=Second\n[0002]\nNom=\nnom=Later\n",
         {"1 First"}},
        {"lines without = do not hide Nom", "[0001]\njust words\n=x\nNom=Kept\n", {"1 Kept"}},
        {"the name is the value as read",
         "[0001]\nNom=  \"a  b\"  \n[0002]\nNom=caf\xE9 #1 ;x\n",
         {"1 a  b", "2 caf\xE9 #1 ;x"}},
        {"a UTF-8 mark does not cost the first section",
         "\xEF\xBB\xBF[0001]\r\nNom=One\r\n",
         {"1 One"}},
        {"a name past the list limit is not cut to a product's name",
         "[" + std::string(16377, 'x') + "]\n[12345]\nNom=X\n[1234]\nNom=Invented\n",
         {}},
        {"Nom past the key list limit is not seen",
         "[0001]\n" + std::string(16382, 'k') + "=1\nNom=X\n[0002]\nNom=Two\n",
         {"2 Two"}},
        {"keys outside product sections do nothing",
         "Nom=Orphan\n[General]\nNom=G\n[]\nNom=E\n",
         {}},
    };
    for (const CatalogueCase& c : cases) {
        // A new folder per case, so no catalogue file is left over from the case before.
        TempFolder temp;
        EXPECT_EQ(Texts(LoadFrom(temp, c.Content)), c.Entries) << c.What;
    }
}

// Each broken UTF-16 unit stands as U+FFFD, an odd last byte too, and the
// entry that it ends stays. The comment line takes the entry past the line
// scanner's first block of bytes.
TEST(LoadProductCatalogue, OddLastByteOfUtf16TextBecomesAReplacementCharacter) {
    // 2 + 100 + 2 units make 208 bytes, to which Utf16Bytes adds the two bytes of the mark.
    const std::u16string longComment = u"; " + std::u16string(100, u'c') + u"\r\n";
    // Utf16Bytes gives an even number of bytes, so one more byte leaves half a unit at the end.
    // The NUL is added as a char, since a string literal would end at it and add nothing. After
    // the lone surrogate two replacement characters are due: one for the surrogate, one for the
    // odd byte. The last case has no section and so no entry.
    const CatalogueCase cases[] = {
        {"the smallest case", Utf16Bytes(u"[1234]\nNom=", false) + "\x41", {"4660 \xEF\xBF\xBD"}},
        {"after a name, big endian, a NUL byte",
         Utf16Bytes(u"[1234]\nNom=ab", true) + '\0',
         {"4660 ab\xEF\xBF\xBD"}},
        {"after a lone high surrogate",
         Utf16Bytes(u"[1234]\nNom=\xD800", false) + "\xDC",
         {"4660 \xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"past a long line",
         Utf16Bytes(longComment + u"[1234]\nNom=x", false) + "\x41",
         {"4660 x\xEF\xBF\xBD"}},
        {"the mark and one byte", "\xFF\xFE\x41", {}},
    };
    for (const CatalogueCase& c : cases) {
        TempFolder temp;
        EXPECT_EQ(Texts(LoadFrom(temp, c.Content)), c.Entries) << c.What;
    }
}

TEST(LoadProductCatalogue, LongNameIsCutTo2047Characters) {
    TempFolder temp;
    // One character over the limit and exactly at it: the first name loses its last n, the second
    // stays whole. The second also ends the file without a line break.
    const TProductCatalogue catalogue = LoadFrom(
        temp, "[0001]\nNom=" + std::string(2048, 'n') + "\n[0002]\nNom=" + std::string(2047, 'm'));
    // Stops the test here on a wrong count, because the next lines index both entries.
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[0].Name, std::string(2047, 'n'));
    EXPECT_EQ(catalogue[1].Name, std::string(2047, 'm'));
}

TEST(LoadProductCatalogue, AppendsToWhatTheCatalogueHolds) {
    TempFolder temp;
    temp.Write(CatalogueFileName, "[0002]\nNom=Two\n");
    // The entry held beforehand must stay in front: loading neither clears nor sorts the
    // catalogue.
    TProductCatalogue catalogue = {{1, "One"}};
    LoadProductCatalogue(temp.Path(), catalogue);
    EXPECT_EQ(Texts(catalogue), (std::vector<std::string>{"1 One", "2 Two"}));
}

TEST(LoadProductCatalogue, SampleCatalogueGivesItsProducts) {
    TProductCatalogue catalogue;
    LoadProductCatalogue(BinFolder, catalogue);
    // The comparison covers the order as well. 32769 is 0x8001 and differs from 1 in bit 15 alone,
    // yet both entries must be there.
    EXPECT_EQ(Texts(catalogue), (std::vector<std::string>{
                                    "32769 Sample Meter",
                                    "1 Sample Meter B",
                                    "32770 Relay Card",
                                    "10768 Thermocouple Reader",
                                    "6703 Bench Power Monitor",
                                    "48879 Relay Card Rev. 2",
                                }));
}

TEST(LoadProductCatalogue, LoadedCatalogueNamesTheStandInLibrarysDevices) {
    UnsetEnvironment("OSTREL_SIM_DEVICES");
    UnsetEnvironment("OSTREL_SIM_LOG");
    TempFolder temp;
    // The demo set's catalogue, written the way a Windows editor might.
    const TProductCatalogue catalogue = LoadFrom(temp,
                                                 "\xEF\xBB\xBF; products\r\n"
                                                 "[General]\r\nNom=Not a product\r\n"
                                                 "[8001]\r\nNom = Sample Meter\r\n"
                                                 "[0001]\r\nnote\r\nNOM=\"Sample Meter B\"\r\n"
                                                 "[zzzz]\r\nNom=Broken\r\n"
                                                 "[8002]\r\nNom=Relay Card");
    OSTRELLibrary library(BinFolder);
    TDeviceTable table;
    RecordingRows rows;
    DeviceScanner scanner(library, catalogue, table, rows);
    scanner.ScanDevices();
    // Checks the catalogue before the rows, so that a loader error shows up by itself and not just
    // as wrong device names.
    EXPECT_EQ(Texts(catalogue), Texts(DemoSetCatalogue));
    // Device 17 has PID 8001, yet its row says "Sample Meter B": entries match on the low 15 bits,
    // and the later entry 0001 wins over the exact one.
    EXPECT_EQ(rows.Rows, DemoSetLines);
}

}  // namespace
