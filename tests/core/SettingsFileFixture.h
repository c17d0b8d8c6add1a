// A fixture whose profile functions work on "Ulvaro.ini" in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/Profile.h"

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = std::string(ULVARO_TOOLS_DIR) + "/ini-XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_dir = templ;
        m_ini = m_dir + "/Ulvaro.ini";
        SetProfileFileName(m_ini.c_str());
    }
    void TearDown() override {
        SetProfileFileName("");
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    std::string m_dir;
    std::string m_ini;
};
