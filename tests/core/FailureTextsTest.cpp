// The failure texts by cause: each cause made to happen for real where this machine
// can (missing files and folders, permissions as an ordinary user, not a regular file,
// a file another process holds, a full device, link loops, long names), and the
// remaining error numbers through the table.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "TestFiles.h"
#include "util/FailureTexts.h"
#include "util/OpenFiles.h"

namespace {

constexpr uid_t kNobody = 65534;

// Runs what in a child process as the user nobody when the tests run as root (who
// passes every permission check), else in this process. Its result, or -1 when no
// ordinary user can be had.
int AsOrdinaryUser(const std::function<int()>& what) {
    if (::geteuid() != 0) return what();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int result = -1;
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) result = what();
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int result = -1;
    if (pid < 0 || ::read(pipeFds[0], &result, sizeof result) != sizeof result) result = -1;
    ::close(pipeFds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return result;
}

std::string TextOf(const CFailure& failure) { return FailureText(failure).GetString(); }
std::string TextOf(int cause, FailureSubject subject = SUBJECT_FILE) { return TextOf(CFailure{cause, subject, 0}); }

class FailureTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_temp.Path().empty());
        m_dir = m_temp.Path();
        // Reachable for the ordinary user of AsOrdinaryUser.
        ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        WriteFile(m_dir + "/a.js", "var a = 1;\n");
    }
    CTempFolder m_temp;
    std::string m_dir;
};

