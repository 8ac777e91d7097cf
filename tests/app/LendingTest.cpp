// The road of one loan at the lending desk, driven as a librarian drives it, and every refusal.

#include "AppFixture.h"

#include "app/Hlavni.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace apptest;

namespace {

// The one warning used for every refusal below, whether the book or the reader is at fault.
const char* const kCannotLend = "Nelze půjčit knihu - je již půjčená, nebo není vybrán žádný čtenář!";

class LendingTest : public AppTest {
protected:
    // Seeds two active readers and an inactive one, and four books: two lendable (K001, K004), one
    // lent (K002) and one discarded (K003, given a discard date).
    void SetUp() override
    {
        AppTest::SetUp();
        novak_ = AddReader("Novák Jan", true, "5.A", "alergie", "Žák");
        AddReader("Dvořák Petr", false, "6.B");
        AddReader("Čapek Karel", true, "7.C", "", "Učitel");
        babicka_ = AddBook("K001", "Babička");
        AddBook("K002", "Krakatit", true);
        AddBook("K003", "Válka s mloky", false, "1.1.2020");
        AddBook("K004", "R.U.R.");
    }
    // The lending desk is page 0 of the notebook.
    void OpenDesk()
    {
        StartProgram();
        ClickTab(0);
    }
    // K001 is the lendable code most refusals use, so it must stay not lent and no loan may exist.
    void ExpectNothingWritten()
    {
        EXPECT_TRUE(Loans().empty());
        EXPECT_EQ(Book("K001")->Pujceno, "False");
    }
    // Record numbers from AddReader and AddBook, compared with the loans' reader and book columns.
    std::int64_t novak_ = 0, babicka_ = 0;
};

TEST_F(LendingTest, DeskListsActiveReadersAndLendableTitlesOnly)
{
    OpenDesk();
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 0);
    // Only the active readers, in name order rather than the order they were added.
    EXPECT_EQ(Form1->ComboBox1.Items(), (std::vector<std::string>{"Čapek Karel", "Novák Jan"}));
    // ComboBox2 runs parallel to the name list, one entry for each active reader.
    EXPECT_EQ(Form1->ComboBox2.Count(), 2);
    EXPECT_EQ(Form1->ComboBox1.ItemIndex(), 0);
    // The first reader in name order is chosen, so the labels show that reader's class and kind.
    EXPECT_EQ(Form1->Label4.Caption(), "7.C");
    EXPECT_EQ(Form1->Label7.Caption(), "Učitel");
    EXPECT_EQ(Form1->cbKnihy.Items(), (std::vector<std::string>{"Babička", "R.U.R."}));
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    EXPECT_TRUE(Form1->ComboBox1.Focused());
}

// A refresh keeps lists that still hold what it would read, and fills again those that changed
// behind it: the tables written, or the boxes' items changed by other code.
TEST_F(LendingTest, DeskListsAreReadAgainOnlyWhenSomethingChanged)
{
    OpenDesk();
    const auto names = Form1->ComboBox1.Items();
    const auto classes = Form1->ComboBox3.Items();
    const auto titles = Form1->cbKnihy.Items();
    // Other code changes the boxes behind the desk: a class removed, a foreign title added and
    // typed in.
    Form1->ComboBox3.DeleteItem(0);
    Form1->cbKnihy.AddItem("Cizí kniha");
    Form1->cbKnihy.SetText("Cizí kniha");
    ClickTab(3);
    ClickTab(0);
    EXPECT_EQ(Form1->ComboBox1.Items(), names);
    EXPECT_EQ(Form1->ComboBox3.Items(), classes);
    // The refresh read the lists again because their items no longer matched the tables.
    EXPECT_EQ(Form1->cbKnihy.Items(), titles);
    EXPECT_EQ(Form1->cbKnihy.Text(), "");
    EXPECT_EQ(Form1->Label4.Caption(), "7.C");

    // Nothing changed: the same lists, the first reader chosen again, no title chosen.
    Form1->ComboBox1.SetItemIndex(1);
    Form1->cbKnihy.SetItemIndex(1);
    ClickTab(3);
    ClickTab(0);
    EXPECT_EQ(Form1->ComboBox1.ItemIndex(), 0);
    EXPECT_EQ(Form1->ComboBox3.Text(), "7.C");
    EXPECT_EQ(Form1->cbKnihy.ItemIndex(), -1);
    EXPECT_EQ(Form1->cbKnihy.Text(), "");
    EXPECT_EQ(Form1->Query2.RecNo(), 3); // left on its last reader, as a walk through it leaves it
    EXPECT_TRUE(Form1->Query2.Eof());

    // A reader made inactive and a book discarded elsewhere leave the lists.
    Form1->Table1.SetFilter("Cislo='" + std::to_string(novak_) + "'");
    Form1->Table1.SetFiltered(true);
    Form1->Table1.Edit();
    Form1->Table1.FieldByName("Aktivni").SetAsString("False");
    Form1->Table1.Post();
    Form1->Table2.SetFilter("Cislo='" + std::to_string(babicka_) + "'");
    Form1->Table2.SetFiltered(true);
    Form1->Table2.Edit();
    // A discard date takes the book out of the lendable titles.
    Form1->Table2.FieldByName("VyrazenoDatum").SetAsString("1.9.2024");
    Form1->Table2.Post();
    ClickTab(3);
    ClickTab(0);
    EXPECT_EQ(Form1->ComboBox1.Items(), (std::vector<std::string>{"Čapek Karel"}));
    // ComboBox4 shrinks with the reader list, to one entry.
    EXPECT_EQ(Form1->ComboBox4.Count(), 1);
    EXPECT_EQ(Form1->cbKnihy.Items(), (std::vector<std::string>{"R.U.R."}));
}

