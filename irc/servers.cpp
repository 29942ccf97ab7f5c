// Server list and groups: the servers file, one entry's parser and the group walked by retries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/linelist.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "platform/protect.h"

// Turns lines of the server list into the global fields a connection uses: description, group,
// host, port and password. The servers file is read afresh for each lookup and that list is freed
// again, while gServerGroup keeps the lines of one group between calls. LoadServerGroup fills the
// group, LocateServerInGroup also marks the current host in it, and NextServerInGroup moves the
// mark on and parses the line it reaches. The mark is a node value of 1. The migration moves
// entries from a settings file into the servers file.
std::string gServersFile = "servers.ini";
ListNode* gServerGroup = nullptr;
int gServerEditIndex = -1;

static const char kServerMarker[] = "SERVER:";
static const char kGroupMarker[] = "GROUP:";
static const char kServersHeader[] = "[servers]";
static constexpr int kPortDraws = 15;

static std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "Home SERVER:myhost:6667,7000:pwGROUP:Net" gives description "Home", host "myhost", ports
// "6667,7000:pw" and group "Net". The password stays inside ports until EntryPassword takes it
// out. Null text gives an empty entry.
void SplitServerEntry(const char* text, ServerEntry& entry) {
  entry = ServerEntry();
  std::string rest = text ? text : "";
  std::size_t marker = rest.find(kServerMarker);
  if (marker != std::string::npos) {
    entry.description = TrimTrailingBlanks(rest.substr(0, marker));
    // sizeof counts the closing zero of the marker, hence the - 1.
    rest = rest.substr(marker + sizeof kServerMarker - 1);
  }
  // The group must be cut off before the search for ':', or the colon of "GROUP:" would pass for
  // the start of the ports in an entry that has none.
  std::size_t group = rest.find(kGroupMarker);
  if (group != std::string::npos) {
    entry.group = rest.substr(group + sizeof kGroupMarker - 1);
    rest.resize(group);
  }
  std::size_t colon = rest.find(':');
  entry.host = rest.substr(0, colon);
  if (colon != std::string::npos) {
    entry.ports = rest.substr(colon + 1);
    entry.hasPorts = true;
  }
  if (entry.description.empty()) entry.description = entry.host;
}

// Where each port of a comma list starts; an empty place ends the list.
static std::vector<std::size_t> PortStarts(const std::string& ports) {
  // The first start is there even for empty ports, so DrawPort never takes a remainder by zero.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < ports.size() && ports[i] != ':'; ++i) {
    if (ports[i] != ',') continue;
    // "6667,,7000" therefore offers only 6667.
    if (i + 1 >= ports.size() || ports[i + 1] == ',' || ports[i + 1] == ':') break;
    starts.push_back(i + 1);
  }
  return starts;
}

static int PortAt(const std::string& ports, std::size_t start) {
  int port = ToInt(ports.c_str() + start);
  // The range check comes before the callers' cast to 16 bits, where 70000 would wrap to 4464.
  return (port <= 0 || port > 65535) ? gDefaultPort : port;
}

// Draws a port from the list, avoiding the port used last; returns where the drawn port starts.
static std::size_t DrawPort(const std::string& ports, int lastPort) {
  std::vector<std::size_t> starts = PortStarts(ports);
  if (ports.find(',') == std::string::npos) return 0;
  std::size_t index = 0;
  // The draws are bounded because the list may hold nothing but lastPort; the final draw then
  // stands.
  for (int draw = 0; draw <= kPortDraws; ++draw) {
    // With 3 ports, a rand of 22 gives 22 % 15 = 7 and 7 % 3 = 1, the second port.
    index = static_cast<std::size_t>(std::rand() % kPortDraws) % starts.size();
    if (PortAt(ports, starts[index]) != lastPort) break;
  }
  return starts[index];
}

// The password after the ":" that follows the drawn port, opened when it was stored sealed.
static std::string EntryPassword(const std::string& ports, std::size_t start) {
  // Only the first colon after the port separates, so a password may itself contain colons.
  std::size_t colon = ports.find(':', start);
  if (colon == std::string::npos) return std::string();
  std::string plain;
  Unprotect(ports.substr(colon + 1), plain);
  return plain;
}

void ParseServerEntry(char* text) {
  gServerDescription[0] = '\0';
  gServerGroupName[0] = '\0';
  gServerHost[0] = '\0';
  gServerPassword[0] = '\0';
  ForgetServerTarget();
  if (!text || !text[0]) return;
  // Kept before the default overwrites it, so that DrawPort can avoid the port used last. Empty
  // text returns above this and leaves gServerPort as it was.
  int lastPort = gServerPort;
  gServerPort = static_cast<std::uint16_t>(gDefaultPort);

  ServerEntry entry;
  SplitServerEntry(text, entry);
  CopyField(gServerDescription, entry.description.c_str());
  CopyField(gServerGroupName, entry.group.c_str());
  CopyField(gServerHost, entry.host.c_str());
  if (entry.hasPorts) {
    std::size_t start = DrawPort(entry.ports, lastPort);
    gServerPort = static_cast<std::uint16_t>(PortAt(entry.ports, start));
    CopyField(gServerPassword, EntryPassword(entry.ports, start).c_str());
  }
}

