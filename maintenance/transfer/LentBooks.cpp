/*
 * Reads the book numbers of the open loans, those with VracenoB 'False', into a set. It then
 * rewrites the Pujceno and Vlastnosti fields of every book against that set in one pass and
 * answers the count from RewriteTexts.
 */
#include "maintenance/transfer/LentBooks.h"

#include "platform/data/Table.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace transfer {

int MatchBooksToOpenLoans()
{
    std::unordered_set<std::string> lent; // the books' numbers as text
    {
        // The loans table is opened read-only in its own scope, so it is closed before the books
        // table is rewritten.
        data::TTable loans;
        loans.TableName = "Výpůjčky.db";
        loans.ReadOnly = true;
        loans.Open();
        auto open = loans.ReadTexts({"CisloKnihy"}, "VracenoB='False'");
        // A loan with an empty book number is skipped.
        for (std::string& number : open[0])
            if (!number.empty())
                lent.insert(std::move(number));
    }
    data::TTable books;
    books.TableName = "Knihy.DB";
    books.Open();
    return books.RewriteTexts({"Cislo", "Pujceno", "Vlastnosti"}, "", [&lent](std::vector<std::string>& book) {
        if (lent.count(book[0]) > 0) {
            book[1] = "True";
            book[2] = "Půjčená";
        } else {
            book[1] = "False";
            // Only the lent state is cleared; any other Vlastnosti text is kept.
            if (book[2] == "Půjčená")
                book[2].clear();
        }
        return true;
    });
}

} // namespace transfer