TEST_F(LendingTest, LendShowsTheLoanAndMarksTheBook)
{
    OpenDesk();
    ChooseReader("Novák Jan");
    EXPECT_EQ(Form1->Label4.Caption(), "5.A");
    EXPECT_EQ(Form1->Label5.Caption(), "alergie");
    TypeCode("K001");
    EXPECT_EQ(Form1->cbKnihy.Text(), "Babička");
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    PressLend();

    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_EQ(loans[0].CisloCtenare, novak_);
    EXPECT_EQ(loans[0].CisloKnihy, babicka_);
    // The loan gets the desk's current day as lending date, an empty return date and VracenoB
    // False.
    EXPECT_EQ(loans[0].Pujceno, "15.9.2024");
    EXPECT_EQ(loans[0].Vraceno, "");
    EXPECT_EQ(loans[0].VracenoB, "False");
    EXPECT_EQ(loans[0].Dnu, 0);
    // Dnu is written as 0, not left null.
    EXPECT_FALSE(loans[0].DnuNull);
    EXPECT_EQ(Book("K001")->Pujceno, "True");
    EXPECT_EQ(Book("K001")->Vlastnosti, "Půjčená");

    ASSERT_EQ(Form1->DBGrid3.RowCount(), 1);
    EXPECT_EQ(Form1->DBGrid3.VisibleTitles(),
              (std::vector<std::string>{"Kód knihy", "Název knihy", "Půjčeno", "Vráceno", "Dnů"}));
    EXPECT_EQ(Form1->DBGrid3.CellText(0, 0), "K001");
    EXPECT_EQ(Form1->DBGrid3.CellText(0, 1), "Babička");
    EXPECT_EQ(Form1->DBGrid3.CellText(0, 2), "15.9.2024");
    // The lent title leaves the list; only K004's title remains.
    EXPECT_EQ(Form1->cbKnihy.Items(), (std::vector<std::string>{"R.U.R."}));
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    // The code box is emptied and focused, ready for the next code.
    EXPECT_TRUE(Form1->Edit1.Focused());
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(LendingTest, PickingATitleFillsInItsCode)
{
    OpenDesk();
    Form1->cbKnihy.setCurrentIndex(1);
    // Setting the index alone runs no handler; activated is emitted as a real pick from the list
    // does.
    emit Form1->cbKnihy.activated(1);
    EXPECT_EQ(Form1->Edit1.Text(), "K004");
    EXPECT_TRUE(Form1->BitBtn10.Enabled());
}

TEST_F(LendingTest, ChangingTheReaderClearsTheCode)
{
    OpenDesk();
    TypeCode("K001");
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    ChooseReader("Novák Jan");
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_FALSE(Form1->BitBtn10.Enabled());
}

TEST_F(LendingTest, UnknownOrLentCodeDisablesLending)
{
    OpenDesk();
    // A lent code, a discarded code and an unknown one: each turns lending off and shows no title.
    for (const char* code : {"K002", "K003", "NIC"}) {
        TypeCode(code);
        EXPECT_FALSE(Form1->BitBtn10.Enabled()) << code;
        EXPECT_EQ(Form1->cbKnihy.Text(), "") << code;
    }
}

// Each refusal shows the lend message and writes nothing, whatever enabled the button before.
struct Refusal {
    const char* name;
    const char* code;
    bool noReader;
};

class LendRefusalTest : public LendingTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LendRefusalTest, RefusesAndWritesNothing)
{
    OpenDesk();
    ChooseReader("Novák Jan");
    // SetText bypasses the typing path, and the click below is made in code, so the refusal has to
    // come from the lend handler, not from a disabled button.
    Form1->Edit1.SetText(GetParam().code);
    if (GetParam().noReader) {
        // A typed name that matches no reader selects nobody, whatever the box shows.
        Form1->ComboBox1.SetText("Někdo Neznámý");
        ASSERT_EQ(Form1->ComboBox1.ItemIndex(), -1);
    }
    dialogs_->Expect(kCannotLend, "Půjčení knihy");
    AsUser([] { Form1->BitBtn10.Click(); });
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONWARNING);
    // A warning with no owner window.
    EXPECT_EQ(dialogs_->Messages()[0].Owner, "");
    EXPECT_TRUE(Loans().empty());
    // None of the three books changed its lent flag.
    EXPECT_EQ(Book("K002")->Pujceno, "True");
    EXPECT_EQ(Book("K001")->Pujceno, "False");
    EXPECT_EQ(Book("K003")->Pujceno, "False");
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    // After the refusal the loans table keeps its open-loans filter and the books table is left
    // unfiltered.
    EXPECT_EQ(Form1->Table3.Filter(), "VracenoB='False'");
    EXPECT_FALSE(Form1->Table2.Filtered());
}

