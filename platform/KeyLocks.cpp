// Lock key states from the keyboard LEDs in sysfs: every keyboard has its own LEDs
// named "inputN::capslock" and so on; a lock counts as on when any of them is lit.
#include "platform/KeyLocks.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// LED name suffixes in the order of LockKey.
const char* const s_ledSuffixes[3] = {"::capslock", "::numlock", "::scrolllock"};

bool EndsWith(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

BOOL ReadLockKeyStatesFrom(const char* ledsFolder, BOOL on[3]) {
    for (int i = 0; i < 3; ++i) on[i] = FALSE;
    BOOL found = FALSE;
    std::error_code error;
    std::filesystem::directory_iterator it(ledsFolder, error);
    if (error) return FALSE;
    for (const auto& led : it) {
        const std::string name = led.path().filename().string();
        for (int i = 0; i < 3; ++i) {
            if (!EndsWith(name, s_ledSuffixes[i])) continue;
            std::ifstream brightness(led.path() / "brightness");
            int value = 0;
            if (!(brightness >> value)) continue;
            found = TRUE;
            if (value > 0) on[i] = TRUE;
        }
    }
    return found;
}

BOOL ReadLockKeyStates(BOOL on[3]) { return ReadLockKeyStatesFrom("/sys/class/leds", on); }
