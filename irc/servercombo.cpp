// The setup dialog's server combo box: filled from the servers file, sorted, searched and saved back.
#include <cstring>
#include <string>
#include <vector>

#include "core/linelist.h"
#include "core/textutil.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/protect.h"
#include "platform/window.h"

// Moves server entries between the servers file and the setup dialog's combo box, which itself
// holds the working list. An entry is a description directly followed by "SERVER:" and its data; a
// row has blanks between the two, so only the description shows. Loading turns entries into rows,
// and saving turns them back and seals plain passwords. Sorting and searching first copy the rows
// out of the control with ComboRows, and sorting refills it through FillRows.
static constexpr int kServerCombo = 119;
static constexpr int kDescriptionPadding = 70;  // blanks that push the entry out of sight
static const char kMarker[] = "SERVER:";

static std::string TrimBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The description of a combo row or an entry: the text before "SERVER:", trailing blanks removed.
static std::string RowDescription(const std::string& row) {
  std::size_t marker = row.find(kMarker);
  return TrimBlanks(marker == std::string::npos ? row : row.substr(0, marker));
}

// Returns an empty string for an entry without the marker, which FillServerCombo takes as a sign
// to skip the line.
std::string ServerComboRow(const char* entry) {
  std::string text = entry ? entry : "";
  std::size_t marker = text.find(kMarker);
  if (marker == std::string::npos) return std::string();
  return RowDescription(text) + std::string(kDescriptionPadding, ' ') + text.substr(marker);
}

// Undoes ServerComboRow: the padding counts as trailing blanks of the description, so
// RowDescription removes it.
std::string ServerEntryOfRow(const std::string& row) {
  std::size_t marker = row.find(kMarker);
  if (marker == std::string::npos) return std::string();
  return RowDescription(row) + row.substr(marker);
}

// An entry with its password sealed, with or without its description and "SERVER:"; an entry whose
// password cannot be sealed keeps it as it stands.
std::string SealServerEntry(const std::string& entry) {
  std::size_t marker = entry.find(kMarker);
  // sizeof counts the terminating null, hence the minus one: the host starts 7 characters after
  // the marker.
  std::size_t hostStart = marker == std::string::npos ? 0 : marker + sizeof kMarker - 1;
  std::size_t hostEnd = entry.find(':', hostStart);
  std::size_t group = entry.find("GROUP:", hostStart);
  // A colon beyond "GROUP:" belongs to the group part, so the entry has no port or password field.
  // In "SERVER:h:6667:pwGROUP:g" hostEnd is 8, portsEnd 13 and group 16, which leaves the two
  // characters "pw". Only the first two colons separate fields, so a password may contain more.
  if (hostEnd == std::string::npos || (group != std::string::npos && hostEnd > group)) return entry;
  std::size_t portsEnd = entry.find(':', hostEnd + 1);
  if (portsEnd == std::string::npos || (group != std::string::npos && portsEnd > group)) return entry;
  std::size_t passwordEnd = group == std::string::npos ? entry.size() : group;
  std::string password = entry.substr(portsEnd + 1, passwordEnd - portsEnd - 1);
  std::string sealed;
  // The IsProtected test keeps a password from being sealed again each time the list is saved.
  if (password.empty() || IsProtected(password) || !Protect(password, sealed)) return entry;
  return entry.substr(0, portsEnd + 1) + sealed + entry.substr(passwordEnd);
}

