/*
 * Appends checked, tab-separated lines to a text log in a run folder and replays that log to find
 * the records in force. Writers build lines with RecordLine and Sealed and pass them to
 * AppendLines as one string; readers go through ParseCatalog, which checks, splits and applies the
 * lines from top to bottom. Lines are not edited in place: a commit or drop line changes what
 * earlier lines mean, so their order matters. A caller stages a batch, then commits it with the
 * tag it got back. FindByBackup uses a cache shared across the process, while Read and ReadAll
 * parse the files anew.
 */
#include "filelist/BackupCatalog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "platform/AtomicFile.h"
#include "util/FileHash.h"

namespace {

// Goes out as the first line of a new catalog. It is sealed like the others, but ParseCatalog acts
// on none of its fields.
const char kHeader[] = "ulvaro-catalog\t1";
const char kFileTag[] = "file";
const char kDropTag[] = "drop";
const char kCommitTag[] = "commit";
// CheckedBody demands exactly this many digits, so changing the number would make the lines of
// existing catalogs fail their check.
constexpr size_t kCheckDigits = 16;

// Leaves no raw tab or line feed in a field, which Split and the line search depend on. The
// backslash is doubled so that a name holding a backslash and a "t" does not come back with a tab.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        // A character without a meaning of its own stands for itself, which also turns the doubled
        // backslash back into one.
        out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
    }
    return out;
}

// A line with its own check appended, and its line feed.
std::string Sealed(const std::string& body) {
    // The digest covers the body without the tab before the check; CheckedBody cuts at that tab to
    // get the same bytes back.
    return body + "\t" + Sha256Hex(body.data(), body.size()).substr(0, kCheckDigits) + "\n";
}

// The order of the fields is the file format: ParseRecord reads them by index, path at 1 up to the
// minified time at 9, with the tag at 10. The tag needs no escaping, since NewTag makes it of
// hexadecimal digits and dots.
std::string RecordLine(const CCatalogRecord& r, const std::string& tag) {
    char mode[16];
    // Octal without the file type: 0100644 is written as "644", and ParseRecord reads it back in
    // base 8.
    std::snprintf(mode, sizeof mode, "%o", r.mode & 07777);
    const std::string body = std::string(kFileTag) + "\t" + Escape(r.path) + "\t" + Escape(r.backupName) + "\t" +
                             std::to_string(r.originalSize) + "\t" + std::to_string(r.minifiedSize) + "\t" +
                             r.originalHash + "\t" + r.minifiedHash + "\t" + mode + "\t" +
                             std::to_string(r.originalMtimeNs) + "\t" + std::to_string(r.minifiedMtimeNs) + "\t" + tag;
    return Sealed(body);
}

// Empty fields are kept, so two tabs in a row give three fields. Even an empty line gives one
// field, which is why ParseCatalog may look at fields[0] unasked.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool ToNumber(const std::string& text, long long& value, int base = 10) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, base);
    // The whole text must be used up: "12" passes, "12x" does not.
    return errno == 0 && end != nullptr && *end == '\0';
}

// The body of a line whose check holds, or false.
bool CheckedBody(const std::string& line, std::string& body) {
    // The check holds no tab, so the last tab of the line is the one Sealed put before it.
    const size_t tab = line.rfind('\t');
    if (tab == std::string::npos || line.size() - tab - 1 != kCheckDigits) return false;
    body = line.substr(0, tab);
    return Sha256Hex(body.data(), body.size()).compare(0, kCheckDigits, line, tab + 1, kCheckDigits) == 0;
}

