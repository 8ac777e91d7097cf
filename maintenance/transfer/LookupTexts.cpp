/*
 * Builds in-memory look-ups from the readers' and the books' tables. Load reads number with name,
 * and number with code and title, all as texts, and fills maps in both directions. The maps from
 * name or code back to a number keep the first record met and put every repeated name or code into
 * a shared set. The getters answer an empty text or no value when nothing matches.
 */
#include "maintenance/transfer/LookupTexts.h"

#include "platform/data/Table.h"

#include <charconv>

namespace transfer {

namespace {

std::vector<std::vector<std::string>> ReadTable(const char* file, const std::vector<std::string>& fields)
{
    data::TTable table;
    table.TableName = file;
    table.ReadOnly = true;
    table.Open();
    return table.ReadTexts(fields, "");
}

std::int64_t Number(const std::string& text)
{
    std::int64_t value = 0;
    // Text that does not start with a number leaves 0; from_chars stops at the first non-digit, so
    // "12a" gives 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The empty text answered by reference when no record matches; it lives as long as the program.
const std::string kNone;

} // namespace

void LookupTexts::Load()
{
    // Load starts from empty maps, so a second Load reflects only the current tables.
    Clear();
    const auto readers = ReadTable("Čtenáři.db", {"Cislo", "Jmeno"});
    for (std::size_t i = 0; i < readers[0].size(); ++i) {
        // For a repeated number, emplace keeps the first record's name.
        readers_.emplace(readers[0][i], readers[1][i]);
        // A second reader of the same name keeps the first one's number and marks the name as
        // shared.
        if (!readerNumbers_.emplace(readers[1][i], Number(readers[0][i])).second)
            sharedReaders_.insert(readers[1][i]);
    }
    const auto books = ReadTable("Knihy.DB", {"Cislo", "Kod", "Nazev"});
    for (std::size_t i = 0; i < books[0].size(); ++i) {
        books_.emplace(books[0][i], Book{books[1][i], books[2][i]});
        // The same for books: a repeated code keeps the first book's number and is marked as
        // shared.
        if (!bookNumbers_.emplace(books[1][i], Number(books[0][i])).second)
            sharedBooks_.insert(books[1][i]);
    }
}

void LookupTexts::Clear()
{
    readers_.clear();
    books_.clear();
    readerNumbers_.clear();
    bookNumbers_.clear();
    sharedReaders_.clear();
    sharedBooks_.clear();
}

const std::string& LookupTexts::ReaderName(const std::string& number) const
{
    const auto it = readers_.find(number);
    return it == readers_.end() ? kNone : it->second;
}

const std::string& LookupTexts::BookCode(const std::string& number) const
{
    const auto it = books_.find(number);
    return it == books_.end() ? kNone : it->second.code;
}

const std::string& LookupTexts::BookTitle(const std::string& number) const
{
    const auto it = books_.find(number);
    return it == books_.end() ? kNone : it->second.title;
}

std::optional<std::int64_t> LookupTexts::ReaderNumber(const std::string& name) const
{
    const auto it = readerNumbers_.find(name);
    if (it == readerNumbers_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> LookupTexts::BookNumber(const std::string& code) const
{
    const auto it = bookNumbers_.find(code);
    if (it == bookNumbers_.end())
        return std::nullopt;
    return it->second;
}

} // namespace transfer