TEST_F(FailureTextsTest, ReadFailuresByCause) {
    ASSERT_EQ(::mkdir((m_dir + "/folder.js").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((m_dir + "/fifo.js").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("loop2.js", (m_dir + "/loop1.js").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.js", (m_dir + "/loop2.js").c_str()), 0);
    const struct {
        std::string path;
        int cause;
        const char* text;
    } cases[] = {
        {m_dir + "/a.js", FAILURE_NONE, ""},
        {m_dir + "/missing.js", FAILURE_NOT_FOUND, "ﾌｧｲﾙが見つかりません。"},
        {m_dir + "/gone/a.js", FAILURE_FOLDER_NOT_FOUND, "ﾌｧｲﾙのﾌｫﾙﾀﾞが見つかりません。"},
        {m_dir + "/a.js/b.js", FAILURE_FOLDER_NOT_FOUND, "ﾌｧｲﾙのﾌｫﾙﾀﾞが見つかりません。"},
        {m_dir + "/folder.js", FAILURE_NOT_REGULAR, "通常のﾌｧｲﾙではありません。"},
        {m_dir + "/fifo.js", FAILURE_NOT_REGULAR, "通常のﾌｧｲﾙではありません。"},
        {m_dir + "/loop1.js", FAILURE_LINK_LOOP, "ｼﾝﾎﾞﾘｯｸﾘﾝｸが循環しています。"},
        {m_dir + "/" + std::string(300, 'n') + ".js", FAILURE_NAME_TOO_LONG, "ﾌｧｲﾙのﾊﾟｽが長すぎます。"},
    };
    for (const auto& c : cases) {
        const CFailure failure = FindReadFailure(c.path.c_str());
        EXPECT_EQ(failure.cause, c.cause) << c.path;
        EXPECT_EQ(TextOf(failure), c.text) << c.path;
    }
    // Told of a backup, the same causes name the backup.
    EXPECT_EQ(TextOf(FindReadFailure((m_dir + "/missing.js").c_str(), SUBJECT_BACKUP)),
              "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが見つかりません。");
    EXPECT_EQ(TextOf(FindReadFailure((m_dir + "/gone/a.js").c_str(), SUBJECT_BACKUP)),
              "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞが見つかりません。");
}

TEST_F(FailureTextsTest, PermissionFailuresOfAnOrdinaryUser) {
    WriteFile(m_dir + "/closed.js", "var b;\n", 0000);
    ASSERT_EQ(::mkdir((m_dir + "/shut").c_str(), 0700), 0);
    WriteFile(m_dir + "/shut/inside.js", "var c;\n");
    ASSERT_EQ(::mkdir((m_dir + "/ro").c_str(), 0555), 0);
    const std::string dir = m_dir;
    const int closed = AsOrdinaryUser([&] { return FindReadFailure((dir + "/closed.js").c_str()).cause; });
    if (closed == -1) GTEST_SKIP() << "no ordinary user (nobody) to run as";
    EXPECT_EQ(closed, FAILURE_ACCESS_DENIED);
    EXPECT_EQ(TextOf(closed), "ﾌｧｲﾙへのｱｸｾｽ権限がありません。");
    const int shut = AsOrdinaryUser([&] { return FindReadFailure((dir + "/shut/inside.js").c_str()).cause; });
    EXPECT_EQ(shut, FAILURE_FOLDER_NOT_SEARCHABLE);
    EXPECT_EQ(TextOf(shut), "ﾌｧｲﾙのﾌｫﾙﾀﾞへのｱｸｾｽ権限がありません。");
    // A new name in a folder the user may not write: the folder is to blame.
    const int ro = AsOrdinaryUser([&] {
        const std::string target = dir + "/ro/new.js";
        if (::link((dir + "/a.js").c_str(), target.c_str()) == 0) return 0;
        return FailureOfError(errno, target.c_str(), PLACE_FOLDER).cause;
    });
    EXPECT_EQ(ro, FAILURE_FOLDER_NOT_WRITABLE);
    EXPECT_EQ(TextOf(ro), "ﾌｧｲﾙのﾌｫﾙﾀﾞに書き込む権限がありません。");
    EXPECT_EQ(TextOf(ro, SUBJECT_BACKUP), "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞに書き込む権限がありません。");
}

TEST_F(FailureTextsTest, FileHeldByAnotherProcessIsInUse) {
    const std::string path = m_dir + "/a.js";
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only the parent's end of each pipe stays open elsewhere, so closing it ends
        // the wait below.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        char c = fd >= 0 ? 'r' : 'x';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
        n = ::read(release[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    const bool heard = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!heard) {
        ::close(release[1]);
        ::waitpid(pid, nullptr, 0);
        FAIL() << "the holding process did not start";
    }
    ASSERT_EQ(c, 'r');
    // The next check must see the new holder, not a list of open files taken before.
    open_files_testing::ForgetSnapshot();
    const CFailure held = FindReadFailure(path.c_str());
    ::close(release[1]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(held.cause, FAILURE_IN_USE);
    EXPECT_EQ(TextOf(held), "ﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。");
}

TEST_F(FailureTextsTest, FullDeviceIsNoSpace) {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    const ssize_t written = ::write(fd, "x", 1);
    const int err = errno;
    ::close(fd);
    ASSERT_EQ(written, -1);
    EXPECT_EQ(TextOf(FailureOfError(err, "/dev/full", PLACE_FILE)), "ﾃﾞｨｽｸの空き容量が足りません。");
    EXPECT_EQ(TextOf(FailureOfError(err, "/dev/full", PLACE_FILE, SUBJECT_BACKUP)),
              "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞのﾃﾞｨｽｸの空き容量が足りません。");
}

// Error numbers this machine cannot produce on demand, straight through the table.
TEST(FailureTexts, ErrorNumbersByCause) {
    const struct {
        int err;
        FailurePlace place;
        FailureSubject subject;
        const char* text;
    } cases[] = {
        {EROFS, PLACE_FOLDER, SUBJECT_FILE, "ﾌｧｲﾙは読み取り専用のﾌｧｲﾙｼｽﾃﾑにあります。"},
        {EROFS, PLACE_FOLDER, SUBJECT_BACKUP, "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞは読み取り専用のﾌｧｲﾙｼｽﾃﾑにあります。"},
        {EDQUOT, PLACE_FILE, SUBJECT_FILE, "ﾃﾞｨｽｸの空き容量が足りません。"},
        {EIO, PLACE_FILE, SUBJECT_FILE, "ﾌｧｲﾙの読み書きでﾃﾞｨｽｸのｴﾗｰが発生しました。"},
        {EMFILE, PLACE_FILE, SUBJECT_FILE, "開いているﾌｧｲﾙが多すぎます。"},
        {ETXTBSY, PLACE_FILE, SUBJECT_FILE, "ﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。"},
        {EEXIST, PLACE_FOLDER, SUBJECT_BACKUP, "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞに同じ名前のﾌｧｲﾙが既にあります。"},
        {ENOENT, PLACE_FOLDER, SUBJECT_BACKUP, "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞが見つかりません。"},
        {ENOMEM, PLACE_FILE, SUBJECT_FILE, "メモリ不足です。"},
        {EXDEV, PLACE_FOLDER, SUBJECT_FILE, "ﾌｧｲﾙ操作に失敗しました（EXDEV）。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(FailureOfError(c.err, "/x/y.js", c.place, c.subject)), c.text) << c.err;
}

TEST(FailureTexts, EveryCauseHasItsOwnTextThatBlamesNoOtherProgramByGuess) {
    for (const FailureSubject subject : {SUBJECT_FILE, SUBJECT_BACKUP}) {
        std::set<std::string> seen;
        for (int cause = FAILURE_NONE + 1; cause < FAILURE_CAUSE_COUNT; ++cause) {
            const std::string text = TextOf(cause, subject);
            EXPECT_FALSE(text.empty()) << cause;
            EXPECT_EQ(text.find("ませんか"), std::string::npos) << text;
            EXPECT_TRUE(seen.insert(text).second) << text;
        }
    }
    // Out-of-range causes read as an internal error rather than as nothing.
    EXPECT_EQ(TextOf(FAILURE_CAUSE_COUNT), "予期しない内部エラーが発生しました。");
}

TEST(FailureTexts, RowsMessagesAndExceptions) {
    const CFailure missing{FAILURE_NOT_FOUND, SUBJECT_FILE, ENOENT};
    EXPECT_STREQ(FailureRowText(missing).GetString(), "未処理（ｴﾗｰ：ﾌｧｲﾙが見つかりません。）");
    EXPECT_STREQ(FailureMessage("/w/a.js", missing).GetString(), "[ /w/a.js ]\nﾌｧｲﾙが見つかりません。");
    EXPECT_STREQ(OutOfMemoryText().GetString(), "メモリ不足です。");
    EXPECT_STREQ(InternalErrorText("vector").GetString(), "予期しない内部エラーが発生しました。（vector）");
    EXPECT_STREQ(InternalErrorText(nullptr).GetString(), "予期しない内部エラーが発生しました。");
}

}  // namespace