// A record line: ten fields, and the batch's tag as an eleventh where it has one.
bool ParseRecord(const std::vector<std::string>& f, CCatalogRecord& r) {
    if (f.size() != 10 && f.size() != 11) return false;
    long long mode = 0;
    r.path = Unescape(f[1]);
    r.backupName = Unescape(f[2]);
    r.originalHash = f[5];
    r.minifiedHash = f[6];
    // On failure r may already be partly filled; the caller throws it away.
    if (!ToNumber(f[3], r.originalSize) || !ToNumber(f[4], r.minifiedSize) || !ToNumber(f[7], mode, 8) ||
        !ToNumber(f[8], r.originalMtimeNs) || !ToNumber(f[9], r.minifiedMtimeNs) || r.backupName.empty()) {
        return false;
    }
    r.mode = static_cast<unsigned>(mode) & 07777;
    return true;
}

std::vector<CCatalogRecord> ParseCatalog(const std::string& data) {
    std::vector<CCatalogRecord> records;
    std::map<std::string, std::vector<CCatalogRecord>> staged;  // by batch tag, not counting yet
    size_t start = 0;
    // Only text ended by a line feed is looked at, so an unfinished tail is left out.
    for (size_t nl; (nl = data.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string body;
        if (!CheckedBody(data.substr(start, nl - start), body)) continue;
        const std::vector<std::string> fields = Split(body);
        CCatalogRecord record;
        if (fields[0] == kFileTag && ParseRecord(fields, record)) {
            if (fields.size() == 11 && !fields[10].empty()) {
                staged[fields[10]].push_back(std::move(record));
            } else {
                records.push_back(std::move(record));
            }
        } else if (fields[0] == kCommitTag && fields.size() == 2) {
            // Records take their place at the commit line, not where they were staged: with A
            // staged before B but B committed first, B's records come first. That order decides
            // which record counts as the last written.
            const auto batch = staged.find(fields[1]);
            if (batch == staged.end()) continue;
            for (CCatalogRecord& r : batch->second) records.push_back(std::move(r));
            // With the batch gone, a repeated commit line of the same tag adds nothing twice.
            staged.erase(batch);
        } else if (fields[0] == kDropTag && fields.size() == 2) {
            const std::string name = Unescape(fields[1]);
            // Withdraws only what is in force at this point. A batch committed further down may
            // bring the same backup name back.
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [&](const CCatalogRecord& r) { return r.backupName == name; }),
                          records.end());
        }
    }
    return records;
}

std::mutex g_failMutex;
int g_failNth = 0;  // testing: the nth write from now fails part-way
size_t g_failBytes = 0;

// Writes out, or only its first bytes where a test asks this write to fail.
bool WriteSome(int fd, const std::string& out) {
    {
        std::lock_guard<std::mutex> lock(g_failMutex);
        // Counts down to the failing write: set to 2, the first call makes it 1 and writes in
        // full, the second makes it 0 and fails. After that it stays at 0 and writes go through.
        if (g_failNth > 0 && --g_failNth == 0) {
            const size_t keep = std::min(g_failBytes, out.size());
            atomic_file::WriteAll(fd, out.data(), keep);
            // Set after the partial write, which may change errno itself.
            errno = EIO;
            return false;
        }
    }
    return atomic_file::WriteAll(fd, out.data(), out.size());
}

