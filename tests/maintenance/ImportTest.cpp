// The dBase import window, driven as a librarian does, over files written by independent peers
// (python3-dbf, ogr2ogr); the tables on disk are checked afterwards.

#include "ImportSupport.h"
#include "data/HeldTable.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace transfertest;
using namespace importtest;
using apptest::AppendRow;

namespace {

// The source has four rows, but index 1 ("Smazaný") is marked deleted, so only three should
// arrive. The first row's note holds a semicolon and double quotes to show they come through as
// plain text.
TEST_F(ImportTest, ReadersFromCp852WithADeletedRecord)
{
    MakeDbf(kReaderFields,
            {"('Žluťoučký Kůň', '5.A', 'Žák', 'Čte; \"rád\"', 'Aktivní')", "('Smazaný', '1.A', '', '', 'Aktivní')",
             "('Dvořák Petr', '9.B', 'Učitel', '', 'Neaktivní')", "('Poslední', '', '', '', 'Aktivní')"},
            "cp852", {1});
    // This reader is already in the table. It is missing from the expected rows because the import
    // replaces the table's whole contents.
    AddReader("Původní");
    Start();
    // Both dialogs are registered before Import, in the order they appear, because they come up
    // while the modal window is running.
    ExpectQuestion();
    ExpectDone();
    Import(3, source_);
    // The source has no Aktivni column. The expected values show it is derived from Stav:
    // "Aktivní" gives True and "Neaktivní" gives False.
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno", "Trida", "Kategorie", "Poznamka", "Stav", "Aktivni"}),
              (Rows{{"Žluťoučký Kůň", "5.A", "Žák", "Čte; \"rád\"", "Aktivní", "True"},
                    {"Dvořák Petr", "9.B", "Učitel", "", "Neaktivní", "False"},
                    {"Poslední", "", "", "", "Aktivní", "True"}}));
    EXPECT_EQ(frmImport->Caption(), "Import databáze - 100% dokončeno");
    // The main window's readers list shows the imported readers.
    EXPECT_EQ(Form1->Query2.RecordCount(), 3);
}

// Source column names differ from the target's: Nakladatel lands in Nakladatelstvi and VyrazenoD
// in VyrazenoDatum. Anotace is a memo field, so python3-dbf writes the long annotation to a memo
// file beside the table.
TEST_F(ImportTest, BooksWithMemosInCp1250AndLoansFollowTheirBooks)
{
    MakeDbf("Kod C(20); Nazev C(100); Autor C(60); Kategorie C(30); Umisteni C(30); CenaX N(10,2); Signatura C(20); "
            "Nakladatel C(40); RokVydani N(4,0); PocetStran N(5,0); Ilustrator C(40); VekOd N(2,0); Anotace M; "
            "KlicSlova C(100); VyrazenoD C(20); VyrazenoT C(60); Vlastnosti C(20)",
            {"('A1', 'Babička', 'Němcová', 'Román', 'Sklad', 125.5, 'S-1', 'Odeon', 1995, 240, 'Aleš', 10, "
             "'Dlouhá anotace ' + 'ř' * 200, 'venkov', '', '', 'Půjčená')",
             "('B2', 'Krysař', 'Dyk', '', '', None, '', '', None, None, '', None, '', '', '1.2.2020', 'Roztrhaná', "
             "'Vyřazená')"},
            "cp1250");
    // The old A1 is lent by an open loan. A1 appears once among the old books and once in the
    // source, so the loan should move to the new record.
    const auto reader = AddReader("Anna");
    const auto oldA1 = AddBook("A1", "Stará Babička", true);
    AddLoan(reader, oldA1, "1.9.2024");
    Start();
    ExpectQuestion();
    ExpectDone();
    // Item 5 is the choice whose result the test reads from Knihy.DB.
    Import(5, source_);
    const Rows books = TableRows("Knihy.DB", {"Kod", "Nazev", "Autor", "CenaX", "Nakladatelstvi", "RokVydani", "VekOd",
                                              "Anotace", "VyrazenoDatum", "Vlastnosti", "Pujceno"});
    ASSERT_EQ(books.size(), 2u);
    // Rebuilds in C++ the Python expression 'Dlouhá anotace ' + 'ř' * 200, so the whole memo text
    // is compared, not a truncated field.
    std::string annotation = "Dlouhá anotace ";
    for (int i = 0; i < 200; ++i)
        annotation += "ř";
    // 125.5 reads back with a decimal comma as "125,5". A1 is lent ("True") because its old record
    // had an open loan.
    EXPECT_EQ(books[0], (std::vector<std::string>{"A1", "Babička", "Němcová", "125,5", "Odeon", "1995", "10",
                                                  annotation.substr(0, annotation.size()), "", "Půjčená", "True"}));
    // The None numbers of B2 come back as empty strings, not zeros.
    EXPECT_EQ(books[1], (std::vector<std::string>{"B2", "Krysař", "Dyk", "", "", "", "", "", "1.2.2020", "Vyřazená",
                                                  "False"}));
    // The open loan points at the imported book of its code.
    const auto imported = Book("A1");
    ASSERT_TRUE(imported.has_value());
    ASSERT_EQ(Loans().size(), 1u);
    // The loan's book number is the imported record's number, not the old one's.
    EXPECT_EQ(Loans()[0].CisloKnihy, imported->Cislo);
}

