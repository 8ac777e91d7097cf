// The books page's commands: which book they put the books table on, what they refuse and with
// which words, what they write themselves, and the list afterwards.

#include "BooksPageSupport.h"

#include "catalogue/PridatKnihu.h"
#include "catalogue/VyrazeniKnihy.h"
#include "platform/data/DataSet.h"
#include "platform/data/Quote.h"

using namespace apptest;
using Lines = std::vector<std::string>;

namespace {

// The one warning every command gives when the highlighted book's record has gone from the table;
// BookGoneTest uses it both as the expected text and as each case's Refusal text.
const char* const kBookGone = "Vybraná kniha již v databázi není!";

// Each test starts with five books on disk, so Books() is 5 unless a test adds or removes one. Two
// of them share the code X1 and one has an empty code, so that locating a book by its code could
// land on the wrong record. Commands are expected to go by the record's number instead.
class BooksCommandsTest : public BooksPageTest {
protected:
    void SetUp() override
    {
        BooksPageTest::SetUp();
        // Babička gets every field the copy command is checked against. The keywords hold a comma
        // and quotes, so a copy must carry the text over verbatim. CenaX is given with a decimal
        // comma; the copy test compares it with the original's value rather than with a literal.
        babicka_ = AddFullBook("A1", "Babička", "Němcová Božena", "Sklad A", [](data::TTable& t) {
            t.FieldByName("Ilustrator").SetAsString("Aleš Mikoláš");
            t.FieldByName("Nakladatelstvi").SetAsString("Albatros");
            t.FieldByName("Kategorie").SetAsString("Próza");
            t.FieldByName("Signatura").SetAsString("N-12");
            t.FieldByName("Cena").SetAsString("120 Kč");
            t.FieldByName("CenaX").SetAsString("129,50");
            t.FieldByName("RokVydani").SetAsInteger(1855);
            t.FieldByName("PocetStran").SetAsInteger(312);
            t.FieldByName("VekOd").SetAsInteger(10);
            t.FieldByName("Anotace").SetAsString("Obrazy venkovského života");
            t.FieldByName("KlicovaSlova").SetAsString("venkov,\"staré časy\"");
            t.FieldByName("Vlastnosti").SetAsString("");
        });
        // Two books with one code, as imported from old files, and one without a code.
        twinA_ = AddFullBook("X1", "Bajky", "Ezop", "Sklad B");
        // Krakatit is sorted after Bajky under the same code X1. The edit and discard tests
        // highlight it and expect twinB_'s number, which would fail if the command found the first
        // X1 instead.
        twinB_ = AddFullBook("X1", "Krakatit", "Čapek Karel", "Sklad B");
        // The empty code sorts first, which is why "Bez kódu" leads every list the tests compare.
        blank_ = AddFullBook("", "Bez kódu", "Nikdo", "Sklad C");
        // The lent book is added last, so its number is the highest in the fixture; the copy test
        // checks that a copy's number lies above it.
        lent_ = AddBook("L1", "Lakomec", true);
    }

    // Counts every record of the books file on disk, with no filter, independent of what the
    // page's datasets show.
    int Books() { return CountRecords("Knihy.DB"); }

    // Expects the one warning a refusal shows.
    void ExpectWarning(const std::string& text, const std::string& title)
    {
        // Asserted first so that indexing the first message below cannot run past an empty list.
        // The empty Owner expects the warning to be shown without an owner window.
        ASSERT_EQ(dialogs_->Messages().size(), 1u);
        EXPECT_EQ(dialogs_->Messages()[0].Text, text);
        EXPECT_EQ(dialogs_->Messages()[0].Caption, title);
        EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONWARNING);
        EXPECT_EQ(dialogs_->Messages()[0].Buttons(), ui::MB_OK);
        EXPECT_EQ(dialogs_->Messages()[0].Owner, "");
    }

    // After any command, the loans table must be back on its filter for open loans and the
    // notebook visible. The delete tests use this to see that looking through the loans left no
    // other filter behind.
    void ExpectLoansAtRest()
    {
        EXPECT_EQ(Form1->Table3.Filter(), "VracenoB='False'");
        EXPECT_TRUE(Form1->Table3.Filtered());
        EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    }

    // Record numbers given back when the books were added. Lookups use BookByNumber because codes
    // repeat.
    std::int64_t babicka_ = 0, twinA_ = 0, twinB_ = 0, blank_ = 0, lent_ = 0;
};

// ---- Add. ----

