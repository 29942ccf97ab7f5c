// Loading and saving the settings: the settings file's sections read at start-up and written at exit.
#include "core/config.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

// Keeps the program's settings in global variables and moves them between those globals and the
// settings file. LoadSettings is the way in: it fills this module's globals section by section,
// converting older layouts as it goes, and then calls the loaders of the other modules. The Save
// functions write the globals back, several of them clearing a section before refilling it.
// NormaliseDirectory and ResolveSideFile turn stored paths into usable ones, and other steps build
// on the form they leave. The two Offer functions run on loaded settings, since they compare the
// log and sound directories with the program directory.
std::string gUrlFile;
std::string gAddressBookFile;
std::string gBrowser;
std::string gMailProgram;
std::string gFingerFile;
std::string gOnlineLastReset;
// An empty value means no separator line, so the file holds the word "none" for it and "space" for
// a single blank. ReadTexts and SaveTextAndFiles translate both words and must agree.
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
// These six are stored together as one comma-separated value, so their order in
// LoadDccServerSettings and SaveDccServerSettings has to stay the same.
int gDccServerOn = 0;
int gDccServerPort = 59;
int gDccServerSend = 0;
int gDccServerChat = 0;
int gDccServerFserve = 0;
int gDccServerDnsLookup = 0;
int gFirstRun = 0;

namespace {

// The program version that last ran with the settings file.
constexpr char kVersionSection[] = "program";
constexpr char kVersionKey[] = "version";

// The pointer belongs to gSettingsFile and is valid only as long as that string is not changed.
const char* SettingsPath() { return gSettingsFile.c_str(); }

// One value of the settings file, cut to size - 1 characters.
std::string ReadSetting(const char* section, const char* key, const char* def, int size) {
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  GetPrivateProfileString(section, key, def, buffer.data(), static_cast<DWORD>(size), SettingsPath());
  return std::string(buffer.data());
}

bool KeyExists(const char* section, const char* key) {
  // A missing key gives the default, which no stored value can equal: stored values are never empty.
  return !ReadSetting(section, key, "", kSettingsTextSize).empty();
}

bool EqualsNoCase(const std::string& a, const char* b) { return CompareNoCase(a.c_str(), b) == 0; }

// Copies text into a fixed field of the session, cut to fit.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  // The array size N is taken from the field itself, so longer text is cut to N - 1 characters and
  // the field still ends with a null.
  std::snprintf(field, N, "%s", text.c_str());
}

// File names are appended to this directly, so gProgramDir has to end with "/". The comparisons in
// the Offer functions rely on the same form.
std::string ProgramDir() { return gProgramDir; }

// Stores a path in relative form. For directories and side files the reading side reverses this
// with MakeAbsolutePath, through NormaliseDirectory or ResolveSideFile.
void WriteRelative(const char* section, const char* key, const std::string& path) {
  WriteSetting(section, key, MakeRelativePath(path.c_str()), SettingsPath());
}

// An exact comparison of characters: "/app" and "/app/" count as different. Both sides must
// already have the trailing "/" that NormaliseDirectory leaves.
bool SamePath(const std::string& a, const std::string& b) { return a == b; }

void ReadIdentity() {
  CopyField(gFullName, ReadSetting("Wyst", "user", "", 100));
  CopyField(gEmail, ReadSetting("Wyst", "email", "", 100));
  // A nick given on the command line wins over the stored one, so the setting is read only when
  // there was none. The alternative nick follows the same rule.
  if (!gCommandLineNick) CopyField(gNick, ReadSetting("Wyst", "nick", "", 100));
  if (!gCommandLineAltNick) CopyField(gAltNick, ReadSetting("Wyst", "anick", "", 100));
  std::string host = ReadSetting("Wyst", "host", "", SERVER_ENTRY_SIZE);
  // A plain password of an older file is written back sealed.
  if (std::string sealed = SealServerEntry(host); sealed != host) WriteSetting("Wyst", "host", sealed.c_str(), SettingsPath());
  if (!host.empty()) {
    // ParseServerEntry gets its own writable copy, and host stays as it was read.
    char entry[SERVER_ENTRY_SIZE];
    std::snprintf(entry, sizeof entry, "%s", host.c_str());
    ParseServerEntry(entry);
  }
  // Runs after the entry is parsed, so that a server without a name of its own is shown by its
  // host.
  if (gServerName[0] == '\0') CopyField(gServerName, gServerHost);
}

