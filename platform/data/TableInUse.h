#pragma once
// A table file held by another program (a second copy of the program on a shared folder, a tool
// with the file open in a transaction): the engine reports it as busy. The data layer waits a few
// seconds (Session's busy handler) and then raises ETableInUse, whose Czech message names the
// tables another process holds a lock on and says that nothing was changed.

#include "platform/data/DataSet.h"

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace data {

class ETableInUse : public EDatabaseError {
public:
    // `files`: the table files held (may be empty when the holder let go meanwhile).
    explicit ETableInUse(const std::vector<std::filesystem::path>& files);
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    // The first sentence alone: which tables another program holds.
    std::string Holders() const;

private:
    std::vector<std::filesystem::path> files_;
};

// The files among `files` that another process holds a lock on at this moment (the kernel's list
// of record locks; the program's own locks do not count).
std::vector<std::filesystem::path> FilesLockedElsewhere(const std::vector<std::filesystem::path>& files);

// The table files of a connection (main and attached) that another process holds a lock on.
std::vector<std::filesystem::path> ConnectionFilesLockedElsewhere(sqlite3* db);

} // namespace data
