// The checks behind the user's private folders, run as an ordinary account (nobody, in
// a child process) against folders that root, the other account here, made: a folder
// or file of another account is never taken as the user's own, a folder that others may
// write to is no safe place for backups, and a sticky folder ends the look upwards.
#include "util/PrivateFolders.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/core/TestFiles.h"

namespace fs = std::filesystem;

namespace {

class PrivateFoldersTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: the folders of another account are made by root";
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "no account nobody";
        uid_ = nobody->pw_uid;
        gid_ = nobody->pw_gid;
        ::chmod(m_dir.c_str(), 0755);  // nobody may enter
    }
    // Runs check as nobody; its result is the child's exit status (0 for all right).
    int AsNobody(const std::function<int()>& check) const {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(100);
            ::_exit(check());
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    std::string Mine(const std::string& name, mode_t mode) const {
        const std::string path = P(name);
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
        EXPECT_EQ(0, ::chown(path.c_str(), uid_, gid_));
        return path;
    }
    std::string Root(const std::string& name, mode_t mode) const {
        const std::string path = P(name);
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

TEST_F(PrivateFoldersTest, AnotherAccountsFoldersAndFilesAreNotTheUsers) {
    const std::string theirs = Root("theirs", 0755);
    const std::string shared = Root("shared", 0777);
    const std::string sticky = Root("sticky", 01777);
    const std::string below = Mine("shared/backup", 0700);
    const std::string safe = Mine("sticky/backup", 0700);
    const std::string open = Mine("sticky/open", 0755);
    WriteFile(P("lock"), "");
    const std::string lock = P("lock");
    EXPECT_EQ(0, AsNobody([&] {
                  if (WhyBackupRootUnsafe(theirs.c_str()).IsEmpty()) return 1;  // another account owns it
                  if (WhyBackupRootUnsafe(below.c_str()).IsEmpty()) return 2;   // others may swap it
                  if (!WhyBackupRootUnsafe(safe.c_str()).IsEmpty()) return 3;   // the sticky folder protects it
                  if (MakePrivateFolder(theirs.c_str())) return 4;
                  if (!MakePrivateFolder(open.c_str()) || !IsPrivateFolder(open.c_str())) return 5;
                  if (IsMissingOrUsersOwn(lock.c_str(), FALSE)) return 6;
                  if (!IsMissingOrUsersOwn((safe + "/none").c_str(), FALSE)) return 7;
                  if (!MakePrivateFolder((safe + "/new").c_str()) || !IsPrivateFolder((safe + "/new").c_str()))
                      return 8;
                  return 0;
              }));
    EXPECT_EQ(0700u, StatOf(open).st_mode & 07777);
}

}  // namespace
