// The extended book filter window driven as a librarian does: criteria typed key by key, OK, the
// form cleared, saved filters saved, loaded and deleted; and the books page's side: the saved
// filter pick, "Zrušit filtr" and the sort buttons over an extended filter.

#include "FilterWindowFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>

namespace {

using catalogue_test::FilterWindowTest;
using catalogue_test::Lines;
using apptest::TypeKeys;

// Leftover text, a ticked box and radio item 1 are set before showing, so the expectations below
// prove that showing resets them to "", unchecked and item 0, rather than finding them already
// empty.
TEST_F(FilterWindowTest, ShowingFillsPickListsFromTheListedBooksAndEmptiesTheForm)
{
    Form10->Edit1.SetText("zbylé");
    Form10->CheckBox3.SetChecked(true);
    Form10->RadioGroup1.SetItemIndex(1);
    InWindow([](TForm10& f) {
        EXPECT_TRUE(Form1->TabbedNotebook1.isVisible());
        // First appearance kept, other letter case offered once.
        EXPECT_EQ(f.ComboBox2.Items(), (Lines{"Čapek", "Němcová", "Tolstoj"}));
        EXPECT_EQ(f.ComboBox6.Items(), (Lines{"Nové knihy", "Vyšehrad", "Odeon"}));
        EXPECT_EQ(f.Edit1.Text(), "");
        EXPECT_FALSE(f.CheckBox3.Checked());
        EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
        // With no saved filter present, the saved-filter pick holds only the kNoSavedFilter entry,
        // and focus starts on ComboBox8.
        EXPECT_EQ(f.ComboBox9.Items(), (Lines{TForm10::kNoSavedFilter}));
        EXPECT_TRUE(f.ComboBox8.Focused());
    });
    EXPECT_TRUE(Form1->TabbedNotebook1.isVisible());
}

TEST_F(FilterWindowTest, OnlyListedBooksFillThePickLists)
{
    // Typing into the books page's Edit9 narrows the listed books first, so the pick lists are
    // built from that narrower list and Němcová drops out of ComboBox2.
    TypeInto(Form1->Edit9, "Regál A");
    InWindow([](TForm10& f) { EXPECT_EQ(f.ComboBox2.Items(), (Lines{"Čapek", "Tolstoj"})); });
}

TEST_F(FilterWindowTest, PickListsFollowTheListsOrder)
{
    Form1->BitBtn16.Click(); // title, descending
    Form1->BitBtn16.Click(); // title, ascending
    // Pins the list order K2, K4, K3, K1, so the pick-list orders below can be read against it;
    // ComboBox8 repeats that order exactly.
    ASSERT_EQ(Codes(), (Lines{"K2", "K4", "K3", "K1"}));
    InWindow([](TForm10& f) {
        // The form met first in the list is offered: "čapek" of "Bílá nemoc" before "Čapek".
        EXPECT_EQ(f.ComboBox2.Items(), (Lines{"Němcová", "čapek", "Tolstoj"}));
        EXPECT_EQ(f.ComboBox6.Items(), (Lines{"Vyšehrad", "Nové knihy", "Odeon"}));
        EXPECT_EQ(f.ComboBox8.Items(), (Lines{"K2", "K4", "K3", "K1"}));
        EXPECT_TRUE(f.ComboBox5.Items().empty()); // no book has an illustrator
    });
    // The list is left on its last book.
    EXPECT_EQ(Form1->Query1.FieldByName("Kod").AsString(), "K1");
    EXPECT_TRUE(Form1->Query1.Eof());
}

TEST_F(FilterWindowTest, TypedCriteriaNarrowTheListWhileTheWindowStaysOpen)
{
    InWindow([this](TForm10& f) {
        TypePick(f.ComboBox1, "Válka");
        TypeEdit(f.Edit4, "1900");
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), (Lines{"K1", "K3"}));
        // Each criterion is one SQL line: the first starts with WHERE, later ones with " AND ".
        // Text fields use LIKE '%…%', a range bound compares with a strict > against the quoted
        // text, and ORDER BY Kod closes the statement.
        EXPECT_EQ(SqlLines(), (Lines{"SELECT * FROM Knihy", "WHERE Nazev LIKE '%Válka%'", " AND RokVydani>'1900'",
                                     "ORDER BY Kod"}));
        EXPECT_EQ(Form1->Tag, 1);
        TypeEdit(f.Edit5, "1950");
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), (Lines{"K1"}));
    });
}

