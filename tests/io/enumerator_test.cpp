// The port enumerators: the name-list rules narrow and wide, the friendly names of the
// ports found in a fake sysfs tree, and the vendor and product id list with its filter.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "devicetest.h"
#include "platform/setupapi.h"
#include "platform/winsock.h"
#include "win/wyenumerators_win.h"
#include "wyprinter.h"

using wytest::FakeDeviceTree;

namespace {

// An enumerator over names the test chooses, for the list rules alone.
class FixedNames : public WyEnumerator {
public:
    explicit FixedNames(std::vector<std::string> names) : names(std::move(names)) {}
    // Names that do not fit are skipped by WyNameListWriter while their size still counts in
    // Needed, so the count and the needed size can differ.
    int Enumerate(char* buffer, unsigned size, int* needed) override {
        WyNameListWriter list(buffer, size);
        for (const std::string& n : names) list.Append(n.c_str());
        if (needed) *needed = list.Needed();
        return list.Count();
    }

private:
    std::vector<std::string> names;
};

// The list as text with "|" for each NUL, up to and including the list's end.
std::string Narrow(const char* buffer, size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        s += buffer[i] ? buffer[i] : '|';
        // Stops at the second of two NULs in a row, which ends the list.
        if (!buffer[i] && (i == 0 || !buffer[i - 1])) break;
    }
    return s;
}

// Walks NUL-separated wide names until an empty one, so the list must end with an extra NUL.
std::vector<std::wstring> WideNames(const wchar_t* list) {
    std::vector<std::wstring> names;
    for (const wchar_t* n = list; *n; n += std::wcslen(n) + 1) names.emplace_back(n);
    return names;
}

// Every USB interface path in the expectations ends with this suffix.
const char kUsbGuid[] = "#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

}  // namespace

