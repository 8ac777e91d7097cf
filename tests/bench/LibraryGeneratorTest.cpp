// The sample library the generator makes: every field a school fills in, the states the windows
// filter by, saved filters that read back and find books, and nothing left in the folder that
// is no part of a library.

#include "LibraryGenerator.h"

#include "catalogue/BookFilterText.h"
#include "catalogue/KeywordText.h"
#include "platform/data/Query.h"
#include "platform/data/Session.h"
#include "platform/data/Table.h"
#include "platform/sys/ShortDate.h"
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Generates one sample library in a temporary folder, once for the whole suite, and checks what it
// wrote. SetUpTestSuite copies the empty tables from install/tables under LENDAR_SOURCE_DIR and
// generates 600 books, 120 readers, 900 loans with 80 of them open, and 200 archived, dated from a
// fixed day. It also notes whether the lock file exists before any test opens a table. Each test
// runs with the folder as its working directory, so bare table names given to TTable and TQuery
// resolve there. Records reads a whole table as field texts; Names collects the Nazev values of a
// code list.
class LibraryGeneratorTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer from data(); a
        // null result fails the assert and stops the rest of the suite setup.
        std::string pattern = (fs::temp_directory_path() / "lendar-generator-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        bench::WriteEmptyTables(fs::path(std::getenv("LENDAR_SOURCE_DIR")) / "install" / "tables", folder_);
        bench::LibrarySize size;
        size.books = 600;
        size.readers = 120;
        size.loans = 900;
        size.openLoans = 80;
        size.archived = 200;
        // The progress callback is ignored.
        bench::GenerateLibrary(folder_, size, today_, [](const std::string&) {});
        // Before the tests open the tables, which makes the lock file again.
        lockFileLeft_ = fs::exists(folder_ / data::Session::kLockFileName);
    }
    static void TearDownTestSuite()
    {
        // The error_code overload keeps a failed cleanup from throwing out of teardown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void SetUp() override
    {
        previous_ = fs::current_path();
        // Table names in the tests are bare file names, so they are looked up in the generated
        // folder.
        fs::current_path(folder_);
    }
    void TearDown() override { fs::current_path(previous_); }

    // Every record of a table as its fields' texts.
    static std::vector<std::map<std::string, std::string>> Records(const std::string& file)
    {
        data::TTable table;
        table.TableName = file;
        table.Open();
        std::vector<std::map<std::string, std::string>> records;
        for (table.First(); !table.Eof(); table.Next()) {
            std::map<std::string, std::string> record;
            for (const auto& field : table.Fields())
                record[field->FieldName()] = field->AsString();
            records.push_back(std::move(record));
        }
        return records;
    }

    static std::set<std::string> Names(const std::string& file)
    {
        std::set<std::string> names;
        for (auto& record : Records(file))
            names.insert(record["Nazev"]);
        return names;
    }

    static inline fs::path folder_;
    static inline bool lockFileLeft_ = false;
    // A fixed day makes the generated dates comparable, as in the check that discard dates lie
    // before it.
    static inline const double today_ = sys::EncodeDate(2024, 9, 15)->days;
    fs::path previous_;
};

TEST_F(LibraryGeneratorTest, BooksHaveEveryFieldASchoolFillsIn)
{
    const auto books = Records("Knihy.DB");
    ASSERT_EQ(books.size(), 600u);
    const std::set<std::string> keywords = Names("KlicovaSlova.DB");
    const std::set<std::string> categories = Names("Číselníky03.db"), locations = Names("Číselníky04.db");
    std::map<std::string, int> filled;
    int withDecimals = 0;
    // Counts the non-empty value of each field across the 600 books, checks each book's category,
    // location and keywords against their code lists, and counts prices written with a decimal
    // comma.
    for (auto book : books) {
        for (const auto& [field, text] : book)
            filled[field] += text.empty() ? 0 : 1;
        EXPECT_TRUE(categories.count(book["Kategorie"])) << book["Kategorie"];
        EXPECT_TRUE(locations.count(book["Umisteni"])) << book["Umisteni"];
        for (const std::string& keyword : catalogue::SplitKeywords(book["KlicovaSlova"]))
            EXPECT_TRUE(keywords.count(keyword)) << book["KlicovaSlova"];
        withDecimals += book["CenaX"].find(',') != std::string::npos ? 1 : 0;
    }
    for (const char* field : {"Kod", "Nazev", "Autor", "Kategorie", "Umisteni", "CenaX", "Signatura",
                              "Nakladatelstvi", "RokVydani", "PocetStran", "Ilustrator", "VekOd", "Anotace",
                              "KlicovaSlova", "VyrazenoDatum", "VyrazenoText", "Vlastnosti"})
        EXPECT_GT(filled[field], 0) << field;
    EXPECT_GT(withDecimals, 0);
    EXPECT_LT(filled["Ilustrator"], 600); // not every book is illustrated
}

