// Killing the process at any moment of a run or a restore loses nothing: a child runs
// and restores files in a loop through the run controller (batches of commits and of
// restores), it is killed with SIGKILL at random moments, and after every kill each
// path holds its original or its complete minified text, and every backup that a
// saved list or a run's catalog names is a complete copy of the original.
// ULVARO_CRASH_KILLS sets the number of kills per set-up (default 20).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/ScriptShrinker.h"
#include "filelist/BackupCatalog.h"
#include "tests/core/TestFiles.h"
#include "util/FileHash.h"

namespace fs = std::filesystem;

namespace {

int g_catalogRecordsChecked = 0;  // over all kills: the catalogs were there to check

std::string Script(int functions, int seed) {
    std::string s = "// file " + std::to_string(seed) + "\n";
    for (int i = 0; i < functions; ++i) {
        s += "function f" + std::to_string(i) + "(alpha, beta) {\n";
        s += "  var total = alpha * " + std::to_string(seed + i) + " + beta; // sum\n";
        s += "  return total;\n}\n";
    }
    return s;
}

struct Fixture {
    std::map<std::string, std::string> original;  // file name -> bytes
    std::map<std::string, std::string> minified;
};

pid_t StartChild(const std::string& root, const std::string& temp, bool cross) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string tool = ULVARO_TOOLS_DIR "/worker_commit_loop";
        ::execl(tool.c_str(), tool.c_str(), root.c_str(), temp.c_str(), cross ? "1" : "0", nullptr);
        ::_exit(127);
    }
    return pid;
}

// Checks what one kill left behind; returns the number of files found minified.
int CheckAfterKill(const std::string& root, const Fixture& fx) {
    int minified = 0;
    for (const auto& [name, bytes] : fx.original) {
        const std::string now = ReadFile(root + "/files/" + name);
        if (now == fx.minified.at(name)) {
            ++minified;
        } else {
            EXPECT_EQ(bytes, now) << name << " holds neither its original nor its minified text";
        }
    }
    // Every backup under its own name in a run folder, listed or not, is complete.
    std::error_code ec;
    for (const auto& run : fs::directory_iterator(root + "/backup", ec)) {
        for (const auto& f : fs::recursive_directory_iterator(run.path())) {
            const std::string name = f.path().filename().string();
            if (name[0] == '.' || name == backup_catalog::kFileName || f.is_directory()) continue;
            if (fx.original.count(name) != 1) {
                ADD_FAILURE() << "a backup of no file of the fixture: " << f.path();
                continue;
            }
            EXPECT_EQ(fx.original.at(name), ReadFile(f.path())) << "incomplete backup " << f.path();
        }
    }
    // Every backup that a catalog names is there with the digest of the true original,
    // and the catalog knows the minified text that took its place.
    for (const CCatalogRun& run : backup_catalog::ReadAll(root + "/backup")) {
        for (const CCatalogRecord& record : run.records) {
            const std::string name = fs::path(record.path).filename().string();
            if (fx.original.count(name) != 1) {
                ADD_FAILURE() << "a catalog record of no file of the fixture: " << record.path;
                continue;
            }
            ++g_catalogRecordsChecked;
            EXPECT_TRUE(backup_catalog::VerifyBackup(run.folder, record)) << run.folder << "/" << record.backupName;
            EXPECT_EQ(Sha256Hex(fx.original.at(name).data(), fx.original.at(name).size()), record.originalHash);
            EXPECT_EQ(Sha256Hex(fx.minified.at(name).data(), fx.minified.at(name).size()), record.minifiedHash);
        }
    }
    // Every backup that the saved list names exists and is complete.
    std::istringstream list(ReadFile(root + "/list.txt"));
    std::string line;
    while (std::getline(list, line)) {
        const std::string backup = line.substr(line.find('\t') + 1);
        EXPECT_EQ(fx.original.at(fs::path(backup).filename().string()), ReadFile(backup)) << backup;
    }
    return minified;
}

// Files of the fixture that hold their minified text now.
int CountMinified(const std::string& root, const Fixture& fx) {
    int minified = 0;
    for (const auto& [name, bytes] : fx.minified)
        if (ReadFile(root + "/files/" + name) == bytes) ++minified;
    return minified;
}

// Kills and collects the child unless the test has done so: a test that gives up on a
// kill (a failed assertion) must not leave the child running in folders the fixture
// then removes, where it would fail in ways that have nothing to do with the test.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// Stops the child where it is (SIGSTOP): what it left on disk stays as it is until it
// is killed or goes on.
bool Stop(pid_t child) {
    int status = 0;
    return ::kill(child, SIGSTOP) == 0 && ::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
}