INSTANTIATE_TEST_SUITE_P(Cases, LendRefusalTest,
                         ::testing::Values(Refusal{"LentBook", "K002", false}, Refusal{"DiscardedBook", "K003", false},
                                           Refusal{"UnknownCode", "XYZ", false}, Refusal{"NoReader", "K001", true},
                                           Refusal{"QuoteInCode", "K'1", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LendingTest, EmptyReaderListRefusesTheLend)
{
    StartProgram();
    // Everyone made inactive behind the desk's back: the refilled list is empty.
    data::TTable& readers = Form1->Table1;
    // Without the filter First and Next walk every reader, and setting Aktivni to False drops no
    // record from the walk.
    readers.SetFiltered(false);
    for (readers.First(); !readers.Eof(); readers.Next()) {
        readers.Edit();
        readers.FieldByName("Aktivni").SetAsString("False");
        readers.Post();
    }
    ClickTab(0);
    ASSERT_EQ(Form1->ComboBox1.Count(), 0);
    // With an empty list no reader index is remembered.
    EXPECT_EQ(Form1->LastReaderIndex, -1);
    Form1->Edit1.SetText("K001");
    dialogs_->Expect(kCannotLend, "Půjčení knihy");
    AsUser([] { Form1->BitBtn10.Click(); });
    ExpectNothingWritten();
}

TEST_F(LendingTest, FailedLendWritesNothingAndRestoresTheDesk)
{
    OpenDesk();
    ChooseReader("Novák Jan");
    TypeCode("K001");
    // A current date the loans table cannot take makes the loan fail after the book was edited.
    Form1->Edit2.SetText("nesmysl");
    // Answers the next dialog with OK without fixing its text.
    dialogs_->Answer(ui::IDOK);
    AsUser([] { Form1->BitBtn10.Click(); });
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Caption, "Orbelin Pernoka");
    // An error icon, unlike the refusals' warning.
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONERROR);
    // The book was edited before the loan failed, yet K001 is still not lent: that edit is undone
    // too.
    ExpectNothingWritten();
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    EXPECT_FALSE(Form1->Table2.Filtered());
    EXPECT_EQ(Form1->Table3.Filter(), "VracenoB='False'");
    EXPECT_TRUE(Form1->Table3.Filtered());
    EXPECT_TRUE(Form1->Edit1.Focused());
    // The books table is back in browse, with no edit left pending.
    EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
}

