// The state of the Caps Lock, Num Lock and Scroll Lock keys, as far as the system
// tells it: the keyboard LEDs that Linux exposes under /sys/class/leds.
#pragma once

#include "platform/Types.h"

enum LockKey { LOCK_CAPS = 0, LOCK_NUM = 1, LOCK_SCROLL = 2 };

// Fills on[LOCK_CAPS..LOCK_SCROLL] (TRUE while the lock is on, as any keyboard's LED
// shows it). FALSE, with every state off, when the system exposes none of them.
BOOL ReadLockKeyStates(BOOL on[3]);
// The same, under another root than /sys/class/leds (for tests).
BOOL ReadLockKeyStatesFrom(const char* ledsFolder, BOOL on[3]);