TEST_F(ImportTest, BooksAreLentByTheirOpenLoansAndALoanOfACodeImportedTwiceKeepsNoBook)
{
    const char* const fields = "Kod C(20); Nazev C(100); Autor C(60); Kategorie C(30); Umisteni C(30); CenaX N(10,2); "
                               "Signatura C(20); Nakladatel C(40); RokVydani N(4,0); PocetStran N(5,0); Ilustrator C(40); "
                               "VekOd N(2,0); Anotace C(100); KlicSlova C(100); VyrazenoD C(20); VyrazenoT C(60); "
                               "Vlastnosti C(20)";
    // Builds a 17-field tuple. Only the code and title are set; the numeric fields get None.
    const auto row = [](const char* code, const char* title) {
        return std::string("('") + code + "', '" + title + "', '', '', '', None, '', '', None, None, '', None, '', '', "
               "'', '', '')";
    };
    MakeDbf(fields, {row("R1", "Vrácená"), row("L1", "Půjčená"), row("L1", "Druhá půjčená"), row("N1", "Nová")},
            "cp1250");
    const auto reader = AddReader("Anna");
    const auto lent = AddBook("L1", "Stará půjčená", true);
    const auto returned = AddBook("R1", "Stará vrácená");
    AddLoan(reader, lent, "1.9.2024");
    // This loan has a return date and 10 days, so it is returned. Only the open loan should mark
    // its book as lent.
    AddLoan(reader, returned, "2.8.2024", "12.8.2024", 10);
    Start();
    ExpectQuestion();
    // L1 is imported twice, so its open loan cannot be matched. The message counts 1 such loan.
    dialogs_->Expect("Import databáze byl úspěšně dokončen.\n\nPočet výpůjček, které nebylo možné jednoznačně "
                     "přiřadit k importovaným knihám: 1. Tyto výpůjčky zůstaly bez knihy.",
                     kTitle);
    Import(5, source_);
    // A completion with unmatched loans carries a warning icon, not the plain success one.
    EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONWARNING);
    // Which of the two L1 is the lent copy the file does not tell: the loan is left without a
    // book, and neither copy is lent.
    EXPECT_EQ(TableRows("Knihy.DB", {"Kod", "Nazev", "Pujceno"}),
              (Rows{{"R1", "Vrácená", "False"}, {"L1", "Půjčená", "False"}, {"L1", "Druhá půjčená", "False"},
                    {"N1", "Nová", "False"}}));
    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 2u);
    // Book number 0 marks the loan of L1 as left without a book.
    EXPECT_EQ(loans[0].CisloKnihy, 0);
    // R1 appears once on each side, so its returned loan follows it to the record titled
    // "Vrácená".
    EXPECT_EQ(BookByNumber(loans[1].CisloKnihy)->Nazev, "Vrácená");
    // The numbers are new ones: none of the old records' is given again.
    EXPECT_GT(loans[1].CisloKnihy, std::max(lent, returned));
}

