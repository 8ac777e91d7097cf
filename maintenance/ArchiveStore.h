#pragma once
// The loan archive's bulk work on the table files of the working folder: the returned loans to
// walk, moving a run of them into the archive in one transaction, and the distinct names the
// archive search offers. Each works in SQL over the attached files, so a batch of thousands of
// loans takes milliseconds; the datasets over these files re-read when next used.

#include "platform/data/Value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace maintenance {

// Record numbers (rowids) of the returned loans, ascending: the loans a run walks, as the loans
// dataset shows them under "VracenoB='True'".
std::vector<std::int64_t> ReturnedLoans();

// Moves the returned loans loans[from, from + count) into the archive, in one transaction: each
// archived loan becomes one archive record with the reader's name, the book's code and title looked
// up at this moment, and leaves the loans table. With `upTo`, only loans returned on that day or
// earlier go; the others stay. Answers how many were archived. On a failure nothing of the batch
// is kept and the error goes on. `work`, when given, receives the time the batch took before its
// commit.
int ArchiveLoans(const std::vector<std::int64_t>& loans, std::size_t from, std::size_t count,
                 std::optional<data::TDateTime> upTo, std::chrono::steady_clock::duration* work = nullptr);

// The readers' names (Ctenar) and the titles (Kniha) the archive holds, each list in Czech
// alphabetical order with every text once, letter case ignored: the first spelling in that order
// stands for the others. Both are read in one pass over the archive.
struct ArchiveNames {
    std::vector<std::string> readers, titles;
};
ArchiveNames ArchiveNamesAndTitles();
// The archive's stamp: it changes with every write to the archive through the program and with
// every new attachment of its file; 0 while no dataset holds the file (nothing can be told then).
std::uint64_t ArchiveStamp();

} // namespace maintenance