TEST(EnumeratorTest, NarrowListTakesWholeNamesThatFitWithTheFinalNul) {
    FakeDeviceTree tree;
    tree.AddSerialPort("ttyS0", "4");
    tree.AddSerialPort("ttyS2", "4");
    WyComIOEnumerator_win com;
    struct Case {
        unsigned size;
        int count;
        std::string list;
    };
    // COM1 and COM3 make an 11-byte list; the needed size counts one spare byte per name.
    const Case cases[] = {{11, 2, "COM1|COM3||"}, {10, 1, "COM1||"}, {6, 1, "COM1||"}, {5, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        int needed = -1;
        EXPECT_EQ(com.Enumerate(buffer, c.size, &needed), c.count);
        // The needed size is (4 + 2) * 2 = 12 for every buffer size, whatever fits.
        EXPECT_EQ(needed, 12);
        if (c.count) {
            EXPECT_EQ(Narrow(buffer, c.size), c.list);
        }
        // No byte past the given size may change, not even for the final NUL.
        for (unsigned i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "byte " << i;
        if (!c.count) {
            EXPECT_EQ(buffer[0], '#') << "nothing written";
        }
    }
    int needed = -1;
    // A null buffer of size 0 writes nothing and returns 0, yet still reports the needed size.
    EXPECT_EQ(com.Enumerate(nullptr, 0, &needed), 0) << "the size query";
    EXPECT_EQ(needed, 12);
    // EnumerateA accepts a null needed pointer.
    EXPECT_EQ(com.EnumerateA(nullptr, 0, nullptr), 0);
}

TEST(EnumeratorTest, LongNameThatDoesNotFitIsSkippedAndShorterOnesFollow) {
    FixedNames names({"COM1", "\\\\?\\usb#a-long-device-path", "LPT2", "COM10"});
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    int needed = 0;
    // 14 bytes: COM1 (5), the 26-character path does not fit and is skipped, LPT2 (5) fits with
    // the final NUL (11), and COM10 would need 6 more, making 16.
    EXPECT_EQ(names.Enumerate(buffer, 14, &needed), 2);
    EXPECT_EQ(Narrow(buffer, 14), "COM1|LPT2||");
    // The needed size counts every name as its length plus 2: 4 + 2, 26 + 2, 4 + 2 and 5 + 2.
    EXPECT_EQ(needed, 6 + 28 + 6 + 7);
}

TEST(EnumeratorTest, NoNamesLeaveTheBufferUntouched) {
    FakeDeviceTree tree;  // a machine without ports
    char buffer[8] = "keep";
    int needed = -1;
    WyComIOEnumerator_win com;
    EXPECT_EQ(com.Enumerate(buffer, sizeof buffer, &needed), 0);
    // With no names the needed size is 0, without even a final NUL counted.
    EXPECT_EQ(needed, 0);
    EXPECT_STREQ(buffer, "keep");
    wchar_t wide[8] = L"keep";
    needed = -1;
    // EnumerateW takes its size in bytes, here 8 wide units.
    EXPECT_EQ(com.EnumerateW(wide, sizeof wide, &needed), 0);
    EXPECT_EQ(needed, 0);
    EXPECT_STREQ(wide, L"keep");
}

TEST(EnumeratorTest, WideListCountsSizeofWcharTPerUnit) {
    FakeDeviceTree tree;
    tree.AddSerialPort("ttyS0", "4");
    tree.AddSerialPort("ttyS2", "4");
    WyComIOEnumerator_win com;
    const unsigned unit = sizeof(wchar_t);  // 4 here; the units are what the rules count
    const unsigned exact = 11 * unit;        // COM1, COM3, each with its NUL, and the final NUL
    struct Case {
        unsigned sizeBytes;
        int count;
    };
    // One byte short of 11 units leaves 10 whole units, room only for COM1 (6 units); 6 units
    // minus one byte fits nothing, so a partial unit is never used.
    const Case cases[] = {{exact, 2}, {exact - 1, 1}, {exact - unit, 1}, {6 * unit, 1}, {6 * unit - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeBytes);
        wchar_t buffer[16];
        std::memset(buffer, 0x5A, sizeof buffer);
        int needed = -1;
        EXPECT_EQ(com.EnumerateW(buffer, c.sizeBytes, &needed), c.count);
        EXPECT_EQ(needed, static_cast<int>(12 * unit)) << "each name counts W + 2 units";
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer);
        // Even the bytes of a partial last unit inside the given size stay unchanged past the
        // given size.
        for (size_t i = c.sizeBytes; i < sizeof buffer; ++i) EXPECT_EQ(bytes[i], 0x5A) << "byte " << i;
        if (c.count == 2) {
            EXPECT_EQ(WideNames(buffer), (std::vector<std::wstring>{L"COM1", L"COM3"}));
        }
        if (c.count == 1) {
            EXPECT_EQ(WideNames(buffer), (std::vector<std::wstring>{L"COM1"}));
        }
        if (c.count == 0) {
            EXPECT_EQ(bytes[0], 0x5A);
        }
    }
    int needed = -1;
    EXPECT_EQ(com.EnumerateW(nullptr, 0, &needed), 0);
    EXPECT_EQ(needed, static_cast<int>(12 * unit));
}

TEST(EnumeratorTest, PortNameComesFromTheFriendlyName) {
    struct Case {
        const char* friendlyName;
        const char* marker;
        const char* name;  // null: nothing listed
    };
    const Case cases[] = {
        {"Communications Port (COM1)", "(COM", "COM1"},
        {"USB Serial Port (COM33)", "(COM", "COM33"},
        {"Printer Port (LPT1)", "(LPT", "LPT1"},
        {"Printer Port (LPT1)", "(COM", nullptr},
        {"Port) (COM1", "(COM", nullptr},         // the ")" comes before "(COM"
        {"Odd port (COM)", "(COM", nullptr},      // the ")" only 4 bytes after the "("
        {"Two (COM7) (spare)", "(COM", "COM7"},
        {"Nested (COM2 (x))", "(COM", "COM2 (x"}, // the first ")" ends the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendlyName);
        char buffer[260] = {0};
        // The text goes into a writable 260-byte buffer, since the function takes a char pointer.
        std::strcpy(buffer, c.friendlyName);
        const char* name = WyPortNameInFriendlyName(buffer, c.marker);
        if (c.name) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
    }
}

TEST(EnumeratorTest, PresentPortsCarryTheirFriendlyNames) {
    FakeDeviceTree tree;
    tree.AddSerialPort("ttyS0", "4");
    // The expectations below list neither ttyS1 nor the ttyS4 added next.
    tree.AddSerialPort("ttyS1", "0");  // a line the 8250 driver registered without a UART
    tree.AddVirtualTty("ttyS4");        // no device behind it
    tree.AddSerialPort("ttyUSB0");
    tree.AddSerialPort("ttyACM1");
    tree.AddParallelPort(0);
    tree.AddParallelPort(2);

    // The device class named ports here; it enumerates both the COM and the LPT entries of the
    // fake tree.
    const GUID ports = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    // DIGCF_PRESENT limits the set to present devices, which is where the skipped ttyS lines stay
    // out.
    HDEVINFO set = SetupDiGetClassDevsA(&ports, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    std::vector<std::string> friendly;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // SetupDiEnumDeviceInfo fails past the last index, which ends the loop.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        char name[260] = {0};
        // 259 of the 260 bytes keep the last one zero, so the name is always terminated.
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                      reinterpret_cast<PBYTE>(name), 259, nullptr));
        friendly.push_back(name);
    }
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // By the expected list, ttyS0 is COM1, ttyUSB0 is COM33, ttyACM1 is COM66, and parport 0 and 2
    // are LPT1 and LPT3.
    EXPECT_EQ(friendly, (std::vector<std::string>{"Communications Port (COM1)", "USB Serial Port (COM33)",
                                                  "USB Serial Device (COM66)", "Printer Port (LPT1)",
                                                  "Printer Port (LPT3)"}));

    char list[64] = {0};
    WyComIOEnumerator_win com;
    // The COM enumerator takes its names from the friendly names and leaves out the two LPT
    // entries of the same class.
    EXPECT_EQ(com.Enumerate(list, sizeof list, nullptr), 3);
    EXPECT_EQ(Narrow(list, sizeof list), "COM1|COM33|COM66||");
    std::memset(list, 0, sizeof list);
    WyLptIOEnumerator_win lpt;
    EXPECT_EQ(lpt.Enumerate(list, sizeof list, nullptr), 2);
    EXPECT_EQ(Narrow(list, sizeof list), "LPT1|LPT3||");
}