void ReadLocalAndIdent() {
  CopyField(gLocalHost, ReadSetting("local", "local", "", 100));
  CopyField(gLocalIpText, ReadSetting("local", "localip", "", 100));
  std::string longIp = ReadSetting("local", "longip", "", kSettingsTextSize);
  // Zero stands for no known address, and SaveLocalHost drops the whole section in that case. The
  // number is unsigned because values above 2147483647 do not fit a signed 32-bit integer.
  gLocalIp = longIp.empty() ? 0 : static_cast<std::uint32_t>(std::strtoul(longIp.c_str(), nullptr, 10));

  gIdentOn = EqualsNoCase(ReadSetting("ident", "active", "no", kSettingsTextSize), "yes");
  std::string userId = ReadSetting("ident", "userid", "", 100);
  // Keeps the part before the first space: "joe smith" becomes "joe". Without a space, find gives
  // npos and substr keeps the whole text.
  userId = userId.substr(0, userId.find(' '));
  CopyField(gIdentUserId, userId);
  // Ident cannot run without a user id, so an empty one overrides "active=yes". A value starting
  // with a space also ends up empty here.
  if (userId.empty()) gIdentOn = 0;
  CopyField(gIdentSystem, ReadSetting("ident", "system", "UNIX", 50));
  std::string port = ReadSetting("ident", "port", "113,0", kSettingsTextSize);
  gIdentPort = ToInt(port.c_str());
  // Port numbers outside 1 to 65535, and text that yields 0, fall back to 113.
  if (gIdentPort <= 0 || gIdentPort > 65535) gIdentPort = 113;
}

// Older layouts kept the browser and the finger file in "text".
void MoveOldTextKeys() {
  static const char* const kMoved[][2] = {{"wwwbrowser", "browser"}, {"fingerfile", "finger"}};
  for (const auto& moved : kMoved) {
    std::string value = ReadSetting("text", moved[0], "", 256);
    // With no old value there is nothing to move, and the key in "files" must not be overwritten
    // with an empty text.
    if (value.empty()) continue;
    WriteSetting("files", moved[1], value.c_str(), SettingsPath());
    WriteSetting("text", moved[0], nullptr, SettingsPath());
  }
}

void ReadFiles() {
  // Has to come before the reads below, which expect the browser and the finger file in "files"
  // already.
  MoveOldTextKeys();
  gServersFile = ReadSetting("files", "servers", "", 360);
  ResolveSideFile(gServersFile, "servers.ini");
  gUrlFile = ReadSetting("files", "urls", "", 360);
  ResolveSideFile(gUrlFile, "urls.ini");
  ListFree(gUrlList);
  gUrlList = LoadLines(gUrlFile.c_str(), "[urls]", 2);

  // Older files kept the URL list in the section "WWW".
  if (KeyExists("WWW", "w0")) {
    // The old list is taken over only when the new file gave no entries; otherwise the new list
    // wins. The section is removed in both cases, so this runs once. The entries must be loaded
    // before the section goes.
    if (gUrlList == nullptr) {
      gUrlList = LoadSettingList("WWW", "w", nullptr, SettingsPath(), 2);
      WriteSetting("WWW", nullptr, nullptr, SettingsPath());
      SaveUrlList(0);
    } else {
      WriteSetting("WWW", nullptr, nullptr, SettingsPath());
    }
  }

  std::string addressBook = ReadSetting("files", "addrbk", "", 256);
  if (addressBook.empty()) {
    addressBook = ProgramDir() + "addrbk.ini";
    // The global is set before MigrateUserCentral, which takes no arguments, so the target path is
    // already in place when it runs. Writing the key afterwards keeps later starts out of this
    // branch.
    gAddressBookFile = addressBook;
    MigrateUserCentral();
    WriteSetting("files", "addrbk", "addrbk.ini", SettingsPath());
  }
  MakeAbsolutePath(addressBook);
  gAddressBookFile = addressBook;

  gBrowser = ReadSetting("files", "browser", "", 256);
  MakeAbsolutePath(gBrowser);
  gMailProgram = ReadSetting("files", "emailer", "", 256);
  FindMailProgramLater();
  gFingerFile = ReadSetting("files", "finger", (ProgramDir() + "finger.txt").c_str(), 256);
  MakeAbsolutePath(gFingerFile);
}

