// A table file held by another program (a second copy on a shared folder): the commands that
// write wait a few seconds with the wait cursor, then say in Czech which table is in use and that
// nothing was changed; the tables on disk are as before, and the command works once it is free.

#include "AppFixture.h"
#include "data/HeldTable.h"

#include "app/Hlavni.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QTest>

#include <chrono>

using namespace apptest;
using datatest_held::Holder;

namespace {

const std::string kKnihyInUse = datatest_held::InUseMessage("Knihy.DB");

namespace fs = std::filesystem;


class HeldTableTest : public AppTest {
protected:
    // Runs a command as the librarian does; how long it took. The wait cursor shown while the
    // engine waited is checked, and gone once the event loop runs again.
    double Run(const std::function<void()>& command, bool expectWaitCursor = true)
    {
        const auto start = std::chrono::steady_clock::now();
        command();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (expectWaitCursor) {
            EXPECT_TRUE(QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        }
        QApplication::processEvents();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return seconds;
    }
};

TEST_F(HeldTableTest, LendingWaitsThenNamesTheTableAndLendsNothing)
{
    AddReader("Novák Jan");
    AddBook("K001", "Babička");
    StartProgram();
    ClickTab(0);
    ChooseReader("Novák Jan");
    TypeCode("K001");
    {
        Holder other(folder_ / "Knihy.DB", "BEGIN EXCLUSIVE");
        ASSERT_TRUE(other.Held());
        dialogs_->Expect(kKnihyInUse, "Orbelin Pernoka");
        EXPECT_LT(Run([this] { PressLend(); }), 6.0);
        EXPECT_TRUE(Form1->TabbedNotebook1.Visible()); // the busy label is gone again
    }
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    EXPECT_TRUE(Loans().empty());
    EXPECT_EQ(Book("K001")->Pujceno, "False");

    // Free again: the same lend goes through.
    ClickTab(0);
    ChooseReader("Novák Jan");
    TypeCode("K001");
    PressLend();
    EXPECT_EQ(Loans().size(), 1u);
    EXPECT_EQ(Book("K001")->Pujceno, "True");
}

// Returning a book writes the book and its loan together: whichever of the two files is held,
// neither changes, and the same return goes through once the other program lets go.
struct HeldReturn {
    const char* name;
    const char* file;
    const char* begin;
};

void PrintTo(const HeldReturn& held, std::ostream* os)
{
    *os << held.name;
}

class HeldReturnTest : public HeldTableTest, public ::testing::WithParamInterface<HeldReturn> {};

TEST_P(HeldReturnTest, ReturnWaitsThenNamesTheTableAndChangesNothing)
{
    const std::int64_t reader = AddReader("Novák Jan");
    AddLoan(reader, AddBook("K004", "Krakatit"), DayText(-20), DayText(-10), 10); // returned: not listed
    AddLoan(reader, AddBook("K005", "Saturnin", true), DayText(-5));
    StartProgram();
    ClickTab(0);
    ui::TDBGrid& grid = Form1->DBGrid3;
    ASSERT_EQ(grid.RowCount(), 1);
    const fs::path file = folder_ / GetParam().file;
    const std::string books = FileBytes("Knihy.DB"), loans = FileBytes("Výpůjčky.db");
    // What the list shows on the screen, as painted (not read again for the asking).
    auto shown = [&grid] {
        std::vector<std::string> codes;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            codes.push_back(grid.model()->index(row, 0).data().toString().toStdString());
        return codes;
    };
    const std::vector<std::string> saturnin = {"K005"};
    {
        Holder other(file, GetParam().begin);
        ASSERT_TRUE(other.Held());
        dialogs_->Expect(datatest_held::InUseMessage(file), "Orbelin Pernoka");
        EXPECT_LT(Run([] { QTest::mouseClick(&Form1->Button2, Qt::LeftButton); }), 6.0);
        EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
        EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
        EXPECT_EQ(Form1->Table3.State(), data::TDataSetState::dsBrowse);
        EXPECT_TRUE(FileBytes("Knihy.DB") == books) << "the table file changed";
        EXPECT_TRUE(FileBytes("Výpůjčky.db") == loans) << "the table file changed";
        // The loan is still listed, also when the list could not be read again.
        EXPECT_EQ(shown(), saturnin);
    }
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    ASSERT_EQ(Loans().size(), 2u);
    EXPECT_EQ(Loans()[1].VracenoB, "False");
    EXPECT_EQ(Loans()[1].Vraceno, "");
    EXPECT_EQ(Book("K005")->Pujceno, "True");
    EXPECT_EQ(Book("K005")->Vlastnosti, "Půjčená");
    EXPECT_EQ(Form1->Table3.Filter(), "VracenoB='False'");
    EXPECT_TRUE(Form1->Table3.Filtered());

    // Free again: the librarian clicks the loan in the list (the press reads the list again where
    // it could not be read), it is the open loan alone, and the same return goes through.
    EXPECT_EQ(shown(), saturnin);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 0)).center());
    EXPECT_EQ(shown(), saturnin);
    EXPECT_EQ(grid.CurrentRow(), 0);
    EXPECT_EQ(Form1->Table3.FieldByName("Pujceno").AsString(), DayText(-5));
    QTest::mouseClick(&Form1->Button2, Qt::LeftButton);
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(Loans().at(1).VracenoB, "True");
    EXPECT_EQ(Loans().at(1).Vraceno, "15.9.2024");
    EXPECT_EQ(Loans().at(0).Vraceno, DayText(-10)); // the other loan untouched
    EXPECT_EQ(Book("K005")->Pujceno, "False");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(grid.RowCount(), 0);
}