TEST(EnumeratorTest, UsbPrintersAreListedByInterfacePathAndByIds) {
    FakeDeviceTree tree;
    tree.AddUsbPrinter(0, 0x04b8, 0x0202);
    tree.AddUsbPrinter(1, 0x0fe6, 0x811e, "SN 42#");
    tree.AddUsbPrinter(2, 0x04b8, 0x0202);  // the same model twice

    char list[1000] = {0};
    WyUsbIOEnumerator_win usb;
    // Paths follow the order in which the printers were added.
    EXPECT_EQ(usb.Enumerate(list, sizeof list, nullptr), 3);
    std::vector<std::string> paths;
    for (const char* n = list; *n; n += std::strlen(n) + 1) paths.emplace_back(n);
    EXPECT_EQ(paths, (std::vector<std::string>{
                         std::string("\\\\?\\usb#vid_04b8&pid_0202#lp0") + kUsbGuid,
                         std::string("\\\\?\\usb#vid_0fe6&pid_811e#SN_42_&lp1") + kUsbGuid,
                         std::string("\\\\?\\usb#vid_04b8&pid_0202#lp2") + kUsbGuid}));

    std::memset(list, 0, sizeof list);
    WyUsbVidPidEnumerator_win ids;
    EXPECT_EQ(ids.Enumerate(list, sizeof list, nullptr), 3);
    EXPECT_EQ(Narrow(list, sizeof list),
              "VID:0x04B8,PID:0x0202|VID:0x0FE6,PID:0x811E|VID:0x04B8,PID:0x0202||")
        << "two printers of one model give two equal entries";
}

