// Conversations between local programs in the manner of the DDE management library: services named by
// text, each a Unix-domain socket in the user's private folder, with connect, request, poke and
// execute transactions and a server callback. Only programs of the same user are let in.
#pragma once

#include <cstdint>

#include "platform/types.h"

using ULONG_PTR = std::uintptr_t;

struct DdeString;
struct DdeConversation;
struct DdeData;
using HSZ = DdeString*;
using HCONV = DdeConversation*;
using HDDEDATA = DdeData*;

// One service and topic a server offers to a wild connect; an array of them ends with a pair of nulls.
struct HSZPAIR {
  HSZ hszSvc;
  HSZ hszTopic;
};

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 ULONG_PTR data1, ULONG_PTR data2);

constexpr UINT CP_WINANSI = 1004;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

// Transaction types (the callback's type).
constexpr UINT XTYP_CONNECT = 0x1062;
constexpr UINT XTYP_CONNECT_CONFIRM = 0x8072;
constexpr UINT XTYP_DISCONNECT = 0x80C2;
constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr UINT XTYP_POKE = 0x4090;
constexpr UINT XTYP_REQUEST = 0x20B0;
constexpr UINT XTYP_WILDCONNECT = 0x20E2;
constexpr UINT XTYP_REGISTER = 0x80A2;
constexpr UINT XTYP_ADVSTART = 0x1030;

// Filter flags of DdeInitialize.
constexpr DWORD APPCLASS_STANDARD = 0;
constexpr DWORD APPCMD_FILTERINITS = 0x20;
constexpr DWORD CBF_FAIL_ADVISES = 0x4000;
constexpr DWORD CBF_SKIP_CONNECT_CONFIRMS = 0x40000;
constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x80000;

constexpr UINT DNS_REGISTER = 1;
constexpr UINT DNS_UNREGISTER = 2;
constexpr ULONG_PTR DDE_FACK = 0x8000;
constexpr ULONG_PTR DDE_FNOTPROCESSED = 0;

constexpr int kDdeFrameMax = 64 * 1024;  // longest text one transaction carries

// 0 on success; the instance id goes to *instance.
UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);

HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ handle);
// Copies the text (cut to size - 1); returns its length. size 0: only the length.
DWORD DdeQueryString(DWORD instance, HSZ handle, char* out, DWORD size, int codePage);
int DdeCmpStringHandles(HSZ a, HSZ b);  // 0 when equal without regard to letter case

HDDEDATA DdeCreateDataHandle(DWORD instance, const void* bytes, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT flags);
DWORD DdeGetData(HDDEDATA data, void* out, DWORD size, DWORD offset);  // size 0: the size of the data
BOOL DdeFreeDataHandle(HDDEDATA data);

// Registers a service (a socket of that name); unregisters with DNS_UNREGISTER (null name: all).
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command);
// Opens a conversation with the service on the topic; null when no server of the user's answers. With no
// topic the server is asked with XTYP_WILDCONNECT and the conversation takes the first topic it offers.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void* context);
BOOL DdeDisconnect(HCONV conversation);
// A request gives its data (the caller frees it) or null; other transactions give non-null on success.
// Asynchronous transactions (TIMEOUT_ASYNC) are sent and succeed without waiting for their answer.
HDDEDATA DdeClientTransaction(const void* bytes, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result);

// The folder of the service sockets (made with mode 0700); empty when it cannot be had safely.
const char* DdeSocketFolder();