// Item 2 fills four code-list tables at once, one per source column, as the counts below show.
TEST_F(ImportTest, CodeListsInFourPasses)
{
    std::vector<std::string> rows;
    // Row i sets each column only below its own limit. For example, i = 3 gives ('Kategorie 3',
    // '4.A', 'Typ 3', ''), and i = 4 gives ('', '5.A', 'Typ 4', '').
    for (int i = 0; i < 12; ++i)
        rows.push_back("('" + std::string(i < 4 ? "Kategorie " + std::to_string(i) : "") + "', '" + std::to_string(i + 1) +
                       ".A', '" + (i < 5 ? "Typ " + std::to_string(i) : "") + "', '" +
                       (i < 3 ? "Místo " + std::to_string(i) : "") + "')");
    MakeDbf("KategCt C(30); Trida C(10); TypKnihy C(30); Umisteni C(30)", rows);
    // The old row is gone afterwards, since Číselníky.db ends with exactly the 4 imported values.
    AppendRow("Číselníky.db", {{"Nazev", "Stará"}});
    Start();
    ExpectQuestion();
    ExpectDone();
    Import(2, source_);
    // Each count equals the non-empty values of its column: 4 categories, 12 classes, 5 types, 3
    // places. Empty cells are not imported.
    EXPECT_EQ(CountRecords("Číselníky.db"), 4);
    EXPECT_EQ(CountRecords("Číselníky02.db"), 12);
    EXPECT_EQ(CountRecords("Číselníky03.db"), 5);
    EXPECT_EQ(CountRecords("Číselníky04.db"), 3);
    EXPECT_EQ(TableRows("Číselníky04.db", {"Nazev"}), (Rows{{"Místo 0"}, {"Místo 1"}, {"Místo 2"}}));
    // The main window's Table4 is refreshed and shows the 4 new rows.
    EXPECT_EQ(Form1->Table4.RecordCount(), 4);
}

TEST_F(ImportTest, LoansFindReadersByNameAndBooksByCode)
{
    // The third row names neither reader nor book. It is still imported, with reader number 0.
    MakeDbf("Ctenar C(60); KodKnihy C(20); Kniha C(100); Pujceno D; Vraceno D; Dnu N(5,0)",
            {"('Anna', 'A1', 'Babička', dbf.Date(2024, 9, 1), None, 14)",
             "('Bedřich', 'B2', 'Krysař', dbf.Date(2024, 8, 2), dbf.Date(2024, 8, 12), 10)",
             "('', '', '', dbf.Date(2024, 8, 3), dbf.Date(2024, 8, 4), 1)"});
    const auto anna = AddReader("Anna");
    const auto bedrich = AddReader("Bedřich");
    const auto a1 = AddBook("A1", "Babička");
    const auto b2 = AddBook("B2", "Krysař");
    Start();
    ExpectQuestion();
    ExpectDone();
    Import(6, source_);
    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 3u);
    EXPECT_EQ(loans[0].CisloCtenare, anna);
    EXPECT_EQ(loans[0].CisloKnihy, a1);
    EXPECT_EQ(loans[0].VracenoB, "False");
    // dbf.Date(2024, 9, 1) reads back as "1.9.2024", day first and without leading zeros.
    EXPECT_EQ(loans[0].Pujceno, "1.9.2024");
    EXPECT_EQ(loans[1].CisloCtenare, bedrich);
    EXPECT_EQ(loans[1].CisloKnihy, b2);
    // VracenoB is True exactly when the source row has a return date.
    EXPECT_EQ(loans[1].VracenoB, "True");
    EXPECT_EQ(loans[1].Vraceno, "12.8.2024");
    EXPECT_EQ(loans[2].CisloCtenare, 0);
    // The lending desk shows the open loan with its reader and book.
    Form1->Table3.First();
    EXPECT_EQ(Form1->Table3.FieldByName("Ctenar").AsString(), "Anna");
}

