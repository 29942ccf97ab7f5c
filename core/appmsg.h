// Private window messages of the main frame and the ids of its timers.
#pragma once

// Socket notices carry the socket in wParam and the event (low word) with its error (high word) in lParam;
// lookups carry the lookup handle in wParam and the error in the high word of lParam.
enum AppMessage : unsigned int {
  WMU_LOCALHOST_RESOLVED = 1034,  // lookup of the local host name done
  WMU_DNS_RESOLVED = 1035,        // a queued host or address lookup done
  WMU_SERVER_RESOLVED = 1036,     // IRC server host resolved
  WMU_SERVER_CONNECT = 1037,      // server socket connected
  WMU_SERVER_SOCKET = 1038,       // server socket read, write or close
  WMU_DCCGET_CONNECT = 1039,      // DCC get socket connected
  WMU_DCCGET_READ = 1040,         // DCC get data
  WMU_DCCGET_WRITE = 1041,        // DCC get may send its acknowledgement
  WMU_DCCGET_QUEUE = 1042,        // posted: a DCC send offer arrived
  WMU_DCCSEND_SERVER = 1043,      // DCC send socket toward a peer's DCC server
  WMU_DCCSEND_ACCEPT = 1045,      // DCC send listening socket
  WMU_DCCSEND_DATA = 1046,        // DCC send data, also posted by the send itself
  WMU_DCCCHAT_CONNECT = 1052,     // DCC chat socket connected
  WMU_DCCCHAT_DATA = 1053,        // DCC chat or fileserver data
  WMU_DCCCHAT_ACCEPT = 1054,      // DCC chat listening socket
  WMU_DCCCHAT_QUEUE = 1056,       // posted: a chat offer or DCC-server request arrived
  WMU_FINGER_RESOLVED = 1058,     // finger host resolved
  WMU_FINGER_CONNECT = 1059,      // finger socket connected
  WMU_FINGER_READ = 1060,         // finger reply data
  WMU_IDENTD_START = 1065,        // posted: open the ident server
  WMU_IDENTD_ACCEPT = 1066,       // ident connection arrives
  WMU_IDENTD_READ = 1067,         // ident request data
  WMU_IDENTD_WRITE = 1068,        // ident reply may be sent
  WMU_FINGERD_START = 1069,       // posted: open the finger server
  WMU_FINGERD_ACCEPT = 1070,      // finger client arrives
  WMU_FINGERD_READ = 1071,        // finger query data
  WMU_FINGERD_WRITE = 1072,       // finger answer may be sent
  WMU_FIREWALL_CONNECT = 1073,    // SOCKS socket connected
  WMU_FIREWALL_READ = 1074,       // SOCKS reply data
  WMU_BANLIST_END = 1076,         // posted at the end of a requested ban list
  WMU_MOTD_END = 1077,            // posted at the end of the message of the day
  WMU_CLOSE_COLOUR_POPUP = 1078,  // posted by the colour-number popup
  WMU_INPUT_KEY = 1079,           // to a text window: a key taken from its input line
  WMU_DCCSERVER_START = 1080,     // posted: open the DCC server
  WMU_DCCSERVER_ACCEPT = 1081,    // DCC server request arrives
  WMU_DCCSERVER_READ = 1082,      // DCC server request data
  WMU_SOCK_ACCEPT = 1084,         // script listening socket
  WMU_SOCK_DATA = 1085,           // script socket data (only the event word counts)
  WMU_SOCK_CONNECT = 1086,        // script socket connected
  WMU_SOCK_WRITTEN = 1087,        // posted by the script socket writer, the record in lParam
  WMU_TRAY_NOTIFY = 1094,         // the tray icon's callback
  WMU_REPAINT_BACKGROUND = 1095,  // sent by the frame itself and by text windows
  WMU_SWITCHBAR_REFRESH = 1096,   // to a text window: repaint the switchbar once more
};

// Timer ids of the frame. Every id the frame does not know goes to the script timers, so its own stay
// below TIMER_SCRIPT_FIRST.
enum TimerId : unsigned int {
  TIMER_TICK = 120,          // the one-second tick, 1000 ms
  TIMER_BEEP = 121,          // the beep repeater
  TIMER_PLAY = 122,          // /play
  TIMER_DDE_QUEUE = 123,     // DDE client queue
  TIMER_CONNECT = 124,       // connect request
  TIMER_RETRY = 125,         // connect retry
  TIMER_MENU_CLEANUP = 126,  // popup state torn down after the menu loop
  TIMER_FLASH = 127,         // message-waiting flash, 500 ms
  TIMER_DCCSEND_PUMP = 128,  // DCC send pacing
  TIMER_CLOSE_SIGNAL = 129,  // looks for a close signal (SIGTERM, SIGINT, SIGHUP), 200 ms
  TIMER_DCC_PROGRESS = 130,  // DCC transfers' panes, titles and buttons at the screen's pace
  TIMER_SCRIPT_FIRST = 150,  // /timer millisecond timers from here up
};
