// The one-second tick: every count-down in seconds, in one fixed order.
#pragma once

extern int gTickBusy;        // 1 while a tick runs; a tick arriving meanwhile returns at once
extern long long gOnlineTimeMark;  // reference time of the online timer (seconds)

// Called by the frame on TIMER_TICK.
void OnSecondTick();
// The same with the time given, for the frame and the tests.
void OnSecondTickAt(long long now);
