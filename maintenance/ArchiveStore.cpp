/*
 * Moves returned loans from the loans table into the loan archive in batches, and answers the
 * archive's distinct reader names and book titles and a change stamp. ReturnedLoans gives the
 * rowids of the returned loans in ascending order. ArchiveLoans takes a slice of that list and, in
 * one transaction, copies the matching loans into the archive with the reader's name and the
 * book's code and title, then deletes them. Table files are attached through the shared session
 * before the transaction begins, and both changed files are invalidated after the commit.
 */
#include "maintenance/ArchiveStore.h"

#include "platform/data/DistinctColumnTexts.h"
#include "platform/data/Session.h"
#include "platform/data/Sqlite.h"
#include "platform/data/ValueText.h"
#include "platform/sys/CzechText.h"
#include "platform/sys/DistinctTexts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>

namespace maintenance {

namespace {

// Resolves the named table file against the current working folder and attaches it to the session.
std::shared_ptr<data::TableFile> Attached(const char* name)
{
    data::Session& session = data::Session::Instance();
    return session.Attach(data::Session::ResolveTableFile(std::filesystem::current_path(), name));
}

// The loans of a batch: returned, within the batch's record numbers and, with a day given,
// returned on that day or earlier (a return time on that day still counts as that day).
std::string BatchCondition(const std::string& loans)
{
    return loans + ".rowid BETWEEN ?1 AND ?2 AND " + loans + ".VracenoB = 1 AND (?3 IS NULL OR substr(" + loans +
           ".Vraceno, 1, 10) <= ?3)";
}

// ?3 gets only the whole day of upTo: trunc turns 45000.75 into 45000. Without a day ?3 is NULL,
// so the day test in BatchCondition passes.
void BindBatch(data::sqlite::Statement& statement, std::int64_t first, std::int64_t last,
               const std::optional<data::TDateTime>& upTo)
{
    statement.BindInt64(1, first);
    statement.BindInt64(2, last);
    if (upTo)
        statement.BindText(3, data::FormatIsoDateTime(data::TDateTime{std::trunc(upTo->days)}));
    else
        statement.BindNull(3);
}

// Distinct texts in Czech alphabetical order (texts that order alike by their bytes), each once
// with letter case ignored: the first spelling in that order stays. An empty text, first in that
// order, stays too.
std::vector<std::string> InCzechOrderOnce(std::vector<std::string> texts)
{
    const std::vector<std::string> keys = sys::SortKeysCzech({texts.begin(), texts.end()});
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Equal sort keys fall back to byte order, so the result does not depend on the input order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return keys[a] != keys[b] ? keys[a] < keys[b] : texts[a] < texts[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(texts[i]));
    // An empty first text is noted before deduplication and put back in front afterwards.
    const bool empty = !sorted.empty() && sorted.front().empty();
    std::vector<std::string> once = sys::FirstOfEachIgnoringCase(std::move(sorted));
    if (empty)
        once.insert(once.begin(), std::string());
    return once;
}

} // namespace

// Rowids in ascending order, so a caller can cut the list into batches by index.
std::vector<std::int64_t> ReturnedLoans()
{
    const auto loans = Attached("Výpůjčky.db");
    data::sqlite::Statement select(loans->Db(),
                                   "SELECT rowid FROM " + loans->Qualified() + " WHERE VracenoB = 1 ORDER BY rowid");
    std::vector<std::int64_t> rowids;
    while (select.Step())
        rowids.push_back(select.ColumnInt64(0));
    return rowids;
}

// The batch is the rowid range from loans[from] to loans[end - 1], with end capped at the list's
// size. For 250 loans, from 200 and count 100, end is 250 and the range runs from loans[200] to
// loans[249]. Because a range is matched, not the listed ids, BatchCondition checks again that
// each loan is returned. Answers the number archived.
int ArchiveLoans(const std::vector<std::int64_t>& loans, std::size_t from, std::size_t count,
                 std::optional<data::TDateTime> upTo, std::chrono::steady_clock::duration* work)
{
    const auto start = std::chrono::steady_clock::now();
    // An empty slice or a start past the end archives nothing and opens no transaction.
    if (from >= loans.size() || count == 0)
        return 0;
    const std::size_t end = std::min(loans.size(), from + count);
    // Attached before the transaction begins: a file cannot be attached inside one.
    const auto loanFile = Attached("Výpůjčky.db");
    const auto readers = Attached("Čtenáři.db");
    const auto books = Attached("Knihy.DB");
    const auto archive = Attached("VýpůjčkyArchiv.db");
    sqlite3* db = loanFile->Db();

    int archived = 0;
    {
        data::TTransaction transaction;
        // The archive record first, the loan's removal second, both kept or dropped together.
        data::sqlite::Statement copy(
            db, "INSERT INTO " + archive->Qualified() +
                    " (CisloCtenare, Ctenar, CisloKnihy, KodKnihy, Kniha, Pujceno, Vraceno, Dnu)"
                    " SELECT l.CisloCtenare, coalesce(r.Jmeno, ''), l.CisloKnihy, coalesce(b.Kod, ''),"
                    " coalesce(b.Nazev, ''), substr(l.Pujceno, 1, 10), substr(l.Vraceno, 1, 10), l.Dnu"
                    " FROM " + loanFile->Qualified() + " AS l"
                    " LEFT JOIN " + readers->Qualified() + " AS r ON r.Cislo = l.CisloCtenare"
                    " LEFT JOIN " + books->Qualified() + " AS b ON b.Cislo = l.CisloKnihy"
                    " WHERE " + BatchCondition("l") + " ORDER BY l.rowid");
        BindBatch(copy, loans[from], loans[end - 1], upTo);
        copy.Step();
        // Read before the delete runs, since sqlite3_changes counts only the last statement's
        // rows.
        const int copied = sqlite3_changes(db);
        data::sqlite::Statement remove(db, "DELETE FROM " + loanFile->Qualified() + " WHERE " +
                                               BatchCondition(loanFile->Qualified()));
        BindBatch(remove, loans[from], loans[end - 1], upTo);
        remove.Step();
        archived = sqlite3_changes(db);
        // A mismatch throws before Commit, so the transaction is left uncommitted.
        if (archived != copied)
            throw data::EDatabaseError("Archivace výpůjček: počet archivovaných a odebraných výpůjček nesouhlasí.");
        if (work != nullptr)
            *work = std::chrono::steady_clock::now() - start;
        transaction.Commit();
    }
    loanFile->Invalidate();
    archive->Invalidate();
    return archived;
}

// Reader names and book titles of the archive, each in Czech order and each once regardless of
// case.
ArchiveNames ArchiveNamesAndTitles()
{
    const auto archive = Attached("VýpůjčkyArchiv.db");
    std::vector<std::vector<std::string>> texts = data::DistinctColumnTexts(*archive, {"Ctenar", "Kniha"});
    return {InCzechOrderOnce(std::move(texts[0])), InCzechOrderOnce(std::move(texts[1]))};
}

// Answers 0 when the archive file is not found or not yet attached; this call does not attach it.
std::uint64_t ArchiveStamp()
{
    data::Session& session = data::Session::Instance();
    const auto path = data::Session::FindTableFile(std::filesystem::current_path(), "VýpůjčkyArchiv.db");
    return path && session.IsAttached(*path) ? session.Attach(*path)->Generation() : 0;
}

} // namespace maintenance
