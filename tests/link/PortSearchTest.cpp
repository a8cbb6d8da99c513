// Which ports the search takes, and how device events are read.
#include "link/PortSearch.h"
#include "link/UdevProperties.h"

#include <gtest/gtest.h>

namespace {

// Builds a port record with a description and a path but no vendor or product id.
PortRecord Named(const char* description, const char* path) {
    return {QString::fromLatin1(description), QString::fromLatin1(path), std::nullopt,
            std::nullopt};
}

// Builds a port record carrying both ids, to test selection by id.
PortRecord WithIds(const char* description, const char* path, std::uint16_t vid,
                   std::uint16_t pid) {
    return {QString::fromLatin1(description), QString::fromLatin1(path), vid, pid};
}

// Semicolon-separated id lists; IdListContains matches only whole entries in them.
const QString kVids = QStringLiteral("2956;0461");
const QString kPids = QStringLiteral("2001;2015;0033");

struct SearchCase {
    const char* name;
    std::vector<PortRecord> ports;
    TTipoScanner kind;
    QStringList expected;
    // Empty means no extra port is given.
    const char* extra = "";
};

class PortSelection : public ::testing::TestWithParam<SearchCase> {};

// The result keeps the input order, as the bluetooth and serial cases expect.
TEST_P(PortSelection, TakesThePortsOfTheKind) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(SelectScannerPorts(c.ports, c.kind, kVids, kPids, QString::fromLatin1(c.extra)),
              c.expected);
}

// One USB scanner and one plain serial port, to show that each kind takes only its own port.
const std::vector<PortRecord> kScannerAndModem{Named("Scanner USBCDC", "COM5"),
                                               Named("Communications Port", "COM1")};
// Description matching ignores case: the lower-case scanner usbcdc is still chosen for USB.
const std::vector<PortRecord> kEveryKind{
    Named("Communications Port", "COM1"),    Named("Standard Serial over Bluetooth link", "COM9"),
    Named("Bluetooth Serial Port", "COM3"),  Named("Sniffer ARM", "COM7"),
    Named("scanner usbcdc", "/dev/ttyACM0"),
};

