// Entry texts of the ignore, auto-op and protect lists: "mask[,word,word...]", split and merged.
#include "irc/listwords.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/colours.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"

// Takes entry texts apart at the first comma and builds the new text when words are added to or
// removed from an entry. MergeListWords gets the old words from EntryWords, then asks HasListWord
// which words both sides share, by whole word and without regard to A-Z case. It only returns the
// merged text and leaves the entry itself unchanged.
std::string EntryHead(const char* text) {
  if (!text) return std::string();
  const char* comma = std::strchr(text, ',');
  return comma ? std::string(text, comma) : std::string(text);
}

std::string EntryWords(const char* text) {
  const char* comma = text ? std::strchr(text, ',') : nullptr;
  return comma ? std::string(comma + 1) : std::string();
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The words of a list, split at commas and blanks, empty words left out.
static std::vector<std::string> SplitWords(std::string_view list) {
  std::vector<std::string> words;
  std::string word;
  for (char c : list) {
    if (c == ',' || c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

int HasListWord(std::string_view words, std::string_view word) {
  std::string wanted = LowerCase(word);
  for (const std::string& w : SplitWords(words))
    if (LowerCase(w) == wanted) return 1;
  return 0;
}

std::string MergeListWords(const ListNode* entry, const char* head, const char* words, int add) {
  std::string given = words ? words : "";
  std::string own = entry ? EntryWords(entry->text) : std::string();
  std::string text = head ? head : "";
  // With own words "a,b" and given "B,c", adding yields "mask,a,b,c" and removing yields "mask,a".
  // Words are folded to lower case only on this path.
  if (!own.empty() && !given.empty()) {
    own = LowerCase(own);
    given = LowerCase(given);
    if (add) {
      text += "," + own;
      for (const std::string& w : SplitWords(given))
        if (!HasListWord(own, w)) text += "," + w;
    } else {
      for (const std::string& w : SplitWords(own))
        if (!HasListWord(given, w)) text += "," + w;
    }
  } else if (add) {
    // Without words on both sides, adding takes just the given ones, so an empty given list leaves
    // the bare head. The comma test avoids a doubled separator.
    if (!given.empty()) {
      if (given[0] != ',') text += ",";
      text += given;
    }
  } else {
    text.clear();
  }
  // The cut leaves 699 characters, so the text and its terminator fit kListEntrySize.
  if (text.size() >= kListEntrySize) text.resize(kListEntrySize - 1);
  return text;
}

void EchoListUpdate(const std::string& text) {
  gPrintWrap = 0;
  PrintSeparated(gStatusWnd, text, gColourInfo2);
}

std::string FormatListMessage(const char* message, const char* name, int number) {
  std::string out;
  for (const char* p = message; *p; ++p) {
    // Looking at p[1] stays in bounds because the last character is followed by the terminator.
    // Inserted names are not scanned again for "%s" or "%d".
    if (p[0] == '%' && p[1] == 's') {
      out += name;
      ++p;
    } else if (p[0] == '%' && p[1] == 'd') {
      out += std::to_string(number);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}
