// The catalog of a run folder and the digests it records.
#include "filelist/BackupCatalog.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "util/FileHash.h"

namespace {

CCatalogRecord Record(const std::string& path, const std::string& name, const std::string& original,
                      const std::string& minified) {
    CCatalogRecord r;
    r.path = path;
    r.backupName = name;
    r.originalSize = static_cast<long long>(original.size());
    r.minifiedSize = static_cast<long long>(minified.size());
    r.originalHash = Sha256Hex(original.data(), original.size());
    r.minifiedHash = Sha256Hex(minified.data(), minified.size());
    r.mode = 0444;
    r.originalMtimeNs = 1500000000250000000LL;
    r.minifiedMtimeNs = 1700000000123456789LL;
    return r;
}

class BackupCatalogTest : public TempFolderTest {};

}  // namespace

TEST(FileHashTest, KnownDigestsOfBytesAndFiles) {
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256Hex("", 0));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Sha256Hex("abc", 3));
    CTempFolder dir;
    const std::string big(200000, 'x');
    WriteFile(dir.Path("big"), big);
    std::string hex;
    long long size = 0;
    ASSERT_TRUE(Sha256OfFile(dir.Path("big"), hex, size));
    EXPECT_EQ(Sha256Hex(big.data(), big.size()), hex);
    EXPECT_EQ(200000, size);
    EXPECT_FALSE(Sha256OfFile(dir.Path("missing"), hex, size));
    EXPECT_FALSE(Sha256OfFile(dir.Path(), hex, size));  // a folder is no file
}

// Paths with every byte that the format escapes come back as they were written, and a
// later batch is appended to the records of the earlier one.
TEST_F(BackupCatalogTest, RecordsComeBackAsWritten) {
    const std::vector<CCatalogRecord> first = {
        Record(P("a\tb\\c\nd\re.js"), "a\tb\\c\nd\re.js", "var a = 1;", "var a=1;"),
        Record("/x/index.js", "2/index.js", "", "")};
    ASSERT_TRUE(backup_catalog::Append(m_dir, first));
    const CCatalogRecord third = Record("/y/index.js", "index.js", "function f() {}", "function f(){}");
    ASSERT_TRUE(backup_catalog::Append(m_dir, {third}));
    const std::vector<CCatalogRecord> read = backup_catalog::Read(m_dir);
    ASSERT_EQ(3u, read.size());
    EXPECT_EQ(first[0], read[0]);
    EXPECT_EQ(first[1], read[1]);
    EXPECT_EQ(third, read[2]);
    EXPECT_EQ(0444u, read[0].mode);
}

// A crash may cut the last line short or leave damaged bytes: such lines are skipped,
// the lines around them still count, and the next batch is not swallowed by them.
TEST_F(BackupCatalogTest, DamagedAndUnfinishedLinesAreSkipped) {
    ASSERT_TRUE(backup_catalog::Append(m_dir, {Record("/a.js", "a.js", "1", "2"), Record("/b.js", "b.js", "3", "4")}));
    std::string data = ReadFile(backup_catalog::CatalogPath(m_dir));
    const size_t b = data.find("/b.js");
    ASSERT_NE(std::string::npos, b);
    data[b + 1] = 'c';                      // the second record is damaged
    data += "file\t/c.js\tc.js\t1\t1\tab";  // and a third was cut short
    WriteFile(backup_catalog::CatalogPath(m_dir), data);
    ASSERT_TRUE(backup_catalog::Append(m_dir, {Record("/d.js", "d.js", "5", "6")}));
    const std::vector<CCatalogRecord> read = backup_catalog::Read(m_dir);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("/a.js", read[0].path);
    EXPECT_EQ("/d.js", read[1].path);
}

TEST_F(BackupCatalogTest, DroppedBackupsAreNoLongerNamed) {
    ASSERT_TRUE(
        backup_catalog::Append(m_dir, {Record("/a.js", "a.js", "1", "2"), Record("/b.js", "2/a.js", "3", "4")}));
    ASSERT_TRUE(backup_catalog::Drop(m_dir, {"a.js"}));
    const std::vector<CCatalogRecord> read = backup_catalog::Read(m_dir);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ("2/a.js", read[0].backupName);
}

// The records of a staged batch count once its commit line is written, not before; a
// commit of a tag that staged nothing adds nothing.
TEST_F(BackupCatalogTest, ABatchCountsOnlyWithItsCommitLine) {
    const std::string a = backup_catalog::Stage(m_dir, {Record("/a.js", "a.js", "1", "2")});
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(backup_catalog::Read(m_dir).empty());
    ASSERT_TRUE(backup_catalog::Commit(m_dir, a));
    const std::string b = backup_catalog::Stage(m_dir, {Record("/b.js", "b.js", "3", "4")});
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    ASSERT_TRUE(backup_catalog::Commit(m_dir, "no-such-batch"));
    ASSERT_EQ(1u, backup_catalog::Read(m_dir).size());
    ASSERT_TRUE(backup_catalog::Commit(m_dir, b));
    const std::vector<CCatalogRecord> read = backup_catalog::Read(m_dir);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("/a.js", read[0].path);
    EXPECT_EQ("/b.js", read[1].path);
    EXPECT_FALSE(backup_catalog::Commit(m_dir, ""));
}