// A tag no other batch of the catalog has: the time in nanoseconds, the process and a
// count within it.
std::string NewTag() {
    static std::atomic<unsigned> count{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char tag[64];
    std::snprintf(
        tag, sizeof tag, "%llx.%x.%x",
        static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL + static_cast<unsigned long long>(now.tv_nsec),
        static_cast<unsigned>(::getpid()), ++count);
    return tag;
}

// Appends sealed lines. A line left unfinished by a crash is ended first, so that it
// cannot swallow the first new line.
bool AppendLines(const std::string& runFolder, const std::string& lines) {
    const std::string path = backup_catalog::CatalogPath(runFolder);
    // O_APPEND puts the bytes at the end of the file, and O_NOFOLLOW refuses a symbolic link in
    // the catalog's place.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // An existing but empty file counts as new too and gets the header.
    const bool created = ok && st.st_size == 0;
    std::string out;
    char last = '\n';
    if (ok && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) ok = false;
    if (last != '\n') out.push_back('\n');
    if (created) out += Sealed(kHeader);
    out += lines;
    // The chain stops at the first failure, so nothing is written when the file could not be
    // examined. The fsync must succeed before the caller is told that the lines are on disk.
    ok = ok && WriteSome(fd, out) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when ok is already false.
    ok = (::close(fd) == 0) && ok;
    // Flushing the file does not cover its entry in the folder, which a new file needs as well.
    if (ok && created) ok = atomic_file::SyncFolder(runFolder);
    return ok;
}

// Device, inode, size and time together identify the state of the file that records was parsed
// from; a difference in one of them causes a new read.
struct CachedCatalog {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeNs = 0;
    std::shared_ptr<const std::vector<CCatalogRecord>> records;
};
std::mutex g_cacheMutex;
std::map<std::string, CachedCatalog> g_cache;

// The records of the run folder's catalog, read again only when the file changed;
// null when the folder has no catalog.
std::shared_ptr<const std::vector<CCatalogRecord>> CachedRecords(const std::string& runFolder) {
    struct stat st {};
    if (::stat(backup_catalog::CatalogPath(runFolder).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const long long mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    // A folder seen for the first time gets an entry with null records, which forces the first
    // read.
    CachedCatalog& cached = g_cache[runFolder];
    if (!cached.records || cached.dev != st.st_dev || cached.ino != st.st_ino || cached.size != st.st_size ||
        cached.mtimeNs != mtimeNs) {
        // A new vector replaces the old one, so a caller still holding the earlier pointer can go
        // on using it. The values stored below were taken before this read: if the file grows in
        // between, the next call sees a difference and reads again.
        cached.records = std::make_shared<const std::vector<CCatalogRecord>>(backup_catalog::Read(runFolder));
        cached.dev = st.st_dev;
        cached.ino = st.st_ino;
        cached.size = st.st_size;
        cached.mtimeNs = mtimeNs;
    }
    return cached.records;
}

long long MtimeNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

namespace backup_catalog {

std::string CatalogPath(const std::string& runFolder) { return runFolder + "/" + kFileName; }

std::string BackupPath(const std::string& runFolder, const CCatalogRecord& record) {
    return runFolder + "/" + record.backupName;
}

std::string Stage(const std::string& runFolder, const std::vector<CCatalogRecord>& records) {
    const std::string tag = NewTag();
    std::string lines;
    for (const CCatalogRecord& record : records) lines += RecordLine(record, tag);
    return AppendLines(runFolder, lines) ? tag : std::string();
}

bool Commit(const std::string& runFolder, const std::string& tag) {
    // An empty tag is what a failed Stage returns; it is refused here without touching the file.
    return !tag.empty() && AppendLines(runFolder, Sealed(std::string(kCommitTag) + "\t" + tag));
}

bool Append(const std::string& runFolder, const std::vector<CCatalogRecord>& records) {
    const std::string tag = NewTag();
    std::string lines;
    for (const CCatalogRecord& record : records) lines += RecordLine(record, tag);
    // The commit line comes last, so a write cut short leaves records that do not count.
    return AppendLines(runFolder, lines + Sealed(std::string(kCommitTag) + "\t" + tag));
}

bool Drop(const std::string& runFolder, const std::vector<std::string>& backupNames) {
    std::string lines;
    for (const std::string& name : backupNames) lines += Sealed(std::string(kDropTag) + "\t" + Escape(name));
    return AppendLines(runFolder, lines);
}

std::vector<CCatalogRecord> Read(const std::string& runFolder) {
    std::string data;
    // A catalog that cannot be read gives the same empty result as one that is absent.
    if (!atomic_file::ReadRegularFile(CatalogPath(runFolder), data)) return {};
    return ParseCatalog(data);
}

std::vector<CCatalogRun> ReadAll(const std::string& backupRoot) {
    std::vector<CCatalogRun> runs;
    DIR* dir = ::opendir(backupRoot.c_str());
    if (dir == nullptr) return runs;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string folder = backupRoot;
        folder.append("/").append(name);
        struct stat st {};
        // lstat does not follow links, so a symbolic link to a folder is skipped.
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (::stat(CatalogPath(folder).c_str(), &st) != 0) continue;
        runs.push_back(CCatalogRun{folder, name, Read(folder)});
    }
    ::closedir(dir);
    // readdir promises no order, and FindByMinifiedHash takes the last run for the newest.
    std::sort(runs.begin(), runs.end(), [](const CCatalogRun& a, const CCatalogRun& b) { return a.name < b.name; });
    return runs;
}

bool FindByBackup(const std::string& backupPath, CCatalogRecord& record, std::string& runFolder) {
    // The backup lies in the run folder itself or in one of its numbered sub-folders.
    std::string folder = atomic_file::FolderOf(backupPath);
    // For "/b/run/2/a.js" the first round tries "/b/run/2"; finding no catalog there, the second
    // tries "/b/run" and looks for the name "2/a.js", the form backupName has.
    for (int depth = 0; depth < 2 && folder.size() > 1; ++depth, folder = atomic_file::FolderOf(folder)) {
        const auto records = CachedRecords(folder);
        if (!records) continue;
        const std::string name = backupPath.substr(folder.size() + 1);
        for (auto it = records->rbegin(); it != records->rend(); ++it) {
            if (it->backupName != name) continue;
            record = *it;
            runFolder = folder;
            return true;
        }
    }
    return false;
}

bool FindByMinifiedHash(const std::vector<CCatalogRun>& runs, const std::string& hash, CCatalogRecord& record,
                        std::string& runFolder) {
    // Both loops run backwards, through runs and then records, so the first hit is the newest.
    // This needs runs sorted by name, as ReadAll returns them.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        for (auto it = run->records.rbegin(); it != run->records.rend(); ++it) {
            if (it->minifiedHash != hash) continue;
            record = *it;
            runFolder = run->folder;
            return true;
        }
    }
    return false;
}

bool VerifyBackup(const std::string& runFolder, const CCatalogRecord& record) {
    std::string hex;
    long long size = 0;
    return Sha256OfFile(BackupPath(runFolder, record), hex, size) && size == record.originalSize &&
           hex == record.originalHash;
}

// Goes from cheap to costly: time and size first, then size alone, and a digest of the content
// only when the size fits one of the two texts.
CatalogMatch MatchFile(const std::string& path, const CCatalogRecord& record) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return CatalogMatch::MISSING;
    if (!S_ISREG(st.st_mode)) return CatalogMatch::OTHER;
    if (st.st_size == record.minifiedSize && MtimeNs(st) == record.minifiedMtimeNs) return CatalogMatch::MINIFIED;
    if (st.st_size != record.minifiedSize && st.st_size != record.originalSize) return CatalogMatch::OTHER;
    std::string hex;
    long long size = 0;
    if (!Sha256OfFile(path, hex, size)) return CatalogMatch::OTHER;
    // Tested before the original, so a file whose minified text equals its original is reported as
    // MINIFIED.
    if (size == record.minifiedSize && hex == record.minifiedHash) return CatalogMatch::MINIFIED;
    if (size == record.originalSize && hex == record.originalHash) return CatalogMatch::ORIGINAL;
    return CatalogMatch::OTHER;
}

}  // namespace backup_catalog

namespace backup_catalog_testing {
// Sets both values under the mutex that WriteSome holds, so that a write cannot see one without
// the other.
void FailWrite(int nth, size_t bytes) {
    std::lock_guard<std::mutex> lock(g_failMutex);
    g_failNth = nth;
    g_failBytes = bytes;
}
}  // namespace backup_catalog_testing
