/*
 * One stat call fills the whole identity, so all fields describe the same moment.
 */
#include "util/FileIdentity.h"

#include <sys/stat.h>

CFileIdentity GetFileIdentity(const CString& path) {
    CFileIdentity id;
    struct stat st {};
    // Two failed lookups compare equal, so equality alone doesn't prove a file exists.
    if (path.IsEmpty() || ::stat(path.GetString(), &st) != 0) return id;
    id.valid = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    // For example, 2 s and 5 ns give 2000000005.
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}
