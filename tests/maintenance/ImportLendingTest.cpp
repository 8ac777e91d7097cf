// Imports of books, readers and loans in any order leave a library the desk can lend from: a book
// is lent exactly when an open loan points at it, and the loans stay with their own readers and
// books. A process killed while the import writes leaves the old state or the new one, never a mix.

#include "ImportSupport.h"

#include "platform/data/BulkAppend.h"
#include "platform/data/Session.h"

#include <chrono>
#include <cstdio>
#include <csignal>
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

// Killed while the loans import writes the books' states (the books table's journal exists from
// its first change to the commit), at several moments: the loans and the books are both the old
// ones or both the new ones.
TEST_F(ImportLending, KilledWhileTheBooksFollowTheLoansLeavesOldOrNew)
{
    constexpr int kBooks = 4000;
    const auto anna = AddReader("Anna");
    std::vector<std::int64_t> books;
    {
        data::TTable table;
        table.TableName = "Knihy.DB";
        table.Open();
        data::TTransaction transaction;
        data::TBulkAppend append(table);
        for (int i = 0; i < kBooks; ++i) {
            append.SetText(append.FieldIndex("Kod"), "K" + std::to_string(i));
            append.SetText(append.FieldIndex("Pujceno"), i == 0 ? "True" : "False");
            append.SetText(append.FieldIndex("Vlastnosti"), i == 0 ? "Půjčená" : "");
            books.push_back(append.Append());
        }
        transaction.Commit();
    }
    AddLoan(anna, books[0], "1.9.2024"); // the old state: K0 lent
    // The new state: every book but K0 lent.
    const std::string script = "import dbf, sys\nt = dbf.Table(sys.argv[1], '" + std::string(kLoanFields) +
                               "', dbf_type='db3', codepage='cp852')\nt.open(dbf.READ_WRITE)\n"
                               "for i in range(1, " + std::to_string(kBooks) + "):\n"
                               "    t.append(('Anna', 'K%d' % i, '', dbf.Date(2024, 9, 2), None, 1))\n"
                               "t.close()\n";
    WriteBytes((folder_ / "make.py").string(), script);
    std::string output;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + (folder_ / "make.py").string() + " '" + source_ + "'", &output), 0)
        << output;
    const fs::path journal = folder_ / "Knihy.DB-journal";

    int olds = 0, news = 0;
    for (const int delayUs : {0, 200, 1000, 3000, 10000, 30000, 100000, 300000, 1000000}) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::thread([journal, delayUs] {
                for (;;) {
                    if (fs::exists(journal)) {
                        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                        ::kill(::getpid(), SIGKILL);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            }).detach();
            Start();
            frmImport->Show();
            frmImport->ComboBox1.SetItemIndex(6);
            frmImport->Edit1.SetText(source_);
            dialogs_->Expect(kQuestion, kTitle, ui::IDYES);
            ExpectDone();
            frmImport->Button3.Click();
            while (frmImport->Importing())
                frmImport->Timer1Timer(nullptr);
            // Finished before the kill came: wait for it (a kill that never comes fails the test).
            std::this_thread::sleep_for(std::chrono::seconds(3));
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << delayUs;
        // The next start finds the tables as one of the two states.
        const Rows lent = TableRows("Knihy.DB", {"Kod", "Pujceno", "Vlastnosti"});
        const std::size_t loans = Loans().size();
        int lentCount = 0;
        bool consistent = true;
        for (const auto& book : lent) {
            const bool isLent = book[1] == "True";
            lentCount += isLent ? 1 : 0;
            consistent = consistent && (book[2] == (isLent ? "Půjčená" : ""));
        }
        EXPECT_TRUE(consistent) << delayUs;
        if (loans == 1) {
            ++olds;
            EXPECT_EQ(lentCount, 1) << delayUs;
            EXPECT_EQ(lent[0][1], "True") << delayUs;
        } else {
            ++news;
            EXPECT_EQ(loans, static_cast<std::size_t>(kBooks - 1)) << delayUs;
            EXPECT_EQ(lentCount, kBooks - 1) << delayUs;
            EXPECT_EQ(lent[0][1], "False") << delayUs;
            // Back to the old state for the next trial.
            data::TTable table;
            table.TableName = "Výpůjčky.db";
            table.Open();
            table.EmptyTable();
            table.Close();
            AddLoan(anna, books[0], "1.9.2024");
            data::TTable bookTable;
            bookTable.TableName = "Knihy.DB";
            bookTable.Open();
            bookTable.RewriteTexts({"Kod", "Pujceno", "Vlastnosti"}, "", [](std::vector<std::string>& book) {
                const bool first = book[0] == "K0";
                book[1] = first ? "True" : "False";
                book[2] = first ? "Půjčená" : "";
                return true;
            });
        }
    }
    // Kills landed both before the commit and after it.
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
    RecordProperty("old", olds);
    RecordProperty("new", news);
    std::printf("killed while the books follow the loans: %d old, %d new\n", olds, news);
}

} // namespace
