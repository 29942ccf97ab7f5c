// Basic types, handles and packing macros of the window-system interface the program is written against.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;
using SHORT = std::int16_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using LPCSTR = const char*;
using LPSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define CALLBACK
#define WINAPI

// Handles are opaque pointers to records that only the platform layer knows.
#define WYST_DECLARE_HANDLE(name) struct name##__; using name = name##__*
WYST_DECLARE_HANDLE(HWND);
WYST_DECLARE_HANDLE(HINSTANCE);
WYST_DECLARE_HANDLE(HDC);
WYST_DECLARE_HANDLE(HMENU);
WYST_DECLARE_HANDLE(HACCEL);
WYST_DECLARE_HANDLE(HICON);
WYST_DECLARE_HANDLE(HCURSOR);
WYST_DECLARE_HANDLE(HGDIOBJ);
WYST_DECLARE_HANDLE(HFONT);
WYST_DECLARE_HANDLE(HBRUSH);
WYST_DECLARE_HANDLE(HPEN);
WYST_DECLARE_HANDLE(HBITMAP);
WYST_DECLARE_HANDLE(HRGN);
WYST_DECLARE_HANDLE(HPALETTE);
WYST_DECLARE_HANDLE(HHOOK);
WYST_DECLARE_HANDLE(HDROP);
#undef WYST_DECLARE_HANDLE

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;  // the platform's own: ties a key message to the toolkit event it came from
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT CF_TEXT = 1;  // the text format of the clipboard and of DDE

#define LOWORD(l) (static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<std::uintptr_t>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<std::uintptr_t>(w) >> 8) & 0xff))
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
#define RGB(r, g, b) (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
// Signed coordinates packed in an lParam.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
