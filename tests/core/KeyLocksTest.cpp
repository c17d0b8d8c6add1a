// Lock key states read from keyboard LEDs in a folder laid out like sysfs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/KeyLocks.h"
#include "tests/core/TestFiles.h"

namespace {

class KeyLocksTest : public TempFolderTest {
protected:
    // Makes one folder per LED, with the brightness as a decimal number and a line break in a file
    // of that name.
    void Led(const std::string& name, int brightness) {
        std::filesystem::create_directories(P(name));
        WriteFile(P(name + "/brightness"), std::to_string(brightness) + "\n");
    }
};

TEST_F(KeyLocksTest, AnyKeyboardWithItsLedLitTurnsTheLockOn) {
    Led("input3::capslock", 0);
    Led("input3::numlock", 1);
    Led("input3::scrolllock", 0);
    Led("input7::capslock", 1);  // a second keyboard
    Led("phy0-led", 1);          // not a keyboard lock
    // Left unset on purpose: the call has to fill the entries itself.
    BOOL on[3];
    EXPECT_TRUE(ReadLockKeyStatesFrom(m_dir.c_str(), on));
    EXPECT_TRUE(on[LOCK_CAPS]);
    EXPECT_TRUE(on[LOCK_NUM]);
    EXPECT_FALSE(on[LOCK_SCROLL]);
}

TEST_F(KeyLocksTest, NoKeyboardLedsMeansTheSystemDoesNotTell) {
    Led("phy0-led", 1);
    // Starts as TRUE, so the FALSE values expected below can only come from the call, which must
    // clear the states even when it returns FALSE.
    BOOL on[3] = {TRUE, TRUE, TRUE};
    EXPECT_FALSE(ReadLockKeyStatesFrom(m_dir.c_str(), on));
    EXPECT_FALSE(on[LOCK_CAPS] || on[LOCK_NUM] || on[LOCK_SCROLL]);
    EXPECT_FALSE(ReadLockKeyStatesFrom(P("missing").c_str(), on));
}

}  // namespace
