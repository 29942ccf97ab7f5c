// Connecting to the server, registration, retries and the common close.
#include "irc/irc.h"

char gNick[IRC_FIELD_SIZE];
char gAltNick[IRC_FIELD_SIZE];
int gAltNickInUse = 0;
char gFullName[IRC_FIELD_SIZE];
char gEmail[IRC_FIELD_SIZE];

char gServerDescription[IRC_FIELD_SIZE];
char gServerGroupName[IRC_FIELD_SIZE];
char gServerHost[IRC_FIELD_SIZE];
std::uint16_t gServerPort = 0;
char gServerPassword[IRC_FIELD_SIZE];
char gServerName[IRC_FIELD_SIZE];

int gDefaultPort = 6667;
int gAlwaysGetHost = 1;
int gAlwaysGetIp = 1;
int gLocalIpByServer = 1;
int gRetryOn = 0;
int gRetryCount = 99;
int gRetryDelay = 60;
int gTryNextInGroup = 1;
int gReconnectOn = 0;
int gRejoinOnConnect = 0;
int gDisconnectSoundMode = 1;
int gInvisible = 0;

int gServerSocket = -1;
int gLocalLookup = 0;
int gServerLookup = 0;
int gLocalLookupPending = 0;
int gConnecting = 0;
int gConnected = 0;
int gRegistered = 0;
int gMotdPending = 0;
int gRetryScheduled = 0;
int gConnectAttempt = 0;
int gConnectSeconds = 0;
int gQuitSent = 0;
int gConnectionClosed = 0;
int gInDisconnectEvent = 0;
int gConnectFailure = CF_NONE;
ListNode* gOtherAddresses = nullptr;
std::uint32_t gServerAddress = 0xffffffffu;
char gLocalHost[IRC_FIELD_SIZE];
char gLocalIpText[IRC_FIELD_SIZE];
std::uint32_t gLocalIp = 0;
std::uint32_t gLocalAddress = 0;
int gNickUnconfirmed = 0;
int gNickRefused = 0;
int gServerKind = 0;
