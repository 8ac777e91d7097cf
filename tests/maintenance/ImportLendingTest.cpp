// Imports of books, readers and loans in any order leave a library the desk can lend from: a book
// is lent exactly when an open loan points at it, and the loans stay with their own readers and
// books. A process killed while the import writes leaves the old state or the new one, never a mix.

#include "ImportSupport.h"

#include "platform/data/BulkAppend.h"
#include "platform/data/Session.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <functional>
#include <map>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace importtest;

namespace {

const char* const kBookFields = "Kod C(20); Nazev C(100); Autor C(60); Kategorie C(30); Umisteni C(30); CenaX N(10,2); "
                                "Signatura C(20); Nakladatel C(40); RokVydani N(4,0); PocetStran N(5,0); "
                                "Ilustrator C(40); VekOd N(2,0); Anotace C(100); KlicSlova C(100); VyrazenoD C(20); "
                                "VyrazenoT C(60); Vlastnosti C(20)";
const char* const kLoanFields = "Ctenar C(60); KodKnihy C(20); Kniha C(100); Pujceno D; Vraceno D; Dnu N(5,0)";
const char* const kCannotLend = "Nelze půjčit knihu - je již půjčená, nebo není vybrán žádný čtenář!";

// A row of the books file: code, title, discard date and state.
std::string BookRow(const std::string& code, const std::string& title, const std::string& discarded = "",
                    const std::string& state = "")
{
    return "('" + code + "', '" + title + "', '', '', '', None, '', '', None, None, '', None, '', '', '" + discarded +
           "', '', '" + state + "')";
}

class ImportLending : public ImportTest {
protected:
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    void ImportFile(int item, const std::string& path)
    {
        ExpectQuestion();
        ExpectDone();
        Import(item, path);
    }

    Rows BookStates() { return TableRows("Knihy.DB", {"Kod", "Pujceno", "Vlastnosti"}); }

    // Writes the source file with python3-dbf: one record per i in [from, to), `row` a Python
    // tuple's items in terms of i.
    void MakeLargeDbf(const std::string& fields, const std::string& row, int from, int to)
    {
        const std::string script = "import dbf, sys\nt = dbf.Table(sys.argv[1], '" + fields +
                                   "', dbf_type='db3', codepage='cp852')\nt.open(dbf.READ_WRITE)\n"
                                   "for i in range(" + std::to_string(from) + ", " + std::to_string(to) + "):\n"
                                   "    t.append((" + row + "))\nt.close()\n";
        WriteBytes((folder_ / "make.py").string(), script);
        std::string output;
        ASSERT_EQ(RunCommand("/usr/bin/python3 " + (folder_ / "make.py").string() + " '" + source_ + "'", &output), 0)
            << output;
    }
};

TEST_F(ImportLending, BooksReadersThenLoansLendTheBooksAndTheDeskRefusesASecondLend)
{
    // The books file calls A1 lent, but no loan says so yet.
    MakeDbf(kBookFields, {BookRow("A1", "Babička", "", "Půjčená"), BookRow("B2", "Krysař"),
                          BookRow("C3", "Stará", "1.2.2020", "Vyřazená")},
            "cp1250", {}, File("knihy.dbf"));
    MakeDbf(kReaderFields, {"('Anna', '5.A', '', '', 'Aktivní')", "('Bedřich', '6.B', '', '', 'Aktivní')"}, "cp852", {},
            File("ctenari.dbf"));
    MakeDbf(kLoanFields,
            {"('Anna', 'A1', 'Babička', dbf.Date(2024, 9, 1), None, 14)",
             "('Bedřich', 'B2', 'Krysař', dbf.Date(2024, 8, 2), dbf.Date(2024, 8, 12), 10)"},
            "cp852", {}, File("vypujcky.dbf"));
    Start();

    ImportFile(5, File("knihy.dbf"));
    EXPECT_EQ(BookStates(), (Rows{{"A1", "False", ""}, {"B2", "False", ""}, {"C3", "False", "Vyřazená"}}));
    ImportFile(3, File("ctenari.dbf"));
    ImportFile(6, File("vypujcky.dbf"));
    EXPECT_EQ(BookStates(), (Rows{{"A1", "True", "Půjčená"}, {"B2", "False", ""}, {"C3", "False", "Vyřazená"}}));

    // At the desk the lent book is not offered, and the lend itself refuses it.
    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 2u);
    ClickTab(0);
    ChooseReader("Bedřich");
    TypeCode("A1");
    EXPECT_FALSE(Form1->BitBtn10.Enabled());
    EXPECT_EQ(Form1->cbKnihy.Text(), "");
    dialogs_->Expect(kCannotLend, "Půjčení knihy");
    Form1->BitBtn10.Click(); // as an older look-up would have left it enabled
    EXPECT_EQ(Loans().size(), loans.size());
    EXPECT_EQ(Book("A1")->Pujceno, "True");
    // The book that came back is lent as usual.
    TypeCode("B2");
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    PressLend();
    EXPECT_EQ(Loans().size(), 3u);
    EXPECT_EQ(Book("B2")->Pujceno, "True");

