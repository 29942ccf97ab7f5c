// Nick list order: an index of a channel's nick list by nick and by place, kept beside the list.
#pragma once

struct ListNode;
struct WindowInfo;

// The list's groups in order: 0 operators, 1 half-operators, 2 voiced nicks, 3 plain members; -1 for
// bits of none of them (such a list is walked instead of searched).
int NickGroup(int bits);

// Whether the window's index stands for its nick list, building it when the list was filled or emptied
// without it. False while the list holds an entry of no group or is out of order; the callers then
// walk the list.
bool NickOrderReady(WindowInfo* window);

// The entry of the nick (compared as the nick list compares) or null; *index gets its line index.
ListNode* FindNickEntry(WindowInfo* window, const char* nick, int* index);

// The entry that a nick of these bits goes before (null: after the last) and, in *index, the line index
// it takes: after its equals, as a walk from the head finds it.
ListNode* FindNickPlace(WindowInfo* window, const char* nick, int bits, int* index);

// A node just put into the list at that line index, and one about to leave the list from its index.
void AddNickOrder(WindowInfo* window, ListNode* node, int index);
void RemoveNickOrder(WindowInfo* window, ListNode* node, int index);

// The list is about to take an entry of no group: the index is given up until the list is in order.
void DropNickOrder(WindowInfo* window);
