// Loading and saving the settings: the settings file's sections read at start-up and written at exit.
#pragma once

#include <cstdint>
#include <string>

// Texts and file names ("text", "files", "fileserver" sections).
extern std::string gUrlFile;            // the URL list's file
extern std::string gAddressBookFile;
extern std::string gBrowser;            // empty: the desktop's opener
extern std::string gMailProgram;
extern std::string gFingerFile;
extern std::string gOnlineLastReset;
extern std::string gLineSeparator;      // the separator line; empty for none
extern std::string gFingerReply;
extern std::string gQuitMessage;
extern std::string gFserveHome;         // without a trailing "/"
extern std::string gFserveWelcome;
extern std::string gChannelsListFileName;

// Warnings ("warn", "wizard").
extern int gFserveWarning;
extern int gDccWarning;
extern int gConnectHelpOff;  // bits of the connection-problem help messages turned off

// Directories ("dirs"), each ending with "/".
extern std::string gSendDir;
extern std::string gLogDir;
extern std::string gWaveDir;
extern std::string gMidiDir;
extern std::string gPicsDir;

// Double-click commands ("clicks"): status, query, channel, nick list, notify list.
enum ClickCommand : int {
  CLICK_STATUS = 0,
  CLICK_QUERY = 1,
  CLICK_CHANNEL = 2,
  CLICK_NICKLIST = 3,
  CLICK_NOTIFY = 4,
  CLICK_COUNT = 5,
};
constexpr int kClickCommandSize = 256;
extern std::string gClickCommands[CLICK_COUNT];

// DCC server ("dccserver" n0).
extern int gDccServerOn;
extern int gDccServerPort;  // 16-bit
extern int gDccServerSend;
extern int gDccServerChat;
extern int gDccServerFserve;
extern int gDccServerDnsLookup;

// Set for the whole run when the settings file had no version key at start: the program runs for the
// first time with it (a new file, or one of an older version). The key is written at once.
extern int gFirstRun;

// Reads the whole settings file at start-up, then the loaders of the other modules in their order.
void LoadSettings();
// The late start-up step: remote scripts, the menubar popup, the scripts' start-up events.
void LoadScriptsAtStart();

void LoadClickCommands();
void SaveClickCommands();
void LoadDccServerSettings();
void SaveDccServerSettings();
void SaveTextAndFiles();
void SaveDirectories();
void SaveLocalHost();
void SaveMainWindowPosition();

// A directory setting made absolute; a missing folder becomes the program directory; ends with "/".
void NormaliseDirectory(std::string& path);
// The path of a side file of the "files" section; looked for in the program directory when its own
// folder does not hold it.
void ResolveSideFile(std::string& path, const char* defaultName);

// First-start offers of the logs and sounds folders.
void OfferLogsFolder();
void OfferSoundsFolder();