// edit indexes f.Edits(), where 1 is Edit2 and 8 is Edit9; bound is the text typed there, and
// codes are the books expected to remain listed.
struct RangeCase {
    int edit; // 1..8 for Edit2..Edit9
    const char* bound;
    Lines codes;
};

class FilterRangeTest : public FilterWindowTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(FilterRangeTest, BoundsAreStrict)
{
    InWindow([this](TForm10& f) {
        TypeEdit(*f.Edits()[static_cast<std::size_t>(GetParam().edit)], GetParam().bound);
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), GetParam().codes);
    });
}

// Worked cases: index 3 (Edit4) with "1936" drops K1 but "1935" keeps it, so K1 holds 1936 and the
// > is strict. Index 4 (Edit5) with "1936" leaves only K2, so that upper bound is strict too.
// Index 6 (Edit7) with "300" drops K1 and "301" keeps it.
INSTANTIATE_TEST_SUITE_P(Bounds, FilterRangeTest,
                         ::testing::Values(RangeCase{3, "1936", {"K3", "K4"}}, RangeCase{4, "1936", {"K2"}},
                                           RangeCase{3, "1935", {"K1", "K3", "K4"}}, RangeCase{5, "300", {"K3"}},
                                           RangeCase{6, "300", {"K2", "K4"}}, RangeCase{6, "301", {"K1", "K2", "K4"}}));

TEST_F(FilterWindowTest, KeywordsBindOnlyWithEachOtherWhenAllConditionsAreRequired)
{
    InWindow([this](TForm10& f) {
        // The keyword is typed with spaces on both sides. Under radio item 0 it combines with the
        // author to give K3 alone, and item 1 widens the result to K1 and K3.
        TypeEdit(f.Edit1, " mloci  ");
        TypePick(f.ComboBox2, "Tolstoj");
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), (Lines{"K3"}));
        // A mouse click on the second child button changes the item as the librarian would; the
        // ASSERT stops the test if the click missed.
        QTest::mouseClick(f.RadioGroup1.findChildren<QAbstractButton*>().at(1), Qt::LeftButton);
        ASSERT_EQ(f.RadioGroup1.ItemIndex(), 1);
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), (Lines{"K1", "K3"}));
    });
}

TEST_F(FilterWindowTest, ApostropheInAValueFindsTheBook)
{
    AddFullBook("K5", "O'Neill", "Autor", "Regál D");
    ClickTab(1);
    InWindow([this](TForm10& f) {
        TypePick(f.ComboBox1, "O'Ne");
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), (Lines{"K5"}));
    });
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(FilterWindowTest, RangeEditsTakeIntegersOnlyEachFallingBackToItsOwnText)
{
    InWindow([](TForm10& f) {
        // The non-digit is dropped and the caret stays after the kept digits: "12a" becomes "12"
        // with SelStart 2.
        TypeEdit(f.Edit2, "12a");
        EXPECT_EQ(f.Edit2.Text(), "12");
        EXPECT_EQ(f.Edit2.SelStart(), 2);
        TypeEdit(f.Edit4, "1990");
        // A slip in another range box never brings back this one's number.
        TypeEdit(f.Edit3, "x");
        EXPECT_EQ(f.Edit3.Text(), "");
        EXPECT_EQ(f.Edit3.SelStart(), 0);
        f.Edit4.SetFocus();
        f.Edit4.selectAll();
        // Backspace over the whole selection empties the box; an empty range box is accepted, not
        // refused.
        QTest::keyClick(&f.Edit4, Qt::Key_Backspace);
        EXPECT_EQ(f.Edit4.Text(), "");
    });
}

