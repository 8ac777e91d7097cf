#pragma once
// A commit that writes several table files at once is tied together by a super-journal beside the
// connection's main database ("Lendar.lock-mj..."). SQLite removes it when the commit ends, and
// when it rolls back the last table journal that names it; a process killed between making it and
// naming it in the table journals leaves it behind for good.

#include <filesystem>
#include <string>

namespace data {

// Removes the super-journals of `mainDatabase` ("<folder>/Lendar.lock") that no table journal
// needs any more: the table files they list are opened first, so that SQLite rolls back a journal
// left by a crash (and removes the super-journal itself when that journal named it); one still
// named by a table journal after that is kept. A listed journal that was begun and never completed
// (SQLite ignores it) is removed too, unless another program is writing its table. Call it only while holding the folder's lock, so
// that no running program's commit is in progress there. Answers how many files were removed.
int RemoveLeftoverSuperJournals(const std::filesystem::path& mainDatabase);

} // namespace data
