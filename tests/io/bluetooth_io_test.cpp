// The Bluetooth port kinds: present in every handle, never open on this platform.
#include <gtest/gtest.h>

#include "win/wybluetoothio_win.h"
#include "wytest.h"

using wytest::Monitor;

// CloseAndNotify on a port that never opened must not call the closed callback, so the count stays
// 0.
TEST(BluetoothIOTest, SppPortNeverOpensAndNotifiesNothing) {
    WyBtSppBaseIO_win port;
    Monitor monitor;
    port.SetClosedCallback(&Monitor::OnClosed, &monitor);
    WyIO& io = port;
    EXPECT_FALSE(io.Open("00:11:22:33:44:55"));
    EXPECT_FALSE(port.OpenW(L"00:11:22:33:44:55", L"00001101-0000-1000-8000-00805F9B34FB"));
    EXPECT_FALSE(io.IsOpened());
    EXPECT_EQ(io.Write("a", 1, 100), -1);
    char c;
    EXPECT_EQ(io.Read(&c, 1, 100), -1);
    io.CloseAndNotify();
    EXPECT_EQ(monitor.closedCalls, 0);
}

TEST(BluetoothIOTest, OpenByServerWFillsEighteenNulCharacters) {
    WyBtSppBaseIO_win port;
    WyBtSppServerSocket_win server;
    // One element more than the 18 expected, preset to 'x', so a write past the 18th character
    // would show at index 18.
    wchar_t remote[19];
    for (wchar_t& w : remote) w = L'x';
    EXPECT_FALSE(port.OpenByServerW(&server, 100, remote));
    for (int i = 0; i < 18; ++i) EXPECT_EQ(remote[i], L'\0') << i;
    EXPECT_EQ(remote[18], L'x') << "nothing is written past the 18 characters";
    // Only narrow[0] is 'x'; the rest start at zero.
    char narrow[18] = {'x'};
    EXPECT_FALSE(port.OpenByServer(&server, 100, narrow));
    EXPECT_EQ(narrow[0], 'x') << "Accept is never reached when Listen fails";
}

TEST(BluetoothIOTest, BlePortIgnoresLinkParametersAndNeverOpens) {
    WyBleBaseIO_win port;
    // Link parameters set first still leave Open failing.
    port.SetLinkParameters(1, 160, 3000, 1);
    WyIO& io = port;
    EXPECT_FALSE(io.Open("AA:BB:CC:DD:EE:FF"));
    EXPECT_FALSE(io.IsOpened());
    EXPECT_EQ(io.Write("a", 1, 100), -1);
    EXPECT_FALSE(port.Reserved0(0));
}

TEST(BluetoothIOTest, ServerSocketNeverListens) {
    WyBtSppServerSocket_win server;
    EXPECT_FALSE(server.ListenSpp());
    EXPECT_FALSE(server.ListenW(L"00001101-0000-1000-8000-00805F9B34FB"));
    char remote[18] = {0};
    EXPECT_FALSE(server.Accept(100, nullptr, remote));
    // Close must be callable on a server that never listened.
    server.Close();
}