TEST_F(LendingTest, ReturnByDoubleClickClosesTheLoan)
{
    // An open loan lent five days ago.
    const std::int64_t loan = AddLoan(novak_, AddBook("K005", "Saturnin", true), DayText(-5));
    OpenDesk();
    ASSERT_EQ(Form1->DBGrid3.RowCount(), 1);
    // The days column already counts five while the loan is open.
    EXPECT_EQ(Form1->DBGrid3.CellText(0, 4), "5");
    DoubleClickLoan(0);

    const auto loans = Loans();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_EQ(loans[0].Cislo, loan);
    EXPECT_EQ(loans[0].Vraceno, "15.9.2024");
    EXPECT_EQ(loans[0].VracenoB, "True");
    // The return stores the same five days.
    EXPECT_EQ(loans[0].Dnu, 5);
    EXPECT_EQ(Book("K005")->Pujceno, "False");
    EXPECT_EQ(Book("K005")->Vlastnosti, "");
    EXPECT_EQ(Form1->DBGrid3.RowCount(), 0);
    // The returned title comes back to the lendable titles, at the end of the list.
    EXPECT_EQ(Form1->cbKnihy.Items().back(), "Saturnin");
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(LendingTest, ReturnOnTheLendingDayIsAllowedBeforeItIsNot)
{
    // One loan lent today and one dated two days ahead.
    AddLoan(novak_, AddBook("K005", "Saturnin", true), DayText(0));
    AddLoan(novak_, AddBook("K006", "Hordubal", true), DayText(+2));
    OpenDesk();
    ASSERT_EQ(Form1->DBGrid3.RowCount(), 2);
    Form1->DBGrid3.ClickCell(1, 0);
    dialogs_->Expect("Nelze vrátit knihu - datum půjčení je větší než aktuální datum!", "Nelze vrátit knihu");
    // A lending date after the current date is refused with a warning; the book stays lent.
    DoubleClickLoan(1);
    EXPECT_EQ(dialogs_->Messages().at(0).Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(Book("K006")->Pujceno, "True");

    Form1->DBGrid3.ClickCell(0, 0);
    // A lending date equal to the current date may be returned.
    DoubleClickLoan(0);
    EXPECT_EQ(Book("K005")->Pujceno, "False");
    EXPECT_EQ(Form1->DBGrid3.RowCount(), 1);
}

TEST_F(LendingTest, ReturningALoanWhoseBookIsGoneMakesNoBook)
{
    const std::int64_t book = AddBook("K005", "Saturnin", true);
    AddLoan(novak_, book, DayText(-1));
    OpenDesk();
    // The book is deleted while its loan is open.
    Form1->Table2.SetFilter("Kod='K005'");
    Form1->Table2.SetFiltered(true);
    Form1->Table2.Delete();
    Form1->Table2.SetFiltered(false);
    const int books = CountRecords("Knihy.DB");
    const auto titles = Form1->cbKnihy.Items();

    DoubleClickLoan(0);
    EXPECT_EQ(Loans().at(0).VracenoB, "True");
    // Returning the loan closes it but does not recreate the deleted book.
    EXPECT_EQ(CountRecords("Knihy.DB"), books);
    EXPECT_EQ(Form1->cbKnihy.Items(), titles);
}

TEST_F(LendingTest, UndoOnTheOverviewFilterReopensTheLoan)
{
    const std::int64_t book = AddBook("K005", "Saturnin");
    // A loan already returned, kept for three days.
    AddLoan(novak_, book, DayText(-4), DayText(-1), 3);
    OpenDesk();
    // The overview page shows returned loans through the shared loans dataset.
    Form1->Table3.SetFilter("VracenoB='True'");
    ASSERT_EQ(Form1->DBGrid3.RowCount(), 1);
    DoubleClickLoan(0);
    EXPECT_EQ(Loans().at(0).VracenoB, "False");
    EXPECT_EQ(Loans().at(0).Vraceno, "");
    EXPECT_EQ(Book("K005")->Pujceno, "True");
    EXPECT_EQ(Book("K005")->Vlastnosti, "Půjčená");
}

class UndoRefusalTest : public LendingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UndoRefusalTest, RefusedWhenTheBookMovedOn)
{
    const std::string situation = GetParam();
    // The book is lent only in "lent" and gets a discard date only in "discarded".
    const std::int64_t book = AddBook("K005", "Saturnin", situation == "lent", situation == "discarded" ? "2.9.2024" : "");
    AddLoan(novak_, book, DayText(-10), DayText(-8), 2);
    // In "lent" a second, open loan of the same book follows the returned one.
    if (situation == "lent")
        AddLoan(novak_, book, DayText(-3));
    OpenDesk();
    if (situation == "gone") {
        Form1->Table2.SetFilter("Kod='K005'");
        Form1->Table2.SetFiltered(true);
        // In "gone" the book is deleted after the program has started.
        Form1->Table2.Delete();
        Form1->Table2.SetFiltered(false);
    }
    Form1->Table3.SetFilter("VracenoB='True'");
    ASSERT_EQ(Form1->DBGrid3.RowCount(), 1);
    // The expected warning text, picked by situation.
    const char* text = situation == "lent"        ? "Vrácení nelze zrušit - kniha je mezitím znovu půjčená."
                       : situation == "discarded" ? "Vrácení nelze zrušit - kniha je mezitím vyřazená."
                                                  : "Vrácení nelze zrušit - kniha již v databázi není.";
    dialogs_->Expect(text, "Zrušení vrácení knihy");
    DoubleClickLoan(0);
    EXPECT_EQ(dialogs_->Messages().at(0).Icon(), ui::MB_ICONWARNING);
    int returned = 0;
    for (const LoanRow& loan : Loans())
        returned += loan.VracenoB == "True";
    // Exactly one returned loan is left: the undo changed nothing.
    EXPECT_EQ(returned, 1);
    // In "gone" there is no book row to check.
    if (situation != "gone") {
        EXPECT_EQ(Book("K005")->Pujceno, situation == "lent" ? "True" : "False");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoRefusalTest, ::testing::Values("lent", "discarded", "gone"));

TEST_F(LendingTest, DoubleClickOnAnEmptyGridOnlyClearsTheBoxes)
{
    OpenDesk();
    Form1->Edit1.SetText("K001");
    // The grid is empty, so the double-click finds no loan.
    DoubleClickLoan(0);
    // The handler is also called directly with a null sender; it must cope with that as well.
    Form1->DBGrid3DblClick(nullptr);
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_EQ(Form1->cbKnihy.Text(), "");
    EXPECT_TRUE(Loans().empty());
    EXPECT_TRUE(dialogs_->Messages().empty());
}

// Typing into the reader box, key by key, as a librarian finds a pupil.
class ReaderTypingTest : public LendingTest {
public:
    void TypeReader(const QString& text)
    {
        // Selecting all first makes the typed text replace the box's whole content, as a fresh
        // search does.
        Form1->ComboBox1.SetFocus();
        Form1->ComboBox1.lineEdit()->selectAll();
        TypeKeys(QApplication::focusWidget(), text);
    }
    std::vector<std::string> Shown()
    {
        // The five values the desk shows for a reader: name, class, note and kind labels, and the
        // reader-number box.
        return {Form1->ComboBox1.Text(), Form1->Label4.Caption(), Form1->Label5.Caption(), Form1->Label7.Caption(),
                Form1->ComboBox2.Text()};
    }
};

TEST_F(ReaderTypingTest, TheStartOfANameChoosesTheReaderAsTheListDoes)
{
    OpenDesk();
    TypeCode("K001");
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    TypeReader(QStringLiteral("nov"));
    // Lower-case "nov" chooses the second reader in name order, as picking from the list would.
    EXPECT_EQ(Form1->ComboBox1.ItemIndex(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Novák Jan", "5.A", "alergie", "Žák", std::to_string(novak_)}));
    // The completed part is selected, so typing on replaces it.
    EXPECT_EQ(Form1->ComboBox1.SelStart(), 3);
    EXPECT_EQ(Form1->ComboBox1.SelLength(), 6);
    // Changing the reader clears the code, as choosing from the list does.
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_FALSE(Form1->BitBtn10.Enabled());
    // The typed choice is remembered as index 1, as a pick from the list would be.
    EXPECT_EQ(Form1->LastReaderIndex, 1);

    TypeCode("K001");
    PressLend();
    ASSERT_EQ(Loans().size(), 1u);
    EXPECT_EQ(Loans()[0].CisloCtenare, novak_);
}

TEST_F(ReaderTypingTest, CzechLettersMatchIgnoringCaseButNotAccents)
{
    OpenDesk();
    // Upper-case "ČAP" matches with Czech case folding.
    TypeReader(QStringLiteral("ČAP"));
    EXPECT_EQ(Form1->ComboBox1.Text(), "Čapek Karel");
    EXPECT_EQ(Form1->Label7.Caption(), "Učitel");
    TypeReader(QStringLiteral("Cap"));
    // "Cap" without the caron matches nobody; the box keeps the typed text.
    EXPECT_EQ(Form1->ComboBox1.ItemIndex(), -1);
    EXPECT_EQ(Form1->ComboBox1.Text(), "Cap");
}

// A text that is not a reader's name leaves nobody chosen, and the lend is refused before
// anything is written, whatever reader was chosen before.
TEST_F(ReaderTypingTest, TextNamingNobodyChoosesNobodyAndTheLendIsRefused)
{
    // A case: its name, the keys it types, and the text the box must then hold.
    struct Case {
        const char* name;
        std::function<void(ReaderTypingTest&)> type;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"unknown name", [](ReaderTypingTest& t) { t.TypeReader(QStringLiteral("Xaver")); }, "Xaver"},
        {"name typed past its end",
         [](ReaderTypingTest& t) {
             t.TypeReader(QStringLiteral("Novák Jan"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
             // One letter past a whole name leaves text that names no reader.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
         },
         "Novák Jana"},
        {"completion deleted",
         [](ReaderTypingTest& t) {
             t.TypeReader(QStringLiteral("Nov"));
             // Backspace deletes only the selected completion, leaving the prefix "Nov", which
             // chooses nobody once no completion is shown.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
         },
         "Nov"},
    };
    OpenDesk();
    for (const Case& c : cases) {
        // Each case starts from a reader chosen in the list, so the typing must undo a real
        // choice.
        ChooseReader("Novák Jan");
        c.type(*this);
        EXPECT_EQ(Form1->ComboBox1.Text(), c.text) << c.name;
        EXPECT_EQ(Form1->ComboBox1.ItemIndex(), -1) << c.name;
        EXPECT_EQ(Shown(), (std::vector<std::string>{c.text, "", "", "", ""})) << c.name;
        // The key release runs the reader box's key-up handling, which must not choose the earlier
        // reader again.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_A);
        EXPECT_EQ(Form1->ComboBox1.ItemIndex(), -1) << c.name << ": no snap back to an earlier reader";

        TypeCode("K001");
        // TypeCode enables the button, so the refusal has to come from the lend itself.
        ASSERT_TRUE(Form1->BitBtn10.Enabled()) << c.name;
        dialogs_->Expect(kCannotLend, "Půjčení knihy");
        PressLend();
        ExpectNothingWritten();
    }
}

TEST_F(ReaderTypingTest, DeletingBackToAWholeNameChoosesItAgain)
{
    OpenDesk();
    TypeReader(QStringLiteral("Novák Janx"));
    ASSERT_EQ(Form1->ComboBox1.ItemIndex(), -1);
    // Deleting the stray "x" gives a whole name again, and it is chosen at index 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(Form1->ComboBox1.ItemIndex(), 1);
    EXPECT_EQ(Form1->Label4.Caption(), "5.A");
}

TEST_F(LendingTest, TypingATitleFillsInItsCode)
{
    OpenDesk();
    Form1->cbKnihy.SetFocus();
    // Lower-case "r.u" completes to K004's title and fills in that code.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("r.u"));
    EXPECT_EQ(Form1->cbKnihy.Text(), "R.U.R.");
    EXPECT_EQ(Form1->Edit1.Text(), "K004");
    EXPECT_TRUE(Form1->BitBtn10.Enabled());
}

// The title box keeps what is typed over a completion: the title of a lent book fills in its code
// and the lend refuses it, writing nothing; a title no book has stays as typed, with no code.
TEST_F(LendingTest, TitleBoxKeepsWhatIsTypedOverACompletion)
{
    // Two titles share the prefix "Proch"; the one starting with it that is offered for completion
    // is the lendable one, since K006 is lent.
    const std::int64_t park = AddBook("K005", "Procházka parkem");
    AddBook("K006", "Procházka knihovnou", true);
    AddBook("K007", "Žirafa");
    OpenDesk();
    ChooseReader("Novák Jan");
    Form1->cbKnihy.SetFocus();
    TypeKeys(QApplication::focusWidget(), QStringLiteral("Proch"));
    ASSERT_EQ(Form1->cbKnihy.Text(), "Procházka parkem") << "completed to the lendable title";
    EXPECT_EQ(Form1->Edit1.Text(), "K005");
    // Typed over the selected completion, the text becomes the lent book's full title; the box
    // keeps it and fills in K006.
    TypeKeys(QApplication::focusWidget(), QStringLiteral("ázka knihovnou"));
    EXPECT_EQ(Form1->cbKnihy.Text(), "Procházka knihovnou");
    EXPECT_EQ(Form1->Edit1.Text(), "K006");
    dialogs_->Expect(kCannotLend, "Půjčení knihy");
    PressLend();
    EXPECT_TRUE(dialogs_->Messages().size() == 1u);
    EXPECT_TRUE(Loans().empty());
    EXPECT_EQ(Book("K006")->Pujceno, "True");
    // Checked by record number, since this book was never lent.
    EXPECT_EQ(BookByNumber(park)->Pujceno, "False");

    Form1->cbKnihy.SetFocus();
    TypeKeys(QApplication::focusWidget(), QStringLiteral("Žira"));
    ASSERT_EQ(Form1->cbKnihy.Text(), "Žirafa");
    // "q" replaces the selected completion, leaving a text that no title has.
    TypeKeys(QApplication::focusWidget(), QStringLiteral("q"));
    EXPECT_EQ(Form1->cbKnihy.Text(), "Žiraq");
    EXPECT_EQ(Form1->cbKnihy.ItemIndex(), -1);
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_FALSE(Form1->BitBtn10.Enabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // Backspace gives back "Žira" without completing it again.
    EXPECT_EQ(Form1->cbKnihy.Text(), "Žira");
    // Typing a code still shows the code's title.
    Form1->Edit1.SetFocus();
    TypeKeys(QApplication::focusWidget(), QStringLiteral("K007"));
    EXPECT_EQ(Form1->cbKnihy.Text(), "Žirafa");
    EXPECT_TRUE(Form1->BitBtn10.Enabled());
}

TEST_F(LendingTest, RefilledListKeepsTheRememberedReaderWithinIt)
{
    OpenDesk();
    ChooseReader("Novák Jan");
    ui::Word key = 'N';
    // Calls the reader box's key-up handler directly, which records the chosen index.
    Form1->ComboBox1KeyUp(nullptr, key, 0);
    EXPECT_EQ(Form1->LastReaderIndex, 1);

    // A refill with fewer readers must not leave a remembered index past the end.
    Form1->Table1.SetFiltered(false);
    // Deactivates the last reader in the unfiltered table, leaving one active reader.
    Form1->Table1.Last();
    Form1->Table1.Edit();
    Form1->Table1.FieldByName("Aktivni").SetAsString("False");
    Form1->Table1.Post();
    ClickTab(2);
    ClickTab(0);
    ASSERT_EQ(Form1->ComboBox1.Count(), 1);
    // A remembered index of 1 would be past the one-entry list, so it becomes 0.
    EXPECT_EQ(Form1->LastReaderIndex, 0);
}

// Emptying tables while the program runs, with the desk in front or behind another page.
class EmptiedDeskTest : public ReaderTypingTest {
protected:
    void EmptyAll()
    {
        EmptyAllTables();
        // All three main tables must really be empty before the desk is checked.
        ASSERT_EQ(CountRecords("Čtenáři.db") + CountRecords("Knihy.DB") + CountRecords("Výpůjčky.db"), 0);
    }
    // A book catalogued after the emptying, through the books table as the book dialog writes it.
    void CatalogueBook(const std::string& code, const std::string& title)
    {
        data::TTable& books = Form1->Table2;
        books.Append();
        books.FieldByName("Kod").SetAsString(code);
        books.FieldByName("Nazev").SetAsString(title);
        books.FieldByName("Pujceno").SetAsString("False");
        books.Post();
    }
    void ExpectDeskEmpty()
    {
        // All six boxes the desk fills must be empty.
        for (ui::TComboBox* box : {&Form1->ComboBox1, &Form1->ComboBox2, &Form1->ComboBox3, &Form1->ComboBox4,
                                   &Form1->ComboBox5, &Form1->cbKnihy})
            EXPECT_EQ(box->Count(), 0) << box->objectName().toStdString();
        EXPECT_EQ(Form1->ComboBox1.Text(), "");
        EXPECT_EQ(Form1->cbKnihy.Text(), "");
        EXPECT_EQ(Form1->Label4.Caption(), "");
        EXPECT_EQ(Form1->Label5.Caption(), "");
        EXPECT_EQ(Form1->Label7.Caption(), "");
        EXPECT_EQ(Form1->LastReaderIndex, -1);
        EXPECT_FALSE(Form1->BitBtn10.Enabled());
        EXPECT_EQ(Form1->DBGrid3.RowCount(), 0);
    }
    // The name of a reader who is gone, then the code of a book catalogued since: the lend is
    // refused and nothing is written.
    void LendToTheRemovedReaderIsRefused()
    {
        CatalogueBook("K009", "Nová kniha");
        // "Nov" no longer completes to anybody, so no reader is chosen.
        TypeReader(QStringLiteral("Nov"));
        EXPECT_EQ(Form1->ComboBox1.Text(), "Nov");
        EXPECT_EQ(Form1->ComboBox1.ItemIndex(), -1);
        TypeCode("K009");
        EXPECT_EQ(Form1->cbKnihy.Text(), "Nová kniha");
        // Counted from here, so the helper also works after earlier messages.
        const std::size_t before = dialogs_->Messages().size();
        dialogs_->Expect(kCannotLend, "Půjčení knihy");
        PressLend();
        EXPECT_EQ(dialogs_->Messages().size(), before + 1);
        EXPECT_TRUE(Loans().empty());
        EXPECT_EQ(Book("K009")->Pujceno, "False");
    }
};

// With the desk in front its lists follow the emptied tables at once: no removed reader or title
// is offered, the code typed before finds no book any more, and "Půjčit" is off.
TEST_F(EmptiedDeskTest, DeskInFrontFollowsTheEmptiedTables)
{
    OpenDesk();
    ChooseReader("Novák Jan");
    TypeCode("K001");
    ASSERT_EQ(Form1->cbKnihy.Text(), "Babička");
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    EmptyAll();
    ExpectDeskEmpty();
    // The code box keeps the typed K001 even though no book has it any more.
    EXPECT_EQ(Form1->Edit1.Text(), "K001");
    EXPECT_EQ(Form1->Table3.Filter(), "VracenoB='False'");

    // A removed title typed into the title box stays as typed and finds no code.
    Form1->cbKnihy.SetFocus();
    TypeKeys(QApplication::focusWidget(), QStringLiteral("Bab"));
    EXPECT_EQ(Form1->cbKnihy.Text(), "Bab");
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_FALSE(Form1->BitBtn10.Enabled());
    // With the lend button off the press writes nothing.
    PressLend();
    EXPECT_TRUE(Loans().empty());

    LendToTheRemovedReaderIsRefused();
    EXPECT_EQ(dialogs_->Messages().size(), 3u) << "no other message, no engine error";
}

// Behind another page the desk follows as well: brought to the front by the menu, which runs no
// refresh, it offers nobody who is gone.
TEST_F(EmptiedDeskTest, DeskBehindAnotherPageFollowsTheEmptiedTables)
{
    OpenDesk();
    ChooseReader("Novák Jan");
    ClickTab(3);
    EmptyAll();
    // The box on the page in front is refilled at once, down to its single "all" entry.
    EXPECT_EQ(Form1->ComboBox6.Items(), std::vector<std::string>{"-Všichni-"});
    Form1->Zobrazit1.Click();
    ASSERT_EQ(Form1->TabbedNotebook1.PageIndex(), 0);
    ExpectDeskEmpty();
    LendToTheRemovedReaderIsRefused();
    EXPECT_EQ(dialogs_->Messages().size(), 3u) << "no other message, no engine error";

    // A reader added since is offered by the next visit, and the lend goes to him.
    const std::int64_t reader = [] {
        data::TTable& readers = Form1->Table1;
        readers.Append();
        readers.FieldByName("Jmeno").SetAsString("Nová Eva");
        readers.FieldByName("Aktivni").SetAsString("True");
        readers.Post();
        return readers.FieldByName("Cislo").AsInteger();
    }();
    ClickTab(3);
    // Leaving and coming back to the desk refills the lists with the new reader and book.
    ClickTab(0);
    EXPECT_EQ(Form1->ComboBox1.Items(), std::vector<std::string>{"Nová Eva"});
    EXPECT_EQ(Form1->cbKnihy.Items(), std::vector<std::string>{"Nová kniha"});
    // The new reader is the only one, so it is already chosen when the code is typed.
    TypeCode("K009");
    PressLend();
    ASSERT_EQ(Loans().size(), 1u);
    EXPECT_EQ(Loans()[0].CisloCtenare, reader);
}

// Emptying the loan archive alone leaves the desk as the librarian left it.
TEST_F(EmptiedDeskTest, EmptyingTheArchiveLeavesTheDeskAsItWas)
{
    // A returned loan stays in the loans table; only the archive is emptied.
    AddLoan(novak_, babicka_, DayText(-30), DayText(-20), 10);
    AppendRow("VýpůjčkyArchiv.db", {{"CisloCtenare", std::to_string(novak_)}, {"Ctenar", "Novák Jan"}});
    OpenDesk();
    ChooseReader("Novák Jan");
    TypeCode("K001");
    const auto readers = Form1->ComboBox1.Items();
    const auto titles = Form1->cbKnihy.Items();
    dialogs_->Expect("Vyprázdněním databáze budou ztracena všechna data z nynější databáze.\n"
                     "Chcete přesto vyprázdnit databázi?",
                     "Vyprázdnění databáze", ui::IDYES);
    dialogs_->Expect("Vyprázdnění databáze bylo úspěšně dokončeno.", "Vyprázdnění databáze");
    Form1->Vyprzdnitdatabzi1.Click();
    EXPECT_EQ(CountRecords("VýpůjčkyArchiv.db"), 0);
    EXPECT_EQ(Form1->ComboBox1.Items(), readers);
    EXPECT_EQ(Form1->ComboBox1.Text(), "Novák Jan");
    EXPECT_EQ(Form1->Label4.Caption(), "5.A");
    EXPECT_EQ(Form1->cbKnihy.Items(), titles);
    EXPECT_EQ(Form1->cbKnihy.Text(), "Babička");
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    PressLend();
    // The two messages are the confirmation and the success; the lend adds none.
    EXPECT_EQ(dialogs_->Messages().size(), 2u);
    // The returned loan plus the new one.
    EXPECT_EQ(Loans().size(), 2u);
    EXPECT_EQ(Book("K001")->Pujceno, "True");
}

} // namespace
