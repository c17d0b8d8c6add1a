// Lock key states read from keyboard LEDs in a folder laid out like sysfs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/KeyLocks.h"

namespace {

class KeyLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("win_leds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    void Led(const std::string& name, int brightness) {
        std::filesystem::create_directories(m_dir / name);
        std::ofstream(m_dir / name / "brightness") << brightness << "\n";
    }
    std::filesystem::path m_dir;
};

TEST_F(KeyLocksTest, AnyKeyboardWithItsLedLitTurnsTheLockOn) {
    Led("input3::capslock", 0);
    Led("input3::numlock", 1);
    Led("input3::scrolllock", 0);
    Led("input7::capslock", 1);  // a second keyboard
    Led("phy0-led", 1);          // not a keyboard lock
    BOOL on[3];
    EXPECT_TRUE(ReadLockKeyStatesFrom(m_dir.c_str(), on));
    EXPECT_TRUE(on[LOCK_CAPS]);
    EXPECT_TRUE(on[LOCK_NUM]);
    EXPECT_FALSE(on[LOCK_SCROLL]);
}

TEST_F(KeyLocksTest, NoKeyboardLedsMeansTheSystemDoesNotTell) {
    Led("phy0-led", 1);
    BOOL on[3] = {TRUE, TRUE, TRUE};
    EXPECT_FALSE(ReadLockKeyStatesFrom(m_dir.c_str(), on));
    EXPECT_FALSE(on[LOCK_CAPS] || on[LOCK_NUM] || on[LOCK_SCROLL]);
    EXPECT_FALSE(ReadLockKeyStatesFrom((m_dir / "missing").c_str(), on));
}

}  // namespace
