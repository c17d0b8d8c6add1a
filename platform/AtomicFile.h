// Writing files so that a name the user can see always names a complete file.
//
// New content goes into a hidden file in the target's own folder, is flushed to disk,
// and is then renamed over the target (or, where an existing file must never be
// replaced, linked to the target name), after which the folder is flushed. A crash or
// a full disk therefore leaves either the old file or the complete new one, plus at
// most a hidden file that nobody names. This module is the one place that does it: the
// settings file, moves across file systems, backups, commits and restores all go
// through here. Qt-free; nothing throws.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace atomic_file {

// Hidden name beside target: "<folder>/.<name>.<tag>" where tag is what the caller
// makes unique. The name part is shortened (cut on a character boundary, with a hash
// of the whole name appended) so that the hidden name never exceeds the file-name
// limit, whatever the length of the target's name.
std::string HiddenSibling(const std::string& target, const std::string& tag);

// The folder part of path without the last "/" ("." for a bare name, "/" for the root).
std::string FolderOf(const std::string& path);
// The part after the last "/".
std::string NameOf(const std::string& path);

// Writes all of buf to fd, going on after interrupted or short writes.
bool WriteAll(int fd, const char* buf, size_t len);
// Copies what is left to read of in to out, showing each piece to onBytes (if any).
bool CopyBytes(int in, int out, const std::function<void(const char* data, size_t size)>& onBytes = {});
// Creates a new, empty hidden file beside target (see HiddenSibling) with the given
// permission bits and a fresh name in temp; its descriptor, or -1.
int CreateHidden(const std::string& target, mode_t mode, std::string& temp);

// Writes the folder's entries (names created, renamed or removed in it) to disk.
bool SyncFolder(const std::string& folder);
// Writes the data of the regular file at path to disk. Opens without blocking and
// refuses anything but a regular file, so a FIFO never stalls the caller.
bool SyncFile(const std::string& path);

// Opens path for reading only when it is a regular file: non-blocking, checked with
// fstat after opening. Returns the descriptor (blocking mode restored) or -1; fills st.
int OpenRegularForRead(const std::string& path, struct stat* st);
// Reads the whole regular file at path into data, going on after interrupted reads;
// false (errno set) when it is no regular file, cannot be opened or a read fails, so
// that a part is never taken for the whole.
bool ReadRegularFile(const std::string& path, std::string& data);

// Follows symbolic links at the last component of path (not in its folders) and
// returns the path of the file the chain ends on, which need not exist. A path that is
// no link is returned as it is; a loop gives an empty text.
std::string ResolveLinks(const std::string& path);

// Gives from the name to without ever replacing an existing file at to: renameat2 with
// RENAME_NOREPLACE, or a hard link and the removal of the old name where the file
// system lacks the flag. 0 or the errno value.
int MoveNoReplace(const std::string& from, const std::string& to);

// Options of CopyBeside.
struct CopyOptions {
    bool keepTimes = true;         // the copy gets the source's access and modification times
    const mode_t* mode = nullptr;  // permission bits of the copy; null: the source's
    bool flush = true;             // the copy's data is on disk before it is returned
};

// Called with each piece of the bytes as they are copied, in order: a digest of a copy
// without reading it again.
using CopyObserver = std::function<void(const char* data, size_t size)>;

// Copies the regular file src into a new hidden file beside dst. Returns its path, or
// an empty text after removing whatever was made. onBytes, if given, sees the bytes.
std::string CopyBeside(const std::string& src, const std::string& dst, const CopyOptions& options,
                       const CopyObserver& onBytes = {});

// Copies src to dst through a hidden file beside dst. With replace, an existing dst is
// replaced in one step; without, an existing dst is never touched and the copy fails.
// The folder of dst is flushed afterwards when options.flush is set.
bool CopyFileAtomic(const std::string& src, const std::string& dst, bool replace, const CopyOptions& options);

// A new file's content, written beside its target and put in place by Commit.
//   CAtomicFile f(path);
//   if (f.Open(0644) && f.Write(data, size) && f.Commit(true)) ...
// A file never committed is removed again when the object goes.
class CAtomicFile {
public:
    explicit CAtomicFile(std::string target);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the hidden file with the permission bits mode (before the umask).
    bool Open(mode_t mode);
    bool Write(const void* data, size_t size);
    // The hidden file's descriptor while open, for callers that write by themselves.
    int Descriptor() const { return m_fd; }
    // Where the hidden file is: callers that let another routine write it by path.
    const std::string& TempPath() const { return m_temp; }
    // Flushes the content, then renames it over the target (replace) or links it to
    // the target name without replacing anything, then flushes the folder. On failure
    // the hidden file is removed and the target is as it was.
    bool Commit(bool replace);
    // Removes the hidden file; the target is untouched.
    void Cancel();

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};

}  // namespace atomic_file