    // The books imported again, the other way round: the file's states give way to the loans.
    MakeDbf(kBookFields, {BookRow("A1", "Babička"), BookRow("B2", "Krysař", "", "Půjčená"), BookRow("D4", "Nová", "", "Půjčená")},
            "cp1250", {}, File("knihy2.dbf"));
    ImportFile(5, File("knihy2.dbf"));
    EXPECT_EQ(BookStates(), (Rows{{"A1", "True", "Půjčená"}, {"B2", "True", "Půjčená"}, {"D4", "False", ""}}));
    for (const apptest::LoanRow& loan : Loans())
        EXPECT_NE(BookByNumber(loan.CisloKnihy), std::nullopt) << loan.Cislo;
    ChooseReader("Anna");
    TypeCode("A1");
    EXPECT_FALSE(Form1->BitBtn10.Enabled());
    // Loans imported again without the open loan of A1: A1 is back on the shelf.
    MakeDbf(kLoanFields, {"('Bedřich', 'B2', 'Krysař', dbf.Date(2024, 9, 10), None, 5)"}, "cp852", {},
            File("vypujcky2.dbf"));
    ImportFile(6, File("vypujcky2.dbf"));
    EXPECT_EQ(BookStates(), (Rows{{"A1", "False", ""}, {"B2", "True", "Půjčená"}, {"D4", "False", ""}}));
}