void ReadTexts() {
  SetHighlightWords(ReadSetting("text", "highlight", "", kSettingsTextSize).c_str());
  gOnlineLastReset = ReadSetting("text", "lastreset", "", 60);
  gAppTitle = ReadSetting("text", "aptitle", "", 360);
  // The size counts the closing null, so 2 reads exactly one character: a stored "/x" gives "/".
  std::string commandChar = ReadSetting("text", "commandchar", "/", 2);
  gCommandChar = commandChar.empty() ? '/' : commandChar[0];
  std::string separator = ReadSetting("text", "linesep", "-", 30);
  if (EqualsNoCase(separator, "none"))
    gLineSeparator.clear();
  else if (EqualsNoCase(separator, "space"))
    gLineSeparator = " ";
  else
    gLineSeparator = separator;
  gFingerReply = ReadSetting("text", "finger", "", 256);
  gQuitMessage = ReadSetting("text", "quit", "", 256);

  gFserveHome = ReadSetting("fileserver", "homedir", "", 256);
  MakeAbsolutePath(gFserveHome);
  // The file server's home is kept without a trailing "/", unlike the directories of "dirs". The
  // size test leaves the root "/" whole.
  if (gFserveHome.size() > 1 && gFserveHome.back() == '/') gFserveHome.pop_back();
  gFserveWelcome = ReadSetting("fileserver", "welcome", "", 256);
  MakeAbsolutePath(gFserveWelcome);
}

void ReadWarnings() {
  std::string fserve = ReadSetting("warn", "fserve", "", kSettingsTextSize);
  // Runs once: after it "warn" holds "on" or "off" and is no longer empty. An old "warning=off"
  // becomes "fserve=off"; another value or a missing key becomes "on".
  if (fserve.empty()) {
    // Older files kept this warning in "fileserver".
    fserve = EqualsNoCase(ReadSetting("fileserver", "warning", "", kSettingsTextSize), "off") ? "off" : "on";
    WriteSetting("warn", "fserve", fserve.c_str(), SettingsPath());
    WriteSetting("fileserver", "warning", nullptr, SettingsPath());
  }
  gFserveWarning = !EqualsNoCase(fserve, "off");
  // Anything but "off" leaves the warning on, including a missing key.
  gDccWarning = !EqualsNoCase(ReadSetting("warn", "dcc", "", kSettingsTextSize), "off");
  gConnectHelpOff = ToInt(ReadSetting("wizard", "warning", "", kSettingsTextSize).c_str());
}

void ReadDirectories() {
  gSendDir = ReadSetting("dirs", "senddir", "", 360);
  NormaliseDirectory(gSendDir);
  gLogDir = ReadSetting("dirs", "logdir", "", 256);
  NormaliseDirectory(gLogDir);
  std::string waves = ReadSetting("dirs", "waves", "", 256);
  // The MIDI directory defaults to the wave directory as stored, so waves is read first and used
  // before it is normalised. With "waves=sounds" and no "midis" key, both end up as the same
  // folder.
  gMidiDir = ReadSetting("dirs", "midis", waves.c_str(), 256);
  gWaveDir = waves;
  NormaliseDirectory(gWaveDir);
  NormaliseDirectory(gMidiDir);
  gPicsDir = ReadSetting("dirs", "pics", "", 256);
  NormaliseDirectory(gPicsDir);
  gChannelsListFileName = ReadSetting("ChannelFiles", "n0", "channels.txt", 256);
}

