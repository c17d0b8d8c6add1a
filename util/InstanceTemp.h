// The temporary folder of one running instance of the program: a folder of its own,
// with a unique name, under the program's "temp", so that two instances (two
// temporary folders of the system, two machines sharing one home folder) never share
// a file name. The instance holds a lock on a file in it for as long as it runs; a
// folder whose lock nobody holds was left by an instance that was killed, and the next
// instance removes it.
#pragma once

#include <string>

class CInstanceTempFolder {
public:
    // Removes the folders under base that no running instance holds, then makes a new
    // one for this instance (base is made private first when it is missing).
    explicit CInstanceTempFolder(const std::string& base);
    // Removes the folder with everything in it.
    ~CInstanceTempFolder();
    CInstanceTempFolder(const CInstanceTempFolder&) = delete;
    CInstanceTempFolder& operator=(const CInstanceTempFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_lockFd = -1;
};

// Removes the instance folders under base whose lock no process holds, with the files
// in them; returns how many went.
int RemoveAbandonedInstanceFolders(const std::string& base);
