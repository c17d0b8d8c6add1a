// Profile functions over one INI file, kept parsed in memory.
//
// The file is held as its lines, grouped by section, with a lookup of each section and
// of each key inside it by its lower-case name, so that a read or a write costs one
// stat of the file and a hash lookup. The file is read again only when its signature
// (device, inode, size, modification time in nanoseconds) differs from the one seen
// last. Every line that is not touched keeps its bytes and its line end; a changed key
// keeps its name as written and gets the new value; a new key goes after the last
// non-blank line of its section; a new section goes at the end of the file.
#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/AtomicFile.h"

namespace {

struct Line {
    std::string text;  // without its line end
    bool crlf = false;
};

struct Section {
    Line header;
    std::vector<Line> body;
    // Lower-case key name -> index in body of its first line.
    std::unordered_map<std::string, size_t> keys;
};

struct Document {
    std::vector<Line> prologue;  // lines before the first section
    std::vector<Section> sections;
    // Lower-case section name -> index of its first occurrence.
    std::unordered_map<std::string, size_t> index;
    bool finalLineEnd = true;  // the last line ends with a line end
    bool crlf = false;         // line end of new lines
    bool bom = false;          // the file starts with a UTF-8 byte-order mark
};

struct FileSignature {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long mtimeNsec = 0;

    static FileSignature Of(const struct stat& st) {
        FileSignature s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeSec = st.st_mtim.tv_sec;
        s.mtimeNsec = st.st_mtim.tv_nsec;
        return s;
    }
    bool operator==(const FileSignature&) const = default;
};

// File times come from a coarse clock: a change made within the same tick as the
// read that the cache holds leaves the signature as it was. Content read while its
// modification time was this recent is read again at the next access.
constexpr long long kRacyNs = 50'000'000;

long long NowNs() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool IsRacy(const FileSignature& sig, long long seenAtNs) {
    return seenAtNs - (sig.mtimeSec * 1'000'000'000 + sig.mtimeNsec) < kRacyNs;
}

struct ProfileState {
    std::mutex mutex;
    std::string path;
    Document doc;
    FileSignature sig;
    long long seenAtNs = 0;  // when the cached content was read or written
    bool loaded = false;
    bool unreadable = false;  // the file exists but could not be read: never overwrite it
    bool dirty = false;       // changed in memory, not yet on disk
    int batchDepth = 0;
    bool checkedInBatch = false;  // the disk was checked since the outermost batch began
};

ProfileState& State() {
    static ProfileState state;
    return state;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

// The name of a "[name]" header line, or false when the line is no header.
bool SectionNameOf(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// The key name of a "key=value" line, or false for blank lines, comments and lines
// without "=".
bool KeyNameOf(std::string_view line, std::string_view& key) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    return !key.empty();
}

std::string_view ValueOf(const std::string& line) {
    const size_t eq = line.find('=');
    return std::string_view(line).substr(eq + 1);
}

void AddSection(Document& doc, Line header, std::string_view name) {
    const std::string lower = Lower(name);
    doc.index.try_emplace(lower, doc.sections.size());
    doc.sections.push_back(Section{std::move(header), {}, {}});
}

void AddBodyLine(Section& section, Line line) {
    std::string_view key;
    if (KeyNameOf(line.text, key)) section.keys.try_emplace(Lower(key), section.body.size());
    section.body.push_back(std::move(line));
}

Document Parse(const std::string& data) {
    Document doc;
    size_t pos = 0;
    // A byte-order mark is no part of the first line; it is written back as it was.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        doc.bom = true;
        pos = 3;
    }
    bool first = true;
    while (pos < data.size()) {
        const size_t lf = data.find('\n', pos);
        Line line;
        if (lf == std::string::npos) {
            line.text = data.substr(pos);
            doc.finalLineEnd = false;
            pos = data.size();
        } else {
            line.text = data.substr(pos, lf - pos);
            pos = lf + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r' && lf != std::string::npos) {
            line.text.pop_back();
            line.crlf = true;
        }
        if (first) doc.crlf = line.crlf;
        first = false;
        // A last line without a line end gets the file's own when a line follows it.
        if (lf == std::string::npos) line.crlf = doc.crlf;
        std::string_view name;
        if (SectionNameOf(line.text, name)) {
            const std::string copy(name);
            AddSection(doc, std::move(line), copy);
        } else if (doc.sections.empty()) {
            doc.prologue.push_back(std::move(line));
        } else {
            AddBodyLine(doc.sections.back(), std::move(line));
        }
    }
    return doc;
}

void AppendLine(std::string& out, const Line& line) {
    out += line.text;
    out += line.crlf ? "\r\n" : "\n";
}

std::string Serialize(const Document& doc) {
    size_t size = 0;
    for (const Line& l : doc.prologue) size += l.text.size() + 2;
    for (const Section& s : doc.sections) {
        size += s.header.text.size() + 2;
        for (const Line& l : s.body) size += l.text.size() + 2;
    }
    std::string out;
    out.reserve(size + 3);
    if (doc.bom) out += "\xEF\xBB\xBF";
    for (const Line& l : doc.prologue) AppendLine(out, l);
    for (const Section& s : doc.sections) {
        AppendLine(out, s.header);
        for (const Line& l : s.body) AppendLine(out, l);
    }
    if (!doc.finalLineEnd && out.size() > (doc.bom ? 3u : 0u)) {
        out.pop_back();
        if (!out.empty() && out.back() == '\r') out.pop_back();
    }
    return out;
}

bool ReadWhole(int fd, std::string& data) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        data.append(buf, static_cast<size_t>(n));
    }
}