// An older link file in the program directory is copied into "wystlink" and removed.
void MigrateLinkFile() {
  std::string linkFile = ProgramDir() + "wystlink.ini";
  if (!FileExists(linkFile.c_str())) return;
  char value[256] = {};
  GetPrivateProfileString("main", "exe", "", value, sizeof value, linkFile.c_str());
  // A link file without an "exe" value is not taken over and stays on disk.
  if (value[0] == '\0') return;
  for (const char* key : {"exe", "ini", "dde"}) {
    GetPrivateProfileString("main", key, "", value, sizeof value, linkFile.c_str());
    WriteSetting("wystlink", key, value, SettingsPath());
  }
  // Deleted only after all three values are copied, which also keeps the next start from copying
  // them over newer settings.
  DeleteFileAt(linkFile.c_str());
}

void ReadSettingLists() {
  gIgnoreList = LoadSettingList("Ignore", "n", gIgnoreList, SettingsPath(), 0);
  gAutoOpList = LoadSettingList("AutoOp", "n", gAutoOpList, SettingsPath(), 0);
  gProtectList = LoadSettingList("Protect", "n", gProtectList, SettingsPath(), 0);
  gFingerHistory = LoadSettingList("Finger", "n", gFingerHistory, SettingsPath(), 0);
  // The finger history may still be stored under keys starting with "f"; these are tried only when
  // the "n" keys gave nothing.
  if (gFingerHistory == nullptr) gFingerHistory = LoadSettingList("Finger", "f", nullptr, SettingsPath(), 0);
}

// A settings file without a version mark from any run of the program means this is its first run.
void DecideFirstRun() {
  std::string version = ReadSetting(kVersionSection, kVersionKey, "", kSettingsTextSize);
  gFirstRun = version.empty() ? 1 : 0;
  if (version != gVersion) WriteSetting(kVersionSection, kVersionKey, gVersion.c_str(), nullptr);
}

// Moves every file of the program directory that matches mask into folder.
void MoveFilesInto(const char* mask, const std::string& folder) {
  // Directories that match the mask are passed over. The folder must end with "/", because the
  // file name is appended as it is.
  for (const FoundFile& file : FindFiles(ProgramDir(), mask)) {
    if (file.directory) continue;
    std::string from = ProgramDir() + file.name;
    std::string to = folder + file.name;
    RenameNoReplace(from.c_str(), to.c_str());
  }
}

