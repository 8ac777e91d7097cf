// The distinct texts of whole columns, read in parts on several connections or through the
// session's alone: the same texts either way, each once, and a transaction's own writes seen.

#include "LibraryFolder.h"

#include "platform/data/DistinctColumnTexts.h"
#include "platform/data/Session.h"
#include "platform/data/Sqlite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace data;

namespace {

using Sets = std::vector<std::set<std::string>>;

Sets AsSets(const std::vector<std::vector<std::string>>& lists)
{
    Sets sets;
    for (const auto& list : lists) {
        sets.emplace_back(list.begin(), list.end());
        EXPECT_EQ(sets.back().size(), list.size()) << "a text given twice";
    }
    return sets;
}

TEST(DistinctColumnTexts, GiveEveryTextOnceWhetherReadInPartsOrInsideATransaction)
{
    data_test::LibraryFolder folder;
    const auto archive =
        Session::Instance().Attach(Session::ResolveTableFile(std::filesystem::current_path(), "VýpůjčkyArchiv.db"));
    // Names in other letter case, an empty name and none at all; titles with accents, spread over
    // record numbers with gaps.
    const char* names[] = {"Novák Jan", "NOVÁK JAN", "Dvořák Petr", "", "Šťastná Eva"};
    const char* titles[] = {"Babička", "Krakatit", "O'Neill a spol.", "Žluťoučký kůň", "babička"};
    Sets expected(2);
    {
        TTransaction transaction;
        sqlite::Statement insert(archive->Db(), "INSERT INTO " + archive->Qualified() +
                                                    " (Cislo, Ctenar, Kniha) VALUES (?1, ?2, ?3)");
        for (int i = 0; i < 3000; ++i) {
            insert.Reset();
            insert.BindInt64(1, i * 3 + 1);
            if (i % 11 == 5) {
                insert.BindNull(2);
                expected[0].insert("");
            } else {
                insert.BindText(2, names[i % 5]);
                expected[0].insert(names[i % 5]);
            }
            const std::string title = std::string(titles[i % 5]) + (i % 7 == 0 ? " " + std::to_string(i % 300) : "");
            insert.BindText(3, title);
            expected[1].insert(title);
            insert.Step();
        }
        transaction.Commit();
    }

    for (const std::size_t minPerPart : {std::size_t{100}, std::size_t{200000}})
        EXPECT_EQ(AsSets(DistinctColumnTexts(*archive, {"Ctenar", "Kniha"}, minPerPart)), expected) << minPerPart;

    TTransaction transaction;
    sqlite::Exec(archive->Db(), "INSERT INTO " + archive->Qualified() + " (Ctenar, Kniha) VALUES ('Nový', 'Nová')");
    expected[0].insert("Nový");
    expected[1].insert("Nová");
    EXPECT_EQ(AsSets(DistinctColumnTexts(*archive, {"Ctenar", "Kniha"}, 100)), expected);
}

} // namespace