TEST_F(BooksCommandsTest, AddOpensTheBookDialogInAddMode)
{
    OpenBooksPage();
    // Puts the edit caption on the dialog first, so the check below proves that Add sets its own
    // caption rather than keeping a leftover one.
    Form4->SetCaption("Upravit knihu"); // whatever an earlier opener left
    std::string caption;
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([&caption](TForm4& f) { caption = f.Caption(); }),
                          ui::mrCancel);
    // A real mouse click, not Click(), so the button's signal path is what gets tested.
    QTest::mouseClick(&Form1->BitBtn5, Qt::LeftButton);
    EXPECT_EQ(caption, "Přidat knihu");
    EXPECT_EQ(dialogs_->ModalsShown(), (Lines{"Form4"}));
}

TEST_F(BooksCommandsTest, AddOpensTheDialogEmptyAndTheNewBookShows)
{
    OpenBooksPage();
    // Leftover texts in the dialog's inputs; Add must clear each of them before the dialog shows.
    Form4->Edit1.SetText("zbytek");
    Form4->Edit2.SetText("zbytek");
    Form4->ComboBox4.SetText("zbytek");
    Form4->Edit6.SetText("15");
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([](TForm4& f) {
                              // The input's name is streamed with the failure, so a leftover text
                              // points at its field.
                              for (ui::TEdit* input : {&f.Edit1, &f.Edit2, &f.ComboBox4, &f.Edit6})
                                  EXPECT_EQ(input->Text(), "") << input->Name;
                              EXPECT_EQ(f.ComboBox1.Text(), "");
                              f.Edit1.SetText("N7");
                              f.Edit2.SetText("Nová kniha");
                              f.BitBtn1.Click();
                          }));
    Form1->BitBtn5.Click();
    EXPECT_TRUE(Book("N7"));
    // Tag 2 goes with the quick filter's list, as the delete test shows when it sets Tag to 1 and
    // gets 2 back.
    EXPECT_EQ(Form1->Tag, 2);
    // Titles in code order: "" Bez kódu, A1 Babička, N7 Nová kniha, then both X1 books; the lent
    // L1 book is not among the rows this list shows.
    EXPECT_EQ(Shown(1), (Lines{"Bez kódu", "Babička", "Nová kniha", "Bajky", "Krakatit"}));
}

// The grid's pop-up items, the main menu's "Přidat..." and the shortcuts reach the same commands.
TEST_F(BooksCommandsTest, MenuAddSwitchesToTheBooksPageFirst)
{
    StartWithIcons();
    // StartWithIcons leaves the notebook on page 3, so the switch to page 1 below is the menu
    // item's own doing.
    ASSERT_EQ(Form1->TabbedNotebook1.PageIndex(), 3);
    ASSERT_TRUE(Form1->Pidat1.Enabled());
    int page = -1;
    // Records the page at the moment the dialog opens, which proves the switch happens before Add
    // runs and not after it.
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([&page](TForm4&) {
                              page = Form1->TabbedNotebook1.PageIndex();
                          }));
    Form1->Pidat1.Click();
    EXPECT_EQ(page, 1);
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 1);
    EXPECT_TRUE(Form1->Filtr2.Enabled());
}

TEST_F(BooksCommandsTest, PopupItemsPressTheButtons)
{
    OpenBooksPage();
    // The default policy lets the grid receive context-menu events itself.
    EXPECT_EQ(Form1->DBGrid2.contextMenuPolicy(), Qt::DefaultContextMenu);
    dialogs_->ExpectModal("Form4");
    Form1->Pidatknihu1.Click();
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([](TForm4& f) { EXPECT_EQ(f.Caption(), "Upravit knihu"); }));
    Form1->Upravitknihu1.Click();
    // Answered No, so the delete only asks and removes nothing.
    dialogs_->Expect("Opravdu chcete odebrat vybranou knihu?", "Odebrání knihy", ui::IDNO);
    Form1->Odebratknihu1.Click();
    // Two dialogs: the one from Add and the one from Edit. Delete shows only its question, never a
    // modal form.
    EXPECT_EQ(dialogs_->ModalsShown(), (Lines{"Form4", "Form4"}));
    EXPECT_TRUE(Form1->Filtr1.Enabled());
    // "-" is the separator item between the copy command and the filter.
    const std::vector<std::string> captions = {"Přidat knihu", "Upravit knihu", "Odebrat knihu", "Vytvořit kopii záznamu",
                                               "-", "Filtr..."};
    ASSERT_EQ(Form1->PopupMenu1.Items().Items().size(), captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i)
        EXPECT_EQ(Form1->PopupMenu1.Items().Items()[i]->Caption(), captions[i]);
}