TEST_F(LibraryGeneratorTest, DiscardedBooksCarryADateAndANoteAndAreNotLent)
{
    std::set<std::string> openBooks;
    for (auto loan : Records("Výpůjčky.db"))
        if (loan["VracenoB"] == "False")
            openBooks.insert(loan["CisloKnihy"]);
    int discarded = 0, lent = 0;
    for (auto book : Records("Knihy.DB")) {
        const bool isLent = book["Pujceno"] == "True";
        // A book is marked lent exactly when one open loan names it; the 80 lent books therefore
        // match the 80 open loans.
        EXPECT_EQ(isLent, openBooks.count(book["Cislo"]) == 1) << book["Kod"];
        if (isLent) {
            ++lent;
            EXPECT_EQ(book["Vlastnosti"], "Půjčená");
        }
        if (book["Vlastnosti"] != "Vyřazená") {
            EXPECT_EQ(book["VyrazenoDatum"], "");
            continue;
        }
        ++discarded;
        EXPECT_FALSE(isLent) << book["Kod"];
        const auto date = sys::ParseShortDate(book["VyrazenoDatum"]);
        ASSERT_TRUE(date) << book["VyrazenoDatum"];
        // The discard dialog accepts only the form the program itself writes.
        EXPECT_EQ(sys::FormatShortDate(*date), book["VyrazenoDatum"]);
        EXPECT_LT(date->days, today_);
        EXPECT_FALSE(book["VyrazenoText"].empty());
    }
    EXPECT_EQ(lent, 80);
    EXPECT_GT(discarded, 0);
}

TEST_F(LibraryGeneratorTest, ReadersAndLoansGiveEveryPageFilterSomethingToShow)
{
    const std::set<std::string> classes = Names("Číselníky02.db"), kinds = Names("Číselníky.db");
    std::set<std::string> inactive, shownKinds;
    int withNote = 0;
    for (auto reader : Records("Čtenáři.db")) {
        // Stav must agree with Aktivni on every reader.
        EXPECT_EQ(reader["Stav"], reader["Aktivni"] == "True" ? "Aktivní" : "Neaktivní");
        if (reader["Aktivni"] == "False")
            inactive.insert(reader["Cislo"]);
        if (!reader["Trida"].empty()) {
            EXPECT_TRUE(classes.count(reader["Trida"])) << reader["Trida"];
        }
        EXPECT_TRUE(kinds.count(reader["Kategorie"])) << reader["Kategorie"];
        shownKinds.insert(reader["Kategorie"]);
        withNote += reader["Poznamka"].empty() ? 0 : 1;
    }
    EXPECT_FALSE(inactive.empty());
    EXPECT_EQ(shownKinds, kinds);
    EXPECT_GT(withNote, 0);

    // The overview's filters: open and returned loans, more and fewer than 60 days.
    std::map<std::string, int> seen;
    for (auto loan : Records("Výpůjčky.db")) {
        const bool open = loan["VracenoB"] == "False";
        if (open) {
            // No open loan may belong to an inactive reader.
            EXPECT_EQ(inactive.count(loan["CisloCtenare"]), 0u) << "an inactive reader has a book";
        }
        const int days = std::stoi(loan["Dnu"]);
        // Exactly 60 days counts as "under 60", because the split uses days > 60.
        ++seen[std::string(open ? "open" : "returned") + (days > 60 ? " over 60" : " under 60")];
        if (!open) {
            EXPECT_FALSE(loan["Vraceno"].empty());
        }
    }
    for (const char* kind : {"open over 60", "open under 60", "returned over 60", "returned under 60"})
        EXPECT_GT(seen[kind], 0) << kind;
}

TEST_F(LibraryGeneratorTest, SavedFiltersReadBackAndFindBooks)
{
    const fs::path filters = folder_ / "Data" / "Filters";
    int files = 0;
    // Each .flt file must be RTF whose text is one filter line. The line must parse and format
    // back to the same text, and its SQL must find at least one book.
    for (const auto& entry : fs::directory_iterator(filters)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".flt");
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_TRUE(ui::LooksLikeRtf(bytes)) << entry.path();
        const std::string line = ui::RichEditFileText(bytes);
        const catalogue::BookFilter filter = catalogue::ParseFilterRecordLine(line);
        // Round-tripping the line shows that no field is lost or reordered between parsing and
        // writing.
        EXPECT_EQ(catalogue::FilterRecordLine(filter), line);

        data::TQuery query;
        for (const std::string& sql : catalogue::FilterSqlLines(filter, "ORDER BY Kod"))
            query.SQL.Add(sql);
        query.Open();
        EXPECT_GT(query.RecordCount(), 0) << entry.path().filename() << "\n" << query.SQL.Text();
    }
    EXPECT_GE(files, 4);
}

TEST_F(LibraryGeneratorTest, LeavesNoLockFile)
{
    // The value was captured in SetUpTestSuite, before any test opened a table and created the
    // lock file again.
    EXPECT_FALSE(lockFileLeft_);
}

} // namespace
