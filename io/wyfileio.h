// Write-only ports that need no device: a file on disk and a fixed heap block.
#ifndef WY_FILEIO_H
#define WY_FILEIO_H

#include <cstdio>

#include "wyio.h"

class WyFileIO : public virtual WyIO {
public:
    WyFileIO() = default;
    ~WyFileIO() override;  // leaves an open file open: the owner closes first

    virtual bool OpenWrite(const char* path);
    virtual bool OpenWriteA(const char* path);
    virtual bool OpenWriteW(const wchar_t* path);
    virtual bool OpenAppend(const char* path);
    virtual bool OpenAppendA(const char* path);
    virtual bool OpenAppendW(const wchar_t* path);

    bool Open(const char* name) override;
    bool IsOpened() override;
    bool IsReadable() override;
    void Close() override;
    int WriteOnce(const char* data, int length, int timeoutMs) override;

private:
    bool OpenWithMode(const char* path, const char* mode, int whence);

    std::FILE* file = nullptr;
};

class WyMemoryIO : public virtual WyIO {
public:
    WyMemoryIO() = default;
    ~WyMemoryIO() override;  // leaves the block allocated: the owner closes first

    virtual bool Allocate(int size);
    virtual char* GetBuffer();
    virtual int GetLength();
    virtual void ResetLength();

    bool Open(const char* text) override;
    bool IsOpened() override;
    bool IsReadable() override;
    void Close() override;
    int WriteOnce(const char* data, int length, int timeoutMs) override;

private:
    int capacity = 0;
    char* buffer = nullptr;
    int length = 0;
};

#endif
