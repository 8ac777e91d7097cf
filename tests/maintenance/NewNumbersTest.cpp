// The new numbers of a table's records after an import, found by the keys the old records had:
// only a key once among the old and once among the imported records gives a number, so records
// of a shared key, without a key or of a key not imported get none; a key of several fields tells
// such records apart; tables with few numbers spread far apart work as dense ones do.

#include "AppFixture.h"

#include "maintenance/transfer/NewNumbers.h"
#include "platform/data/BulkAppend.h"
#include "platform/data/Session.h"
#include "platform/data/Table.h"

#include <gtest/gtest.h>

namespace {

class NewNumbersTest : public apptest::AppTest {
protected:
    // Adds books with these codes (and titles); answers their numbers.
    std::vector<std::int64_t> AddBooks(const std::vector<std::string>& codes, const std::vector<std::string>& titles = {})
    {
        data::TTable books;
        books.TableName = "Knihy.DB";
        books.Open();
        data::TTransaction transaction; // one write of the file, not one per record
        data::TBulkAppend append(books);
        std::vector<std::int64_t> numbers;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            append.SetText(append.FieldIndex("Kod"), codes[i]);
            if (i < titles.size())
                append.SetText(append.FieldIndex("Nazev"), titles[i]);
            numbers.push_back(append.Append());
        }
        transaction.Commit();
        return numbers;
    }

    transfer::NewNumbers ReadOld(const std::vector<std::string>& keyFields = {"Kod"})
    {
        data::TTable books;
        books.TableName = "Knihy.DB";
        books.ReadOnly = true;
        books.Open();
        transfer::NewNumbers numbers;
        numbers.ReadOld(books, keyFields);
        return numbers;
    }
};

TEST_F(NewNumbersTest, OnlyAKeyOnceOnBothSidesGivesANumber)
{
    const auto old = AddBooks({"A", "B", "A", "", "C", "D"});
    transfer::NewNumbers numbers = ReadOld();
    numbers.Imported("B", 100);
    numbers.Imported("A", 101);
    numbers.Imported("A", 102);
    numbers.Imported("Z", 103); // a key no old record had
    numbers.Imported("", 104);
    numbers.Imported("D", 106);
    numbers.Imported("D", 107);
    EXPECT_EQ(numbers.Of(old[0]), std::nullopt); // two old A, two imported: which is which is unknown
    EXPECT_EQ(numbers.Of(old[1]), 100);
    EXPECT_EQ(numbers.Of(old[2]), std::nullopt);
    EXPECT_EQ(numbers.Of(old[3]), std::nullopt); // had no key
    EXPECT_EQ(numbers.Of(old[5]), std::nullopt); // one old D, two imported
    EXPECT_TRUE(numbers.Had(old[3]));
    EXPECT_FALSE(numbers.Had(old[5] + 1));
    EXPECT_EQ(numbers.Of(old[4]), std::nullopt); // C was not imported
    EXPECT_EQ(numbers.Of(0), std::nullopt);
    EXPECT_EQ(numbers.Of(old[4] + 1), std::nullopt);
    // A record imported after the numbers were asked for counts as well.
    numbers.Imported("C", 105);
    EXPECT_EQ(numbers.Of(old[4]), 105);

    numbers.Clear();
    EXPECT_EQ(numbers.Of(old[1]), std::nullopt);
}

TEST_F(NewNumbersTest, AKeyOfSeveralFieldsTellsRecordsOfOneCodeApart)
{
    const auto old = AddBooks({"A", "A", "A", "A"}, {"Babička", "Krysař", "Dub", "Dub"});
    transfer::NewNumbers numbers = ReadOld({"Kod", "Nazev"});
    std::string key;
    const auto imported = [&](std::string_view code, std::string_view title, std::int64_t number) {
        transfer::NewNumbers::KeyOf({code, title}, key);
        numbers.Imported(key, number);
    };
    imported("A", "Krysař", 201);
    imported("A", "Babička", 202);
    imported("A", "Dub", 203);
    imported("A", "Dub", 204);
    EXPECT_EQ(numbers.Of(old[0]), 202);
    EXPECT_EQ(numbers.Of(old[1]), 201);
    EXPECT_EQ(numbers.Of(old[2]), std::nullopt); // two records alike in every field
    EXPECT_EQ(numbers.Of(old[3]), std::nullopt);
    // An empty first field is no key, whatever the others hold.
    transfer::NewNumbers::KeyOf({"", "Dub"}, key);
    EXPECT_EQ(key, "");
}

TEST_F(NewNumbersTest, NumbersFarApartAreFoundAsWell)
{
    std::vector<std::string> codes;
    for (int i = 0; i < 1500; ++i)
        codes.push_back("K" + std::to_string(i));
    const auto old = AddBooks(codes);
    {
        // Only the first, one in the middle and the last stay: three numbers over 1500.
        data::TTable books;
        books.TableName = "Knihy.DB";
        books.Open();
        books.SetFilter("Cislo>" + std::to_string(old[0]) + " AND Cislo<" + std::to_string(old[1499]) + " AND Cislo<>" +
                        std::to_string(old[700]));
        books.SetFiltered(true);
        data::TTransaction transaction;
        while (!books.IsEmpty())
            books.Delete();
        transaction.Commit();
    }
    transfer::NewNumbers numbers = ReadOld();
    numbers.Imported("K1499", 7);
    numbers.Imported("K700", 8);
    EXPECT_EQ(numbers.Of(old[1499]), 7);
    EXPECT_EQ(numbers.Of(old[700]), 8);
    EXPECT_EQ(numbers.Of(old[0]), std::nullopt);
    EXPECT_EQ(numbers.Of(old[701]), std::nullopt); // deleted
}

} // namespace