// A pick list's text is a "contains" criterion: what is typed is searched for, neither completed to
// an item that begins with it nor re-cased to an item, also after Enter; an item picked from the
// list goes in whole.
TEST_F(FilterWindowTest, TypedCriteriaAreSearchedAsTyped)
{
    InWindow([this](TForm10& f) {
        TypePick(f.ComboBox1, "Válk");
        EXPECT_EQ(f.ComboBox1.Text(), "Válk");
        TypePick(f.ComboBox4, "Regál");
        // Enter keeps the typed "Regál" instead of completing it to the "Regál A" item.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(f.ComboBox4.Text(), "Regál");
        TypePick(f.ComboBox2, "čapek");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(f.ComboBox2.Text(), "čapek");
        // Besides keeping the text, Enter moves focus from ComboBox2 to ComboBox3.
        EXPECT_TRUE(f.ComboBox3.Focused()) << "Enter moved on";
        f.BitBtn2.Click();
        // Criteria are written in the form's field order, not the order typed: title, location and
        // author were typed in that order, but the SQL reads Nazev, Autor, Umisteni.
        EXPECT_EQ(SqlLines(), (Lines{"SELECT * FROM Knihy", "WHERE Nazev LIKE '%Válk%'", " AND Autor LIKE '%čapek%'",
                                     " AND Umisteni LIKE '%Regál%'", "ORDER BY Kod"}));
        EXPECT_EQ(Codes(), (Lines{"K1"}));

        // Picked from the open list: the whole item.
        f.ComboBox2.SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        f.ComboBox4.SetFocus();
        // F4 opens the drop-down; Down then Return take the whole item "Regál A", not the typed
        // prefix.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        ASSERT_TRUE(f.ComboBox4.view()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(f.ComboBox4.Text(), "Regál A");
        f.Edit1.SetFocus();
        EXPECT_EQ(f.ComboBox4.Text(), "Regál A") << "the picked item is the remembered text";
        f.BitBtn2.Click();
        EXPECT_EQ(Codes(), (Lines{"K1", "K3"}));
    });
}

TEST_F(FilterWindowTest, EnterMovesAlongTheChain)
{
    InWindow([](TForm10& f) {
        // Enter chain as checked: ComboBox9 goes to ComboBox8, ComboBox7 goes to Edit1, and Edit9
        // goes into the RadioGroup1 buttons.
        f.ComboBox9.SetFocus();
        QTest::keyClick(&f.ComboBox9, Qt::Key_Return);
        EXPECT_TRUE(f.ComboBox8.Focused());
        f.ComboBox7.SetFocus();
        QTest::keyClick(&f.ComboBox7, Qt::Key_Return);
        EXPECT_TRUE(f.Edit1.Focused());
        f.Edit9.SetFocus();
        QTest::keyClick(&f.Edit9, Qt::Key_Return);
        EXPECT_TRUE(f.RadioGroup1.isAncestorOf(QApplication::focusWidget()));
    });
}

TEST_F(FilterWindowTest, LeavingAPickListPutsBackItsRememberedText)
{
    InWindow([](TForm10& f) {
        TypePick(f.ComboBox2, "Něm");
        f.ComboBox2.SetText("jiný"); // set by code: not a change by the librarian
        f.Edit1.SetFocus();
        EXPECT_EQ(f.ComboBox2.Text(), "Něm");
        EXPECT_EQ(f.ComboBox2.SelLength(), 0);
    });
}

TEST_F(FilterWindowTest, ClearingAsksFirst)
{
    InWindow([this](TForm10& f) {
        TypeEdit(f.Edit1, "pes");
        f.CheckBox1.SetChecked(true);
        // Each Expect answers the next confirmation. IDNO leaves the form untouched; IDYES clears
        // the criteria but keeps the pick lists' items.
        dialogs_->Expect("Opravdu chcete vymazat celý formulář?", "Vymazání formuláře", ui::IDNO);
        f.BitBtn10.Click();
        EXPECT_EQ(f.Edit1.Text(), "pes");
        dialogs_->Expect("Opravdu chcete vymazat celý formulář?", "Vymazání formuláře", ui::IDYES);
        f.BitBtn10.Click();
        EXPECT_EQ(f.Edit1.Text(), "");
        EXPECT_FALSE(f.CheckBox1.Checked());
        EXPECT_EQ(f.ComboBox2.Count(), 3); // the offered values stay
    });
}

