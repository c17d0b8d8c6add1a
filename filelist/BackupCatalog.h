// The catalog of a run folder: for every file that the run backed up, the file's path,
// the backup's name in the run folder, the sizes and SHA-256 digests of the original
// and of the minified text written in its place, the original's permission bits and
// the modification times (nanoseconds since the epoch, which is UTC). The program
// writes it itself, a batch at a time, and flushes it before any file of the batch is
// replaced, so every backup it names is complete. It outlives the list: whatever the
// list forgets, the catalogs under the backup root still find every original.
//
// The file is text, one record a line, fields separated by tabs, with tab, line feed,
// carriage return and backslash escaped. Each line ends with a check of its own bytes,
// so a line cut short by a crash is skipped. The records of a batch carry the batch's
// tag and count only once a "commit" line of that tag follows them, written and
// flushed before any file of the batch is replaced: a batch that is undone, or whose
// writing was cut short, never counts. (Records without a tag, of older catalogs,
// count as they stand.) A later "drop" line withdraws a backup that was removed again
// after its batch was committed.
#pragma once

#include <string>
#include <vector>

struct CCatalogRecord {
    std::string path;            // the user's file as the list named it
    std::string backupName;      // relative to the run folder: "a.js" or "2/a.js"
    long long originalSize = 0;  // bytes of the original (the backup)
    long long minifiedSize = 0;  // bytes of the minified text written in its place
    std::string originalHash;    // SHA-256 of the original, hexadecimal
    std::string minifiedHash;    // SHA-256 of the minified text
    unsigned mode = 0;           // permission bits of the original
    long long originalMtimeNs = 0;
    long long minifiedMtimeNs = 0;  // the minified file as it was put in place

    bool operator==(const CCatalogRecord&) const = default;
};

// One run folder with the records of its catalog in force, in the order written.
struct CCatalogRun {
    std::string folder;  // full path of the run folder
    std::string name;    // its name under the backup root ("20240301093015_000")
    std::vector<CCatalogRecord> records;
};

// What the file at a path holds, compared with a record.
enum class CatalogMatch { MINIFIED, ORIGINAL, OTHER, MISSING };

namespace backup_catalog {

// The catalog's file name in a run folder.
inline constexpr char kFileName[] = "Ulvaro-catalog.txt";

std::string CatalogPath(const std::string& runFolder);
std::string BackupPath(const std::string& runFolder, const CCatalogRecord& record);

// Appends the records as a batch that does not count yet and writes them to disk (and
// the run folder's entry of a new catalog). Returns the batch's tag, empty when they
// could not all be written (then none of them ever counts).
std::string Stage(const std::string& runFolder, const std::vector<CCatalogRecord>& records);
// Makes the staged batch count: its commit line, written to disk. False when that
// failed: the batch may count or not, so its files must not be replaced.
bool Commit(const std::string& runFolder, const std::string& tag);
// Stage and Commit in one write.
bool Append(const std::string& runFolder, const std::vector<CCatalogRecord>& records);
// Appends drop lines for these backup names and writes them to disk.
bool Drop(const std::string& runFolder, const std::vector<std::string>& backupNames);
// The records in force: damaged lines skipped, dropped backups left out. Empty when
// the folder has no catalog.
std::vector<CCatalogRecord> Read(const std::string& runFolder);
// Every run folder under the backup root that has a catalog, oldest name first.
std::vector<CCatalogRun> ReadAll(const std::string& backupRoot);

// The record that names the backup at backupPath (its run folder is found from the
// path), the last written when several do. Catalogs are read once and read again
// only when they change.
bool FindByBackup(const std::string& backupPath, CCatalogRecord& record, std::string& runFolder);
// The newest record under the backup root whose minified digest is hash.
bool FindByMinifiedHash(const std::vector<CCatalogRun>& runs, const std::string& hash, CCatalogRecord& record,
                        std::string& runFolder);

// TRUE when the backup is there with the recorded size and digest of the original.
bool VerifyBackup(const std::string& runFolder, const CCatalogRecord& record);
// What the file at path holds now. The minified text is recognised without reading
// the file when size and modification time are still the recorded ones.
CatalogMatch MatchFile(const std::string& path, const CCatalogRecord& record);

}  // namespace backup_catalog

namespace backup_catalog_testing {
// The next writes to catalogs fail after `bytes` bytes of the nth of them (1: the next
// one) have been written, as a full disk or a crash would leave them. 0 clears it.
void FailWrite(int nth, size_t bytes);
}  // namespace backup_catalog_testing
