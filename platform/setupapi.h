// Device enumeration: device information sets, their devices' registry properties and
// their device interfaces.
#ifndef WY_PLATFORM_SETUPAPI_H
#define WY_PLATFORM_SETUPAPI_H

#ifdef _WIN32
#include <windows.h>
#include <setupapi.h>
#else

#include "wintypes.h"

#ifndef GUID_DEFINED
#define GUID_DEFINED
// Defined here only when no earlier header has defined GUID, since GUID_DEFINED guards against a
// second definition.
typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
#endif

typedef void* HWND;
// A handle into the shared handle table. SetupDiGetClassDevsA returns INVALID_HANDLE_VALUE on
// failure.
typedef PVOID HDEVINFO;
typedef const char* PCSTR;
typedef DWORD* PDWORD;
typedef BYTE* PBYTE;

// The caller sets cbSize to sizeof this struct before any call. Reserved carries the device's
// index within its set.
typedef struct _SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

// The caller sets cbSize before any call. Reserved carries the device and interface indexes packed
// together.
typedef struct _SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;

// A variable-length struct: the caller allocates RequiredSize bytes and sets cbSize to sizeof this
// struct, and DevicePath then runs past its declared single character.
typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize;
    CHAR DevicePath[1];
} SP_DEVICE_INTERFACE_DETAIL_DATA_A, *PSP_DEVICE_INTERFACE_DETAIL_DATA_A;

// Of these flags, only DIGCF_ALLCLASSES (which is refused) and DIGCF_DEVICEINTERFACE change the
// result.
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

// These are the only two properties SetupDiGetDeviceRegistryPropertyA answers.
#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_FRIENDLYNAME 0x0000000C

#define SPINT_ACTIVE 0x00000001
#define REG_SZ 1

#ifndef ERROR_INVALID_DATA
// Reported when a device lacks the requested property.
#define ERROR_INVALID_DATA 13
#endif

HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND hwndParent, DWORD Flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                       DWORD Property, PDWORD PropertyRegDataType,
                                       PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize);
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet,
                                      PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                      PSP_DEVINFO_DATA DeviceInfoData);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

#endif  // _WIN32
#endif
