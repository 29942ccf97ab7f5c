// Declarations of the identifier handlers that the name table reaches, grouped by family.
#pragma once

#include "script/evaluate.h"

// Answered by the evaluator itself (script/ident_answers.cpp).
IdentResult IdentAnswer(IdentCall& call);  // mode: IdentAnswerKind

// Text, token, number, time and $calc identifiers: declared below by their family.

// Text identifiers (script/ident_text.cpp).
IdentResult IdentAsc(IdentCall& call);
IdentResult IdentChr(IdentCall& call);
IdentResult IdentCount(IdentCall& call);
IdentResult IdentCr(IdentCall& call);  // $cr and $crlf, no arguments
IdentResult IdentLeft(IdentCall& call);
IdentResult IdentLen(IdentCall& call);
IdentResult IdentLf(IdentCall& call);  // no arguments
IdentResult IdentLower(IdentCall& call);
IdentResult IdentMid(IdentCall& call);
IdentResult IdentPos(IdentCall& call);
IdentResult IdentRemove(IdentCall& call);
IdentResult IdentReplace(IdentCall& call);
IdentResult IdentRight(IdentCall& call);
IdentResult IdentStr(IdentCall& call);
IdentResult IdentStrip(IdentCall& call);
IdentResult IdentUpper(IdentCall& call);

// The calculator (script/calc.cpp).
IdentResult IdentCalc(IdentCall& call);

// Token identifiers (script/ident_token.cpp).
IdentResult IdentAddtok(IdentCall& call);
IdentResult IdentDeltok(IdentCall& call);
IdentResult IdentFindtok(IdentCall& call);
IdentResult IdentGettok(IdentCall& call);  // mode 0 $gettok(text, N, C), 1 $token(N, C, text)
IdentResult IdentInstok(IdentCall& call);
IdentResult IdentMatchtok(IdentCall& call);  // mode 0 $matchtok, 1 $wildtok
IdentResult IdentPuttok(IdentCall& call);
IdentResult IdentRemtok(IdentCall& call);
IdentResult IdentReptok(IdentCall& call);

// The evaluator's fall-backs for names that no row takes.
// The identifiers of a running event: 1 taken (value appended), 0 one of theirs without a value, 2 not theirs.
int IdentEventContext(const char* word, char* value);
// $name and $name(arguments) that no row takes: the alias of that name, its /return value.
IdentResult IdentAliasCall(IdentCall& call);
// $read and $readini: the line read is placed after the word (see the evaluator); the new list head, or
// null with the message in gScriptError. evaluate is cleared by -n.
Linklist IdentRead(Linklist list, ScriptToken* word, Linklist* moreCommands, char* line, char* path, char* search,
                   int& evaluate);
Linklist IdentReadini(Linklist list, ScriptToken* word, Linklist* moreCommands, char* value, char* scratch,
                      int& evaluate);

// Number identifiers (script/ident_number.cpp).
IdentResult IdentAbs(IdentCall& call);
IdentResult IdentHash(IdentCall& call);
IdentResult IdentInt(IdentCall& call);
IdentResult IdentLongip(IdentCall& call);
IdentResult IdentMath(IdentCall& call);  // modes 1-8: sin, asin, cos, acos, tan, atan, log, sqrt
IdentResult IdentRand(IdentCall& call);  // $rand and $r
IdentResult IdentRgb(IdentCall& call);
IdentResult IdentRound(IdentCall& call);

// Time and date identifiers (script/ident_time.cpp); those without arguments append call.rest where
// the name may be followed by text.
IdentResult IdentAdate(IdentCall& call);
IdentResult IdentAsctime(IdentCall& call);
IdentResult IdentCtime(IdentCall& call);  // $ctime now, $ctime(text) a date read
IdentResult IdentDate(IdentCall& call);
IdentResult IdentDay(IdentCall& call);
IdentResult IdentDaylight(IdentCall& call);
IdentResult IdentDuration(IdentCall& call);
IdentResult IdentFulldate(IdentCall& call);
IdentResult IdentIdle(IdentCall& call);
IdentResult IdentOnline(IdentCall& call);
IdentResult IdentTicks(IdentCall& call);
IdentResult IdentTime(IdentCall& call);
IdentResult IdentTimer(IdentCall& call);
IdentResult IdentTimestamp(IdentCall& call);
IdentResult IdentTimezone(IdentCall& call);

