// The object table behind the stand-in's handles. A handle is a number that names an
// object in the table, never a pointer to it: a thread that still holds a handle value
// after another thread closed it finds nothing, instead of freed memory, just as a closed
// handle is merely invalid on the real system.
#ifndef WY_PLATFORM_HANDLETABLE_H
#define WY_PLATFORM_HANDLETABLE_H

#ifndef _WIN32

#include <memory>

#include "wintypes.h"

namespace wyplatform {

class Object {
public:
    virtual ~Object();
    // Spooler handles go through ClosePrinter, not CloseHandle.
    virtual bool ClosableByCloseHandle() const { return true; }
};

HANDLE AddObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> FindObject(HANDLE handle);
// Takes the object out of the table; the caller releases what it holds.
std::shared_ptr<Object> RemoveObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> Find(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindObject(handle));
}

}  // namespace wyplatform

#endif  // _WIN32
#endif
