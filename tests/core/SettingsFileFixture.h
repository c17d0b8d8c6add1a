// A fixture whose profile functions work on "Ulvaro.ini" in a fresh temporary folder.
#pragma once

#include <string>

#include "platform/Profile.h"
#include "tests/core/TestFiles.h"

class SettingsFileTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        SetProfileFileName(m_ini.c_str());
    }
    void TearDown() override { SetProfileFileName(""); }

    const std::string m_ini = P("Ulvaro.ini");
};