// Item 6 looks readers up by name, so an unmatched name stops the whole import.
TEST_F(ImportTest, AnUnknownReaderStopsTheImportAndKeepsTheTable)
{
    MakeDbf("Ctenar C(60); KodKnihy C(20); Kniha C(100); Pujceno D; Vraceno D; Dnu N(5,0)",
            {"('Anna', 'A1', 'Babička', dbf.Date(2024, 9, 1), None, 14)",
             "('Anna', 'A1', 'Babička', dbf.Date(2024, 9, 2), None, 13)",
             "('Nikdo', 'A1', 'Babička', dbf.Date(2024, 9, 3), None, 12)"});
    const auto anna = AddReader("Anna");
    const auto a1 = AddBook("A1", "Babička");
    AddLoan(anna, a1, "5.9.2024");
    const auto before = Loans();
    Start();
    ExpectQuestion();
    // The record number in the message counts from 1: "Nikdo" is row index 2, reported as record
    // 3.
    dialogs_->Expect("Import databáze byl přerušen: záznam č. 3 zdrojového souboru nelze přenést (čtenář Nikdo není "
                     "v databázi čtenářů). Databáze zůstala beze změny.",
                     kTitle);
    Import(6, source_);
    // The same count and the old loan's date show the loans table was not emptied.
    ASSERT_EQ(Loans().size(), before.size());
    EXPECT_EQ(Loans()[0].Pujceno, "5.9.2024");
}

// Another program holds a table the import writes: the readers table it empties and fills, or the
// loans table whose readers it points at the new records. The import waits a few seconds, names
// the table once in Czech and imports nothing; once the table is free the same import goes through.
struct HeldTarget {
    // Names the parameter in test names and in PrintTo.
    const char* name;
    // The table file the other program holds, relative to the test folder.
    const char* file;
    // The SQLite statement the holder runs: IMMEDIATE blocks writers, EXCLUSIVE blocks readers
    // too.
    const char* begin;
    // A hold on the loans table is wrapped in a longer message than a hold on the readers table.
    std::string message;
};


// GoogleTest prints a failing parameter with this. Only the name is printed, not the whole struct.
void PrintTo(const HeldTarget& held, std::ostream* os)
{
    *os << held.name;
}

class ImportHeldTest : public ImportTest, public ::testing::WithParamInterface<HeldTarget> {};