// Stops the child at a random moment at which `wanted` holds, after `ready` holds: a
// stop that finds `wanted` not holding lets the child go on (it loops for ever, so the
// moment comes again) and tries once more, each time waiting less after `ready`.
template <class Ready, class Wanted>
bool StopWhen(pid_t child, std::mt19937& rng, int maxDelayUs, Ready ready, Wanted wanted) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Polled until the child gets there; the bound only keeps a broken child from
        // holding the test for ever.
        for (int poll = 0; !ready(); ++poll) {
            if (poll > 600000) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const int most = maxDelayUs >> std::min(attempt, 30);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, most)(rng)));
        if (!Stop(child)) return false;
        if (wanted()) return true;
        ::kill(child, SIGCONT);
    }
    return false;
}

class CompressWorkerCrashTest : public TempFolderTest {
protected:
    CTempFolder m_shm{"/dev/shm", "ulvaro-crash"};  // another file system
};

TEST_F(CompressWorkerCrashTest, KilledAnywhereEveryPathHoldsACompleteText) {
    const std::string root = m_dir;
    const std::string shm = m_shm.Path();
    ASSERT_FALSE(shm.empty());

    Fixture fx;
    CScriptShrinker engine;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "f" + std::to_string(i) + ".js";
        fx.original[name] = Script(1 + i * i * 40, i);
        WriteFile(root + "/src.js", fx.original[name]);
        CString error;
        ASSERT_EQ(1, engine.ShrinkFile((root + "/src.js").c_str(), (root + "/out.js").c_str(), error));
        fx.minified[name] = ReadFile(root + "/out.js");
        ASSERT_NE(fx.original[name], fx.minified[name]);
    }

    struct Mode {
        const char* what;
        std::string temp;
        bool cross;
        bool duringRestore;  // killed only once a restore of all files is under way
    } modes[] = {
        {"one file system", root + "/temp", false, false},
        {"temporary folder on /dev/shm", shm + "/temp", false, false},
        {"copies everywhere", root + "/temp", true, false},
        {"during a restore of all files", root + "/temp", false, true},
    };
    const char* setting = std::getenv("ULVARO_CRASH_KILLS");
    const int kills = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 20;
    std::mt19937 rng(12345);
    int killsWithMinifiedFiles = 0;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.what);
        int killsDuringRestore = 0;
        for (int kill = 0; kill < kills; ++kill) {
            fs::remove_all(root + "/files");
            fs::remove_all(root + "/backup");
            fs::remove_all(mode.temp);
            fs::remove(root + "/list.txt");
            fs::create_directories(root + "/files");
            fs::create_directories(root + "/backup");
            for (const auto& [name, bytes] : fx.original) WriteFile(root + "/files/" + name, bytes);

            fs::remove(root + "/phase");
            const pid_t child = StartChild(root, mode.temp, mode.cross);
            ASSERT_GT(child, 0);
            ChildGuard guard{child};
            const auto phase = [&] { return ReadFile(root + "/phase"); };
            bool stopped = false;
            if (mode.duringRestore) {
                // Each kill lands at a random moment of a restore of all files.
                const auto restoring = [&] { return phase() == "restore"; };
                stopped = StopWhen(child, rng, 20000, restoring, restoring);
            } else if (kill < 2) {
                // The first kills land where minified files are in place.
                stopped = StopWhen(
                    child, rng, 20000, [&] { return fs::exists(root + "/list.txt"); },
                    [&] { return CountMinified(root, fx) > 0; });
            } else {
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 250000)(rng)));
                stopped = Stop(child);
            }
            ASSERT_TRUE(stopped) << "the child never reached the moment to be killed at";
            if (phase() == "restore") ++killsDuringRestore;
            int status = 0;
            ::kill(child, SIGKILL);
            ASSERT_EQ(child, ::waitpid(child, &status, 0));
            guard.pid = 0;
            ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself with " << WEXITSTATUS(status);
            if (CheckAfterKill(root, fx) > 0) ++killsWithMinifiedFiles;
        }
        std::printf("[ %s ] %d kills, %d of them during a restore of all files\n", mode.what, kills,
                    killsDuringRestore);
        if (mode.duringRestore) {
            EXPECT_EQ(kills, killsDuringRestore);
        }
    }
    // The first two kills of each mode of runs wait until minified files are in place.
    EXPECT_GE(killsWithMinifiedFiles, 3 * std::min(kills, 2)) << "the kills should catch runs in progress";
    EXPECT_GT(g_catalogRecordsChecked, 0) << "no kill left a catalog to check";
}

}  // namespace