// A batch whose write stops part-way (at any byte: inside a record, between records,
// inside its commit line, before the last line feed) counts for nothing; the batches
// before it keep counting, and the next batch is written and counts.
TEST_F(BackupCatalogTest, AWriteCutShortAnywhereCountsForNothing) {
    const std::vector<CCatalogRecord> batch = {Record("/b.js", "b.js", "bb", "b"),
                                               Record("/c.js", "2/c.js", "cc", "c")};
    CTempFolder probe(m_dir, "probe");
    ASSERT_TRUE(backup_catalog::Append(probe.Path(), batch));
    const size_t header = ReadFile(backup_catalog::CatalogPath(probe.Path())).find('\n') + 1;
    const size_t length = ReadFile(backup_catalog::CatalogPath(probe.Path())).size() - header;
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < length; cut += 11) cuts.push_back(cut);
    cuts.push_back(length - 1);  // all but the commit line's line feed
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        CTempFolder run(m_dir, "run");
        ASSERT_TRUE(backup_catalog::Append(run.Path(), {Record("/a.js", "a.js", "aa", "a")}));
        backup_catalog_testing::FailWrite(1, cut);
        EXPECT_FALSE(backup_catalog::Append(run.Path(), batch));
        backup_catalog_testing::FailWrite(0, 0);
        std::vector<CCatalogRecord> read = backup_catalog::Read(run.Path());
        ASSERT_EQ(1u, read.size());
        EXPECT_EQ("/a.js", read[0].path);
        ASSERT_TRUE(backup_catalog::Append(run.Path(), {Record("/d.js", "d.js", "dd", "d")}));
        read = backup_catalog::Read(run.Path());
        ASSERT_EQ(2u, read.size());
        EXPECT_EQ("/d.js", read[1].path);
    }
}

// Lines written before batches had commit lines (ten fields, no tag) count as they stand.
TEST_F(BackupCatalogTest, RecordsOfOlderCatalogsCountWithoutACommitLine) {
    const auto sealed = [](const std::string& body) {
        return body + "\t" + Sha256Hex(body.data(), body.size()).substr(0, 16) + "\n";
    };
    const std::string hash = Sha256Hex("o", 1), minified = Sha256Hex("m", 1);
    WriteFile(backup_catalog::CatalogPath(m_dir),
              sealed("ulvaro-catalog\t1") + sealed("file\t/old.js\told.js\t1\t1\t" + hash + "\t" + minified +
                                                   "\t644\t1500000000000000000\t1600000000000000000"));
    ASSERT_TRUE(backup_catalog::Append(m_dir, {Record("/new.js", "new.js", "n", "w")}));
    const std::vector<CCatalogRecord> read = backup_catalog::Read(m_dir);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("/old.js", read[0].path);
    EXPECT_EQ(hash, read[0].originalHash);
    EXPECT_EQ(0644u, read[0].mode);
    EXPECT_EQ("/new.js", read[1].path);
}

// Every run folder with a catalog is found, oldest first; a record is found from its
// backup's path, also in a sub-folder, and from its minified digest.
TEST_F(BackupCatalogTest, RunsUnderARootAndLookUps) {
    ASSERT_EQ(0, ::mkdir(P("20240301093015_001").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(P("20240301093015_000").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(P("not-a-run").c_str(), 0755));
    WriteFile(P("stray.txt"), "x");
    ASSERT_TRUE(backup_catalog::Append(P("20240301093015_001"), {Record("/a.js", "2/a.js", "orig", "min")}));
    ASSERT_TRUE(backup_catalog::Append(P("20240301093015_000"), {Record("/a.js", "a.js", "old", "mi")}));
    const std::vector<CCatalogRun> runs = backup_catalog::ReadAll(m_dir);
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ("20240301093015_000", runs[0].name);
    EXPECT_EQ(P("20240301093015_001"), runs[1].folder);

    CCatalogRecord found;
    std::string run;
    ASSERT_TRUE(backup_catalog::FindByBackup(P("20240301093015_001/2/a.js"), found, run));
    EXPECT_EQ(P("20240301093015_001"), run);
    EXPECT_EQ("2/a.js", found.backupName);
    EXPECT_FALSE(backup_catalog::FindByBackup(P("20240301093015_001/a.js"), found, run));
    ASSERT_TRUE(backup_catalog::FindByMinifiedHash(runs, Sha256Hex("mi", 2), found, run));
    EXPECT_EQ(P("20240301093015_000"), run);
    EXPECT_FALSE(backup_catalog::FindByMinifiedHash(runs, Sha256Hex("zz", 2), found, run));
}

// A backup is good only with the recorded size and digest; a file is told by its bytes,
// whatever its time stamp says.
TEST_F(BackupCatalogTest, BackupsAreVerifiedAndFilesMatchedByContent) {
    struct Case {
        const char* backup;  // nullptr: missing
        bool good;
    };
    const Case cases[] = {{"var a = 1;", true}, {"var a = 2;", false}, {"var a", false}, {nullptr, false}};
    for (const Case& c : cases) {
        CTempFolder run;
        const CCatalogRecord r = Record("/a.js", "a.js", "var a = 1;", "var a=1;");
        if (c.backup != nullptr) WriteFile(run.Path("a.js"), c.backup);
        EXPECT_EQ(c.good, backup_catalog::VerifyBackup(run.Path(), r)) << (c.backup ? c.backup : "missing");
    }
    const CCatalogRecord r = Record("/a.js", "a.js", "var a = 1;", "var a=1;");
    const struct {
        const char* content;
        CatalogMatch match;
    } files[] = {{"var a=1;", CatalogMatch::MINIFIED},
                 {"var a = 1;", CatalogMatch::ORIGINAL},
                 {"var a=2;", CatalogMatch::OTHER},
                 {nullptr, CatalogMatch::MISSING}};
    for (const auto& f : files) {
        CTempFolder dir;
        if (f.content != nullptr) WriteFile(dir.Path("a.js"), f.content, 0644, 1234567);  // any time stamp
        EXPECT_EQ(f.match, backup_catalog::MatchFile(dir.Path("a.js"), r)) << (f.content ? f.content : "missing");
    }
}