static std::string ServersFilePath() {
  std::string path;
  return ResolveDataFile(gServersFile.c_str(), path, 1) ? path : gServersFile;
}

static ListNode* LoadServerList() { return LoadLines(ServersFilePath().c_str(), kServersHeader, 0); }

// Cuts text to size - 1 characters, so size must be at least 1.
static void CopyToBuffer(char* buffer, std::size_t size, const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= size) length = size - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

// On entry buffer holds a description; on a match it receives the whole line and a port is drawn.
// Without a match both buffer and port stay unchanged.
void RefreshServerPort(char* buffer, std::size_t size) {
  if (!buffer || !buffer[0]) return;
  ListNode* list = LoadServerList();
  for (ListNode* node = list; node; node = node->next) {
    const char* marker = std::strstr(node->text, kServerMarker);
    if (!marker) continue;
    std::string description = TrimTrailingBlanks(std::string(node->text, marker - node->text));
    if (CompareNoCase(description.c_str(), buffer) != 0) continue;
    CopyToBuffer(buffer, size, node->text);
    ServerEntry entry;
    SplitServerEntry(node->text, entry);
    int lastPort = gServerPort;
    gServerPort = static_cast<std::uint16_t>(gDefaultPort);
    if (entry.hasPorts) gServerPort = static_cast<std::uint16_t>(PortAt(entry.ports, DrawPort(entry.ports, lastPort)));
    break;
  }
  ListFree(list);
}

// The old group is dropped first, so an empty name or one without entries leaves no group and
// returns 0.
int LoadServerGroup(const char* name) {
  ListFree(gServerGroup);
  gServerGroup = nullptr;
  if (!name || !name[0]) return 0;
  ListNode* list = LoadServerList();
  for (ListNode* node = list; node; node = node->next) {
    ServerEntry entry;
    SplitServerEntry(node->text, entry);
    if (!entry.group.empty() && CompareNoCase(entry.group.c_str(), name) == 0)
      gServerGroup = ListAdd(gServerGroup, node->text, LIST_APPEND, 0);
  }
  ListFree(list);
  return gServerGroup ? 1 : 0;
}

void NextServerInGroup(char* buffer, std::size_t size) {
  if (!gServerGroup) return;
  ListNode* marked = nullptr;
  for (ListNode* node = gServerGroup; node; node = node->next)
    if (node->value == 1) marked = node;
  // With A, B, C and the mark on B the next is C; with the mark on C, or no mark, it is A.
  ListNode* next = (marked && marked->next) ? marked->next : gServerGroup;
  if (marked) marked->value = 0;
  if (!marked) next = gServerGroup;
  next->value = 1;
  CopyToBuffer(buffer, size, next->text);
  ParseServerEntry(buffer);
}

void LocateServerInGroup() {
  std::string group = gServerGroupName;
  if (group.empty()) {
    ListNode* list = LoadServerList();
    for (ListNode* node = list; node && group.empty(); node = node->next) {
      ServerEntry entry;
      SplitServerEntry(node->text, entry);
      // The first line with this host and a group decides.
      if (!entry.group.empty() && CompareNoCase(entry.host.c_str(), gServerHost) == 0) group = entry.group;
    }
    ListFree(list);
  }
  if (!LoadServerGroup(group.c_str())) return;
  for (ListNode* node = gServerGroup; node; node = node->next) {
    ServerEntry entry;
    SplitServerEntry(node->text, entry);
    if (CompareNoCase(entry.host.c_str(), gServerHost) == 0) {
      // NextServerInGroup will then start from the entry after this one.
      node->value = 1;
      break;
    }
  }
}

void MigrateServerList() { MigrateServerListFrom(gSettingsFile.c_str()); }

void MigrateServerListFrom(const char* settings) {
  char value[SERVER_ENTRY_SIZE];
  const char* prefix = nullptr;
  if (GetPrivateProfileString("Servers", "sv0", "", value, sizeof value, settings) > 0)
    prefix = "sv";
  else if (GetPrivateProfileString("Servers", "n0", "", value, sizeof value, settings) > 0)
    prefix = "n";
  if (!prefix) return;
  std::string servers = ServersFilePath();
  // A null key deletes the whole section, so old entries do not mix with the migrated ones.
  WritePrivateProfileString("servers", nullptr, nullptr, servers.c_str());
  for (int i = 0;; ++i) {
    char key[16], newKey[16];
    std::snprintf(key, sizeof key, "%s%d", prefix, i);
    std::snprintf(newKey, sizeof newKey, "n%d", i);
    // The first missing or empty number ends the copy.
    if (GetPrivateProfileString("Servers", key, "", value, sizeof value, settings) == 0) break;
    WritePrivateProfileString("servers", newKey, SealServerEntry(value).c_str(), servers.c_str());
  }
  // Removed only after the copy; a later run then finds no first key and returns early.
  WritePrivateProfileString("Servers", nullptr, nullptr, settings);
  FlushPrivateProfile(servers.c_str());
}