// File identifiers (script/ident_file.cpp); the folder names append call.rest.
IdentResult IdentExists(IdentCall& call);
IdentResult IdentFindfile(IdentCall& call);  // mode 0 $findfile, 1 $finddir
IdentResult IdentFline(IdentCall& call);
IdentResult IdentFileDialog(IdentCall& call);  // modes 0-3: $file, $hfile, $dir, $sdir
IdentResult IdentGetdir(IdentCall& call);  // $getdir and $getdir(file)
IdentResult IdentLines(IdentCall& call);
IdentResult IdentLof(IdentCall& call);
IdentResult IdentLogdir(IdentCall& call);
IdentResult IdentMididir(IdentCall& call);
IdentResult IdentNofile(IdentCall& call);
IdentResult IdentNopath(IdentCall& call);
IdentResult IdentShortfn(IdentCall& call);
IdentResult IdentWavedir(IdentCall& call);
IdentResult IdentWystdir(IdentCall& call);
IdentResult IdentWystini(IdentCall& call);

// Window identifiers (script/ident_window.cpp).
IdentResult IdentActive(IdentCall& call);
IdentResult IdentChan(IdentCall& call);     // $chan: the channel the script runs in
IdentResult IdentChannel(IdentCall& call);  // $chan(N) and $channel(N)
IdentResult IdentEditbox(IdentCall& call);
IdentResult IdentLine(IdentCall& call);
IdentResult IdentQuery(IdentCall& call);
IdentResult IdentSline(IdentCall& call);
IdentResult IdentSnick(IdentCall& call);
IdentResult IdentSnicks(IdentCall& call);
IdentResult IdentWindow(IdentCall& call);

// IRC and user identifiers (script/ident_irc.cpp).
IdentResult IdentAddress(IdentCall& call);      // $address outside events
IdentResult IdentAddressMask(IdentCall& call);  // $address(nick, type)
IdentResult IdentChannelNick(IdentCall& call);  // modes 0-6: $nick, $opnick, $nopnick, $vnick, $nvnick, $hnick, $nhnick
IdentResult IdentComchan(IdentCall& call);
IdentResult IdentHost(IdentCall& call);
IdentResult IdentIal(IdentCall& call);
IdentResult IdentIalchan(IdentCall& call);
IdentResult IdentIgnore(IdentCall& call);
IdentResult IdentIp(IdentCall& call);
IdentResult IdentLevel(IdentCall& call);
IdentResult IdentLink(IdentCall& call);
IdentResult IdentMask(IdentCall& call);
IdentResult IdentMe(IdentCall& call);
IdentResult IdentNick(IdentCall& call);  // $nick outside events: the DCC chat partner
IdentResult IdentNotify(IdentCall& call);
IdentResult IdentPnick(IdentCall& call);
IdentResult IdentServer(IdentCall& call);  // $server(N) and $server(host)
IdentResult IdentSnotify(IdentCall& call);
IdentResult IdentUlist(IdentCall& call);   // $ulist and $maddress

// Script, DCC and DDE identifiers (script/ident_script.cpp).
IdentResult IdentAlias(IdentCall& call);
IdentResult IdentChat(IdentCall& call);  // mode 0 $chat, 1 $fserv
IdentResult IdentDdename(IdentCall& call);
IdentResult IdentGet(IdentCall& call);
IdentResult IdentGroup(IdentCall& call);
IdentResult IdentIif(IdentCall& call);
IdentResult IdentIsalias(IdentCall& call);
IdentResult IdentIsdde(IdentCall& call);
IdentResult IdentPortfree(IdentCall& call);
IdentResult IdentQuestion(IdentCall& call);  // $? and its forms: the input prompt
IdentResult IdentScript(IdentCall& call);  // $script, $scriptdir and $script(file)
IdentResult IdentSend(IdentCall& call);
IdentResult IdentUrl(IdentCall& call);  // $url(N)

// Picture, point and colour identifiers (script/ident_picture.cpp).
IdentResult IdentCb(IdentCall& call);  // $cb and $cb(N)
IdentResult IdentClick(IdentCall& call);
IdentResult IdentColour(IdentCall& call);
IdentResult IdentGetdot(IdentCall& call);
IdentResult IdentHeight(IdentCall& call);
IdentResult IdentInrect(IdentCall& call);  // mode 0 $inrect, 1 $inpoly
IdentResult IdentMouse(IdentCall& call);  // $mouse.property
IdentResult IdentPic(IdentCall& call);
IdentResult IdentWidth(IdentCall& call);