TEST(EnumeratorTest, VendorAndProductFilterKeepsTheMatchingDevices) {
    FakeDeviceTree tree;
    tree.AddUsbPrinter(0, 0x04b8, 0x0001);
    tree.AddUsbPrinter(1, 0x0fe6, 0x0001);
    tree.AddUsbPrinter(2, 0x0fe6, 0x811e);
    struct Case {
        const char* what;
        std::vector<WyVidPidFilter> filters;
        std::string list;
    };
    const Case cases[] = {
        {"any vendor with product 1", {{0xFFFF, 0x0001}}, "VID:0x04B8,PID:0x0001|VID:0x0FE6,PID:0x0001||"},
        {"one vendor, any product", {{0x0fe6, -1}}, "VID:0x0FE6,PID:0x0001|VID:0x0FE6,PID:0x811E||"},
        {"exact pair", {{0x0fe6, 0x811e}}, "VID:0x0FE6,PID:0x811E||"},
        {"either of two pairs", {{0x04b8, 0x0001}, {0x0fe6, 0x811e}},
         "VID:0x04B8,PID:0x0001|VID:0x0FE6,PID:0x811E||"},
        {"everything", {{-5, 0x10000}}, "VID:0x04B8,PID:0x0001|VID:0x0FE6,PID:0x0001|VID:0x0FE6,PID:0x811E||"},
        {"no match", {{0x1234, 0x5678}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WyUsbVidPidEnumerator_win ids(static_cast<int>(c.filters.size()), c.filters.data());
        char list[256] = {0};
        int needed = -1;
        int count = ids.Enumerate(list, sizeof list, &needed);
        // An empty result leaves list[0] NUL, so it compares as an empty string instead of through
        // Narrow.
        EXPECT_EQ(list[0] ? Narrow(list, sizeof list) : std::string(), c.list);
        // The needed size is 0 exactly when no device matches.
        EXPECT_EQ(count == 0, needed == 0);
    }
    const WyVidPidFilter pair[] = {{0x1234, 0x5678}};
    WyUsbVidPidEnumerator_win filter(1, pair);
    // Matching is case-sensitive: an upper-case VID_ is no vendor id.
    EXPECT_FALSE(filter.MatchesFilter("\\\\?\\USB#VID_1234&PID_5678#lp0"));
    EXPECT_TRUE(filter.MatchesFilter("\\\\?\\usb#vid_1234&pid_5678#lp0"));
}

TEST(EnumeratorTest, FlatEnumerationsReturnTheWideLists) {
    FakeDeviceTree tree;
    tree.AddSerialPort("ttyUSB1");
    tree.AddParallelPort(1);
    tree.AddUsbPrinter(0, 0x1fc9, 0x2016);
    wchar_t buffer[2048];
    int needed = 0;

    std::memset(buffer, 0, sizeof buffer);
    // The flat functions take sizes in bytes and fill wide lists; ttyUSB1 becomes COM34, one after
    // ttyUSB0's COM33.
    EXPECT_EQ(WyPort_EnumCom(buffer, sizeof buffer, &needed), 1);
    EXPECT_EQ(WideNames(buffer), std::vector<std::wstring>{L"COM34"});
    // COM34 is 5 units plus 2, so 7 units.
    EXPECT_EQ(needed, static_cast<int>(7 * sizeof(wchar_t)));

    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(WyPort_EnumLpt(buffer, sizeof buffer, &needed), 1);
    EXPECT_EQ(WideNames(buffer), std::vector<std::wstring>{L"LPT2"});

    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(WyPort_EnumUsb(buffer, sizeof buffer, &needed), 1);
    EXPECT_EQ(WideNames(buffer), std::vector<std::wstring>{L"\\\\?\\usb#vid_1fc9&pid_2016#lp0#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"});

    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(WyPort_EnumUsbVidPid(buffer, sizeof buffer, &needed), 1);
    EXPECT_EQ(WideNames(buffer), std::vector<std::wstring>{L"VID:0x1FC9,PID:0x2016"});
    // "VID:0x1FC9,PID:0x2016" is 21 units plus 2, so 23 units.
    EXPECT_EQ(needed, static_cast<int>(23 * sizeof(wchar_t)));

    // A negative size or a null buffer is only a size query.
    buffer[0] = L'#';
    // A negative size leaves the buffer untouched and only reports the needed size.
    EXPECT_EQ(WyPort_EnumCom(buffer, -1, &needed), 0);
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(needed, static_cast<int>(7 * sizeof(wchar_t)));
    EXPECT_EQ(WyPort_EnumCom(nullptr, 8192, &needed), 0);
    EXPECT_EQ(needed, static_cast<int>(7 * sizeof(wchar_t)));
    // A null needed pointer is allowed.
    EXPECT_EQ(WyPort_EnumLpt(buffer, sizeof buffer, nullptr), 1);
}

TEST(EnumeratorTest, HostAddressesAreTheLookUpOfTheOwnHostName) {
    WY_REQUIRE_PRIVATE_NETWORK();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    char host[300] = {0};
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    std::string expected;
    // The reference list is built with gethostbyname on the host name, in the same "|"-separated
    // order.
    if (struct hostent* entry = gethostbyname(host)) {
        for (char** a = entry->h_addr_list; *a; ++a) {
            struct in_addr ip;
            std::memcpy(&ip, *a, sizeof ip);
            expected += std::string(inet_ntoa(ip)) + "|";
        }
    }
    ASSERT_FALSE(expected.empty());
    char list[200] = {0};
    int needed = 0;
    WyHostIPEnumerator_win hostIps;
    EXPECT_GE(hostIps.Enumerate(list, sizeof list, &needed), 1);
    // The extra "|" is the list's final NUL.
    EXPECT_EQ(Narrow(list, sizeof list), expected + "|");
    // Inside the private namespace only loopback is up, and the own name then gives it.
    EXPECT_EQ(expected, "127.0.0.1|");
    wchar_t wide[50] = {0};
    EXPECT_EQ(hostIps.EnumerateW(wide, sizeof wide, &needed), 1);
    EXPECT_EQ(WideNames(wide), std::vector<std::wstring>{L"127.0.0.1"});
    EXPECT_EQ(needed, static_cast<int>(11 * sizeof(wchar_t)));
    WSACleanup();
}