// Two pupils of one name: a loan follows its reader only where the name, or failing that the
// whole record, is once in the table and once in the file; the others are left without a reader
// and counted in the end message, never moved to the other pupil.
TEST_F(ImportLending, LoansStayWithTheirOwnPupilWhenTwoShareAName)
{
    const auto anna5 = AddReader("Anna Nová", true, "5.A");
    const auto anna9 = AddReader("Anna Nová", true, "9.C");
    const auto bedrich = AddReader("Bedřich", true, "6.B");
    const auto gone = AddReader("Cecílie");
    const auto dana1 = AddReader("Dana", true, "1.A");
    const auto dana2 = AddReader("Dana", true, "1.A"); // alike in every field
    const auto a1 = AddBook("A1", "Babička", true);
    const auto b2 = AddBook("B2", "Krysař", true);
    const auto c3 = AddBook("C3", "Dub", true);
    AddLoan(anna5, a1, "1.9.2024");
    AddLoan(anna9, b2, "2.9.2024");
    AddLoan(bedrich, a1, "2.8.2024", "12.8.2024", 10);
    AddLoan(gone, b2, "3.8.2024", "13.8.2024", 10);
    AddLoan(dana1, c3, "4.9.2024");
    AddLoan(dana2, c3, "4.8.2024", "14.8.2024", 10);
    // The file has the two Annas the other way round, and Bedřich in his next class.
    MakeDbf(kReaderFields, {"('Bedřich', '7.B', 'Žák', '', 'Aktivní')", "('Anna Nová', '9.C', 'Žák', '', 'Aktivní')",
                            "('Anna Nová', '5.A', 'Žák', '', 'Aktivní')", "('Dana', '1.A', 'Žák', '', 'Aktivní')",
                            "('Dana', '1.A', 'Žák', '', 'Aktivní')"});
    Start();
    ExpectQuestion();
    dialogs_->Expect("Import databáze byl úspěšně dokončen.\n\nPočet výpůjček, které nebylo možné jednoznačně "
                     "přiřadit k importovaným čtenářům: 3. Tyto výpůjčky zůstaly bez čtenáře.",
                     kTitle);
    Import(3, source_);
    EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONWARNING);

    const Rows readers = TableRows("Čtenáři.db", {"Cislo", "Jmeno", "Trida"});
    ASSERT_EQ(readers.size(), 5u);
    const auto number = [&](std::size_t row) { return std::stoll(readers[row][0]); };
    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 6u);
    EXPECT_EQ(loans[0].CisloCtenare, number(2)); // Anna of 5.A
    EXPECT_EQ(loans[1].CisloCtenare, number(1)); // Anna of 9.C
    EXPECT_EQ(loans[2].CisloCtenare, number(0)); // Bedřich, returned
    EXPECT_EQ(loans[3].CisloCtenare, 0);         // Cecílie is not in the file
    EXPECT_EQ(loans[4].CisloCtenare, 0);         // the two Danas cannot be told apart
    EXPECT_EQ(loans[5].CisloCtenare, 0);
    for (const auto& loan : loans)
        EXPECT_GT(loan.CisloKnihy, 0);
    // At the desk the open loans show their readers, and none for Dana's.
    std::map<std::string, std::string> shown;
    for (Form1->Table3.First(); !Form1->Table3.Eof(); Form1->Table3.Next())
        shown[Form1->Table3.FieldByName("KodKnihy").AsString()] = Form1->Table3.FieldByName("Ctenar").AsString();
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"A1", "Anna Nová"}, {"B2", "Anna Nová"}, {"C3", ""}}));
    // The books keep their states: a readers import lends nothing and returns nothing.
    EXPECT_EQ(Book("C3")->Pujceno, "True");
}

// A loans file names the reader and the book only: a name two pupils share (a code two copies
// share) leaves the loan without that reader (book), counted in the end message.
TEST_F(ImportLending, ALoanOfANameTwoPupilsShareIsImportedWithoutAReader)
{
    AddReader("Anna Nová", true, "5.A");
    AddReader("Anna Nová", true, "9.C");
    const auto bedrich = AddReader("Bedřich");
    const auto a1 = AddBook("A1", "Babička");
    AddBook("B2", "Krysař");
    AddBook("B2", "Krysař, druhý výtisk");
    MakeDbf(kLoanFields,
            {"('Anna Nová', 'A1', 'Babička', dbf.Date(2024, 9, 1), None, 14)",
             "('Bedřich', 'B2', 'Krysař', dbf.Date(2024, 9, 2), None, 13)",
             "('Bedřich', 'A1', 'Babička', dbf.Date(2024, 8, 2), dbf.Date(2024, 8, 12), 10)"});
    Start();
    ExpectQuestion();
    dialogs_->Expect("Import databáze byl úspěšně dokončen.\n\nPočet výpůjček, které nebylo možné jednoznačně "
                     "přiřadit ke čtenáři nebo ke knize (jméno či kód má více záznamů): 2. Tyto výpůjčky zůstaly "
                     "bez čtenáře nebo bez knihy.",
                     kTitle);
    Import(6, source_);
    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 3u);
    EXPECT_EQ(loans[0].CisloCtenare, 0);
    EXPECT_EQ(loans[0].CisloKnihy, a1);
    EXPECT_EQ(loans[1].CisloCtenare, bedrich);
    EXPECT_EQ(loans[1].CisloKnihy, 0);
    EXPECT_EQ(loans[2].CisloCtenare, bedrich);
    EXPECT_EQ(loans[2].CisloKnihy, a1);
    // A1 is lent by its open loan; neither copy of B2 is, as the loan does not say which.
    EXPECT_EQ(BookStates(), (Rows{{"A1", "True", "Půjčená"}, {"B2", "False", ""}, {"B2", "False", ""}}));
}

