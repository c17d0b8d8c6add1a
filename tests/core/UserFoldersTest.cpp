// The per-user folders: which environment variable or home folder they follow, and
// that they are made, readable by the user only, when missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/core/TestFiles.h"
#include "util/UserFolders.h"

namespace {

// Sets or removes an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = ::getenv(name)) m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class UserFoldersTest : public TempFolderTest {};

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? (st.st_mode & 0777) : 0;
}

}  // namespace

TEST_F(UserFoldersTest, FollowTheVariablesElseTheHomeFolder) {
    const std::string home = m_dir + "/home";
    const std::string data = m_dir + "/data";
    const std::string config = m_dir + "/config";
    EnvVar homeVar("HOME", home.c_str());
    struct Case {
        const char* dataValue;
        const char* configValue;
        std::string dataFolder;
        std::string configFolder;
    } cases[] = {
        {data.c_str(), config.c_str(), data + "/ulvaro/", config + "/ulvaro/"},
        {nullptr, nullptr, home + "/.local/share/ulvaro/", home + "/.config/ulvaro/"},
        {"", "", home + "/.local/share/ulvaro/", home + "/.config/ulvaro/"},
        // A relative path is not to be used.
        {"relative/data", "relative/config", home + "/.local/share/ulvaro/", home + "/.config/ulvaro/"},
    };
    for (const Case& c : cases) {
        EnvVar dataVar("XDG_DATA_HOME", c.dataValue);
        EnvVar configVar("XDG_CONFIG_HOME", c.configValue);
        const std::string what = c.dataValue ? c.dataValue : "(unset)";
        EXPECT_EQ(std::string(GetUserDataFolder().GetString()), c.dataFolder) << what;
        EXPECT_EQ(std::string(GetUserConfigFolder().GetString()), c.configFolder) << what;
        // Made when missing, with every folder above it; new folders are the user's alone.
        EXPECT_EQ(Mode(c.dataFolder), 0700u) << what;
        EXPECT_EQ(Mode(c.configFolder), 0700u) << what;
    }
    EXPECT_EQ(::access("relative", F_OK), -1);
}

TEST_F(UserFoldersTest, PathIsGivenEvenWhenItCannotBeMade) {
    const std::string blocked = m_dir + "/file";
    ASSERT_EQ(::close(::open(blocked.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    EnvVar dataVar("XDG_DATA_HOME", blocked.c_str());
    EXPECT_EQ(std::string(GetUserDataFolder().GetString()), blocked + "/ulvaro/");
    EXPECT_FALSE(MakeFolderPath((blocked + "/ulvaro").c_str()));
    EXPECT_TRUE(MakeFolderPath((m_dir + "/a/b/c").c_str()));
    EXPECT_EQ(Mode(m_dir + "/a/b/c"), 0700u);
}
