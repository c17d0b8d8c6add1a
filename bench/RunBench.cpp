// Runs and restores of many files through the real main frame and its workers, on the
// offscreen platform, with the window's event loop turning as it does for a user:
//   - 3,000 files of 1 to 10 KB, 1,000 files of 10 KB and one file of 20 MB are
//     minified by "run all" (command 101) and put back by "restore all" (110);
//   - the run is set against the engine alone over the same files, in one thread;
//   - the restore is set against copying the same backups with `cp -p` followed by
//     one `sync`;
//   - a 10 ms timer records the longest gap between two of its ticks in each.
// Bars: run at most 1.5 x the engine, restore at most 3 x cp -p + sync, longest gap
// under 100 ms.
//   RunBench [scratch folder [mixed|small|large ...]]
//   (default: a new folder under /tmp, removed afterwards; all three sets)
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptGenerator.h"
#include "app/MainFrame.h"
#include "engine/ScriptShrinker.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/SettingsTrust.h"

namespace fs = std::filesystem;

namespace {

// Largest gap between ticks of a 10 ms timer while it runs.
class GapMeter : public QObject {
public:
    GapMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_maxGapMs = std::max(m_maxGapMs, m_clock.restart()); });
    }
    void Start() {
        m_maxGapMs = 0;
        m_clock.start();
        m_timer.start(10);
    }
    qint64 Stop() {
        m_timer.stop();
        return std::max(m_maxGapMs, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_maxGapMs = 0;
};

std::vector<CString> MakeFiles(const std::string& folder, int count, size_t minBytes, size_t maxBytes) {
    fs::create_directories(folder);
    std::vector<CString> paths;
    ScriptGenerator generator(4242);
    for (int i = 0; i < count; ++i) {
        const size_t bytes =
            minBytes + (maxBytes > minBytes ? (static_cast<size_t>(i) * 7919) % (maxBytes - minBytes + 1) : 0);
        const std::string path = folder + "/file" + std::to_string(i) + ".js";
        std::ofstream(path, std::ios::binary) << generator.Generate(bytes);
        paths.emplace_back(path.c_str());
    }
    ::sync();  // the files start on disk, as a user's files would
    return paths;
}

double Seconds(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

// Processor time (user and system) used so far by this process or by its finished
// children: less swayed by a loaded machine than the time on the clock.
double CpuSeconds(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The engine alone over the same files, in this thread: what the run adds is the rest.
double EngineSeconds(const std::vector<CString>& paths, const std::string& scratch) {
    CScriptShrinker engine;
    QElapsedTimer clock;
    clock.start();
    for (const CString& path : paths) {
        CString error;
        engine.ShrinkFile(path, (scratch + "/engine-out.js").c_str(), error);
    }
    return Seconds(clock);
}

bool WaitIdle(CMainFrame& frame) {
    return QTest::qWaitFor(
        [&] { return frame.m_workspace.m_run.m_nRunMode == RUN_IDLE && !frame.m_workspace.m_run.IsBusy(); },
        3600 * 1000);
}

bool Measure(const char* what, const std::string& root, int count, size_t minBytes, size_t maxBytes) {
    const std::string folder = root + "/" + what;
    const std::vector<CString> paths = MakeFiles(folder + "/files", count, minBytes, maxBytes);
    const double engineSeconds = EngineSeconds(paths, root);

    fs::create_directories(folder + "/backup");
    const std::string settings = "[Folder]\nBackup=" + folder + "/backup\n[save]\nAutoSave=1\n";
    std::ofstream(folder + "/Ulvaro.ini") << settings;
    // Written here as the program would have written it: nothing to ask about.
    RecordSettingsWritten((folder + "/Ulvaro.ini").c_str(), settings);
    SetProfileFileName((folder + "/Ulvaro.ini").c_str());
    compress_worker_testing::SetTempFolder((folder + "/temp").c_str());
    auto frame = std::make_unique<CMainFrame>();
    if (frame->OnCreate() != 0) return false;
    frame->show();
    frame->OnDropFiles(paths);
    GapMeter meter;

    QElapsedTimer clock;
    meter.Start();
    clock.start();
    frame->OnCommand(ID_COMPRESS_START);
    bool ok = WaitIdle(*frame);
    const double runSeconds = Seconds(clock);
    const qint64 runGap = meter.Stop();
    int processed = 0;
    for (int i = 0; i < frame->m_workspace.m_fileList.GetCount(); ++i)
        processed += frame->m_workspace.m_fileList.GetAt(i)->m_bProcessed != 0;
    ok = ok && processed == count;

    // What restoring must at least do: copy the backups with their times, and one sync.
    fs::create_directories(folder + "/copied");
    const std::string cp =
        "cp -pR " + frame->m_workspace.m_run.m_strRunBackupFolder.Str() + "/. " + folder + "/copied/ && sync";
    clock.restart();
    const double cpCpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    const int cpResult = std::system(cp.c_str());
    const double cpSeconds = Seconds(clock);
    const double cpCpu = CpuSeconds(RUSAGE_CHILDREN) - cpCpuBefore;

    meter.Start();
    clock.restart();
    const double restoreCpuBefore = CpuSeconds(RUSAGE_SELF);
    frame->OnCommand(ID_RESTORE_ALL);
    ok = WaitIdle(*frame) && ok && cpResult == 0;
    const double restoreSeconds = Seconds(clock);
    const double restoreCpu = CpuSeconds(RUSAGE_SELF) - restoreCpuBefore;
    const qint64 restoreGap = meter.Stop();
    int restored = 0;
    for (int i = 0; i < frame->m_workspace.m_fileList.GetCount(); ++i)
        restored += frame->m_workspace.m_fileList.GetAt(i)->m_bProcessed == 0;
    ok = ok && restored == count;
    frame->close();
    frame.reset();

    const bool runOk = runSeconds <= 1.5 * engineSeconds;
    const bool restoreOk = restoreSeconds <= 3 * cpSeconds;
    const bool gapsOk = runGap < 100 && restoreGap < 100;
    std::printf("%-6s %5d files of %zu-%zu bytes\n", what, count, minBytes, maxBytes);
    std::printf("  run     %7.3f s  (engine alone %7.3f s, %.2f x)  longest event-loop gap %4lld ms  %s\n", runSeconds,
                engineSeconds, runSeconds / engineSeconds, static_cast<long long>(runGap),
                runOk ? "ok" : "OVER THE BAR");
    std::printf("  restore %7.3f s  (cp -p + sync %7.3f s, %.2f x)  longest event-loop gap %4lld ms  %s\n",
                restoreSeconds, cpSeconds, restoreSeconds / cpSeconds, static_cast<long long>(restoreGap),
                restoreOk ? "ok" : "OVER THE BAR");
    std::printf("          processor time: restore %.3f s, cp -p + sync %.3f s\n", restoreCpu, cpCpu);
    if (!ok) std::printf("  FAILED: %d of %d processed, %d restored\n", processed, count, restored);
    std::fflush(stdout);
    return ok && runOk && restoreOk && gapsOk;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageBoxHook([](const CString& text, unsigned) {
        // The run's summary starts with "処理を終了しました。"; anything else is news.
        if (!text.View().starts_with("処理を終了しました。")) std::fprintf(stderr, "message: %s\n", text.GetString());
        return IDOK;
    });
    std::string root;
    if (argc > 1) {
        root = argv[1];
        fs::create_directories(root);
    } else {
        char pattern[] = "/tmp/ulvaro-run-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return 1;
        root = pattern;
    }
    // The private records of the program's own backups and settings go to the scratch
    // folder, not to the user's.
    const std::string data = root + "/data";
    fs::create_directories(data);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::vector<std::string> sets(argv + std::min(argc, 2), argv + argc);
    if (sets.empty()) sets = {"mixed", "small", "large"};
    bool ok = true;
    for (const std::string& set : sets) {
        if (set == "mixed") {
            ok = Measure("mixed", root, 3000, 1024, 10 * 1024) && ok;
        } else if (set == "small") {
            ok = Measure("small", root, 1000, 10 * 1024, 10 * 1024) && ok;
        } else if (set == "large") {
            ok = Measure("large", root, 1, 20u << 20, 20u << 20) && ok;
        } else {
            std::fprintf(stderr, "unknown set: %s\n", set.c_str());
            ok = false;
        }
    }
    if (argc <= 1) fs::remove_all(root);
    return ok ? 0 : 1;
}