// Runs the import of `item` from `source` in a forked process that is killed once `journal` (the
// journal of the table the import's last writes change, which exists from its first change to
// the commit) has appeared, after each of several delays, or at the end (after the end message); `check` looks at what the next start
// finds after each kill and answers whether that was the new state, `reset` puts the old one back.
void KillAsTheJournalAppears(ImportTest& test, int item, const std::string& source, const fs::path& journal,
                             const std::function<bool()>& check, const std::function<void()>& reset,
                             const std::function<void()>& start, ui::ScriptedDialogs& dialogs)
{
    int olds = 0, news = 0;
    for (const int delayUs : {0, 200, 1000, 3000, 10000, 30000, 100000, 200000, 300000, 500000, 1000000, -1}) {
        const pid_t pid = fork();
        if (pid == 0) {
            static std::atomic<bool> seen{false};
            std::thread([journal, delayUs] {
                for (;;) {
                    if (fs::exists(journal)) {
                        seen = true;
                        if (delayUs < 0)
                            return; // killed at the end
                        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                        ::kill(::getpid(), SIGKILL);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            }).detach();
            start();
            frmImport->Show();
            frmImport->ComboBox1.SetItemIndex(item);
            frmImport->Edit1.SetText(source);
            dialogs.Expect(kQuestion, kTitle, ui::IDYES);
            dialogs.Answer(ui::IDOK);
            frmImport->Button3.Click();
            while (frmImport->Importing())
                frmImport->Timer1Timer(nullptr);
            // Finished before the kill came: killed right after the end message. A journal never
            // seen fails the test.
            if (seen)
                ::kill(::getpid(), SIGKILL);
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << delayUs;
        if (check()) {
            ++news;
            reset();
        } else {
            ++olds;
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after a kill " << delayUs << " µs after the journal appeared";
            return;
        }
    }
    // Kills landed both before the commit and after it.
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
    test.RecordProperty("old", olds);
    test.RecordProperty("new", news);
    std::printf("killed as %s appeared: %d old, %d new\n", journal.filename().c_str(), olds, news);
}

// Killed while the loans import writes the books' states: the loans and the books are both the
// old ones or both the new ones.
TEST_F(ImportLending, KilledWhileTheBooksFollowTheLoansLeavesOldOrNew)
{
    constexpr int kBooks = 4000;
    const auto anna = AddReader("Anna");
    const auto books = apptest::AppendRows("Knihy.DB", kBooks, [](data::TBulkAppend& append, int i) {
        append.SetText(append.FieldIndex("Kod"), "K" + std::to_string(i));
        append.SetText(append.FieldIndex("Pujceno"), i == 0 ? "True" : "False");
        append.SetText(append.FieldIndex("Vlastnosti"), i == 0 ? "Půjčená" : "");
    });
    AddLoan(anna, books[0], "1.9.2024"); // the old state: K0 lent
    // The new state: every book but K0 lent.
    MakeLargeDbf(kLoanFields, "'Anna', 'K%d' % i, '', dbf.Date(2024, 9, 2), None, 1", 1, kBooks);

    const auto check = [&] {
        const Rows lent = TableRows("Knihy.DB", {"Kod", "Pujceno", "Vlastnosti"});
        const std::size_t loans = Loans().size();
        int lentCount = 0;
        for (const auto& book : lent) {
            const bool isLent = book[1] == "True";
            lentCount += isLent ? 1 : 0;
            EXPECT_EQ(book[2], isLent ? "Půjčená" : "") << book[0];
        }
        if (loans == 1) {
            EXPECT_EQ(lentCount, 1);
            EXPECT_EQ(lent[0][1], "True");
            return false;
        }
        EXPECT_EQ(loans, static_cast<std::size_t>(kBooks - 1));
        EXPECT_EQ(lentCount, kBooks - 1);
        EXPECT_EQ(lent[0][1], "False");
        return true;
    };
    const auto reset = [&] {
        data::TTable loans;
        loans.TableName = "Výpůjčky.db";
        loans.EmptyTable();
        AddLoan(anna, books[0], "1.9.2024");
        data::TTable table;
        table.TableName = "Knihy.DB";
        table.Open();
        table.RewriteTexts({"Kod", "Pujceno", "Vlastnosti"}, "", [](std::vector<std::string>& book) {
            const bool first = book[0] == "K0";
            book[1] = first ? "True" : "False";
            book[2] = first ? "Půjčená" : "";
            return true;
        });
    };
    KillAsTheJournalAppears(*this, 6, source_, folder_ / "Knihy.DB-journal", check, reset, [this] { Start(); },
                            *dialogs_);
}

// Killed while the readers import moves the loans to the new readers and leaves those of shared
// names without one: the readers and the loans are both the old ones or both the new ones.
TEST_F(ImportLending, KilledWhileTheLoansFollowTheReadersLeavesOldOrNew)
{
    constexpr int kReaders = 4000; // every tenth name twice
    const auto readers = apptest::AppendRows("Čtenáři.db", kReaders, [](data::TBulkAppend& append, int i) {
        append.SetText(append.FieldIndex("Jmeno"), "Čtenář " + std::to_string(i % 10 == 1 ? i - 1 : i));
        append.SetText(append.FieldIndex("Trida"), "1.A");
        append.SetText(append.FieldIndex("Stav"), "Aktivní");
    });
    const auto book = AddBook("A1", "Babička");
    apptest::AppendRows("Výpůjčky.db", kReaders, [&](data::TBulkAppend& append, int i) {
        append.SetInteger(append.FieldIndex("CisloCtenare"), readers[static_cast<std::size_t>(i)]);
        append.SetInteger(append.FieldIndex("CisloKnihy"), book);
        append.SetText(append.FieldIndex("VracenoB"), "True");
    });
    // The same readers again, as an export of the table gives them.
    MakeLargeDbf(kReaderFields, "'Čtenář %d' % (i - 1 if i % 10 == 1 else i), '1.A', '', '', 'Aktivní'", 0, kReaders);
    const Rows oldReaders = TableRows("Čtenáři.db", {"Cislo", "Jmeno"});
    const Rows oldLoans = TableRows("Výpůjčky.db", {"Cislo", "CisloCtenare"});

    const auto check = [&] {
        const Rows nowReaders = TableRows("Čtenáři.db", {"Cislo", "Jmeno"});
        const Rows nowLoans = TableRows("Výpůjčky.db", {"Cislo", "CisloCtenare"});
        if (nowReaders == oldReaders) {
            EXPECT_EQ(nowLoans, oldLoans);
            return false;
        }
        std::map<std::string, std::string> names;
        for (const auto& reader : nowReaders)
            names[reader[0]] = reader[1];
        EXPECT_EQ(nowReaders.size(), oldReaders.size());
        EXPECT_EQ(nowLoans.size(), oldLoans.size());
        int unmatched = 0;
        for (std::size_t i = 0; i < nowLoans.size() && i < oldLoans.size(); ++i) {
            if (nowLoans[i][1].empty()) {
                ++unmatched;
                continue;
            }
            // A loan kept its reader: the same name as before, on a reader of the new table.
            EXPECT_EQ(names[nowLoans[i][1]], oldReaders[i][1]) << i;
        }
        EXPECT_EQ(unmatched, 2 * (kReaders / 10));
        return true;
    };
    const auto reset = [&] {
        for (const char* file : {"Čtenáři.db", "Výpůjčky.db"})
            fs::copy_file(folder_ / "kill-old" / file, folder_ / file, fs::copy_options::overwrite_existing);
    };
    fs::create_directories(folder_ / "kill-old");
    for (const char* file : {"Čtenáři.db", "Výpůjčky.db"})
        fs::copy_file(folder_ / file, folder_ / "kill-old" / file);
    KillAsTheJournalAppears(*this, 3, source_, folder_ / "Výpůjčky.db-journal", check, reset, [this] { Start(); },
                            *dialogs_);
}

} // namespace