// A USB port is selected by id only when both its vendor and its product id are in their lists.
// Swapped ids, one id off its list, or a missing product id reject the port, and ids never select
// a port for another kind. An extra port path is put first, is not repeated when the search
// already found it, and is used only for USB.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortSelection,
    ::testing::Values(
        SearchCase{"usb_of_pair", kScannerAndModem, tsUSB, {"COM5"}},
        SearchCase{"serial_of_pair", kScannerAndModem, tsSERIAL, {"COM1"}},
        SearchCase{"usb", kEveryKind, tsUSB, {"/dev/ttyACM0"}},
        SearchCase{"bluetooth", kEveryKind, tsBLUETOOTH, {"COM9", "COM3"}},
        SearchCase{"sniffer", kEveryKind, tsSNIFFER, {"COM7"}},
        // Bluetooth after the first character refuses a plain serial port; at the start it
        // does not.
        SearchCase{"serial", kEveryKind, tsSERIAL, {"COM1", "COM3", "COM7"}},
        SearchCase{"no_path_never_listed", {Named("Scanner USBCDC", "")}, tsUSB, {}},
        SearchCase{"listed_ids",
                   {WithIds("Generic CDC", "/dev/ttyACM1", 0x2956, 0x2015),
                    WithIds("Generic CDC", "/dev/ttyACM2", 0x0461, 0x0033)},
                   tsUSB,
                   {"/dev/ttyACM1", "/dev/ttyACM2"}},
        SearchCase{
            "unlisted_or_partial_ids",
            {WithIds("Generic CDC", "/dev/ttyACM1", 0x2956, 0x9999),
             WithIds("Generic CDC", "/dev/ttyACM2", 0x0956, 0x2015),
             WithIds("Generic CDC", "/dev/ttyACM3", 0x2015, 0x2956),
             {QStringLiteral("Generic CDC"), QStringLiteral("/dev/ttyACM4"), 0x2956, std::nullopt}},
            tsUSB,
            {}},
        SearchCase{"ids_count_only_for_usb",
                   {WithIds("Generic CDC", "/dev/ttyACM1", 0x2956, 0x2015)},
                   tsBLUETOOTH,
                   {}},
        SearchCase{
            "extra_port_first", kScannerAndModem, tsUSB, {"/tmp/sim-tty", "COM5"}, "/tmp/sim-tty"},
        SearchCase{"extra_port_once", kScannerAndModem, tsUSB, {"COM5"}, "COM5"},
        SearchCase{
            "extra_port_only_for_usb", kScannerAndModem, tsSERIAL, {"COM1"}, "/tmp/sim-tty"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Matching is whole-entry and ignores case: part of an entry, an entry with an extra digit, text
// spanning the separator, an empty id and an empty list all fail.
TEST(PortSearch, IdListMatchesWholeIdsOnly) {
    struct Case {
        const char* list;
        const char* id;
        bool expected;
    };
    const Case cases[] = {
        {"2956;0461", "2956", true},   {"2956;0461", "0461", true},  {"2956;0461", "956", false},
        {"2956;0461", "29560", false}, {"2956;0461", "6;04", false}, {"2956;0461", "", false},
        {"ABCD", "abcd", true},        {"", "2956", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdListContains(QString::fromLatin1(c.list), QString::fromLatin1(c.id)),
                  c.expected)
            << c.list << " / " << c.id;
    }
}

struct UdevCase {
    const char* name;
    UdevProperties props;
    std::optional<UsbDeviceEvent> expected;
};

class UdevParsing : public ::testing::TestWithParam<UdevCase> {};

// A nullopt result means the event is ignored; the fields are compared only when both sides hold a
// value.
TEST_P(UdevParsing, ReadsActionIdsAndPaths) {
    const UdevCase& c = GetParam();
    const std::optional<UsbDeviceEvent> ev = ParseUdevProperties(c.props);
    ASSERT_EQ(ev.has_value(), c.expected.has_value());
    if (!ev)
        return;
    EXPECT_EQ(ev->action, c.expected->action);
    EXPECT_EQ(ev->vendorId, c.expected->vendorId);
    EXPECT_EQ(ev->productId, c.expected->productId);
    EXPECT_EQ(ev->deviceNodes, c.expected->deviceNodes);
}

using A = UsbDeviceEvent::Action;

// Ids come out in upper case and four digits wide; the PRODUCT property's slash-separated form
// gives 7d1, padded to 07D1. Device nodes list DEVNAME first, then each space-separated DEVLINKS
// entry. The ID_USB_ properties give the ids when the ID_ ones are absent. Only add and remove
// produce events, and missing ids, a non-hexadecimal id or one over four digits yield none.
INSTANTIATE_TEST_SUITE_P(
    Cases, UdevParsing,
    ::testing::Values(
        UdevCase{"add",
                 {{"ACTION", "add"},
                  {"ID_VENDOR_ID", "2956"},
                  {"ID_MODEL_ID", "2015"},
                  {"DEVNAME", "/dev/ttyACM0"},
                  {"DEVLINKS", "/dev/serial/by-id/usb-x /dev/serial/by-path/pci-y"}},
                 UsbDeviceEvent{
                     A::Added,
                     "2956",
                     "2015",
                     {"/dev/ttyACM0", "/dev/serial/by-id/usb-x", "/dev/serial/by-path/pci-y"}}},
        UdevCase{"remove_lower_case_ids",
                 {{"ACTION", "remove"},
                  {"ID_VENDOR_ID", "abcd"},
                  {"ID_MODEL_ID", "00ef"},
                  {"DEVNAME", "/dev/ttyACM1"}},
                 UsbDeviceEvent{A::Removed, "ABCD", "00EF", {"/dev/ttyACM1"}}},
        UdevCase{"usb_id_properties",
                 {{"ACTION", "add"}, {"ID_USB_VENDOR_ID", "0461"}, {"ID_USB_MODEL_ID", "0033"}},
                 UsbDeviceEvent{A::Added, "0461", "0033", {}}},
        UdevCase{"product_property_unpadded",
                 {{"ACTION", "remove"}, {"PRODUCT", "2956/7d1/100"}, {"DEVNAME", "/dev/ttyACM0"}},
                 UsbDeviceEvent{A::Removed, "2956", "07D1", {"/dev/ttyACM0"}}},
        UdevCase{"change_is_not_handled",
                 {{"ACTION", "change"}, {"ID_VENDOR_ID", "2956"}, {"ID_MODEL_ID", "2015"}},
                 std::nullopt},
        UdevCase{"no_ids", {{"ACTION", "add"}, {"DEVNAME", "/dev/ttyS0"}}, std::nullopt},
        UdevCase{"not_hexadecimal",
                 {{"ACTION", "add"}, {"ID_VENDOR_ID", "29G6"}, {"ID_MODEL_ID", "2015"}},
                 std::nullopt},
        UdevCase{"too_long",
                 {{"ACTION", "add"}, {"ID_VENDOR_ID", "12956"}, {"ID_MODEL_ID", "2015"}},
                 std::nullopt}),
    [](const auto& tp) { return std::string(tp.param.name); });

} // namespace
