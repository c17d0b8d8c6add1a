// File helpers the core tests share: whole-file reads and writes, files with chosen
// permission bits and times, folder listings, local times, and a fresh temporary
// folder for each test (CTempFolder, and the fixture TempFolderTest built on it).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// Writes a file with the given bytes, then sets its permission bits and its
// modification time. An existing file is rewritten whatever its bits. The time has a
// nanosecond part, so that a test sees whether it travels with the file in full.
inline void WriteFile(const std::string& path, const std::string& data, mode_t mode, time_t mtime = 1500000000) {
    ::chmod(path.c_str(), 0644);
    WriteFile(path, data);
    ASSERT_EQ(0, ::chmod(path.c_str(), mode)) << path;
    const struct timespec times[2] = {{mtime, 0}, {mtime, 250000000}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

inline struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return st;
}

// Names in the folder, without "." and "..".
inline std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

// A local date and time as a time_t.
inline time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A new empty folder under parent (by default the tests' build folder), removed with
// everything in it when the object goes, also when a test left folders read-only.
// Path() is empty when the folder could not be made.
class CTempFolder {
public:
    explicit CTempFolder(const std::string& parent = ULVARO_TOOLS_DIR, const std::string& prefix = "test") {
        std::string pattern = parent + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~CTempFolder() {
        if (m_path.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        // Only real folders are opened up: a link may lead out of this folder.
        for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->symlink_status().type() == fs::file_type::directory)
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(m_path, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Full path of name inside the folder.
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A test with its own temporary folder m_dir; P(name) is a path inside it.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_temp.Path().empty()) << "no temporary folder"; }
    std::string P(const std::string& name) const { return m_temp.Path(name); }

    CTempFolder m_temp;
    const std::string m_dir = m_temp.Path();
};
