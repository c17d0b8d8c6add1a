#include "util/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "util/FileHelpers.h"

namespace {

// The home folder: $HOME, else the user's entry in the password database.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') return user->pw_dir;
    return std::string();
}

// $variable when it holds an absolute path (a relative one is to be ignored),
// else fallback below the home folder.
CString BaseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return CString(value);
    const std::string home = HomeFolder();
    if (home.empty()) return CString();
    return JoinPath(CString(home.c_str()), fallback);
}

CString ProgramFolderIn(const CString& base) {
    if (base.IsEmpty()) return CString();
    CString folder = JoinPath(base, "ulvaro");
    MakeFolderPath(folder);
    return folder + "/";
}

}  // namespace

BOOL MakeFolderPath(const CString& folder) {
    if (folder.IsEmpty()) return FALSE;
    const std::string path(folder.GetString(), static_cast<size_t>(folder.GetLength()));
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty()) ::mkdir(part.c_str(), 0700);  // it may exist already
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

CString GetUserDataFolder() { return ProgramFolderIn(BaseFolder("XDG_DATA_HOME", ".local/share")); }

CString GetUserConfigFolder() { return ProgramFolderIn(BaseFolder("XDG_CONFIG_HOME", ".config")); }
