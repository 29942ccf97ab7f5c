// Text playback: /play queues files whose lines go to a channel or nick, or run as commands, one line per
// tick of the play timer.
#pragma once

#include "script/interp.h"

constexpr int kPlayDefaultDelay = 1000;
constexpr int kPlayLineMax = 700;

CommandResult CmdPlay(const CommandCall& call);
