// Loading and saving the settings: the settings file's sections read at start-up and written at exit.
#include "core/config.h"

std::string gUrlFile;
std::string gAddressBookFile;
std::string gBrowser;
std::string gMailProgram;
std::string gFingerFile;
std::string gOnlineLastReset;
std::string gLineSeparator = "-";
std::string gFingerReply;
std::string gQuitMessage;
std::string gFserveHome;
std::string gFserveWelcome;
std::string gChannelsListFileName = "channels.txt";
int gFserveWarning = 1;
int gDccWarning = 1;
int gConnectHelpOff = 0;
std::string gSendDir;
std::string gLogDir;
std::string gWaveDir;
std::string gMidiDir;
std::string gPicsDir;
std::string gClickCommands[CLICK_COUNT];
int gDccServerOn = 0;
int gDccServerPort = 59;
int gDccServerSend = 0;
int gDccServerChat = 0;
int gDccServerFserve = 0;
int gDccServerDnsLookup = 0;
