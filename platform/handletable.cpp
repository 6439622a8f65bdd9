#ifndef _WIN32

#include "handletable.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace wyplatform {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
    // Values are never reused, so a stale handle cannot name a newer object.
    std::uintptr_t next = 0x1000;
};

Table& TheTable() {
    static Table* table = new Table;  // lives to the end of the process, past static destructors
    return *table;
}

}  // namespace

Object::~Object() = default;

HANDLE AddObject(std::shared_ptr<Object> object) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> FindObject(HANDLE handle) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<Object> RemoveObject(HANDLE handle) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    std::shared_ptr<Object> object = std::move(it->second);
    t.objects.erase(it);
    return object;
}

}  // namespace wyplatform

#endif  // _WIN32
