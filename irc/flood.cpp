// Flood control: the hold with its PING round trip and the per-host flood queue.
#include "irc/irc.h"

int gFloodOn = 0;
int gFloodTrigger = 300;
int gFloodQueueLines = 10;
int gFloodUserLines = 4;
int gFloodIgnoreSeconds = 0;
int gFloodBytes = 0;
int gFloodAverage = 0;
int gFloodHold = 0;
ListNode* gFloodQueue = nullptr;