TEST_F(FilterWindowTest, ALastLineOtherThanOrderByGetsTheSortOrder)
{
    // Called directly without showing the window. The query's last line is a WHERE rather than an
    // ORDER BY, yet with empty criteria the result is the bare SELECT plus ORDER BY Kod, listing
    // all four books.
    Form1->Query1.Close();
    Form1->Query1.SQL.SetText("SELECT * FROM Knihy\nWHERE Kod='K1'");
    Form10->ClearCriteria();
    Form10->BitBtn2Click(nullptr);
    EXPECT_EQ(SqlLines(), (Lines{"SELECT * FROM Knihy", "ORDER BY Kod"}));
    EXPECT_EQ(Codes(), (Lines{"K1", "K2", "K3", "K4"}));
}

TEST_F(FilterWindowTest, AFailureWhileShowingStillGivesTheTabSetBack)
{
    Form1->Query1.Close();
    // The query is reopened with only Kod and Vlastnosti, so showing the window fails. The error
    // is answered OK, and the tab set must still be visible both inside the modal and afterwards.
    Form1->Query1.SQL.SetText("SELECT Kod, Vlastnosti FROM Knihy\nORDER BY Kod");
    Form1->Query1.Open();
    dialogs_->Answer(ui::IDOK);
    dialogs_->ExpectModal(*Form10, std::function<void(TForm10&)>([](TForm10&) {
                              EXPECT_TRUE(Form1->TabbedNotebook1.isVisible());
                          }),
                          ui::mrCancel);
    AsUser([] { Form1->BitBtn24.Click(); });
    EXPECT_TRUE(Form1->TabbedNotebook1.isVisible());
}

// ---- Saved filters. ----

TEST_F(FilterWindowTest, SaveAndLoadRestoreEveryCriterion)
{
    InWindow([this](TForm10& f) {
        TypePick(f.ComboBox6, "Nové, knihy");
        TypeEdit(f.Edit4, "1990");
        TypeEdit(f.Edit1, "pes \"kočka\"");
        // Save asks for a name through the input dialog captioned "Zadejte název filtru". The name
        // is then selected in ComboBox9 and also listed in the books page's ComboBox11.
        dialogs_->AnswerInput("Moje knihy");
        f.BitBtn8.Click();
        EXPECT_EQ(f.ComboBox9.Text(), "Moje knihy");
        EXPECT_EQ(Form1->ComboBox11.Items(), (Lines{TForm10::kNoSavedFilter, "Moje knihy"}));
        EXPECT_EQ(dialogs_->Inputs().at(0).Caption, "Zadejte název filtru");
        // A comma or a double quote in a value: the item stands in double quotes.
        EXPECT_EQ(FileText("Moje knihy"),
                  ",,,,,,\"Nové,_knihy\",,\"pes_\"\"kočka\"\"\",,,1990,,,,,,0,0,0,0,0,0,0,0,1,");

        // Clearing and then choosing the saved name must bring back every criterion, radio item 0
        // included.
        f.ClearCriteria();
        Choose(f.ComboBox9, "Moje knihy");
        EXPECT_EQ(f.ComboBox6.Text(), "Nové, knihy");
        EXPECT_EQ(f.Edit4.Text(), "1990");
        EXPECT_EQ(f.Edit1.Text(), "pes \"kočka\"");
        EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
    });
}

TEST_F(FilterWindowTest, ExactFlagsOfALoadedFilterCompareWholeValues)
{
    // Author "čapek" exactly; the original control's form with its font table.
    PutFile("Přesně", "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 MS Sans Serif;}}\r\n"
                      "\\viewkind4\\uc1\\pard\\f0\\fs16 ,,\\'e8apek,,,,,,,,,,,,,,,0,0,1,0,0,0,0,0,1,\r\n\\par }\r\n");
    InWindow([this](TForm10& f) {
        // The file is RTF-wrapped. Its author field and third flag load into ComboBox2 and
        // CheckBox3, and the ticked box turns the author test into an exact = instead of LIKE.
        Choose(f.ComboBox9, "Přesně");
        EXPECT_TRUE(f.CheckBox3.Checked());
        f.BitBtn2.Click();
        EXPECT_EQ(SqlLines().at(1), "WHERE Autor='čapek'");
    });
}

