// Runs through the real compress worker, driven from a Qt event loop the way the main
// window drives it (WM_USER arrives as a queued call, Commit and the next Begin run on
// the user-interface thread), and measures:
//   - the wall time of a run over 1,000 files of 10 KB and over one file of 20 MB;
//   - the longest time the event loop goes without answering: a 10 ms timer records
//     the largest gap between two of its ticks during each run.
// Bars: 1,000 small files in under 10 s; the event loop never blocked over 100 ms.
//   RunBench [scratch folder]   (default: a new folder under /tmp)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptGenerator.h"
#include "engine/ScriptShrinker.h"
#include "filelist/FileEntry.h"
#include "jobs/CompressWorker.h"
#include "jobs/WorkerTarget.h"

namespace fs = std::filesystem;

namespace {

// The window the worker reports to: posting queues a call into the event loop.
class BenchTarget : public QObject, public CWorkerTarget {
public:
    BOOL PostMessage(unsigned msg, WPARAM wParam, LPARAM) override {
        if (msg != WM_USER) return FALSE;
        return QMetaObject::invokeMethod(this, [this, wParam] { OnWorkerDone(wParam); }, Qt::QueuedConnection)
                   ? TRUE
                   : FALSE;
    }

    // Runs every entry through the worker; returns the number committed.
    int Run(std::vector<CFileEntry>& entries) {
        m_entries = &entries;
        m_next = 0;
        m_committed = 0;
        m_failed = false;
        QTimer::singleShot(0, this, [this] { BeginNext(); });
        QCoreApplication::exec();
        return m_committed;
    }

private:
    void BeginNext() {
        if (m_next == m_entries->size() || m_failed) {
            QCoreApplication::quit();
            return;
        }
        if (!m_worker.Begin(&(*m_entries)[m_next])) {
            std::fprintf(stderr, "Begin failed on %s\n", (*m_entries)[m_next].m_strPath.GetString());
            m_failed = true;
            QCoreApplication::quit();
        }
    }
    void OnWorkerDone(WPARAM ok) {
        if (ok == 1 && m_worker.Commit()) {
            ++m_committed;
        } else {
            if (ok != 1) m_worker.Discard();
            std::fprintf(stderr, "file %zu failed: %s\n", m_next, ok == 1 ? "commit" : m_szWorkerError);
            m_failed = true;
        }
        ++m_next;
        BeginNext();
    }

    CCompressWorker m_worker;
    std::vector<CFileEntry>* m_entries = nullptr;
    size_t m_next = 0;
    int m_committed = 0;
    bool m_failed = false;
};

// Largest gap between ticks of a 10 ms timer while it runs.
class GapMeter : public QObject {
public:
    GapMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_maxGapMs = std::max(m_maxGapMs, m_clock.restart());
        });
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

std::vector<CFileEntry> MakeFiles(const std::string& folder, int count, size_t bytes) {
    fs::create_directories(folder);
    std::vector<CFileEntry> entries(static_cast<size_t>(count));
    ScriptGenerator generator(4242);
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/file" + std::to_string(i) + ".js";
        std::ofstream(path, std::ios::binary) << generator.Generate(bytes);
        entries[static_cast<size_t>(i)].m_strPath = path.c_str();
    }
    ::sync();  // the files start on disk, as a user's files would
    return entries;
}

// The engine alone over the same files, in this thread: what the run adds is the rest.
double EngineSeconds(const std::vector<CFileEntry>& entries, const std::string& scratch) {
    CScriptShrinker engine;
    QElapsedTimer clock;
    clock.start();
    for (const auto& entry : entries) {
        CString error;
        engine.ShrinkFile(entry.m_strPath, (scratch + "/engine-out.js").c_str(), error);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

bool Measure(BenchTarget& target, GapMeter& meter, const char* what, const std::string& root, int count,
             size_t bytes, double barSeconds) {
    std::vector<CFileEntry> entries = MakeFiles(root + "/" + what, count, bytes);
    const double engineSeconds = EngineSeconds(entries, root);
    target.m_strRunBackupFolder = (root + "/backup-" + what).c_str();
    QElapsedTimer clock;
    meter.Start();
    clock.start();
    const int committed = target.Run(entries);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const qint64 gap = meter.Stop();
    const bool ok = committed == count && (barSeconds <= 0 || seconds < barSeconds) && gap <= 100;
    std::printf("%-6s %5d x %8zu bytes: run %7.3f s (%.2f ms/file; engine alone %.3f s), "
                "longest event-loop gap %lld ms  %s\n",
                what, count, bytes, seconds, seconds * 1000 / count, engineSeconds, static_cast<long long>(gap),
                ok ? "ok" : "OVER THE BAR");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string root;
    if (argc > 1) {
        root = argv[1];
        fs::create_directories(root);
    } else {
        char pattern[] = "/tmp/ulvaro-run-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return 1;
        root = pattern;
    }
    BenchTarget target;
    AfxSetMainWnd(&target);
    GapMeter meter;
    bool ok = Measure(target, meter, "small", root, 1000, 10 * 1024, 10.0);
    ok = Measure(target, meter, "large", root, 1, 20u << 20, 0) && ok;
    AfxSetMainWnd(nullptr);
    if (argc <= 1) fs::remove_all(root);
    return ok ? 0 : 1;
}
