// The setup dialog's pieces that other dialogs and tests reach: its tab table, the server entry dialog
// and the shared text buffer through which a dialog edits one record for another.
#pragma once

#include <cstddef>

#include "platform/window.h"

constexpr int IDD_SERVER_ENTRY = 87;
constexpr std::size_t kDialogTextSize = 700;
// Input and output of dialogs that edit one record for their caller (the server entry dialog).
extern char gDialogText[kDialogTextSize];

// Setup dialog controls.
enum SetupControl : int {
  IDC_SETUP_SERVERS = 119,
  IDC_SETUP_ADD = 120,
  IDC_SETUP_EDIT = 121,
  IDC_SETUP_DELETE = 122,
  IDC_SETUP_CONNECT = 123,
  IDC_SETUP_SORT = 124,
  IDC_SETUP_FULL_NAME = 125,
  IDC_SETUP_EMAIL = 126,
  IDC_SETUP_NICK = 127,
  IDC_SETUP_ALT_NICK = 128,
  IDC_SETUP_INVISIBLE = 133,
  IDC_SETUP_LOCAL_HOST = 138,
  IDC_SETUP_LOCAL_IP = 139,
  IDC_SETUP_ALWAYS_HOST = 140,
  IDC_SETUP_ALWAYS_IP = 141,
  IDC_SETUP_LOOKUP_NORMAL = 144,
  IDC_SETUP_LOOKUP_SERVER = 145,
  IDC_SETUP_CONNECT_ON_START = 148,
  IDC_SETUP_RECONNECT = 149,
  IDC_SETUP_ON_START = 150,
  IDC_SETUP_MOVE_TO_TOP = 151,
  IDC_SETUP_RETRY = 153,
  IDC_SETUP_RETRY_COUNT = 154,
  IDC_SETUP_RETRY_DELAY = 157,
  IDC_SETUP_TRY_NEXT = 160,
  IDC_SETUP_DEFAULT_PORT = 161,
  IDC_SETUP_IDENT_ON = 163,
  IDC_SETUP_IDENT_USER = 166,
  IDC_SETUP_IDENT_SYSTEM = 168,
  IDC_SETUP_IDENT_PORT = 170,
  IDC_SETUP_IDENT_SHOW = 171,
  IDC_SETUP_IDENT_ONLY_CONNECTING = 172,
  IDC_SETUP_SOCKS_ON = 174,
  IDC_SETUP_SOCKS_HOST = 177,
  IDC_SETUP_SOCKS_USER = 179,
  IDC_SETUP_SOCKS_PASSWORD = 181,
  IDC_SETUP_SOCKS_PORT = 183,
  IDC_SETUP_SOCKS4 = 185,
  IDC_SETUP_SOCKS5 = 186,
  IDC_SETUP_SOCKS_DCC = 187,
};

// Server entry dialog controls.
enum ServerEntryControl : int {
  IDC_SERVER_DESCRIPTION = 130,
  IDC_SERVER_HOST = 131,
  IDC_SERVER_PORTS = 132,
  IDC_SERVER_GROUP = 133,
  IDC_SERVER_PASSWORD = 134,
};

void BuildSetupTabs(HWND dialog, int flag);
INT_PTR ServerEntryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FocusSetupField(HWND dialog);
void UpdateLocalHostChecks(HWND dialog);
void EnableRetryControls(HWND dialog);
