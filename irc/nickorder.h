// Nick list order: an index of a channel's nick list by nick and by place, kept beside the list.
#pragma once

#include <cstddef>
#include <vector>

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

// The entry at a line index of an ordered list, or null outside it.
ListNode* NickAtLine(WindowInfo* window, int index);

// A node just put into the list at that line index, and one about to leave the list from its index.
void AddNickOrder(WindowInfo* window, ListNode* node, int index);
void RemoveNickOrder(WindowInfo* window, ListNode* node, int index);

// Holds a node of a group, to be put into the list with the other held nodes by PlaceHeldNicks. Only for
// an index that stands for its list.
void HoldNickEntry(WindowInfo* window, ListNode* node);
std::size_t HeldNickCount(WindowInfo* window);

// Puts the held nodes into the list and the index in order, up to the first whose nick has an entry
// already, which is taken out of the held nodes and returned (null: all were put in). *nodes gets those
// put in, in the order they were held, and *lines the line index each takes when they are put in one
// after another in that order.
ListNode* PlaceHeldNicks(WindowInfo* window, std::vector<ListNode*>* nodes, std::vector<int>* lines);

// The list is about to take an entry of no group: the index is given up until the list is in order.
void DropNickOrder(WindowInfo* window);
