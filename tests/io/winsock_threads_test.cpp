// Host look-up from several threads at once: each thread keeps its own answer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/winsock.h"
#include "wytest.h"

// Three threads resolve different names at once, so a lookup result shared between threads would
// be overwritten by another thread's lookup between the call and the read.
TEST(WinsockThreadsTest, EachThreadKeepsItsOwnHostAnswer) {
    WY_REQUIRE_PRIVATE_NETWORK();
    std::atomic<int> wrong{0};
    auto resolve = [&](const char* name, std::uint32_t expected) {
        for (int i = 0; i < 300; ++i) {
            hostent* entry = gethostbyname(name);
            // A failed lookup counts as wrong and skips the read, so a broken resolver cannot pass
            // by returning nothing.
            if (!entry || !entry->h_addr_list[0]) {
                ++wrong;
                continue;
            }
            std::this_thread::yield();  // the other thread looks up meanwhile
            std::uint32_t got;
            // memcpy reads the address bytes without needing them to be aligned for a uint32_t.
            std::memcpy(&got, entry->h_addr_list[0], sizeof got);
            // A dotted numeric name resolves to itself, so the result must be exactly one address,
            // in the same network byte order that inet_addr gives.
            if (got != expected || entry->h_addr_list[1] != nullptr) ++wrong;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(resolve, "10.1.2.3", inet_addr("10.1.2.3"));
    threads.emplace_back(resolve, "10.4.5.6", inet_addr("10.4.5.6"));
    threads.emplace_back(resolve, "localhost", inet_addr("127.0.0.1"));
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}
