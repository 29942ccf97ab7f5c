// Inside the IRC session: the handlers that the dispatcher calls and what they share.
#pragma once

#include <string>

#include "irc/irc.h"

// Tokens of the current line (the closing null not counted).
extern int gServerTokenCount;

// Splits a line in place into gServerTokens; returns the number of tokens. At most
// SERVER_TOKENS_MAX - 1 tokens: the last one then keeps the rest of the line.
int SplitServerLine(char* line);
// The nick in use.
char* CurrentNick();
// Shows the current line as it stands.
void PrintUnknownLine();

void OnIrcPing();
void OnIrcPong();
void OnIrcError();
void HandleNumericReply(int number, int trailingIndex);
// Puts "/nick " into the status window's input line and beeps.
void PromptForNick();

// Copies text into a char[IRC_FIELD_SIZE] field, cut to fit.
void CopyField(char* field, const char* text);
// Forgets the address a retry took in place of the host's name.
void ForgetServerTarget();
void ClearServerLineBuffer();
// Counts the sockets of the server connection, so that the reader notices a session that ended.
extern unsigned gServerSession;
// Marks the time of the welcome, so that a lasting session ends the spacing of reconnects.
void NoteRegistered();
// The delay of the failures-th reconnect in a row: the given one for the first three, then doubling
// up to five minutes.
int SpacedReconnectDelay(int delay, int failures);
// The address the next attempt connects to in place of gServerHost, empty when none.
const char* ServerTarget();
// A servers-file entry as a combo row, and back; "" for a text without "SERVER:".
std::string ServerComboRow(const char* entry);
std::string ServerEntryOfRow(const std::string& row);
// The masked form of a line for debug.log.
std::string MaskSecrets(const char* line);

// Removes every timed unban of that channel and mask (case-insensitive).
void CancelTimedUnban(const char* channel, const char* mask);