TEST_F(FilterWindowTest, SaveAsAsksBeforeOverwritingAnyLetterCase)
{
    InWindow([this](TForm10& f) {
        TypeEdit(f.Edit4, "1990");
        dialogs_->AnswerInput("Nové");
        f.BitBtn9.Click();
        TypeEdit(f.Edit5, "2000");
        dialogs_->AnswerInput("NOVÉ");
        dialogs_->Expect("Filtr daného jména již existuje. Přejete si jej přepsat?", "Filtr již existuje", ui::IDNO);
        // Save As matches existing names regardless of letter case. Answering No leaves the file
        // as it was, so Texts[12], where Edit5 is stored, is still empty.
        f.BitBtn9.Click();
        EXPECT_EQ(catalogue::ParseFilterRecordLine(FileText("Nové")).Texts[12], "");
        // Save on the selected filter overwrites without a question.
        f.BitBtn8.Click();
        EXPECT_EQ(catalogue::ParseFilterRecordLine(FileText("Nové")).Texts[12], "2000");
        TypeEdit(f.Edit6, "5");
        dialogs_->AnswerInput("nové");
        dialogs_->Expect("Filtr daného jména již existuje. Přejete si jej přepsat?", "Filtr již existuje", ui::IDYES);
        // Answering Yes overwrites the file under its first spelling "Nové", Edit6 lands in
        // Texts[13], and ComboBox9 still has just two entries.
        f.BitBtn9.Click();
        EXPECT_EQ(catalogue::ParseFilterRecordLine(FileText("Nové")).Texts[13], "5");
        EXPECT_EQ(f.ComboBox9.Count(), 2);
    });
}

class FilterBadNameTest : public FilterWindowTest, public ::testing::WithParamInterface<std::string> {};

// Each bad name (empty, "..", a slash, a backslash, or the kNoSavedFilter text) draws the warning
// and adds nothing to the list.
TEST_P(FilterBadNameTest, RefusedAndNothingWritten)
{
    InWindow([this](TForm10& f) {
        dialogs_->AnswerInput(GetParam());
        dialogs_->Expect("Zadaný název filtru není platný!");
        f.BitBtn8.Click();
        EXPECT_EQ(f.ComboBox9.Count(), 1);
    });
    // The Filters folder may be missing or may exist empty; only a file inside it would count as
    // written.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Data" / "Filters") &&
                 !std::filesystem::is_empty(folder_ / "Data" / "Filters"));
}

INSTANTIATE_TEST_SUITE_P(Names, FilterBadNameTest,
                         ::testing::Values("", "..", "a/b", "x\\y", TForm10::kNoSavedFilter));

TEST_F(FilterWindowTest, AFailedSaveIsShownAndNotListed)
{
    std::filesystem::create_directories(folder_ / "Data");
    // A plain file named Filters stands where the folder belongs, so saving fails. The error is
    // captioned "Uložení filtru" and the selection stays on entry 0.
    std::ofstream(folder_ / "Data" / "Filters") << "not a folder";
    InWindow([this](TForm10& f) {
        dialogs_->AnswerInput("Nový");
        dialogs_->Answer(ui::IDOK);
        f.BitBtn8.Click();
        ASSERT_NE(dialogs_->LastMessage(), nullptr);
        EXPECT_EQ(dialogs_->LastMessage()->Caption, "Uložení filtru");
        EXPECT_EQ(f.ComboBox9.Count(), 1);
        EXPECT_EQ(f.ComboBox9.ItemIndex(), 0);
    });
}