// Brings the parsed file up to date with the disk, unless changes in memory wait for
// their write (a batch owns the file until it ends).
void Refresh(ProfileState& st) {
    if (st.dirty || st.checkedInBatch) return;
    st.checkedInBatch = st.batchDepth > 0;
    struct stat sb {};
    if (::stat(st.path.c_str(), &sb) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        st.doc = Document();
        st.sig = FileSignature();
        st.unreadable = !missing;
        st.loaded = missing;
        return;
    }
    const FileSignature sig = FileSignature::Of(sb);
    if (st.loaded && sig == st.sig && !IsRacy(sig, st.seenAtNs)) return;
    st.doc = Document();
    st.sig = FileSignature();
    st.loaded = false;
    st.unreadable = true;
    if (!S_ISREG(sb.st_mode)) return;
    const int fd = ::open(st.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const long long seenAt = NowNs();
    std::string data;
    struct stat after {};
    const bool ok = ReadWhole(fd, data) && ::fstat(fd, &after) == 0;
    ::close(fd);
    if (!ok) return;
    st.doc = Parse(data);
    st.sig = FileSignature::Of(after);
    st.seenAtNs = seenAt;
    st.loaded = true;
    st.unreadable = false;
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// TRUE when path is a symbolic link whose file lies outside the link's folder (or whose
// chain cannot be followed): a folder from elsewhere may ship such a link to make the
// program write into any file of the user's.
bool LinkLeadsOut(const std::string& path) {
    struct stat lsb {};
    if (::lstat(path.c_str(), &lsb) != 0 || !S_ISLNK(lsb.st_mode)) return false;
    const size_t slash = path.rfind('/');
    const std::string folder = RealPath(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1));
    const std::string target = RealPath(path);
    if (folder.empty()) return true;
    // A link to nothing is replaced by the file itself, in its own folder.
    if (target.empty()) return errno != ENOENT;
    const std::string inside = folder == "/" ? folder : folder + "/";
    return target.compare(0, inside.size(), inside) != 0;
}

// Replaces the file at path by data in one step through the atomic writer. On failure
// the file at path is untouched. Fills sig with the new file's signature.
bool ReplaceFile(const std::string& requestedPath, const std::string& data, FileSignature& sig) {
    // A settings file that is a symbolic link is replaced at the link's target, so the
    // link stays; never one outside the link's own folder.
    std::string path = requestedPath;
    if (LinkLeadsOut(requestedPath)) return false;
    struct stat lsb {};
    if (::lstat(path.c_str(), &lsb) == 0 && S_ISLNK(lsb.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    atomic_file::CAtomicFile file(path);
    if (!file.Open(0666)) return false;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(file.Descriptor(), old.st_mode & 07777);
    struct stat sb {};
    if (!file.Write(data.data(), data.size()) || ::fstat(file.Descriptor(), &sb) != 0) return false;
    if (!file.Commit(true)) return false;
    // The signature is taken at the name that the reads stat, which may be a link.
    struct stat now {};
    sig = ::stat(requestedPath.c_str(), &now) == 0 ? FileSignature::Of(now) : FileSignature::Of(sb);
    return true;
}

ProfileWriteObserver& Observer() {
    static ProfileWriteObserver observer;
    return observer;
}

bool FlushLocked(ProfileState& st) {
    if (!st.dirty) return true;
    st.dirty = false;
    FileSignature sig;
    const long long seenAt = NowNs();
    const std::string content = Serialize(st.doc);
    if (!ReplaceFile(st.path, content, sig)) {
        // What could not be written is lost: read the file again next time.
        st.loaded = false;
        st.checkedInBatch = false;
        return false;
    }
    st.sig = sig;
    st.seenAtNs = seenAt;
    st.loaded = true;
    if (Observer()) Observer()(CString(st.path), content);
    return true;
}

bool HasAny(std::string_view s, std::string_view bytes) { return s.find_first_of(bytes) != std::string_view::npos; }

// Names and values that the file could not hold as one line of their own are refused:
// a line feed would inject lines, "=" in a key or "]" in a section would be read back
// differently, and so would a key starting like a comment or a section header. A
// carriage return inside a value is kept (lines end only at a line feed), and a value
// ending with one gets a CR LF line end, which reads it back whole.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
    using namespace std::string_view_literals;
    const std::string_view breaks("\r\n\0", 3);
    const std::string_view valueBreaks("\n\0", 2);
    if (HasAny(section, breaks) || HasAny(key, breaks) || HasAny(value, valueBreaks)) return false;
    if (HasAny(section, "]"sv) || HasAny(key, "="sv)) return false;
    const std::string_view k = Trim(key);
    if (Trim(section).empty() || k.empty()) return false;
    return k.front() != ';' && k.front() != '[';
}

const Line* FindKeyLine(const Document& doc, std::string_view section, std::string_view key) {
    const auto s = doc.index.find(Lower(Trim(section)));
    if (s == doc.index.end()) return nullptr;
    const Section& sec = doc.sections[s->second];
    const auto k = sec.keys.find(Lower(Trim(key)));
    if (k == sec.keys.end()) return nullptr;
    return &sec.body[k->second];
}

// Sets the key in memory; true when the document changed.
bool SetKey(Document& doc, std::string_view section, std::string_view key, std::string_view value) {
    const std::string lowerSection = Lower(Trim(section));
    auto s = doc.index.find(lowerSection);
    if (s == doc.index.end()) {
        Line header{"[" + std::string(section) + "]", doc.crlf};
        AddSection(doc, std::move(header), Trim(section));
        doc.finalLineEnd = true;
        s = doc.index.find(lowerSection);
    }
    Section& sec = doc.sections[s->second];
    const auto k = sec.keys.find(Lower(Trim(key)));
    if (k != sec.keys.end()) {
        Line& line = sec.body[k->second];
        if (ValueOf(line.text) == value) return false;
        line.text.erase(line.text.find('=') + 1);
        line.text += value;
        if (!value.empty() && value.back() == '\r') line.crlf = true;
        return true;
    }
    // After the last non-blank line: blank lines that separate it from the next
    // section stay behind the new key.
    size_t at = sec.body.size();
    while (at > 0 && Trim(sec.body[at - 1].text).empty()) --at;
    Line line{std::string(key) + "=" + std::string(value), doc.crlf || (!value.empty() && value.back() == '\r')};
    sec.body.insert(sec.body.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    sec.keys.emplace(Lower(Trim(key)), at);
    if (at + 1 == sec.body.size() && &sec == &doc.sections.back()) doc.finalLineEnd = true;
    return true;
}

// The leading decimal number of s (blanks and a sign allowed before it), clamped to
// the int range; 0 when there is none.
int LeadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

}  // namespace

void SetProfileFileName(const CString& path) {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.dirty) FlushLocked(st);
    st.path = path.Str();
    st.checkedInBatch = false;
    st.doc = Document();
    st.sig = FileSignature();
    st.loaded = false;
    st.unreadable = false;
}

void SetProfileWriteObserver(ProfileWriteObserver observer) {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    Observer() = std::move(observer);
}

BOOL IsProfileLinkLeadingOut() {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return !st.path.empty() && LinkLeadsOut(st.path) ? TRUE : FALSE;
}

CString GetProfileFileName() {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return CString(st.path);
}

CString GetProfileString(const CString& section, const CString& key, const CString& defaultValue) {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    Refresh(st);
    const Line* line = FindKeyLine(st.doc, section.View(), key.View());
    return line ? CString(ValueOf(line->text)) : defaultValue;
}

int GetProfileInt(const CString& section, const CString& key, int defaultValue) {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    Refresh(st);
    const Line* line = FindKeyLine(st.doc, section.View(), key.View());
    return line ? LeadingNumber(ValueOf(line->text)) : defaultValue;
}

BOOL HasProfileKey(const CString& section, const CString& key) {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    Refresh(st);
    return FindKeyLine(st.doc, section.View(), key.View()) ? TRUE : FALSE;
}

BOOL WriteProfileString(const CString& section, const CString& key, const CString& value) {
    if (!IsWritable(section.View(), key.View(), value.View())) return FALSE;
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.path.empty()) return FALSE;
    Refresh(st);
    if (st.unreadable) return FALSE;
    if (SetKey(st.doc, section.View(), key.View(), value.View())) st.dirty = true;
    if (st.batchDepth > 0) return TRUE;
    return FlushLocked(st) ? TRUE : FALSE;
}

BOOL WriteProfileInt(const CString& section, const CString& key, int value) {
    return WriteProfileString(section, key, CString(std::to_string(value)));
}

CProfileBatch::CProfileBatch() {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.batchDepth++ == 0) st.checkedInBatch = false;
}

CProfileBatch::~CProfileBatch() {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (--st.batchDepth == 0) {
        st.checkedInBatch = false;
        FlushLocked(st);
    }
}

BOOL CProfileBatch::Flush() {
    ProfileState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return FlushLocked(st) ? TRUE : FALSE;
}
