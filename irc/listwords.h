// Entry texts of the ignore, auto-op and protect lists: "mask[,word,word...]", split and merged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ListNode;

// Every entry text, merge result and completed mask fits a list node.
constexpr std::size_t kListEntrySize = 700;

// The text before the first comma.
std::string EntryHead(const char* text);
// The text after the first comma, empty when there is none.
std::string EntryWords(const char* text);
// 1 when the comma-separated words hold word (A-Z folded), as a whole word.
int HasListWord(std::string_view words, std::string_view word);
// The merge rule of the three lists: adding joins the entry's words and the new ones not yet there;
// removing keeps the entry's words that the given list does not name. An empty result means no entry.
std::string MergeListWords(const ListNode* entry, const char* head, const char* words, int add);
// Prints an echo line of a list update framed in the status window ("Info2 text", pixel wrap).
void EchoListUpdate(const std::string& text);
// The message with the first "%s" replaced by name (and a "%d" by number).
std::string FormatListMessage(const char* message, const char* name, int number = 0);
// A copy with A-Z folded to lower case.
std::string LowerCase(std::string_view text);