TEST_F(FilterWindowTest, DeleteRemovesTheFileAndClearsTheForm)
{
    // A saved filter may also be plain text without RTF; its field 1 loads into ComboBox1.
    PutFile("Starý", ",Babi\xe8ka,"); // plain text in code page 1250
    InWindow([this](TForm10& f) {
        // Deleting with no filter selected only warns. Deleting a selected one needs no
        // confirmation, removes the file, drops the name from both lists and clears the form.
        dialogs_->Expect("Žádný filtr není vybraný!", "Není vybraný žádný filtr");
        f.BitBtn7.Click();
        Choose(f.ComboBox9, "Starý");
        EXPECT_EQ(f.ComboBox1.Text(), "Babička");
        f.BitBtn7.Click();
        EXPECT_FALSE(std::filesystem::exists(FilterFile("Starý")));
        EXPECT_EQ(f.ComboBox9.Count(), 1);
        EXPECT_EQ(f.ComboBox1.Text(), "");
        EXPECT_EQ(Form1->ComboBox11.Count(), 1);
    });
}

TEST_F(FilterWindowTest, AFailedDeleteIsShownAndTheNameStays)
{
    PutFile("Zamčený", "");
    InWindow([this](TForm10& f) {
        Choose(f.ComboBox9, "Zamčený");
        // Meanwhile something else took the name: a folder that cannot be removed as a file.
        std::filesystem::remove(FilterFile("Zamčený"));
        // A folder now stands where the file was, so removing it as a file fails. The error is
        // captioned "Vymazání filtru" and the name stays listed.
        std::filesystem::create_directories(FilterFile("Zamčený") / "obsah");
        dialogs_->Answer(ui::IDOK);
        f.BitBtn7.Click();
        EXPECT_EQ(dialogs_->LastMessage()->Caption, "Vymazání filtru");
        EXPECT_EQ(f.ComboBox9.Count(), 2);
    });
}

// ---- The books page. ----

TEST_F(FilterWindowTest, SavedFilterPickAppliesWithoutShowingAndCancelListsAll)
{
    // The RTF record holds the ComboBox6 value and 1930 in field 11, the Edit4 lower bound.
    // Leaving and re-entering the books page reloads ComboBox11 with the new name.
    PutFile("Nové knihy", "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 "
                          ",,,,,,Nov\\'e9_knihy,,,,,1930,,,,,,0,0,0,0,0,0,0,0,1,\\par}");
    ClickTab(0);
    ClickTab(1);
    ASSERT_EQ(Form1->ComboBox11.Items(), (Lines{TForm10::kNoSavedFilter, "Nové knihy"}));
    // Choosing a saved filter on the books page applies it with no modal shown (K1, K4), sets Tag
    // to 1 and leaves Form10's saved-filter pick as a drop-down list.
    Choose(Form1->ComboBox11, "Nové knihy");
    EXPECT_EQ(Codes(), (Lines{"K1", "K4"}));
    EXPECT_EQ(Form1->Tag, 1);
    EXPECT_TRUE(dialogs_->ModalsShown().empty());
    EXPECT_EQ(Form10->ComboBox9.Style(), ui::TComboBoxStyle::csDropDownList);

    // Sorting re-applies the filter and replaces only the order.
    Form1->BitBtn16.Click();
    EXPECT_EQ(Codes(), (Lines{"K1", "K4"}));
    EXPECT_EQ(SqlLines().back(), "ORDER BY Nazev DESC");
    EXPECT_EQ(Shown(1), (Lines{"Válka s mloky", "Bílá nemoc"}));

    // BitBtn26 puts ComboBox11 back to entry 0, lists all four books again and clears the loaded
    // criteria: field 6 is empty.
    Form1->BitBtn26.Click();
    EXPECT_EQ(Form1->ComboBox11.ItemIndex(), 0);
    EXPECT_EQ(Codes().size(), 4u);
    EXPECT_EQ(Form10->Criteria().Texts[6], "");
}

TEST_F(FilterWindowTest, MenuItemsOpenTheWindow)
{
    dialogs_->ExpectModal(*Form10, {}, ui::mrCancel);
    // Both menu items open Form10 modally; Filtr2 also switches the notebook from page 0 to page
    // 1.
    Form1->Filtr1.Click();
    Form1->TabbedNotebook1.SetPageIndex(0);
    dialogs_->ExpectModal(*Form10, {}, ui::mrCancel);
    Form1->Filtr2.Click();
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 1);
    EXPECT_EQ(dialogs_->ModalsShown(), (Lines{"Form10", "Form10"}));
}

} // namespace
