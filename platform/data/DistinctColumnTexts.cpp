/*
 * Collects each distinct text of chosen columns of a table file. It finds the table's rowid range
 * and, outside a transaction, cuts that range into parts that are read at once, each part filling
 * its own per-column sets through its own read-only connection. If any part raises EDatabaseError,
 * or only one part is called for, the whole range is read through the session's connection
 * instead. The per-part sets are then merged into the first part's sets and taken out column by
 * column.
 */
#include "platform/data/DistinctColumnTexts.h"

#include "platform/data/ReadOnlyFile.h"
#include "platform/sys/DistinctTexts.h"
#include "platform/sys/InParts.h"

#include <cstdint>

namespace data {

namespace {

using Texts = std::vector<sys::UniqueTexts>; // one set per column

// The texts of the records from..to (record numbers) of `table` added to `into`.
void ReadRange(sqlite3* db, const std::string& table, const std::string& columns, std::int64_t from, std::int64_t to,
               Texts& into)
{
    // BETWEEN includes both ends, so `from` and `to` are both read; `columns` arrives already
    // quoted and joined.
    sqlite::Statement select(db, "SELECT " + columns + " FROM " + table + " WHERE rowid BETWEEN ?1 AND ?2");
    select.BindInt64(1, from);
    select.BindInt64(2, to);
    // Column c of each row goes to set c, so `into` must hold one set per selected column, in list
    // order.
    while (select.Step())
        for (std::size_t c = 0; c < into.size(); ++c)
            into[c].Add(select.ColumnView(static_cast<int>(c)));
}

} // namespace

std::vector<std::vector<std::string>> DistinctColumnTexts(TableFile& file, const std::vector<std::string>& columns,
                                                          std::size_t minPerPart)
{
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ", ") + sqlite::QuoteIdent(column);
    // An empty table gives min(rowid) as NULL; first 1 and last 0 then make the span below 0.
    std::int64_t first = 1, last = 0;
    {
        sqlite::Statement range(file.Db(), "SELECT min(rowid), max(rowid) FROM " + file.Qualified());
        if (range.Step() && !range.ColumnIsNull(0)) {
            first = range.ColumnInt64(0);
            last = range.ColumnInt64(1);
        }
    }
    std::vector<Texts> met(1, Texts(columns.size()));
    // This counts rowid numbers, not records: rowids 5..14 give a span of 10 even when some of
    // those rows were deleted.
    const auto span = static_cast<std::size_t>(last >= first ? last - first + 1 : 0);
    // Writes made inside a transaction are seen only by the session's connection, so the read
    // stays in one part there.
    const std::size_t parts = Session::Instance().TransactionDepth() > 0 ? 1 : sys::PartsFor(span, minPerPart);
    bool read = false;
    if (parts > 1) {
        // Each part gets its own sets, so the threads share no set.
        met.assign(parts, Texts(columns.size()));
        const std::string table = "main." + sqlite::QuoteIdent(file.TableName());
        try {
            sys::InParts(span, parts, [&](std::size_t part, std::size_t from, std::size_t to) {
                const ReadOnlyFile own(file.Path());
                // Part offsets end before `to`, hence the -1: with first 5, offsets 0..5 read
                // rowids 5..9.
                ReadRange(own.Db(), table, list, first + static_cast<std::int64_t>(from),
                          first + static_cast<std::int64_t>(to) - 1, met[part]);
            });
            read = true;
        } catch (const EDatabaseError&) {
            // Drops whatever the parts had gathered, so the single read below starts from empty
            // sets.
            met.assign(1, Texts(columns.size()));
        }
    }
    if (!read)
        ReadRange(file.Db(), file.Qualified(), list, first, last, met[0]);

    std::vector<std::vector<std::string>> texts;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // Each other part's texts are added to part 0's set for that column, which then holds the
        // texts of every part.
        for (std::size_t part = 1; part < met.size(); ++part)
            for (std::size_t i = 0; i < met[part][c].Size(); ++i)
                met[0][c].Add(met[part][c][i]);
        texts.push_back(met[0][c].Take());
    }
    return texts;
}

} // namespace data