TEST_F(BooksCommandsTest, ShortcutsOnTheGrid)
{
    OpenBooksPage();
    // Key clicks reach the grid's shortcuts only while the main window is the active window.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->DBGrid2.setFocus();
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([](TForm4& f) { EXPECT_EQ(f.Caption(), "Přidat knihu"); }));
    // Ctrl+Insert adds, Ctrl+O edits, Ctrl+Delete deletes and Ctrl+C copies. The copy's code
    // prompt is cancelled, so only one input is recorded.
    QTest::keyClick(&Form1->DBGrid2, Qt::Key_Insert, Qt::ControlModifier);
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([](TForm4& f) { EXPECT_EQ(f.Caption(), "Upravit knihu"); }));
    QTest::keyClick(&Form1->DBGrid2, Qt::Key_O, Qt::ControlModifier);
    dialogs_->Expect("Opravdu chcete odebrat vybranou knihu?", "Odebrání knihy", ui::IDNO);
    QTest::keyClick(&Form1->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
    dialogs_->CancelInput();
    QTest::keyClick(&Form1->DBGrid2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(dialogs_->ModalsShown(), (Lines{"Form4", "Form4"}));
    EXPECT_EQ(dialogs_->Inputs().size(), 1u);
}

// ---- Edit, discard and re-include put the books table on the highlighted book's number. ----

TEST_F(BooksCommandsTest, EditPositionsOnTheHighlightedRecordNotItsCode)
{
    OpenBooksPage();
    // Both twins and the book without a code, each of which a lookup by code could get wrong.
    for (const auto& [title, number] : {std::pair{"Krakatit", twinB_}, std::pair{"Bajky", twinA_},
                                        std::pair{"Bez kódu", blank_}}) {
        Highlight(title);
        std::int64_t positioned = 0;
        std::string shown;
        dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([&](TForm4& f) {
                                  EXPECT_EQ(f.Caption(), "Upravit knihu");
                                  // While the dialog is up, the books table is narrowed to exactly
                                  // one record, the highlighted one; its number and title are read
                                  // at that moment.
                                  EXPECT_EQ(Form1->Table2.RecordCount(), 1);
                                  positioned = Form1->Table2.FieldByName("Cislo").AsInteger();
                                  shown = Form1->Table2.FieldByName("Nazev").AsString();
                              }));
        Form1->BitBtn6.Click();
        EXPECT_EQ(positioned, number) << title;
        EXPECT_EQ(shown, title);
    }
    // No message at all, so none of the three books was refused.
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(BooksCommandsTest, EditedTwinIsTheHighlightedOne)
{
    OpenBooksPage();
    Highlight("Krakatit");
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([](TForm4& f) {
                              // Edit2 holds the title; the new title must land on twinB_ only,
                              // leaving the other X1 book as it was.
                              EXPECT_EQ(f.Edit2.Text(), "Krakatit");
                              f.Edit2.SetText("Krakatit II");
                              f.BitBtn1.Click();
                          }));
    Form1->BitBtn6.Click();
    EXPECT_EQ(BookByNumber(twinB_)->Nazev, "Krakatit II");
    EXPECT_EQ(BookByNumber(twinA_)->Nazev, "Bajky");
}

TEST_F(BooksCommandsTest, DiscardedTwinIsTheHighlightedOne)
{
    OpenBooksPage();
    // State choice 0, under which the discard command can be reached on this book.
    ChooseState(0);
    Highlight("Krakatit");
    dialogs_->ExpectModal(*Form17, std::function<void(TForm17&)>([](TForm17& f) {
                              // The discard dialog takes the date; confirming it marks the book
                              // "Vyřazená".
                              f.Edit1.SetText("15.9.2024");
                              f.BitBtn1.Click();
                          }));
    Form1->Button1.Click();
    EXPECT_EQ(BookByNumber(twinB_)->Vlastnosti, "Vyřazená");
    EXPECT_EQ(BookByNumber(twinA_)->Vlastnosti, "");
    // Highlighting again refreshes the button, which now offers re-inclusion for the discarded
    // book.
    Highlight("Krakatit");
    EXPECT_EQ(Form1->Button1.Caption(), "Zařadit knihu");
}

