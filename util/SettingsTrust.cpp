/*
 * Keeps a text store of SHA-256 hashes that tells whether a settings file's content was written by
 * the program or allowed by the user. Recording reads the store, replaces or adds the line for
 * that kind and path, and writes the whole text again; checking looks for a line with the same
 * path and content hashes. One mutex covers the test folder and each read or rewrite of the store.
 */
#include "util/SettingsTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/AtomicFile.h"
#include "util/FileHash.h"
#include "util/FileHelpers.h"
#include "util/PrivateFolders.h"
#include "util/ResolvedPaths.h"
#include "util/UserFolders.h"

namespace {

std::mutex g_mutex;
CString g_storeFolder;  // testing override

const char* const kStoreName = "settings-trust.txt";

struct Line {
    std::string kind;
    std::string pathHash;
    std::string contentHash;
};

// The caller must hold g_mutex, which is not recursive; PrivateRecordFolder is the entry that
// takes it. A folder that cannot be made private gives an empty path, so nothing is recorded or
// trusted.
CString RecordFolderLocked() {
    CString folder = g_storeFolder.IsEmpty() ? GetUserDataFolder() : g_storeFolder;
    if (folder.IsEmpty() || !MakePrivateFolder(folder)) return CString();
    return folder;
}

std::string StoreFile() {
    const CString folder = RecordFolderLocked();
    return folder.IsEmpty() ? std::string() : JoinPath(folder, kStoreName).Str();
}

std::string PathKey(const CString& path) {
    // Only the folder part is resolved, so a settings file that is a symbolic link is keyed by its
    // own name, not by its target.
    const std::string real = ResolveEntryPath(path, CString()).Str();
    return Sha256Hex(real.data(), real.size());
}

// The store's lines; false when it is there but cannot be read (a missing store has
// no lines), so that it is never written over with what a failed read gave.
bool ReadStore(const std::string& file, std::vector<Line>& lines) {
    lines.clear();
    std::string text;
    if (!atomic_file::ReadRegularFile(file, text)) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) != 0 && errno == ENOENT;
    }
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        std::istringstream fields(row);
        Line line;
        // A row with missing fields or a content hash that is not 64 characters long is skipped,
        // and so drops out at the next rewrite.
        if (std::getline(fields, line.kind, '\t') && std::getline(fields, line.pathHash, '\t') &&
            std::getline(fields, line.contentHash) && line.contentHash.size() == 64)
            lines.push_back(line);
    }
    return true;
}

void Record(const char* kind, const CString& path, const std::string& contentHash) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string file = StoreFile();
    if (file.empty()) return;
    const std::string key = PathKey(path);
    std::vector<Line> lines;
    if (!ReadStore(file, lines)) return;
    std::string text;
    bool replaced = false;
    for (Line& line : lines) {
        if (line.kind == kind && line.pathHash == key) {
            // A new hash replaces the earlier one of the same kind and path, so older allowed
            // content has to be allowed again. An unchanged hash returns before the file is
            // written.
            if (line.contentHash == contentHash) return;  // known already
            line.contentHash = contentHash;
            replaced = true;
        }
        text += line.kind + '\t' + line.pathHash + '\t' + line.contentHash + '\n';
    }
    if (!replaced) text += std::string(kind) + '\t' + key + '\t' + contentHash + '\n';
    atomic_file::CAtomicFile out(file);
    if (out.Open(kPrivateFileMode) && out.Write(text.data(), text.size())) out.Commit(true);
}

}  // namespace

BOOL HashSettingsFile(const CString& path, std::string& hash) {
    long long size = 0;
    return Sha256OfFile(path.Str(), hash, size) ? TRUE : FALSE;
}

BOOL IsSettingsContentTrusted(const CString& path, const std::string& contentHash) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string file = StoreFile();
    if (file.empty()) return FALSE;
    const std::string key = PathKey(path);
    std::vector<Line> lines;
    // A failed read leaves lines empty, so the answer is FALSE.
    ReadStore(file, lines);
    // The kind is not compared: either record is enough.
    for (const Line& line : lines)
        if (line.pathHash == key && line.contentHash == contentHash) return TRUE;
    return FALSE;
}

void RecordSettingsWritten(const CString& path, const std::string& content) {
    Record("written", path, Sha256Hex(content.data(), content.size()));
}

void RecordSettingsAllowed(const CString& path, const std::string& contentHash) {
    Record("allowed", path, contentHash);
}

CString PrivateRecordFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return RecordFolderLocked();
}

namespace settings_trust_testing {
CString SetStoreFolder(const CString& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    CString previous = g_storeFolder;
    g_storeFolder = folder;
    return previous;
}
}  // namespace settings_trust_testing