// Free again, the librarian presses "Vrátit vybranou knihu" at once: the loan returned is the
// one the list highlights. Where the list could not be read under its filter no loan is chosen:
// the list is read, the librarian is asked to pick the loan, and nothing is returned until then.
TEST_P(HeldReturnTest, ReturnPressedAgainOnceFreeReturnsTheHighlightedLoanOnly)
{
    const std::int64_t reader = AddReader("Novák Jan");
    AddLoan(reader, AddBook("K004", "Krakatit", true), DayText(-8));
    AddLoan(reader, AddBook("K005", "Saturnin", true), DayText(-5));
    StartProgram();
    ClickTab(0);
    ui::TDBGrid& grid = Form1->DBGrid3;
    ASSERT_EQ(grid.RowCount(), 2);
    auto clickRow = [&grid](int row) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, 0)).center());
    };
    auto highlighted = [&grid] {
        return grid.model()->index(grid.CurrentRow(), 0).data().toString().toStdString();
    };
    clickRow(1);
    const fs::path file = folder_ / GetParam().file;
    {
        Holder other(file, GetParam().begin);
        ASSERT_TRUE(other.Held());
        dialogs_->Expect(datatest_held::InUseMessage(file), "Orbelin Pernoka");
        QTest::mouseClick(&Form1->Button2, Qt::LeftButton);
    }
    const bool unread = Form1->Table3.Unread();
    if (unread) {
        dialogs_->Expect("Seznam výpůjček bylo nutné načíst znovu. Vyberte v něm výpůjčku, kterou chcete vrátit, a "
                         "zkuste to znovu.",
                         "Nelze vrátit knihu");
        QTest::mouseClick(&Form1->Button2, Qt::LeftButton);
        EXPECT_EQ(CountRecords("Výpůjčky.db", "VracenoB='True'"), 0) << "a loan nobody chose was returned";
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_TRUE(grid.hasFocus());
        clickRow(1);
    }
    const std::string code = highlighted();
    ASSERT_TRUE(code == "K004" || code == "K005") << code;
    const std::string other = code == "K004" ? "K005" : "K004";
    QTest::mouseClick(&Form1->Button2, Qt::LeftButton);
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    EXPECT_EQ(dialogs_->Messages().size(), unread ? 2u : 1u);
    EXPECT_EQ(CountRecords("Výpůjčky.db", "VracenoB='True'"), 1);
    EXPECT_EQ(Book(code)->Pujceno, "False");
    EXPECT_EQ(Book(other)->Pujceno, "True");
    EXPECT_EQ(grid.RowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(EitherFile, HeldReturnTest,
                         ::testing::Values(HeldReturn{"BooksWriteLocked", "Knihy.DB", "BEGIN IMMEDIATE"},
                                           HeldReturn{"BooksUnreadable", "Knihy.DB", "BEGIN EXCLUSIVE"},
                                           HeldReturn{"LoansWriteLocked", "Výpůjčky.db", "BEGIN IMMEDIATE"},
                                           HeldReturn{"LoansUnreadable", "Výpůjčky.db", "BEGIN EXCLUSIVE"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(HeldTableTest, EmptyingEveryTableGivesUpWithinSecondsAndEmptiesNone)
{
    AddReader("Novák Jan");
    AddBook("K001", "Babička");
    AddName("Číselníky02.db", "5.A");
    StartProgram();
    Holder other(folder_ / "Knihy.DB", "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.Held());
    dialogs_->Expect("Vyprázdněním databází budou ztracena všechna data z nynějších databází.\nChcete přesto "
                     "vyprázdnit databáze?",
                     "Vyprázdnění databází", ui::IDYES);
    dialogs_->Expect(kKnihyInUse, "Orbelin Pernoka");
    EXPECT_LT(Run([this] { AsUser([] { Form1->Vyprzdnitvechnydatabze1.Click(); }); }), 6.0);
    other.Release();
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    EXPECT_EQ(CountRecords("Čtenáři.db"), 1);
    EXPECT_EQ(CountRecords("Knihy.DB"), 1);
    EXPECT_EQ(CountRecords("Číselníky02.db"), 1);
}

TEST_F(HeldTableTest, RollOverOfAHeldReadersTableChangesNoClass)
{
    AddReader("Novák Jan", true, "5.A");
    AddReader("Svoboda Petr", true, "8.B");
    StartProgram();
    Holder other(folder_ / "Čtenáři.db", "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.Held());
    dialogs_->Expect("Přejete si automaticky deaktivovat všechny čtenáře, kteří nyní chodí do 9.třídy?",
                     "Vyřazení čtenářů", ui::IDNO);
    dialogs_->Expect(datatest_held::InUseMessage("Čtenáři.db"), "Orbelin Pernoka");
    EXPECT_LT(Run([] { QTest::mouseClick(&Form1->BitBtn30, Qt::LeftButton); }, false), 6.0);
    other.Release();
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    EXPECT_EQ(CountRecords("Čtenáři.db", "Trida='6.A'"), 0);
    EXPECT_EQ(CountRecords("Čtenáři.db", "Trida='5.A'"), 1);
    EXPECT_EQ(CountRecords("Čtenáři.db", "Trida='8.B'"), 1);
}

} // namespace
