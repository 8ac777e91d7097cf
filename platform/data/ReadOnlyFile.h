#pragma once
// A read-only connection to one table file of its own, beside the session's: for checking a file
// that is not attached, or reading a large one on several threads at once. Read through a memory
// map where the file's folder allows it.

#include "platform/data/DataSet.h"
#include "platform/data/MemoryMap.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace data {

// The connection, closed at the end of the scope. Raises EDatabaseError (Czech, naming the file)
// when the file cannot be opened.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "nedostatek paměti";
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw EDatabaseError("Soubor '" + file.filename().string() + "' nelze otevřít: " + message);
        }
        if (const std::string map = MapPragma("main", file.parent_path()); !map.empty())
            sqlite3_exec(db_, map.c_str(), nullptr, nullptr, nullptr); // only faster when it works
    }
    ~ReadOnlyFile() { sqlite3_close_v2(db_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    sqlite3* Db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

} // namespace data