// With nothing in the list each command refuses with its own words and changes nothing.
struct Refusal {
    const char* name;
    // The command's handler as a TForm1 member; the tests call it with a null sender, as no button
    // is involved.
    void (TForm1::*press)(ui::TObject*);
    const char* text;
    const char* title;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

class EmptyListTest : public BooksCommandsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(EmptyListTest, RefusesWithItsMessage)
{
    OpenBooksPage();
    // A quick-filter text that matches no code empties the grid, so no book is highlighted.
    TypeInto(Form1->Edit5, "NIC");
    ASSERT_EQ(Form1->DBGrid2.RowCount(), 0);
    dialogs_->Expect(GetParam().text, GetParam().title);
    (Form1->*GetParam().press)(nullptr);
    ExpectWarning(GetParam().text, GetParam().title);
    EXPECT_TRUE(dialogs_->ModalsShown().empty());
    EXPECT_EQ(Books(), 5);
    // The books table must not be left in edit or insert state by a refused command.
    EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
    ExpectLoansAtRest();
}

// Each command has its own warning and title; the discard title reads differently from the other
// two.
INSTANTIATE_TEST_SUITE_P(
    Commands, EmptyListTest,
    ::testing::Values(Refusal{"Edit", &TForm1::BitBtn6Click, "Není vybraná žádná kniha k upravení!", "Úprava knihy"},
                      Refusal{"Delete", &TForm1::BitBtn7Click, "Není vybraná žádná kniha k odebrání!", "Odebrání knihy"},
                      Refusal{"Discard", &TForm1::Button1Click, "Není vybraná žádná kniha k vyřazení!",
                              "Není vybrána žádná kniha"}),
    [](const auto& p) { return std::string(p.param.name); });

// A book deleted behind the list's back: the opener warns and opens nothing, and no record is
// made up by editing an empty table.
class BookGoneTest : public BooksCommandsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BookGoneTest, WarnsAndOpensNothing)
{
    OpenBooksPage();
    ChooseState(0);
    Highlight("Bajky");
    // Discard and re-include share one handler, so the two cases are told apart by their names.
    if (GetParam().press == &TForm1::Button1Click && std::string(GetParam().name) == "Reinclude") {
        // A discarded book, so that the button re-includes.
        Form1->Table2.SetFiltered(false);
        Form1->Table2.SetFilter("Cislo='" + std::to_string(twinA_) + "'");
        Form1->Table2.SetFiltered(true);
        Form1->Table2.Edit();
        Form1->Table2.FieldByName("VyrazenoDatum").SetAsString("1.1.2020");
        Form1->Table2.FieldByName("Vlastnosti").SetAsString("Vyřazená");
        Form1->Table2.Post();
        // Reopening the list makes it read the new discard state from disk.
        Form1->Query1.Close();
        Form1->Query1.Open();
        Highlight("Bajky");
        ASSERT_EQ(Form1->Button1.Caption(), "Zařadit knihu");
    }
    {
        // A separate table deletes Bajky on disk while the page's list still shows it.
        data::TTable other;
        other.TableName = "Knihy.DB";
        other.SetFilter("Cislo='" + std::to_string(twinA_) + "'");
        other.SetFiltered(true);
        other.Open();
        other.Delete();
        other.Close();
    }
    // The list is still on the deleted book's number, so the command must find that record
    // missing.
    ASSERT_EQ(Form1->Query1.FieldByName("Cislo").AsInteger(), twinA_);
    dialogs_->Expect(kBookGone, GetParam().title);
    (Form1->*GetParam().press)(nullptr);
    ExpectWarning(kBookGone, GetParam().title);
    EXPECT_TRUE(dialogs_->ModalsShown().empty());
    // Four books: only the outside deletion happened; the command did not create a record by
    // editing an empty table.
    EXPECT_EQ(Books(), 4);
    EXPECT_FALSE(BookByNumber(twinA_));
    EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
}

