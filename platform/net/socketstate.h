// Records of the open sockets, shared by the socket calls and asynchronous select (layer-internal).
#pragma once

#include "platform/socket.h"

#include <map>

struct SocketWatch;  // the asynchronous select's notifiers of one socket

struct SocketRecord {
  SOCKET handle = INVALID_SOCKET;
  int fd = -1;
  bool listening = false;
  bool connecting = false;  // a connect is under way
  bool connected = false;
  bool sendShut = false;    // shutdown of the sending side
  bool peerClosed = false;  // end of stream or reset seen
  bool readShut = false;    // shutdown of the receiving side: no close is reported for our own end
  int closeError = 0;       // Winsock error of a reset, reported by the next recv
  HWND window = nullptr;    // registration of WSAAsyncSelect
  UINT message = 0;
  long events = 0;
  // An event is posted only while armed; posting disarms it and the calls that re-enable it arm it.
  bool readArmed = false;
  bool writeArmed = false;
  bool acceptArmed = false;
  bool closeArmed = true;   // FD_CLOSE comes once per registration
  bool readParked = false;  // data waits but no FD_READ may be posted: stop watching until a recv
  SocketWatch* watch = nullptr;
};

extern std::map<SOCKET, SocketRecord> gSocketTable;
extern int gWsaLastError;

SocketRecord* FindSocketRecord(SOCKET s);
int WinsockErrorFromErrno(int error);

// Settles a connect under way when it has ended: the record becomes connected (0) or stops connecting
// (the Winsock error is returned), and FD_CONNECT and the first FD_WRITE are posted. Returns -1 while
// it is still under way or when none was.
int SettleConnect(SocketRecord* record);

// asyncselect.cpp: (re)start watching the record's descriptor by what is armed; stop and free the watch.
void RefreshSocketWatch(SocketRecord* record);
void DropSocketWatch(SocketRecord* record);
// Posts the event's notice when the registration asks for it, and disarms the event; returns whether
// it was posted.
bool PostSocketNotice(SocketRecord* record, long event, int error);
