// The window message numbers the suite uses, with the values Windows gives them, so that codes
// kept in settings, records and the system's own tables read the same on both platforms.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_CANCELMODE = 0x001F;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t WM_COMMNOTIFY = 0x0044;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_POWERBROADCAST = 0x0218;
inline constexpr uint32_t WM_DROPFILES = 0x0233;
inline constexpr uint32_t WM_USER = 0x0400;

// Registered messages (names agreed between processes) take their numbers from this range.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;
inline constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

// wParam of WM_ACTIVATE.
inline constexpr uint64_t WA_INACTIVE = 0;
inline constexpr uint64_t WA_ACTIVE = 1;

// wParam of WM_SYSCOMMAND (the low four bits are the system's own).
inline constexpr uint64_t SC_CLOSE = 0xF060;

// wParam of WM_SIZE.
inline constexpr uint64_t SIZE_RESTORED = 0;
inline constexpr uint64_t SIZE_MINIMIZED = 1;

// wParam of WM_POWERBROADCAST.
inline constexpr uint64_t PBT_APMQUERYSUSPEND = 0x0000;
inline constexpr uint64_t PBT_APMQUERYSTANDBY = 0x0001;
inline constexpr uint64_t PBT_APMQUERYSUSPENDFAILED = 0x0002;
inline constexpr uint64_t PBT_APMQUERYSTANDBYFAILED = 0x0003;
inline constexpr uint64_t PBT_APMSUSPEND = 0x0004;
inline constexpr uint64_t PBT_APMSTANDBY = 0x0005;
inline constexpr uint64_t PBT_APMRESUMECRITICAL = 0x0006;
inline constexpr uint64_t PBT_APMRESUMESUSPEND = 0x0007;
inline constexpr uint64_t PBT_APMRESUMESTANDBY = 0x0008;
inline constexpr uint64_t PBT_APMRESUMEAUTOMATIC = 0x0012;

}  // namespace platform