TEST_P(ImportHeldTest, NothingIsImportedIntoAHeldTable)
{
    // Item 3 imports readers. Novák Jan comes back with class 6.A instead of 5.A, so the second
    // import checks his loan follows him to the new record.
    MakeDbf(kReaderFields, {"('Novák Jan', '6.A', 'Žák', '', 'Aktivní')", "('Nová Eva', '1.A', '', '', 'Aktivní')"});
    const auto novak = AddReader("Novák Jan", true, "5.A");
    AddLoan(novak, AddBook("K001", "Babička", true), "1.9.2024");
    Start();
    const std::vector<std::string> fields = {"Cislo", "Jmeno", "Trida"};
    const Rows readers = TableRows("Čtenáři.db", fields);
    // Raw bytes are kept so that any rewrite of either file is caught, even one that leaves the
    // rows the same.
    const std::string readerBytes = FileBytes("Čtenáři.db"), loanBytes = FileBytes("Výpůjčky.db");
    {
        // The hold lasts until the end of the block. The holder's destructor releases it before
        // the second import.
        datatest_held::Holder other(folder_ / GetParam().file, GetParam().begin);
        ASSERT_TRUE(other.Held());
        ExpectQuestion();
        dialogs_->Expect(GetParam().message, kTitle);
        const auto start = std::chrono::steady_clock::now();
        Import(3, source_);
        // The wait for the held table is bounded: the import gives up well within six seconds.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 6.0);
        EXPECT_TRUE(FileBytes("Čtenáři.db") == readerBytes) << "the table file changed";
        EXPECT_TRUE(FileBytes("Výpůjčky.db") == loanBytes) << "the table file changed";
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    // Exactly two messages: the question and the in-use message. No success message was shown in
    // between.
    EXPECT_EQ(dialogs_->Messages().size(), 2u);
    EXPECT_EQ(TableRows("Čtenáři.db", fields), readers);
    EXPECT_EQ(Loans().at(0).CisloCtenare, novak);
    // The readers list still shows only Novák Jan.
    EXPECT_EQ(Form1->Query2.RecordCount(), 1);

    // Free again: the same import goes through, and the loan follows its reader.
    ExpectQuestion();
    ExpectDone();
    Import(3, source_);
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno", "Trida"}), (Rows{{"Novák Jan", "6.A"}, {"Nová Eva", "1.A"}}));
    // The first row's Cislo belongs to Novák Jan, whose loan should now point at it.
    EXPECT_EQ(Loans().at(0).CisloCtenare, std::stoll(TableRows("Čtenáři.db", {"Cislo"}).at(0).at(0)));
    EXPECT_EQ(Form1->Query2.RecordCount(), 2);
}

// The lambda makes each test's name from HeldTarget::name.
INSTANTIATE_TEST_SUITE_P(
    EitherTable, ImportHeldTest,
    ::testing::Values(HeldTarget{"ReadersWriteLocked", "Čtenáři.db", "BEGIN IMMEDIATE", datatest_held::InUseMessage("Čtenáři.db")},
                      HeldTarget{"ReadersUnreadable", "Čtenáři.db", "BEGIN EXCLUSIVE", datatest_held::InUseMessage("Čtenáři.db")},
                      HeldTarget{"LoansWriteLocked", "Výpůjčky.db", "BEGIN IMMEDIATE",
                                 "Import databáze se nepodařilo dokončit (" + datatest_held::InUseMessage("Výpůjčky.db") +
                                     "). Databáze zůstala beze změny."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ImportTest, ArchiveAndKeywords)
{
    MakeDbf("Ctenar C(60); KodKnihy C(20); Kniha C(100); Pujceno D; Vraceno D; Dnu N(5,0)",
            {"('Zaniklý čtenář', 'X9', 'Ztracená kniha', dbf.Date(2020, 1, 2), dbf.Date(2020, 1, 12), 10)"});
    Start();
    ExpectQuestion();
    ExpectDone();
    // Item 1 fills the archive of loans. The unknown reader and book are kept as text, unlike item
    // 6, which stopped on an unknown reader.
    Import(1, source_);
    EXPECT_EQ(TableRows("VýpůjčkyArchiv.db", {"Ctenar", "KodKnihy", "Kniha", "Pujceno", "Vraceno", "Dnu"}),
              (Rows{{"Zaniklý čtenář", "X9", "Ztracená kniha", "2.1.2020", "12.1.2020", "10"}}));

    const std::string keywords = (folder_ / "slova.dbf").string();
    // Writes to a second path. The code page and the empty deleted list are passed only so that
    // the path argument can be given. ('x',) is a one-element Python tuple.
    MakeDbf("Nazev C(50)", {"('dobrodružství',)", "('pohádka',)"}, "cp852", {}, keywords);
    ExpectQuestion();
    ExpectDone();
    Import(4, keywords);
    EXPECT_EQ(TableRows("KlicovaSlova.DB", {"Nazev"}), (Rows{{"dobrodružství"}, {"pohádka"}}));
}

struct RefusalCase {
    const char* name;
    const char* fields;
    std::vector<std::string> rows;
    // "%m", where present, stands for the memo file's path.
    std::string message; // "%s" stands for the source path
    // When set, the memo file python3-dbf wrote is deleted before the import.
    bool removeMemo = false;
};

class ImportRefusals : public ImportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImportRefusals, ReportedBeforeAnythingChanges)
{
    const RefusalCase& c = GetParam();
    MakeDbf(c.fields, c.rows);
    if (c.removeMemo)
        fs::remove(folder_ / "zdroj.dbt");
    AddReader("Původní");
    Start();
    std::string message = c.message;
    // Every case's message contains "%s", so find never returns npos here.
    message.replace(message.find("%s"), 2, source_);
    if (const auto memo = message.find("%m"); memo != std::string::npos)
        message.replace(memo, 2, (folder_ / "zdroj.dbt").string());
    dialogs_->Expect(message, kTitle);
    // Backup is asked for, so the missing Záloha folder afterwards shows the refusal comes before
    // the backup step.
    Import(3, source_, true);
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno"}), (Rows{{"Původní"}}));
    EXPECT_FALSE(fs::exists(folder_ / "Záloha"));
    // Refusals use the error icon.
    EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportRefusals,
    ::testing::Values(
        RefusalCase{"MissingColumn", "Jmeno C(60); Trida C(10); Kategorie C(40); Stav C(15)", {"('A', '1', '', '')"},
                    "V souboru %s chybí sloupec Poznamka. Import nebyl proveden."},
        RefusalCase{"MemoFileMissing", "Jmeno C(60); Trida C(10); Kategorie C(40); Poznamka M; Stav C(15)",
                    {"('A', '1', '', 'pozn', '')"},
                    "K souboru %s chybí soubor s poznámkami (memo) %m. Import nebyl proveden.", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ImportTest, BackupGoesIntoZalohaAndAFailedOneStopsTheImport)
{
    MakeDbf(kReaderFields, {"('Nový', '1.A', '', '', 'Aktivní')"});
    AddReader("Původní");
    // These are the table's bytes with "Původní" in it, taken before any import runs.
    const std::string before = ReadBytes((folder_ / "Čtenáři.db").string());
    Start();
    // A file where the folder should be: the backup cannot be made.
    WriteBytes((folder_ / "Záloha").string(), "x");
    dialogs_->Expect("Zálohu databáze se nepodařilo vytvořit (" + (folder_ / "Záloha").string() +
                         ": část cesty není složka). Import nebyl proveden.",
                     kTitle);
    Import(3, source_, true);
    // A failed backup leaves the table unchanged; the import never starts.
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno"}), (Rows{{"Původní"}}));

    fs::remove(folder_ / "Záloha");
    ExpectQuestion();
    ExpectDone();
    Import(3, source_, true);
    // Once the file is removed, the same import with backup goes through.
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno"}), (Rows{{"Nový"}}));
    // The backup is a byte copy of the table file as it was before the import.
    EXPECT_EQ(ReadBytes((folder_ / "Záloha" / "Čtenáři.bak").string()), before);
}

TEST_F(ImportTest, AnsweringNoOrStornoLeavesTheTable)
{
    MakeDbf(kReaderFields, {"('Nový', '1.A', '', '', 'Aktivní')", "('Druhý', '1.A', '', '', 'Aktivní')"});
    AddReader("Původní");
    Start();
    // Answering No ends it: no completion message is expected, and the table stays as it was.
    ExpectQuestion(ui::IDNO);
    Import(3, source_);
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno"}), (Rows{{"Původní"}}));

    ExpectQuestion();
    dialogs_->Expect("Import databáze byl přerušen. Databáze zůstala beze změny.", kTitle);
    // The window is driven directly instead of through Import, which waits until importing ends.
    // Storno must be pressed while Importing() is still true.
    dialogs_->ExpectModal(*frmImport, std::function<void(TfrmImport&)>([&](TfrmImport& window) {
                              window.ComboBox1.SetItemIndex(3);
                              window.Edit1.SetText(source_);
                              window.Button3.Click();
                              // ASSERT inside the lambda returns only from the lambda.
                              ASSERT_TRUE(window.Importing());
                              window.Button2.Click();
                          }),
                          ui::mrCancel);
    Form1->Importdatabze1Click(nullptr);
    // After the cancel, the window is no longer importing.
    EXPECT_FALSE(frmImport->Importing());
    EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno"}), (Rows{{"Původní"}}));
    // Shown again, the window offers OK again.
    dialogs_->ExpectModal(*frmImport, std::function<void(TfrmImport&)>([](TfrmImport& window) {
                              EXPECT_TRUE(window.Button3.isVisible());
                              // Reopening resets the choice to the first item.
                              EXPECT_EQ(window.ComboBox1.ItemIndex(), 0);
                          }),
                          ui::mrCancel);
    Form1->Importdatabze1Click(nullptr);
}

TEST_F(ImportTest, EmptySourceEmptiesTheTable)
{
    // With no rows, the import still succeeds and leaves the readers table empty.
    MakeDbf(kReaderFields, {});
    AddReader("Původní");
    Start();
    ExpectQuestion();
    ExpectDone();
    Import(3, source_);
    EXPECT_EQ(CountRecords("Čtenáři.db"), 0);
}

// Files made by ogr2ogr: CP1250 named by the header's driver byte, UTF-8 and CP1250 named only by
// the .cpg file beside the table (as ogr2ogr writes it, and as "1250").
TEST_F(ImportTest, Ogr2ogrFilesWithCodePagesInTheHeaderOrInACpgFile)
{
    // The test is skipped when ogr2ogr cannot be run.
    if (RunCommand("ogr2ogr --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdal-bin is not installed";
    WriteBytes((folder_ / "src.csv").string(), "Nazev,Pocet\nŽluťoučký kůň,1\nřeřicha,2\n");
    // The .csvt file gives ogr2ogr the column types, so Nazev becomes a 40-character string and
    // Pocet an integer.
    WriteBytes((folder_ / "src.csvt").string(), "String(40),Integer(5)\n");
    Start();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LDID/200", ""}, {"UTF-8", ""}, {"CP1250", ""}, {"CP1250", "1250\r\n"}};
    int n = 0;
    for (const auto& [encoding, cpg] : cases) {
        // Each case goes into its own folder, o1 to o4, so earlier outputs are not overwritten.
        const fs::path out = folder_ / ("o" + std::to_string(++n));
        std::string output;
        ASSERT_EQ(RunCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=" + encoding + " '" + out.string() + "' '" +
                                 (folder_ / "src.csv").string() + "'",
                             &output),
                  0)
            << output;
        const std::string dbf = (out / "src.dbf").string();
        if (!cpg.empty())
            WriteBytes((out / "src.cpg").string(), cpg);
        ExpectQuestion();
        ExpectDone();
        // Item 4 imports keywords. Each import replaces the previous one, so every case expects
        // the same two rows.
        Import(4, dbf);
        // Encoding and .cpg text are streamed so that a failure names its case.
        EXPECT_EQ(TableRows("KlicovaSlova.DB", {"Nazev"}), (Rows{{"Žluťoučký kůň"}, {"řeřicha"}})) << encoding << cpg;
    }
}

// A process killed in the middle of an import leaves the table as it was.
TEST_F(ImportTest, KilledDuringTheImportLeavesTheTable)
{
    // Far more records than a few ticks import even on a fast machine, so the kill lands inside it.
    const std::string script = "import dbf, sys\nt = dbf.Table(sys.argv[1], '" + std::string(kReaderFields) +
                               "', dbf_type='db3', codepage='cp852')\nt.open(dbf.READ_WRITE)\n"
                               "for i in range(40000):\n    t.append(('Čtenář %d' % i, '1.A', '', '', 'Aktivní'))\n"
                               "t.close()\n";
    // Written here instead of through MakeDbf, which takes rows as a list, because a Python loop
    // makes the 40000 rows.
    WriteBytes((folder_ / "make.py").string(), script);
    std::string output;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + (folder_ / "make.py").string() + " '" + source_ + "'", &output), 0)
        << output;
    AddReader("Původní");
    // Killed after 1 and after 3 timer ticks, so the process dies at two different points of the
    // import.
    for (const int ticks : {1, 3}) {
        // The child has its own copy of the program's state. The parent reads only the files on
        // disk afterwards.
        const pid_t pid = fork();
        if (pid == 0) {
            Start();
            // The window is shown non-modally so that the child can call Timer1Timer itself
            // instead of running an event loop.
            frmImport->Show();
            frmImport->ComboBox1.SetItemIndex(3);
            frmImport->Edit1.SetText(source_);
            dialogs_->Expect(kQuestion, kTitle, ui::IDYES);
            frmImport->Button3.Click();
            // Each direct call runs one tick of the import.
            for (int i = 0; i < ticks; ++i)
                frmImport->Timer1Timer(nullptr);
            ::kill(::getpid(), SIGKILL);
            _exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Confirms the child died from the signal and not through _exit.
        ASSERT_TRUE(WIFSIGNALED(status));
        // The table on disk still holds only the reader added before the fork.
        EXPECT_EQ(TableRows("Čtenáři.db", {"Jmeno"}), (Rows{{"Původní"}})) << ticks;
    }
}

} // namespace
