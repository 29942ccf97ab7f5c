// Server line dispatcher: splits a line into tokens and hands it to its handler.
#include "irc/irc.h"

char* gServerTokens[SERVER_TOKENS_MAX];
int gTrailingIndex = 0;
char* gSenderAddress = nullptr;
HWND gLineWindow = nullptr;
int gLineColour = 0;
int gLineSeparatorBefore = 0;
int gLineSeparatorAfter = 0;
int gTargetPrefixBits = 0;
char gServerText[SERVER_TEXT_SIZE];