// The same handler warns under "Vyřazení knihy" or "Zařazení knihy", depending on whether the
// highlighted book is discarded.
INSTANTIATE_TEST_SUITE_P(Commands, BookGoneTest,
                         ::testing::Values(Refusal{"Edit", &TForm1::BitBtn6Click, kBookGone, "Úprava knihy"},
                                           Refusal{"Discard", &TForm1::Button1Click, kBookGone, "Vyřazení knihy"},
                                           Refusal{"Reinclude", &TForm1::Button1Click, kBookGone, "Zařazení knihy"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Delete. ----

TEST_F(BooksCommandsTest, DeleteRemovesOnlyTheHighlightedBook)
{
    OpenBooksPage();
    Form1->Query1.Close();
    // Replaces the list with a query limited to one location and marks it with Tag 1. The delete
    // must then rebuild the quick filter's query, which the checks below expect.
    Form1->Query1.SQL.SetText("SELECT * FROM Knihy\nWHERE Umisteni LIKE \"Sklad B%\"\nORDER BY Kod\n");
    Form1->Query1.Open();
    Form1->Tag = 1;
    Highlight("Krakatit");
    dialogs_->Expect("Opravdu chcete odebrat vybranou knihu?", "Odebrání knihy", ui::IDYES);
    Form1->BitBtn7.Click();
    // The confirmation is a question with Yes and No buttons.
    EXPECT_EQ(dialogs_->Messages().at(0).Icon(), ui::MB_ICONQUESTION);
    EXPECT_EQ(dialogs_->Messages().at(0).Buttons(), ui::MB_YESNO);
    EXPECT_FALSE(BookByNumber(twinB_));
    EXPECT_TRUE(BookByNumber(twinA_));
    EXPECT_EQ(Books(), 4);
    // The list is the quick filter's again, without the deleted book.
    EXPECT_EQ(SqlLines(), (Lines{"SELECT * FROM Knihy", "ORDER BY Kod"}));
    EXPECT_EQ(Form1->Tag, 2);
    // Krakatit is gone from the list while Bajky, its twin under X1, stays.
    EXPECT_EQ(Shown(1), (Lines{"Bez kódu", "Babička", "Bajky"}));
    ExpectLoansAtRest();
}

TEST_F(BooksCommandsTest, DeleteAnsweredNoChangesNothing)
{
    OpenBooksPage();
    Highlight("Babička");
    dialogs_->Expect("Opravdu chcete odebrat vybranou knihu?", "Odebrání knihy", ui::IDNO);
    Form1->BitBtn7.Click();
    EXPECT_EQ(Books(), 5);
    ExpectLoansAtRest();
}

// A book with any loan, open or returned, stays; the loans go back to the open ones.
class DeleteWithLoanTest : public BooksCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeleteWithLoanTest, IsRefused)
{
    const std::int64_t reader = AddReader("Novák Jan");
    // With the parameter true, Babička's loan is returned; a returned loan still blocks the
    // deletion.
    AddLoan(reader, babicka_, DayText(-20), GetParam() ? DayText(-10) : "");
    // An open loan on another book, so that the open-loans count below reaches 2.
    AddLoan(reader, lent_, DayText(-3));
    OpenBooksPage();
    Highlight("Babička");
    dialogs_->Expect("Opravdu chcete odebrat vybranou knihu?", "Odebrání knihy", ui::IDYES);
    dialogs_->Expect("Tato kniha je v databázi výpůjček - nelze ji odebrat!", "Nelze odebrat knihu");
    Form1->BitBtn7.Click();
    ASSERT_EQ(dialogs_->Messages().size(), 2u);
    EXPECT_EQ(dialogs_->Messages()[1].Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(BookByNumber(babicka_));
    EXPECT_EQ(Books(), 5);
    ExpectLoansAtRest();
    // Only open loans count under the restored filter: 1 when Babička's loan is returned (just the
    // lent book's), 2 otherwise.
    EXPECT_EQ(Form1->Table3.RecordCount(), GetParam() ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Loans, DeleteWithLoanTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? std::string("Returned") : std::string("Open"); });

TEST_F(BooksCommandsTest, DeleteFailureIsShownAndTheLoansComeBack)
{
    OpenBooksPage();
    Highlight("Babička");
    // Makes the deletion fail with a database error. AsUser sends the escaping exception to the
    // error display, as a real click would.
    Form1->Table2.BeforeDelete = [](data::TDataSet&) { throw data::EDatabaseError("Záznam je zamčený."); };
    dialogs_->Expect("Opravdu chcete odebrat vybranou knihu?", "Odebrání knihy", ui::IDYES);
    dialogs_->Expect("Záznam je zamčený.");
    AsUser([] { Form1->BitBtn7.Click(); });
    // The hook is removed at once, so later reads and teardown delete normally.
    Form1->Table2.BeforeDelete = nullptr;
    ASSERT_EQ(dialogs_->Messages().size(), 2u);
    EXPECT_EQ(dialogs_->Messages()[1].Icon(), ui::MB_ICONERROR);
    EXPECT_TRUE(BookByNumber(babicka_));
    ExpectLoansAtRest();
    // After the failure, the list is open again and back in the quick filter's state.
    EXPECT_TRUE(Form1->Query1.Active());
    EXPECT_EQ(Form1->Tag, 2);
}

// ---- Discard and re-include. ----

TEST_F(BooksCommandsTest, DiscardOpensTheDialogOnTheHighlightedBook)
{
    OpenBooksPage();
    Highlight("Krakatit");
    EXPECT_EQ(Form1->Button1.Caption(), "Vyřadit knihu");
    std::int64_t positioned = 0;
    // Reads which record the books table is on while the discard dialog is up; the dialog is then
    // cancelled.
    dialogs_->ExpectModal(*Form17, std::function<void(TForm17&)>([&positioned](TForm17&) {
                              positioned = Form1->Table2.FieldByName("Cislo").AsInteger();
                          }),
                          ui::mrCancel);
    Form1->Button1.Click();
    EXPECT_EQ(positioned, twinB_);
    EXPECT_TRUE(dialogs_->Messages().empty());
}

// A book whose lent flag is anything but "False" can be neither discarded nor re-included.
class LentRefusalTest : public BooksCommandsTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is a lent flag other than "False". The book is discarded too, so the button stands
// on re-inclusion and the refusal still speaks of discarding.
TEST_P(LentRefusalTest, RefusesToDiscard)
{
    OpenBooksPage();
    ChooseState(0);
    Form1->Table2.SetFiltered(false);
    Form1->Table2.SetFilter("Cislo='" + std::to_string(twinA_) + "'");
    Form1->Table2.SetFiltered(true);
    Form1->Table2.Edit();
    Form1->Table2.FieldByName("Pujceno").SetAsString(GetParam());
    Form1->Table2.FieldByName("VyrazenoDatum").SetAsString("2.2.2022");
    Form1->Table2.Post();
    Form1->Query1.Close();
    Form1->Query1.Open();
    Highlight("Bajky");
    dialogs_->Expect("Kniha je půjčena - nelze ji vyřadit!", "Nelze vyřadit knihu");
    Form1->Button1.Click();
    ExpectWarning("Kniha je půjčena - nelze ji vyřadit!", "Nelze vyřadit knihu");
    EXPECT_TRUE(dialogs_->ModalsShown().empty());
    EXPECT_EQ(Form1->Button1.Caption(), "Zařadit knihu");
}

// Cases are named by index, as no name generator is given; index 1 is the empty flag.
INSTANTIATE_TEST_SUITE_P(Flags, LentRefusalTest, ::testing::Values("True", ""));

TEST_F(BooksCommandsTest, CaptionFollowsTheHighlightedBook)
{
    // A book discarded on the given date; DBEdit11 shows that date for the highlighted row.
    AddBook("D1", "Dáma s kaméliemi", false, "1.1.2020");
    OpenBooksPage();
    ChooseState(0);
    Highlight("Dáma s kaméliemi");
    EXPECT_EQ(Form1->DBEdit11.Text(), "1.1.2020");
    EXPECT_EQ(Form1->Button1.Caption(), "Zařadit knihu");
    Highlight("Babička");
    EXPECT_EQ(Form1->Button1.Caption(), "Vyřadit knihu");
}

TEST_F(BooksCommandsTest, ReincludeClearsTheDiscardOfTheHighlightedBookOnly)
{
    // Two discarded books with one code.
    const std::int64_t first = AddBook("D1", "Dáma s kaméliemi", false, "1.1.2020");
    // The second D1 is a discarded twin with a different date. Re-including it must clear only its
    // discard, not the first one's.
    const std::int64_t second = AddBook("D1", "Dáma s kaméliemi II", false, "3.3.2021");
    OpenBooksPage();
    // State 3 lists the discarded books, through the filter checked below.
    ChooseState(3);
    Highlight("Dáma s kaméliemi II");
    ASSERT_EQ(Form1->Button1.Caption(), "Zařadit knihu");
    dialogs_->Expect("Kniha byla úspěšně zařazena.", "Kniha zařazena");
    Form1->Button1.Click();
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONINFORMATION);
    EXPECT_EQ(BookByNumber(second)->Vlastnosti, "");
    EXPECT_EQ(BookByNumber(first)->Vlastnosti, "Vyřazená");
    // Six of the seven books have no discard date and no discard text: the five from the fixture
    // plus the re-included one.
    EXPECT_EQ(CountRecords("Knihy.DB", "VyrazenoDatum='' AND VyrazenoText=''"), 6);
    // The list keeps its text and state: only the other discarded book is left in it.
    EXPECT_EQ(Form1->Query1.Filter(), "Vlastnosti='Vyřazená'");
    EXPECT_EQ(Shown(1), (Lines{"Dáma s kaméliemi"}));
    EXPECT_EQ(Books(), 7);
}

// ---- Copy under a new code. ----

TEST_F(BooksCommandsTest, CopyTakesOverTheBookUnderTheNewCode)
{
    OpenBooksPage();
    Highlight("Babička");
    // The scripted answer to the code prompt; the prompt's default is the highlighted book's code.
    dialogs_->AnswerInput("A1-2");
    Form1->Vytvoitkopiizznamu1.Click();
    ASSERT_EQ(dialogs_->Inputs().size(), 1u);
    EXPECT_EQ(dialogs_->Inputs()[0].Caption, "Zadejte kód knihy");
    EXPECT_EQ(dialogs_->Inputs()[0].Prompt, "Zadejte prosím kód nové knihy:");
    EXPECT_EQ(dialogs_->Inputs()[0].Default, "A1");
    EXPECT_TRUE(dialogs_->Messages().empty());

    data::TTable copy;
    copy.TableName = "Knihy.DB";
    copy.SetFilter("Kod='A1-2'");
    copy.SetFiltered(true);
    copy.Open();
    ASSERT_EQ(copy.RecordCount(), 1);
    const std::pair<const char*, const char*> copied[] = {
        {"Nazev", "Babička"},          {"Autor", "Němcová Božena"}, {"Ilustrator", "Aleš Mikoláš"},
        {"Nakladatelstvi", "Albatros"}, {"Kategorie", "Próza"},      {"Umisteni", "Sklad A"},
        {"Signatura", "N-12"},          {"RokVydani", "1855"},       {"PocetStran", "312"},
        {"VekOd", "10"},                {"Anotace", "Obrazy venkovského života"},
        {"KlicovaSlova", "venkov,\"staré časy\""}};
    for (const auto& [field, value] : copied)
        EXPECT_EQ(copy.FieldByName(field).AsString(), value) << field;
    // The copy's price is compared with the original's. The same open table is filtered to
    // Babička's number and then back to the copy.
    EXPECT_FALSE(copy.FieldByName("CenaX").IsNull());
    const data::TCurrency price = copy.FieldByName("CenaX").AsCurrency();
    copy.SetFilter("Cislo='" + std::to_string(babicka_) + "'");
    EXPECT_EQ(copy.FieldByName("CenaX").AsCurrency(), price);
    copy.SetFilter("Kod='A1-2'");
    EXPECT_EQ(copy.FieldByName("Pujceno").AsString(), "False");
    // These fields are not carried over: the copy has no text price, no discard and no properties.
    for (const char* field : {"Cena", "VyrazenoDatum", "VyrazenoText", "Vlastnosti"})
        EXPECT_TRUE(copy.FieldByName(field).IsNull()) << field;
    // The copy gets a new number beyond every book the fixture added.
    EXPECT_GT(copy.FieldByName("Cislo").AsInteger(), lent_);
    copy.Close();

    EXPECT_FALSE(Form1->Table2.Filtered());
    // Codes in order, with the copy's code next to the original's.
    EXPECT_EQ(Shown(0), (Lines{"", "A1", "A1-2", "X1", "X1"}));
}

struct CopyRefusal {
    const char* name;
    // A std::string, so that the empty typed code is a case of its own.
    std::string typed;
    const char* text;
    const char* title;
};

void PrintTo(const CopyRefusal& r, std::ostream* os)
{
    *os << r.name;
}

class CopyRefusalTest : public BooksCommandsTest, public ::testing::WithParamInterface<CopyRefusal> {
protected:
    void SetUp() override
    {
        BooksCommandsTest::SetUp();
        // A twenty-letter code, so that a longer code, once cut to the field, collides with it;
        // this makes six books.
        AddFullBook("ABCDEFGHIJKLMNOPQRST", "Dlouhý kód", "Nikdo", "Sklad A");
    }
};

TEST_P(CopyRefusalTest, WritesNothing)
{
    OpenBooksPage();
    Highlight("Babička");
    dialogs_->AnswerInput(GetParam().typed);
    dialogs_->Expect(GetParam().text, GetParam().title);
    Form1->Vytvoitkopiizznamu1.Click();
    ExpectWarning(GetParam().text, GetParam().title);
    EXPECT_EQ(Books(), 6);
    EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CopyRefusalTest,
    ::testing::Values(CopyRefusal{"Unchanged", "A1", "Kniha s tímto kódem již existuje!", "Kód již existuje"},
                      CopyRefusal{"AnotherBooksCode", "X1", "Kniha s tímto kódem již existuje!", "Kód již existuje"},
                      // Stored cut to the code's width, the code is one already there.
                      CopyRefusal{"LongerThanTheField", "ABCDEFGHIJKLMNOPQRST-navíc", "Kniha s tímto kódem již existuje!",
                                  "Kód již existuje"},
                      CopyRefusal{"Empty", "", "Nezadali jste kód knihy!", "Chybí kód"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BooksCommandsTest, LongCodeIsStoredCutAndTestedAsStored)
{
    AddFullBook("ABCDEFGHIJKLMNOPQRST", "Dlouhý kód", "Nikdo", "Sklad A");
    OpenBooksPage();
    Highlight("Bajky");
    // Differs from the stored twenty-letter code only in its last letter, so after the cut there
    // is no clash and the copy is written.
    dialogs_->AnswerInput("ABCDEFGHIJKLMNOPQRSU-navíc");
    Form1->Vytvoitkopiizznamu1.Click();
    EXPECT_TRUE(dialogs_->Messages().empty());
    EXPECT_EQ(CountRecords("Knihy.DB", "Kod='ABCDEFGHIJKLMNOPQRSU'"), 1);
}

TEST_F(BooksCommandsTest, BlankCodeIsACodeAndQuotesAreText)
{
    OpenBooksPage();
    // Blanks count as a code, and quotes are stored as typed. QuoteValue builds the filter literal
    // for each of them, so every one must be found exactly once.
    for (const std::string code : {"  ", "K'1", "K\"2"}) {
        Highlight("Bajky");
        dialogs_->AnswerInput(code);
        Form1->Vytvoitkopiizznamu1.Click();
        EXPECT_EQ(CountRecords("Knihy.DB", "Kod=" + data::QuoteValue(code) + " AND Nazev='Bajky'"), 1) << code;
    }
    EXPECT_TRUE(dialogs_->Messages().empty());
    // Five books plus one copy per code: eight.
    EXPECT_EQ(Books(), 8);
}

TEST_F(BooksCommandsTest, CancelledCopyChangesNothing)
{
    OpenBooksPage();
    // Cancelling the code prompt ends the copy with no record and no message.
    dialogs_->CancelInput();
    Form1->Vytvoitkopiizznamu1.Click();
    EXPECT_EQ(Books(), 5);
    EXPECT_TRUE(dialogs_->Messages().empty());
}

// Without a highlighted book there is nothing to copy: refused before a code is asked for.
TEST_F(BooksCommandsTest, CopyWithoutAHighlightedBookIsRefused)
{
    OpenBooksPage();
    TypeInto(Form1->Edit5, "NIC");
    ASSERT_EQ(Form1->DBGrid2.RowCount(), 0);
    dialogs_->Expect("Není vybraná žádná kniha ke zkopírování!", "Kopie knihy");
    Form1->Vytvoitkopiizznamu1.Click();
    ExpectWarning("Není vybraná žádná kniha ke zkopírování!", "Kopie knihy");
    EXPECT_TRUE(dialogs_->Inputs().empty());
    EXPECT_EQ(Books(), 5);

    // A list whose highlighted row was taken away with Ctrl and a click.
    TypeInto(Form1->Edit5, "");
    Highlight("Babička");
    ui::TDBGrid& grid = Form1->DBGrid2;
    // Ctrl-clicking the current row's cell clears the selection while the row stays current.
    const QRect cell = grid.visualRect(grid.model()->index(grid.CurrentRow(), 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    ASSERT_FALSE(grid.selectionModel()->hasSelection());
    dialogs_->Expect("Není vybraná žádná kniha ke zkopírování!", "Kopie knihy");
    // The copy must go by the selection, not by the current row, and refuse before asking for a
    // code.
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(dialogs_->Messages().size(), 2u);
    EXPECT_TRUE(dialogs_->Inputs().empty());
    EXPECT_EQ(Books(), 5);
}

TEST_F(BooksCommandsTest, FailedCopyPostsNothingAndIsShown)
{
    OpenBooksPage();
    Highlight("Babička");
    // Makes posting the copy fail; the inserted record must be cancelled, not left pending.
    Form1->Table2.BeforePost = [](data::TDataSet&) { throw data::EDatabaseError("Tabulka je jen pro čtení."); };
    dialogs_->AnswerInput("A9");
    dialogs_->Expect("Tabulka je jen pro čtení.");
    AsUser([] { Form1->Vytvoitkopiizznamu1.Click(); });
    Form1->Table2.BeforePost = nullptr;
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
    // Nothing of the copy turns up later, when the table's filter changes.
    Form1->Table2.SetFilter("Kod='A1'");
    Form1->Table2.SetFiltered(true);
    Form1->Table2.SetFiltered(false);
    EXPECT_EQ(Books(), 5);
    EXPECT_EQ(CountRecords("Knihy.DB", "Kod='A9'"), 0);
}

} // namespace