// Makes the folder of a first-run offer; false when the user declined or it could not be made.
bool MakeOfferedFolder(const std::string& folder, const char* question, const char* title) {
  // Mode 1 asks the user, and makes no offer when the folder is already there. In other modes the
  // folder is made without a question, and an existing one counts as success, so the caller goes
  // on to use it.
  if (gCreateFoldersMode == 1) {
    if (DirectoryExists(folder.c_str())) return false;
    if (MessageBox(gMainWnd, question, title, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  MakeDirectories(folder.c_str());
  // The result comes from looking at the disk, so a failed creation makes the caller leave its
  // settings and files alone.
  return DirectoryExists(folder.c_str()) != 0;
}

}  // namespace

// This module's readers come first, so file paths and directories are settled before the other
// modules load their parts. Keep that order when adding a loader.
void LoadSettings() {
  DecideFirstRun();
  ReadIdentity();
  ReadLocalAndIdent();
  ReadFiles();
  ReadTexts();
  ReadWarnings();
  ReadDirectories();
  MigrateLinkFile();

  MigrateServerListFrom(SettingsPath());
  LoadOptions();
  LoadClickCommands();
  LoadDccNicks();
  LoadNotifyList();
  LoadEventSounds();
  LoadChannelsListSettings();
  LoadFirewallSettings();
  LoadPerformList();
  LoadDragDropLists();
  LoadExtensionRules();
  LoadColourAssignments();
  LoadDccServerSettings();

  ReadSettingLists();
  LoadAliasFiles();
  LoadPopupFiles();
}

// Scripts have to be loaded before their menus can be collected and their start-up events run. The
// menubar popup is rebuilt from scripts only when no popup exists yet and the scripts supplied
// something for it.
void LoadScriptsAtStart() {
  gEventText.clear();
  LoadRemoteFiles();
  if (gMenubarPopup == nullptr && AppendScriptMenus(nullptr, "menubar", SMK_ANY_SECTION)) RebuildMenubarPopup(0, 1);
  RunScriptInitEvents(0);  // start-up: START lines only, never asking
}

void LoadClickCommands() {
  // The order must follow the ClickCommand values, since the index serves both arrays.
  // SaveClickCommands has the same table.
  static const char* const kKeys[CLICK_COUNT] = {"status", "query", "channel", "nicklist", "notify"};
  for (int i = 0; i < CLICK_COUNT; ++i) gClickCommands[i] = ReadSetting("clicks", kKeys[i], "", kClickCommandSize);
  if (gClickCommands[CLICK_STATUS].empty()) gClickCommands[CLICK_STATUS] = "/lusers";
  if (gClickCommands[CLICK_QUERY].empty()) gClickCommands[CLICK_QUERY] = "/whois $1";
  if (gClickCommands[CLICK_CHANNEL].empty()) gClickCommands[CLICK_CHANNEL] = "/channel";
  if (gClickCommands[CLICK_NICKLIST].empty()) gClickCommands[CLICK_NICKLIST] = "/query $1";
  // Comes last because it copies the query command after that has received its own default: with
  // both keys missing, a double click in the notify list runs "/whois $1".
  if (gClickCommands[CLICK_NOTIFY].empty()) gClickCommands[CLICK_NOTIFY] = gClickCommands[CLICK_QUERY];
}

void SaveClickCommands() {
  static const char* const kKeys[CLICK_COUNT] = {"status", "query", "channel", "nicklist", "notify"};
  // Clearing the section removes the keys of commands that have been emptied, since the loop skips
  // those. At the next load they get their defaults again.
  WriteSetting("clicks", nullptr, nullptr, SettingsPath());
  for (int i = 0; i < CLICK_COUNT; ++i)
    if (!gClickCommands[i].empty()) WriteSetting("clicks", kKeys[i], gClickCommands[i].c_str(), SettingsPath());
}

void LoadDccServerSettings() {
  char list[kSettingsTextSize];
  GetPrivateProfileString("dccserver", "n0", "", list, sizeof list, SettingsPath());
  char* cursor = list;
  gDccServerOn = ReadIntField(&cursor, 0);
  // The cast keeps the port within 16 bits by wrapping: a stored 65595 becomes 59. A missing field
  // gives the default 59.
  gDccServerPort = static_cast<std::uint16_t>(ReadIntField(&cursor, 59));
  gDccServerSend = ReadIntField(&cursor, 0);
  gDccServerChat = ReadIntField(&cursor, 0);
  gDccServerFserve = ReadIntField(&cursor, 0);
  gDccServerDnsLookup = ReadIntField(&cursor, 0);
}

void SaveDccServerSettings() {
  // Six integers of at most 11 characters, five commas and the null need 72 bytes, so the list
  // fits.
  char list[128];
  std::snprintf(list, sizeof list, "%d,%d,%d,%d,%d,%d", gDccServerOn, gDccServerPort, gDccServerSend, gDccServerChat,
                gDccServerFserve, gDccServerDnsLookup);
  WriteSetting("dccserver", "n0", list, SettingsPath());
}

void SaveTextAndFiles() {
  const char* file = SettingsPath();
  // The whole section is removed and rebuilt, so a "text" key that is not written below is lost. A
  // new setting read in ReadTexts needs its line here too. The same holds for "files" further
  // down.
  WriteSetting("text", nullptr, nullptr, file);
  WriteSetting("text", "highlight", GetHighlightWords().c_str(), file);
  WriteSetting("text", "lastreset", gOnlineLastReset.c_str(), file);
  WriteSetting("text", "aptitle", gAppTitle.c_str(), file);
  char commandChar[2] = {gCommandChar, '\0'};
  WriteSetting("text", "commandchar", commandChar, file);
  const char* separator = gLineSeparator.empty() ? "none" : gLineSeparator == " " ? "space" : gLineSeparator.c_str();
  WriteSetting("text", "linesep", separator, file);
  WriteSetting("text", "finger", gFingerReply.c_str(), file);
  WriteSetting("text", "quit", gQuitMessage.c_str(), file);
  WriteSetting("files", nullptr, nullptr, file);
  WriteRelative("files", "servers", gServersFile);
  WriteRelative("files", "browser", gBrowser);
  // Must come before the next line, so that gMailProgram has its final value when it is written.
  SettleMailProgram();
  WriteRelative("files", "emailer", gMailProgram);
  WriteRelative("files", "finger", gFingerFile);
  WriteRelative("files", "urls", gUrlFile);
  WriteRelative("files", "addrbk", gAddressBookFile);
}

void SaveDirectories() {
  struct Directory {
    const char* key;
    std::string* path;
  };
  const Directory kDirectories[] = {
      {"senddir", &gSendDir}, {"logdir", &gLogDir}, {"waves", &gWaveDir}, {"midis", &gMidiDir}, {"pics", &gPicsDir}};
  // Normalising changes the globals too: a directory that no longer exists is replaced by the
  // program directory, and that is what gets saved.
  for (const Directory& d : kDirectories) NormaliseDirectory(*d.path);
  WriteSetting("dirs", nullptr, nullptr, SettingsPath());
  for (const Directory& d : kDirectories) WriteRelative("dirs", d.key, *d.path);
}

void SaveLocalHost() {
  const char* file = SettingsPath();
  // Without an address the section is removed, so that an old host name and address are not read
  // back at the next start.
  if (gLocalIp == 0) {
    WriteSetting("local", nullptr, nullptr, file);
    return;
  }
  WriteSetting("local", "local", gLocalHost, file);
  WriteSetting("local", "localip", gLocalIpText, file);
  char longIp[32];
  std::snprintf(longIp, sizeof longIp, "%lu", static_cast<unsigned long>(gLocalIp));
  WriteSetting("local", "longip", longIp, file);
}

void SaveMainWindowPosition() {
  if (gMainWnd != nullptr && IsWindow(gMainWnd)) {
    WindowPosition old;
    // The old entry is read for its inside and onTop values, which are written back unchanged; the
    // rest is replaced.
    ReadWindowPosition("main", &old);
    int state = 0;
    if (gFrameInTray)
      state = 3;
    else if (IsIconic(gMainWnd))
      state = 1;
    else if (IsZoomed(gMainWnd))
      state = 2;
    // Holding Shift while the position is saved overrides the real state, so the window is stored
    // as in the tray, or as minimised where there is no tray.
    if (GetKeyState(VK_SHIFT) < 0) state = gTraySupported ? 3 : 1;
    RECT rect = {};
    // A minimised, maximised or hidden window does not show its normal size, so the restored
    // rectangle is taken from the window placement instead.
    if (state != 0) {
      WINDOWPLACEMENT placement = {};
      placement.length = sizeof placement;
      GetWindowPlacement(gMainWnd, &placement);
      rect = placement.rcNormalPosition;
    } else {
      GetWindowRect(gMainWnd, &rect);
    }
    char value[128];
    // The order is left, width, top, height, not the order of RECT. A normal window from 100,50 to
    // 900,650 is stored as "100,800,50,600,0" followed by the two kept values.
    std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d,%d,%d", static_cast<int>(rect.left),
                  static_cast<int>(rect.right - rect.left), static_cast<int>(rect.top),
                  static_cast<int>(rect.bottom - rect.top), state, old.inside, old.onTop);
    WriteSetting("windows", "main", value, SettingsPath());
  }
  SaveLocalHost();
}

void NormaliseDirectory(std::string& path) {
  MakeAbsolutePath(path);
  if (path.empty()) {
    path = ProgramDir();
    return;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The folder is tested without trailing slashes and one is put back below: "/data/logs//" is
  // tested as "/data/logs" and returned as "/data/logs/". A missing folder gives the program
  // directory.
  if (!DirectoryExists(path.c_str())) path = ProgramDir();
  if (path.size() > 1 && path.back() != '/') path += '/';
}

void ResolveSideFile(std::string& path, const char* defaultName) {
  if (path.empty()) path = defaultName;
  std::string given = NormalizePath(path);
  // Must be decided before MakeAbsolutePath, which would give a bare name a folder as well.
  bool hasFolder = given.find('/') != std::string::npos;
  MakeAbsolutePath(path);
  if (hasFolder && FileExists(path.c_str())) return;
  // A bare name lands here without a test for the file, so the result may not exist yet. For
  // "lists/urls.ini" with no such file, the path becomes "urls.ini" in the program directory.
  path = ProgramDir() + FileNameOf(path);
}

void OfferLogsFolder() {
  // The log directory equals the program directory when none was set or its folder was missing,
  // because NormaliseDirectory falls back to it. A directory of the user's own ends the offer
  // here.
  if (!SamePath(gLogDir, ProgramDir())) return;
  std::string folder = ProgramDir() + "logs";
  if (!MakeOfferedFolder(folder,
                         "Wyst has noticed that you do not have a log files folder...\rwould you like one created "
                         "for you? (highly recommended)\r\r(existing .log files will be moved into your new log "
                         "files folder)\r\r",
                         "Logs folder"))
    return;
  gLogDir = folder + "/";
  WriteRelative("dirs", "logdir", gLogDir);
  // The status window's log moves with the others and goes on at its new place.
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  // The name is remembered before the log is closed and moved; an empty name means there is no log
  // to close or reopen.
  std::string statusLog = status != nullptr && !status->logPath.empty() ? FileNameOf(status->logPath) : "";
  if (!statusLog.empty()) CloseLogFile(status);
  MoveFilesInto("*.log", gLogDir);
  if (!statusLog.empty()) {
    status->logPath = gLogDir + statusLog;
    // If the log cannot be opened at its new place, the path is cleared so that the window does
    // not keep one without an open log.
    if (!OpenLogFile(status)) status->logPath.clear();
  }
}

void OfferSoundsFolder() {
  // Each kind is judged separately, so a wave directory chosen by the user is kept while the MIDI
  // one moves, and the other way round.
  bool waves = SamePath(gWaveDir, ProgramDir());
  bool midis = SamePath(gMidiDir, ProgramDir());
  if (!waves && !midis) return;
  std::string folder = ProgramDir() + "sounds";
  if (!MakeOfferedFolder(folder,
                         "Wyst has noticed that you do not have a sounds folder... would you\rlike one created for "
                         "you? (highly recommended)\r\r(existing .wav and .mid files will be moved into your new "
                         "sounds folder)\r\r",
                         "Sounds folder"))
    return;
  std::string sounds = folder + "/";
  if (waves) {
    gWaveDir = sounds;
    MoveFilesInto("*.wav", sounds);
  }
  if (midis) {
    gMidiDir = sounds;
    MoveFilesInto("*.mid", sounds);
  }
  // The new folder exists by now, so the normalising in SaveDirectories keeps it and does not fall
  // back to the program directory.
  SaveDirectories();
}
