/*
 * Fills a folder's table files with a generated library through the dataset layer, and also writes
 * empty table files and a few saved book filters. GenerateLibrary draws every value from one
 * fixed-seed generator, so the same sizes, `today` and call order give the same records each time.
 * It switches the working directory into the folder so tables open by bare file names, fills
 * readers, books, loans, archived loans and the code lists in that order, then restores the
 * directory. Readers and books are also kept in memory so later tables can store their numbers,
 * names, codes and titles. One shuffled order of book indexes ties the open loans to the books
 * marked lent and keeps the discarded books out of them, and every table is filled by Fill in
 * batched transactions.
 */
#include "LibraryGenerator.h"

#include "BookTitles.h"

#include "catalogue/BookFilterText.h"
#include "catalogue/KeywordText.h"
#include "catalogue/SavedFilterFile.h"
#include "platform/data/Session.h"
#include "platform/data/Table.h"
#include "platform/sys/ShortDate.h"

#include <array>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <system_error>
#include <vector>

namespace bench {
namespace {

constexpr std::array kSurnames{"Novák", "Svoboda", "Novotný", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý",
                               "Horák", "Němec", "Marek", "Pokorný", "Pospíšil", "Hájek", "Jelínek", "Král",
                               "Růžička", "Beneš", "Fiala", "Sedláček", "Doležal", "Zeman", "Kolář", "Navrátil",
                               "Čermák", "Vaněk", "Urban", "Blažek", "Kříž", "Šťastný", "Říha", "Žák"};
constexpr std::array kFirstNames{"Jan", "Jakub", "Tomáš", "Matyáš", "Adam", "Filip", "Vojtěch", "Ondřej", "Lukáš",
                                 "Šimon", "Eliška", "Anna", "Adéla", "Tereza", "Sofie", "Natálie", "Ema", "Karolína",
                                 "Kristýna", "Barbora", "Klára", "Veronika", "Žofie", "Čeněk", "Řehoř", "Dominik"};
constexpr std::array kCategories{"Beletrie", "Poezie", "Pohádky", "Naučná", "Dobrodružná", "Detektivka", "Komiks"};
constexpr std::array kLocations{"Regál A", "Regál B", "Regál C", "Čítárna", "Sklad", "Kabinet češtiny"};
// The keyword list; a book carries copies of some of them ("lidové zvyky" is stored in quotes).
constexpr std::array kKeywords{"zvířata", "přátelství", "dobrodružství", "historie", "příroda", "škola",
                               "rodina", "sport", "humor", "kouzla", "detektivní", "vesmír",
                               "lidové zvyky", "Vánoce", "poezie", "encyklopedie"};
constexpr std::array kPublishers{"Albatros", "Mladá fronta", "Fragment", "Host", "Argo", "Grada", "Portál",
                                 "Euromedia", "Triton", "Paseka", "Odeon", "Axióma", "Baobab", "Meander"};
constexpr std::array kAnnotations{
    "Příběh o přátelství, které vydrží i velkou zkoušku.",
    "Napínavé dobrodružství plné tajemství a nečekaných zvratů.",
    "Veselé příhody pro malé čtenáře, s velkým písmem a mnoha obrázky.",
    "Kniha vypráví o dětech, které se o prázdninách vydají na cestu.",
    "Poutavé vyprávění o přírodě a zvířatech v každém ročním období.",
    "Detektivní příběh, v němž malí pátrači řeší záhadu své ulice.",
    "Pověsti a báje z českých a moravských krajů, převyprávěné pro děti.",
    "Naučná kniha s otázkami a úkoly, vhodná i pro práci ve vyučování.",
    "Básně o ročních obdobích, zvířatech a hrách.",
    "Komiks o partě kamarádů, kteří se nikdy nenudí."};
constexpr std::array kDiscardNotes{"Poškozená vazba.", "Ztracená čtenářem, nahrazena jiným výtiskem.",
                                   "Zastaralé údaje.", "Vytržené listy.\nVyřazeno při revizi fondu.",
                                   "Polito, nečitelné."};
constexpr std::array kReaderNotes{"Čte hlavně komiksy.", "Sourozenec ve vedlejší třídě.", "Zapomíná vracet.",
                                  "Přihláška podepsána rodiči.", "Pomáhá v knihovně."};
// Values for the books' age field; every sixth book gets none.
constexpr std::array kAges{3, 5, 6, 7, 8, 9, 10, 12, 15};

// Draws a uniform index from the shared generator, so adding, removing or reordering any call
// changes every later value of the generated library.
template <typename Array>
typename Array::value_type Pick(std::mt19937& random, const Array& items)
{
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

// Two draws, surname first, then a space and a first name.
std::string PersonName(std::mt19937& random)
{
    return std::string(Pick(random, kSurnames)) + " " + Pick(random, kFirstNames);
}

// One of `count` texts made by `make`, the same few again and again, as illustrators are.
std::vector<std::string> Pool(std::mt19937& random, int count, std::string (*make)(std::mt19937&))
{
    std::vector<std::string> pool;
    // With a count of 40 the names are drawn once, so later picks from the pool repeat the same
    // forty people.
    for (int i = 0; i < count; ++i)
        pool.push_back(make(random));
    return pool;
}

// Up to four keywords of the list, different ones, as the book dialog stores them.
std::string Keywords(std::mt19937& random)
{
    std::vector<std::string> chosen;
    // A count of zero gives an empty list to JoinKeywords.
    const int count = std::uniform_int_distribution<int>(0, 4)(random);
    for (int k = 0; k < count; ++k) {
        const std::string keyword = Pick(random, kKeywords);
        // A repeated draw is skipped, not redrawn, so the result can be shorter than the count:
        // drawing "sport", "sport", "humor" keeps two keywords.
        if (std::find(chosen.begin(), chosen.end(), keyword) == chosen.end())
            chosen.push_back(keyword);
    }
    return catalogue::JoinKeywords(chosen);
}

// A shelf mark: the type's letter and a number.
std::string ShelfMark(const std::string& category, int number)
{
    // The first byte of the category; every entry of kCategories starts with an ASCII letter, so
    // this is a whole letter.
    std::string mark = category.substr(0, 1);
    mark += ' ';
    // The number wraps into 100 to 999: book index 1234 gives 1234 % 900 = 334, so "B 434" for
    // Beletrie.
    mark += std::to_string(100 + number % 900);
    return mark;
}

// A price in crowns with the halves and ninety hellers shops use, as currency units.
std::int64_t Price(std::mt19937& random)
{
    constexpr std::array kHellers{0, 50, 90};
    const std::int64_t crowns = std::uniform_int_distribution<int>(49, 599)(random);
    // One crown is 10000 units and one heller 100: 149 crowns and 90 hellers give 1490000 + 9000 =
    // 1499000.
    return crowns * 10000 + Pick(random, kHellers) * 100;
}

// Saved filters of the extended book filter, written as its "Uložit filtr" writes them.
void WriteSavedFilters(const std::filesystem::path& folder)
{
    // Each sample puts texts at given filter positions, optionally sets one Exact flag (-1 for
    // none) and says whether all conditions must hold.
    struct Sample {
        const char* name;
        std::vector<std::pair<std::size_t, const char*>> texts;
        int exact = -1;
        bool all = true;
    };
    // Only the last sample combines its conditions with any instead of all; the fourth marks
    // position 6, where its publisher text sits, as exact.
    const Sample samples[] = {
        {"Pohádky pro nejmenší", {{3, "Pohádky"}, {16, "7"}}},
        {"Dobrodružné novinky", {{3, "Dobrodružná"}, {11, "2014"}}},
        {"Zvířata a příroda", {{8, "zvířata příroda"}}},
        {"Albatros do 150 Kč", {{6, "Albatros"}, {10, "150"}}, 6},
        {"Čítárna nebo poezie", {{4, "Čítárna"}, {3, "Poezie"}}, -1, false},
    };
    const auto filters = catalogue::SavedFiltersFolder(folder);
    for (const Sample& sample : samples) {
        catalogue::BookFilter filter;
        for (const auto& [index, text] : sample.texts)
            filter.Texts[index] = text;
        if (sample.exact >= 0)
            filter.Exact[static_cast<std::size_t>(sample.exact)] = true;
        filter.AllConditions = sample.all;
        // The file is named after the sample inside the saved-filters folder; a failed write
        // throws with its status message and the remaining samples are not written.
        const auto status = catalogue::WriteSavedFilter(catalogue::SavedFilterFile(filters, sample.name),
                                                        catalogue::FilterRecordLine(filter));
        if (!status)
            throw std::runtime_error(status.message);
    }
}

std::string BookCode(int number)
{
    char code[16];
    // Zero-padded to six digits: 42 gives "K000042"; larger numbers simply get longer.
    std::snprintf(code, sizeof code, "K%06d", number);
    return code;
}

// Appends `count` records in transactions of a fixed size.
void Fill(data::TTable& table, int count, const std::function<void(int)>& setFields,
          const std::function<void(const std::string&)>& log)
{
    // Records are committed in batches: 45000 records go in transactions of 20000, 20000 and 5000.
    // A count of zero opens no transaction but still logs the record count.
    constexpr int kBatch = 20000;
    // Controls stay disabled for the whole fill and are enabled again before the count is logged.
    table.DisableControls();
    for (int start = 0; start < count; start += kBatch) {
        // Each batch gets its own transaction, committed after the batch's last Post.
        data::TTransaction transaction;
        const int end = std::min(count, start + kBatch);
        for (int i = start; i < end; ++i) {
            table.Append();
            setFields(i);
            table.Post();
        }
        transaction.Commit();
    }
    table.EnableControls();
    log(table.TableName + ": " + std::to_string(table.RecordCount()) + " records");
}

// Opens a table of the working folder and answers its fields of the given names, in order.
template <std::size_t N>
std::array<data::TField*, N> OpenFields(data::TTable& table, const char* file, const char* const (&names)[N])
{
    // A bare file name resolves against the current directory, so GenerateLibrary switches into
    // the folder before any call to this.
    table.TableName = file;
    table.Open();
    std::array<data::TField*, N> fields{};
    for (std::size_t i = 0; i < N; ++i)
        fields[i] = &table.FieldByName(names[i]);
    return fields;
}

} // namespace

bool SetSizeOption(LibrarySize& size, const std::string& option, int value)
{
    // Each option sets one count; an unknown option leaves `size` unchanged and gives false.
    if (option == "--books") size.books = value;
    else if (option == "--readers") size.readers = value;
    else if (option == "--loans") size.loans = value;
    else if (option == "--open") size.openLoans = value;
    else if (option == "--archived") size.archived = value;
    else return false;
    return true;
}

void WriteEmptyTables(const std::filesystem::path& schemaFolder, const std::filesystem::path& folder)
{
    // Only the top level of schemaFolder is read, and only files ending in .schema; each gives one
    // table file named by its schema.
    for (const auto& entry : std::filesystem::directory_iterator(schemaFolder))
        if (entry.path().extension() == ".schema") {
            const auto schema = data::ReadSchemaFile(entry.path());
            data::WriteTableFile(folder / schema.fileName, schema);
        }
}

void GenerateLibrary(const std::filesystem::path& folder, const LibrarySize& size, double today,
                     const std::function<void(const std::string&)>& log)
{
    const auto lockFile = folder / data::Session::kLockFileName;
    // Checked before any table is opened, so the end removes the lock file only when this run
    // created it.
    const bool hadLockFile = std::filesystem::exists(lockFile);
    const auto previous = std::filesystem::current_path();
    // Every table below is opened by bare file name; the previous directory is restored before the
    // saved filters are written.
    std::filesystem::current_path(folder);
    // Fixed seed, so equal sizes and `today` reproduce the same library.
    std::mt19937 random(20240901);
    struct Book {
        std::string code, title;
    };
    struct Reader {
        std::string name;
        bool active = true;
    };
    std::vector<Book> books(static_cast<std::size_t>(size.books));
    std::vector<Reader> readers(static_cast<std::size_t>(size.readers));
    // Holds 1-based reader numbers, the form the loans store.
    std::vector<int> activeReaders; // numbers of the readers who may have a book at home
    std::vector<std::string> classes;
    // Classes 1.A to 9.C, 27 in all, which pupils take in turn by index.
    for (int grade = 1; grade <= 9; ++grade)
        for (const char letter : {'A', 'B', 'C'})
            classes.push_back(std::to_string(grade) + "." + letter);
    {
        data::TTable table;
        const auto [name, schoolClass, category, note, active, state] =
            OpenFields(table, "Čtenáři.db", {"Jmeno", "Trida", "Kategorie", "Poznamka", "Aktivni", "Stav"});
        Fill(table, size.readers, [&](int i) {
            Reader& r = readers[static_cast<std::size_t>(i)];
            r.name = PersonName(random);
            // Readers with index 5, 15, 25 and so on, that is reader numbers 6, 16, 26, are
            // inactive.
            r.active = i % 10 != 5;
            if (r.active)
                activeReaders.push_back(i + 1);
            name->SetAsString(r.name);
            // Pupils have a class; teachers and guests none.
            const bool teacher = i % 20 == 0, guest = i % 50 == 7;
            category->SetAsString(teacher ? "Učitel" : guest ? "Host" : "Žák");
            if (!teacher && !guest)
                schoolClass->SetAsString(classes[static_cast<std::size_t>(i) % classes.size()]);
            // Notes go to indexes 3, 10, 17 and so on.
            if (i % 7 == 3)
                note->SetAsString(Pick(random, kReaderNotes));
            active->SetAsBoolean(r.active);
            state->SetAsString(r.active ? "Aktivní" : "Neaktivní");
        }, log);
    }
    // The open loans lend the first books of a shuffled order, so they are spread out; the
    // discarded books (one in fifty) come next in that order, so none of them is lent.
    std::vector<int> order(static_cast<std::size_t>(size.books));
    for (int i = 0; i < size.books; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> lent(static_cast<std::size_t>(size.books), false);
    std::vector<bool> discarded(static_cast<std::size_t>(size.books), false);
    // With the default sizes, min(5000, min(200000, 100000)) = 5000 books are lent.
    const int openLoans = std::min(size.openLoans, std::min(size.loans, size.books));
    for (int i = 0; i < openLoans; ++i)
        lent[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = true;
    // A fiftieth of the books is discarded, but never more than remain unlent: 100000 books with
    // 5000 lent give min(95000, 2000) = 2000, order positions 5000 to 6999.
    const int discards = std::min(size.books - openLoans, size.books / 50);
    for (int i = openLoans; i < openLoans + discards; ++i)
        discarded[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = true;
    {
        // Forty illustrator names drawn once, so the same illustrators recur across books.
        const auto illustrators = Pool(random, 40, PersonName);
        data::TTable table;
        const auto [code, title, author, category, location, isLent, price, shelfMark, publisher, year, pages,
                    illustrator, age, annotation, keywords, discardDate, discardNote, state] =
            OpenFields(table, "Knihy.DB", {"Kod", "Nazev", "Autor", "Kategorie", "Umisteni", "Pujceno", "CenaX",
                                           "Signatura", "Nakladatelstvi", "RokVydani", "PocetStran", "Ilustrator",
                                           "VekOd", "Anotace", "KlicovaSlova", "VyrazenoDatum", "VyrazenoText",
                                           "Vlastnosti"});
        Fill(table, size.books, [&](int i) {
            const auto index = static_cast<std::size_t>(i);
            Book& b = books[index];
            // Codes start at 1, matching the book numbers the loans store as index + 1.
            b.code = BookCode(i + 1);
            b.title = BookTitle(random);
            code->SetAsString(b.code);
            title->SetAsString(b.title);
            author->SetAsString(PersonName(random));
            const std::string type = Pick(random, kCategories);
            category->SetAsString(type);
            location->SetAsString(Pick(random, kLocations));
            isLent->SetAsBoolean(lent[index]);
            price->SetAsCurrency(data::TCurrency{Price(random)});
            // The number comes from the book's index, not from the generator.
            shelfMark->SetAsString(ShelfMark(type, i));
            publisher->SetAsString(Pick(random, kPublishers));
            year->SetAsInteger(std::uniform_int_distribution<int>(1950, 2024)(random));
            pages->SetAsInteger(std::uniform_int_distribution<int>(30, 600)(random));
            // Indexes with remainder 0, 1 or 2 by five, three books in every five.
            if (i % 5 < 3) // most children's books are illustrated
                illustrator->SetAsString(Pick(random, illustrators));
            // Indexes divisible by six, starting at 0, leave the age empty.
            if (i % 6 != 0)
                age->SetAsInteger(Pick(random, kAges));
            annotation->SetAsString(Pick(random, kAnnotations));
            keywords->SetAsString(Keywords(random));
            // Lent and discarded books come from disjoint order positions, so each book is
            // discarded, lent or neither.
            if (discarded[index]) {
                const int daysAgo = std::uniform_int_distribution<int>(30, 2000)(random);
                // Between 30 and 2000 days before `today`, stored as short date text.
                discardDate->SetAsString(sys::FormatShortDate(data::TDateTime{today - daysAgo}));
                discardNote->SetAsString(Pick(random, kDiscardNotes));
                state->SetAsString("Vyřazená");
            } else {
                state->SetAsString(lent[index] ? "Půjčená" : "");
            }
        }, log);
    }
    {
        data::TTable table;
        const auto [reader, book, lentOn, returnedOn, days, returned] =
            OpenFields(table, "Výpůjčky.db",
                       {"CisloCtenare", "CisloKnihy", "Pujceno", "Vraceno", "Dnu", "VracenoB"});
        // openLoans never exceeds size.loans, so this is never negative: 200000 loans with 5000
        // open make indexes 195000 to 199999 the open ones.
        const int returnedLoans = size.loans - openLoans;
        Fill(table, size.loans, [&](int i) {
            const bool open = i >= returnedLoans; // the newest loans are the open ones
            // Returned loans may be of any book and reader; open ones of the books marked lent,
            // at active readers.
            const int bookIndex = size.books == 0 ? -1
                                  : open          ? order[static_cast<std::size_t>(i - returnedLoans)]
                                                  : order[static_cast<std::size_t>(i % size.books)];
            // Open loans go only to active readers; returned ones to any number from 1 to the
            // reader count, or 1 when there are no readers.
            const int readerNumber =
                open && !activeReaders.empty()
                    ? activeReaders[std::uniform_int_distribution<std::size_t>(0, activeReaders.size() - 1)(random)]
                    : std::uniform_int_distribution<int>(1, std::max(1, size.readers))(random);
            reader->SetAsInteger(readerNumber);
            book->SetAsInteger(bookIndex + 1);
            // Some open loans are overdue (more than the overview's 60 days); some returned ones
            // were kept long.
            const double lentDay = today - (open ? std::uniform_int_distribution<int>(0, 90)(random)
                                                 : 30 + (size.loans - i) % 900);
            lentOn->SetAsDateTime(data::TDateTime{lentDay});
            if (open) {
                returned->SetAsBoolean(false);
                days->SetAsInteger(static_cast<std::int64_t>(today - lentDay));
            } else {
                // One returned loan in ten, indexes divisible by ten, was kept 30 to 120 days; the
                // rest 1 to 29.
                const int kept = i % 10 == 0 ? std::uniform_int_distribution<int>(30, 120)(random)
                                             : std::uniform_int_distribution<int>(1, 29)(random);
                // The return date is clamped to `today`, and Dnu is counted to that same clamped
                // date.
                returnedOn->SetAsDateTime(data::TDateTime{std::min(today, lentDay + kept)});
                returned->SetAsBoolean(true);
                days->SetAsInteger(static_cast<std::int64_t>(std::min(today, lentDay + kept) - lentDay));
            }
        }, log);
    }
    {
        data::TTable table;
        const auto [readerNo, readerName, bookNo, bookCode, bookTitle, lentOn, returnedOn, days] =
            OpenFields(table, "VýpůjčkyArchiv.db", {"CisloCtenare", "Ctenar", "CisloKnihy", "KodKnihy", "Kniha",
                                                    "Pujceno", "Vraceno", "Dnu"});
        Fill(table, size.archived, [&](int i) {
            // The max guards give index 0 when there are no readers or books; names, codes and
            // titles are then left empty.
            const int r = std::uniform_int_distribution<int>(0, std::max(0, size.readers - 1))(random);
            const int b = std::uniform_int_distribution<int>(0, std::max(0, size.books - 1))(random);
            readerNo->SetAsInteger(r + 1);
            if (!readers.empty())
                readerName->SetAsString(readers[static_cast<std::size_t>(r)].name);
            bookNo->SetAsInteger(b + 1);
            if (!books.empty()) {
                bookCode->SetAsString(books[static_cast<std::size_t>(b)].code);
                bookTitle->SetAsString(books[static_cast<std::size_t>(b)].title);
            }
            // Lent 1000 to 3999 days before `today`: with 1000000 archived, i = 0 gives 1000000 %
            // 3000 = 1000, so 2000 days back, kept 1 day.
            const double lentDay = today - 1000 - (size.archived - i) % 3000;
            const int kept = 1 + i % 40;
            lentOn->SetAsDateTime(data::TDateTime{lentDay});
            returnedOn->SetAsDateTime(data::TDateTime{lentDay + kept});
            days->SetAsInteger(kept);
        }, log);
    }
    // Each list is written to its table's Nazev field in the order given.
    const std::pair<const char*, std::vector<std::string>> lists[] = {
        {"Číselníky.db", {"Žák", "Učitel", "Host"}},
        {"Číselníky02.db", classes},
        {"Číselníky03.db", {kCategories.begin(), kCategories.end()}},
        {"Číselníky04.db", {kLocations.begin(), kLocations.end()}},
        {"KlicovaSlova.DB", {kKeywords.begin(), kKeywords.end()}},
    };
    for (const auto& [file, values] : lists) {
        data::TTable table;
        table.TableName = file;
        table.Open();
        Fill(table, static_cast<int>(values.size()), [&](int i) {
            table.FieldByName("Nazev").SetAsString(values[static_cast<std::size_t>(i)]);
        }, log);
    }
    // Restored before WriteSavedFilters, which takes the folder path itself rather than the
    // working directory.
    std::filesystem::current_path(previous);
    WriteSavedFilters(folder);
    // Every table is closed again: the lock file this made is no part of the library.
    if (!hadLockFile && data::Session::Instance().AttachedCount() == 0) {
        std::error_code ignored;
        std::filesystem::remove(lockFile, ignored);
    }
}

double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Dividing by 1024 gives MiB when ru_maxrss is in kilobytes, as Linux reports it.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace bench
