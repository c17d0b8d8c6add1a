/*
 * Turns a failed file operation into a cause, and the cause into a sentence for the user. CauseOf
 * maps an errno value and may look at the disk again, because the number alone does not tell a
 * missing file from a missing folder; FindReadFailure instead tries the file step by step. Both
 * ways end in a CFailure, whose cause is the index into one table of texts and whose subject picks
 * the column. The row, message and exception texts are wrapped around that lookup in FailureText.
 */
#include "util/FailureTexts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "util/OpenFiles.h"

namespace {

// The text of each cause told of the user's file and of the backup. Keep in the order
// of FailureCause. FAILURE_OTHER's "%s" is the system's name of the error.
struct FailureTextPair {
    const char* file;
    const char* backup;
};
const FailureTextPair s_failureTexts[] = {
    {"", ""},
    {"ﾌｧｲﾙが見つかりません。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが見つかりません。"},
    {"ﾌｧｲﾙのﾌｫﾙﾀﾞが見つかりません。", "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞが見つかりません。"},
    {"ﾌｧｲﾙへのｱｸｾｽ権限がありません。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙへのｱｸｾｽ権限がありません。"},
    {"ﾌｧｲﾙが読み取り専用です。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが読み取り専用です。"},
    {"ﾌｧｲﾙのﾌｫﾙﾀﾞへのｱｸｾｽ権限がありません。", "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞへのｱｸｾｽ権限がありません。"},
    {"ﾌｧｲﾙのﾌｫﾙﾀﾞに書き込む権限がありません。", "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞに書き込む権限がありません。"},
    {"ﾌｧｲﾙは読み取り専用のﾌｧｲﾙｼｽﾃﾑにあります。", "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞは読み取り専用のﾌｧｲﾙｼｽﾃﾑにあります。"},
    {"ﾃﾞｨｽｸの空き容量が足りません。", "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞのﾃﾞｨｽｸの空き容量が足りません。"},
    {"通常のﾌｧｲﾙではありません。", "ﾊﾞｯｸｱｯﾌﾟが通常のﾌｧｲﾙではありません。"},
    {"ﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。"},
    {"ﾌｧｲﾙが壊れています。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが壊れています。"},
    {"同じ名前のﾌｧｲﾙが既にあります。", "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞに同じ名前のﾌｧｲﾙが既にあります。"},
    {"ﾌｧｲﾙの読み書きでﾃﾞｨｽｸのｴﾗｰが発生しました。", "ﾊﾞｯｸｱｯﾌﾟの読み書きでﾃﾞｨｽｸのｴﾗｰが発生しました。"},
    {"開いているﾌｧｲﾙが多すぎます。", "開いているﾌｧｲﾙが多すぎます。"},
    {"ﾌｧｲﾙのﾊﾟｽが長すぎます。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙのﾊﾟｽが長すぎます。"},
    {"ｼﾝﾎﾞﾘｯｸﾘﾝｸが循環しています。", "ｼﾝﾎﾞﾘｯｸﾘﾝｸが循環しています。"},
    {"処理中にﾌｧｲﾙが変更されました。", "処理中にﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが変更されました。"},
    {"作業用の一時ﾌｧｲﾙが消えました。", "作業用の一時ﾌｧｲﾙが消えました。"},
    {"メモリ不足です。", "メモリ不足です。"},
    {"予期しない内部エラーが発生しました。", "予期しない内部エラーが発生しました。"},
    {"ﾌｧｲﾙ操作に失敗しました（%s）。", "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙの操作に失敗しました（%s）。"},
};
// A cause added without its pair stops the build here. Two pairs in the wrong order still pass, so
// the order has to be kept by hand.
static_assert(sizeof s_failureTexts / sizeof s_failureTexts[0] == FAILURE_CAUSE_COUNT,
              "one text pair per cause, in the order of FailureCause");

// The folder that would hold path exists: a missing path is then a missing file.
bool FolderOfPathExists(const CString& path) {
    const int slash = path.ReverseFind('/');
    // A bare name lies in the current folder, which is taken to exist.
    if (slash < 0) return true;
    // For "/a.js" the slash is at 0 and Left(0) would be empty, so the root is named outright;
    // "/src/a.js" gives "/src".
    const CString folder = slash == 0 ? CString("/") : path.Left(slash);
    struct stat st {};
    return ::stat(folder.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A permission error on path itself, or on a folder of its path that may not be
// entered (then the path's own status cannot be read either).
int AccessCause(const CString& path, FailurePlace place) {
    // Making, renaming or removing a name needs write permission on the folder, so the file's own
    // mode is not looked at.
    if (place == PLACE_FOLDER) return FAILURE_FOLDER_NOT_WRITABLE;
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0 && errno == EACCES) return FAILURE_FOLDER_NOT_SEARCHABLE;
    return FAILURE_ACCESS_DENIED;
}

// ENOENT on "/src/a.js" with PLACE_FILE gives FAILURE_NOT_FOUND while "/src" is a folder, else
// FAILURE_FOLDER_NOT_FOUND; with PLACE_FOLDER it is the latter without a look at the disk.
int CauseOf(int err, const CString& path, FailurePlace place) {
    switch (err) {
    case ENOENT: return place == PLACE_FILE && FolderOfPathExists(path) ? FAILURE_NOT_FOUND : FAILURE_FOLDER_NOT_FOUND;
    case ENOTDIR: return FAILURE_FOLDER_NOT_FOUND;
    case EACCES:
    case EPERM: return AccessCause(path, place);
    case EROFS: return FAILURE_READ_ONLY_FILE_SYSTEM;
    case ENOSPC:
    case EDQUOT: return FAILURE_NO_SPACE;
    case EISDIR:
    // Opening a socket by its path gives ENXIO, so it counts as not a regular file.
    case ENXIO: return FAILURE_NOT_REGULAR;
    case ETXTBSY: return FAILURE_IN_USE;
    case EEXIST: return FAILURE_NAME_TAKEN;
    case EIO: return FAILURE_IO_ERROR;
    case EMFILE:
    case ENFILE: return FAILURE_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return FAILURE_NAME_TOO_LONG;
    case ELOOP: return FAILURE_LINK_LOOP;
    case ENOMEM: return FAILURE_OUT_OF_MEMORY;
    default: return FAILURE_OTHER;
    }
}

// The system's short name of an error number ("EXDEV"), or its number.
CString ErrorName(int err) {
    if (const char* name = ::strerrorname_np(err)) return name;
    CString text;
    text.Format("errno %d", err);
    return text;
}

}  // namespace

// err arrives by value, so the stat calls behind CauseOf may overwrite errno without changing the
// number stored here.
CFailure FailureOfError(int err, const CString& path, FailurePlace place, FailureSubject subject) {
    return CFailure{CauseOf(err, path, place), subject, err};
}

CFailure FindReadFailure(const CString& path, FailureSubject subject) {
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0) {
        const int err = errno;
        // Reading a file's status needs no permission on the file itself.
        if (err == EACCES) return CFailure{FAILURE_FOLDER_NOT_SEARCHABLE, subject, err};
        return FailureOfError(err, path, PLACE_FILE, subject);
    }
    // The type is checked before the open, since opening a FIFO or a device can wait or have
    // effects of its own.
    if (!S_ISREG(st.st_mode)) return CFailure{FAILURE_NOT_REGULAR, subject, 0};
    // O_NONBLOCK keeps this from waiting if a FIFO has taken the name since the stat.
    const int fd = ::open(path.GetString(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FailureOfError(errno, path, PLACE_FILE, subject);
    ::close(fd);
    if (IsFileOpenElsewhere(path)) return CFailure{FAILURE_IN_USE, subject, 0};
    return CFailure{};
}

CString FailureText(const CFailure& failure) {
    // A cause outside the table, such as -1 or FAILURE_CAUSE_COUNT, is told as an internal error
    // instead of reading past the array.
    const int cause = failure.cause >= 0 && failure.cause < FAILURE_CAUSE_COUNT ? failure.cause : FAILURE_INTERNAL;
    const FailureTextPair& pair = s_failureTexts[cause];
    const char* text = failure.subject == SUBJECT_BACKUP ? pair.backup : pair.file;
    if (cause != FAILURE_OTHER) return text;
    std::string formatted = text;
    // Both FAILURE_OTHER texts must contain "%s": without it find returns npos and replace throws.
    // With err EXDEV the brackets then hold "EXDEV".
    formatted.replace(formatted.find("%s"), 2, ErrorName(failure.err).GetString());
    return formatted.c_str();
}

CString FailureRowText(const CFailure& failure) { return "未処理（ｴﾗｰ：" + FailureText(failure) + "）"; }

CString FailureMessage(const CString& path, const CFailure& failure) {
    return "[ " + path + " ]\n" + FailureText(failure);
}

CString OutOfMemoryText() { return FailureText(CFailure{FAILURE_OUT_OF_MEMORY, SUBJECT_FILE, ENOMEM}); }

CString InternalErrorText(const char* what) {
    CString text = FailureText(CFailure{FAILURE_INTERNAL, SUBJECT_FILE, 0});
    if (what != nullptr && *what != '\0') text += CString("（") + what + "）";
    return text;
}

CString EngineErrorText(const CString& error) {
    static const char kCheckMark[] = "VERIFY\t";
    const std::string text = error.Str();
    // rfind with position 0 tests only the start of the text, so a mark further in is left alone.
    if (text.rfind(kCheckMark, 0) != 0) return error;
    // sizeof counts the closing null: 8 - 1 = 7 characters are cut, and "VERIFY", a tab and "1:7
    // x" become "1:7 x".
    return CString(text.substr(sizeof kCheckMark - 1).c_str());
}