static std::vector<std::string> ComboRows(HWND dialog) {
  std::vector<std::string> rows;
  int count = static_cast<int>(SendDlgItemMessage(dialog, kServerCombo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int length = static_cast<int>(SendDlgItemMessage(dialog, kServerCombo, CB_GETLBTEXTLEN, i, 0));
    if (length < 0) break;
    std::string row(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, kServerCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(row.data()));
    // The reported length may exceed the real text, so the row is cut at its terminator.
    row.resize(std::strlen(row.c_str()));
    rows.push_back(row);
  }
  return rows;
}

static void FillRows(HWND dialog, const std::vector<std::string>& rows) {
  SendDlgItemMessage(dialog, kServerCombo, CB_RESETCONTENT, 0, 0);
  for (const std::string& row : rows)
    SendDlgItemMessage(dialog, kServerCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

void FillServerCombo(HWND dialog) {
  std::vector<std::string> rows;
  ListNode* list = LoadLines(gServersFile.c_str(), "[servers]", 0);
  for (ListNode* node = list; node; node = node->next) {
    std::string row = ServerComboRow(node->text);
    if (!row.empty()) rows.push_back(row);
  }
  ListFree(list);
  FillRows(dialog, rows);
}

// Rows without the marker are left out of the saved list. Sealing affects only what is written;
// the combo keeps its rows as they are.
void SaveServerCombo(HWND dialog) {
  ListNode* list = nullptr;
  for (const std::string& row : ComboRows(dialog)) {
    std::string entry = ServerEntryOfRow(row);
    if (!entry.empty()) list = ListAdd(list, SealServerEntry(entry).c_str(), LIST_APPEND, 0);
  }
  SaveLines(gServersFile.c_str(), "[servers]", list);
  ListFree(list);
}

// Grouped rows first, by group and then by text; the others by text.
static bool RowGoesAfter(const std::string& a, const std::string& b) {
  // Equal rows must give false, or the exchange loop in SortServerCombo would never end.
  ServerEntry first, second;
  SplitServerEntry(ServerEntryOfRow(a).c_str(), first);
  SplitServerEntry(ServerEntryOfRow(b).c_str(), second);
  bool firstGrouped = !first.group.empty(), secondGrouped = !second.group.empty();
  // When just one row is grouped, the first goes after the second exactly if the second is the
  // grouped one.
  if (firstGrouped != secondGrouped) return secondGrouped;
  if (firstGrouped) {
    int byGroup = CompareNoCase(first.group.c_str(), second.group.c_str());
    if (byGroup != 0) return byGroup > 0;
  }
  return CompareNoCase(a.c_str(), b.c_str()) > 0;
}

// Leaves the selected row's description in buffer, or an empty string without a selection, and
// returns 1 if the order changed.
int SortServerCombo(HWND dialog, char* buffer, std::size_t size) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::vector<std::string> rows = ComboRows(dialog);
  int selected = static_cast<int>(SendDlgItemMessage(dialog, kServerCombo, CB_GETCURSEL, 0, 0));
  std::string description = (selected >= 0 && selected < static_cast<int>(rows.size())) ? RowDescription(rows[selected]) : "";
  std::snprintf(buffer, size, "%s", description.c_str());
  bool moved = false;
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    // Written as i + 1 because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      if (RowGoesAfter(rows[i], rows[i + 1])) {
        std::swap(rows[i], rows[i + 1]);
        exchanged = moved = true;
      }
    }
  }
  if (moved) {
    FillRows(dialog, rows);
    // Refilling drops the selection and the row's index may have changed, so it is found again by
    // its description.
    SelectServerByDescription(dialog, buffer);
  }
  SetCursor(previous);
  return moved ? 1 : 0;
}

// Returns the first row whose description matches without regard to case or trailing blanks, or
// -1. The row at gServerEditIndex is passed over, and an empty row ends the search.
int FindServerByDescription(HWND dialog, const char* description) {
  std::string wanted = TrimBlanks(description ? description : "");
  std::vector<std::string> rows = ComboRows(dialog);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[i].empty()) break;
    if (i == gServerEditIndex || rows[i].find(kMarker) == std::string::npos) continue;
    if (CompareNoCase(RowDescription(rows[i]).c_str(), wanted.c_str()) == 0) return i;
  }
  return -1;
}

// Falls back to the first row when the description is empty or not found.
void SelectServerByDescription(HWND dialog, const char* description) {
  int index = (description && description[0]) ? FindServerByDescription(dialog, description) : -1;
  SendDlgItemMessage(dialog, kServerCombo, CB_SETCURSEL, index < 0 ? 0 : index, 0);
}
