// The loans overview, driven as a librarian drives it: the filter its controls build, the day
// word, finding a book by code or by title, and the information windows.

#include "AppFixture.h"

#include "app/Hlavni.h"
#include "catalogue/OdebratCtenare.h"
#include "catalogue/PridatKnihu.h"
#include "platform/ui/Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <functional>

using namespace apptest;

namespace {

// Drives the loans overview page (tab 3) as a user would and checks two results after each action:
// the filter text standing on Table3 and the rows left in DBGrid4. The fixture seeds three
// readers, three books and four loans. Two loans are open, at 70 and 3 days, and two are returned,
// at 10 and 2 days, so every combination of controls has a known row count. Tests call Open, or
// StartProgram, before anything else and then act through Click, Retype, Choose and Step. Several
// tests walk an ordered list of steps, and each step starts from the state the one before it left.
class OverviewPageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        novak_ = AddReader("Novák Jan");
        dvorak_ = AddReader("Dvořák Petr", false);
        capek_ = AddReader("Čapek Karel");
        babicka_ = AddBook("K001", "Babička", true);
        krakatit_ = AddBook("K002", "Krakatit");
        rur_ = AddBook("K003", "R.U.R.", true);
        // With these day counts, "Dnu>60" plus open matches only Novák's Babička, "Dnu<60" alone
        // matches the other three, and the returned pair (10 and 2 days) matches "Dnu<60" but
        // never "Dnu>60".
        AddLoan(novak_, babicka_, DayText(-70), "", 70);
        AddLoan(capek_, rur_, DayText(-3), "", 3);
        AddLoan(novak_, krakatit_, DayText(-40), DayText(-30), 10);
        AddLoan(dvorak_, krakatit_, DayText(-20), DayText(-18), 2);
    }
    // ClickTab(3) runs the page's entry even when the overview is already in front;
    // PickListsFollowChangesBetweenVisits shows that a second click refills the lists without
    // duplicating them and resets the choices.
    void Open()
    {
        StartProgram();
        ClickTab(3);
    }
    // "<off>" tells an unfiltered table apart from a filtered one whose filter text is empty; the
    // case list expects "" once every control is cleared.
    std::string Filter() const { return Form1->Table3.Filtered() ? Form1->Table3.Filter() : "<off>"; }
    // Clicks 6 pixels in from the left edge and halfway down, so the press lands at the same spot
    // on every box whatever its width.
    static void Click(ui::TCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }
    // Text goes in key by key, so the field's key handling and the filter rebuild run once per
    // keystroke; typing "40000" therefore passes through 4, 40, 400 and 4000 on the way.
    static void Retype(QWidget* field, const std::string& text)
    {
        field->setFocus();
        // Home, Shift+End selects the text (Ctrl+A is the main menu's "Archivovat výpůjčky...").
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        TypeKeys(field, ui::Q(text));
    }
    // ASSERT_GE returns only from this helper, so the calling test goes on after a missing item.
    // activated is emitted by hand because setCurrentIndex alone does not emit Qt's activated
    // signal, and the page reacts to that signal.
    static void Choose(ui::TComboBox& box, const std::string& item)
    {
        const int index = box.IndexOf(item);
        ASSERT_GE(index, 0) << item;
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
    // Up or down arrows of the day count, pressed `times` times.
    static void Step(int times)
    {
        // The sign picks the button and the absolute value the count: Step(-6) presses the down
        // arrow six times.
        for (int i = 0; i < std::abs(times); ++i)
            Form1->CSpinEdit1.ClickButton(times > 0 ? ui::TUDBtnType::btNext : ui::TUDBtnType::btPrev);
    }
    // Record numbers from AddReader and AddBook; the expected filters quote them, as in
    // CisloCtenare='<number>'.
    std::int64_t novak_ = 0, dvorak_ = 0, capek_ = 0, babicka_ = 0, krakatit_ = 0, rur_ = 0;
};

// No tab is clicked here, so the program itself opens on page 3 with the open-loans filter.
// ComboBox9 and ComboBox10 hold record numbers index for index with the name lists, and "NIC" or
// "nic" stands opposite each list's "any" entry.
TEST_F(OverviewPageTest, StartsInFrontWithOpenLoansAndEveryReaderAndTitle)
{
    StartProgram();
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 3);
    EXPECT_EQ(Filter(), "VracenoB='False'");
    EXPECT_EQ(Form1->DBGrid4.RowCount(), 2);
    EXPECT_EQ(Form1->ComboBox6.Items(),
              (std::vector<std::string>{"-Všichni-", "Čapek Karel", "Dvořák Petr", "Novák Jan"}));
    EXPECT_EQ(Form1->ComboBox9.Items(), (std::vector<std::string>{"NIC", std::to_string(capek_),
                                                                  std::to_string(dvorak_), std::to_string(novak_)}));
    EXPECT_EQ(Form1->ComboBox7.Items(), (std::vector<std::string>{"-Všechny-", "Babička", "Krakatit", "R.U.R."}));
    EXPECT_EQ(Form1->ComboBox10.Items(), (std::vector<std::string>{"nic", std::to_string(babicka_),
                                                                   std::to_string(krakatit_), std::to_string(rur_)}));
    EXPECT_EQ(Form1->Label17.Caption(), "dní");
    EXPECT_FALSE(Form1->ComboBox8.Enabled());
    EXPECT_FALSE(Form1->Edit8.Enabled());
    EXPECT_FALSE(Form1->BitBtn13.Enabled());
    EXPECT_FALSE(Form1->BitBtn14.Enabled());
    EXPECT_TRUE(Form1->ComboBox6.Focused());
    EXPECT_EQ(Form1->DBGrid4.VisibleTitles(),
              (std::vector<std::string>{"Čtenář", "Kód knihy", "Kniha", "Půjčeno", "Vráceno", "Dnů"}));
}

// One step of an ordered list: act performs a user action, filter is the expected text with
// <novak> and <krakatit> placeholders, and rows is the expected grid count.
struct FilterCase {
    const char* name;
    std::function<void()> act;
    const char* filter;
    int rows;
};

TEST_F(OverviewPageTest, ControlsBuildTheFilterTheyShow)
{
    Open();
    const std::string novak = std::to_string(novak_), krakatit = std::to_string(krakatit_);
    // The steps build on each other. CheckBox5 adds "Dnu>60" to the open filter, giving 1 row.
    // CheckBox3 switches to returned, and no returned loan is over 60, giving 0. "méně" turns this
    // into "Dnu<60", giving 2. CheckBox3 again clears both states, giving 3. Typing 10 keeps the
    // two returned loans of 10 and 2 days only if their days are under 10; the count of 2 is the
    // 3-day open loan plus the 2-day returned one.
    const FilterCase cases[] = {
        {"days on, more than 60, open only", [] { Click(Form1->CheckBox5); }, "Dnu>60 AND VracenoB='False'", 1},
        {"returned only", [] { Click(Form1->CheckBox3); }, "Dnu>60 AND VracenoB='True'", 0},
        {"fewer than 60", [] { Choose(Form1->ComboBox8, "méně"); }, "Dnu<60 AND VracenoB='True'", 2},
        {"neither state: days alone", [] { Click(Form1->CheckBox3); }, "Dnu<60", 3},
        {"ten days typed", [] { Retype(&Form1->Edit8, "10"); }, "Dnu<10", 2},
        {"days off, neither state: every loan", [] { Click(Form1->CheckBox5); }, "", 4},
        {"a reader", [this] { Choose(Form1->ComboBox6, "Novák Jan"); }, "CisloCtenare='<novak>'", 2},
        {"the reader's open loans", [] { Click(Form1->CheckBox4); }, "VracenoB='False' AND CisloCtenare='<novak>'", 1},
        {"a book by code", [] { Retype(&Form1->Edit4, "K002"); },
         "VracenoB='False' AND CisloCtenare='<novak>' AND CisloKnihy='<krakatit>'", 0},
        {"returned instead", [] { Click(Form1->CheckBox3); },
         "VracenoB='True' AND CisloCtenare='<novak>' AND CisloKnihy='<krakatit>'", 1},
        {"any reader again", [] { Choose(Form1->ComboBox6, "-Všichni-"); }, "VracenoB='True' AND CisloKnihy='<krakatit>'", 2},
        {"any book by title", [] { Choose(Form1->ComboBox7, "-Všechny-"); }, "VracenoB='True'", 2},
    };
    for (const FilterCase& c : cases) {
        c.act();
        std::string expected = c.filter;
        // The record numbers are known only at run time, so every placeholder occurrence is
        // replaced before comparing.
        for (const auto& [tag, value] : {std::pair{std::string("<novak>"), novak}, {"<krakatit>", krakatit}})
            for (std::size_t at; (at = expected.find(tag)) != std::string::npos;)
                expected.replace(at, tag.size(), value);
        // The case name is streamed so that a failure names the step it came from.
        EXPECT_EQ(Filter(), expected) << c.name;
        EXPECT_EQ(Form1->DBGrid4.RowCount(), c.rows) << c.name;
    }
}

// Days, state and reader combine in that clause order; only the 70-day open Babička loan is
// Novák's. Choosing a reader switches the reader-info button BitBtn13 on, while BitBtn14 stays off
// because no book is chosen.
TEST_F(OverviewPageTest, ExampleFilterOfDaysStateAndReader)
{
    Open();
    Click(Form1->CheckBox5);
    Choose(Form1->ComboBox6, "Novák Jan");
    EXPECT_EQ(Filter(), "Dnu>60 AND VracenoB='False' AND CisloCtenare='" + std::to_string(novak_) + "'");
    ASSERT_EQ(Form1->DBGrid4.RowCount(), 1);
    EXPECT_EQ(Form1->DBGrid4.CellText(0, 0), "Novák Jan");
    EXPECT_EQ(Form1->DBGrid4.CellText(0, 1), "K001");
    EXPECT_TRUE(Form1->BitBtn13.Enabled());
    EXPECT_FALSE(Form1->BitBtn14.Enabled());
}

// The word follows 1 -> "den", 2 to 4 -> "dny" and every other count shown -> "dní", including 21
// and 32000. The filter follows the typed number each time.
TEST_F(OverviewPageTest, DayWordFollowsTheCount)
{
    Open();
    Click(Form1->CheckBox5);
    const std::pair<int, const char*> words[] = {{0, "dní"}, {1, "den"}, {2, "dny"}, {3, "dny"},
                                                 {4, "dny"}, {5, "dní"}, {21, "dní"}, {32000, "dní"}};
    for (const auto& [days, word] : words) {
        Retype(&Form1->Edit8, std::to_string(days));
        EXPECT_EQ(Form1->Label17.Caption(), word) << days;
        EXPECT_EQ(Filter(), "Dnu>" + std::to_string(days) + " AND VracenoB='False'");
    }
    // Stepping: 1 -> 2 "dny", 4 -> 5 "dní", and no wrapping below 0 or above 32000.
    Retype(&Form1->Edit8, "1");
    Step(1);
    EXPECT_EQ(Form1->Edit8.Text(), "2");
    EXPECT_EQ(Form1->Label17.Caption(), "dny");
    // Two presses take 2 to 4, which still reads "dny".
    Step(2);
    EXPECT_EQ(Form1->Label17.Caption(), "dny");
    Step(1);
    EXPECT_EQ(Form1->Edit8.Text(), "5");
    EXPECT_EQ(Form1->Label17.Caption(), "dní");
    EXPECT_EQ(Filter(), "Dnu>5 AND VracenoB='False'");
    // From 5, six presses down would reach -1, but the box stops at 0.
    Step(-6);
    EXPECT_EQ(Form1->Edit8.Text(), "0");
    Retype(&Form1->Edit8, "32000");
    Step(1);
    EXPECT_EQ(Form1->Edit8.Text(), "32000");
}

// The day box takes digits only, within 0..32000: a key that makes anything else brings back the
// up-down's position, which the filter uses; an empty box counts as that position too.
TEST_F(OverviewPageTest, DayBoxTakesDigitsWithinTheRangeOnly)
{
    Open();
    Click(Form1->CheckBox5);
    Retype(&Form1->Edit8, "7");
    EXPECT_EQ(Form1->CSpinEdit1.Position(), 7);
    // The empty string is the one case where the box stays empty; every other entry is refused and
    // brings back "7". In all six cases the filter and the "dní" word still use position 7.
    for (const char* typed : {"", "x", "-", "+", "ab", " "}) {
        Retype(&Form1->Edit8, typed);
        // *typed == 0 detects the empty entry.
        EXPECT_EQ(Form1->Edit8.Text(), *typed == 0 ? "" : "7") << typed;
        EXPECT_EQ(Filter(), "Dnu>7 AND VracenoB='False'") << typed;
        EXPECT_EQ(Form1->Label17.Caption(), "dní") << typed;
    }
    // A slip after a number: the number stays, the caret where the slip was typed.
    Retype(&Form1->Edit8, "12");
    TypeKeys(&Form1->Edit8, QStringLiteral("a"));
    EXPECT_EQ(Form1->Edit8.Text(), "12");
    EXPECT_EQ(Form1->Edit8.SelStart(), 2);
    // Past the range: the last number in range typed on the way stays.
    Retype(&Form1->Edit8, "40000");
    // The fifth key would make 40000, which is above 32000, so it is refused and 4000 stays.
    EXPECT_EQ(Form1->Edit8.Text(), "4000");
    EXPECT_EQ(Filter(), "Dnu>4000 AND VracenoB='False'");
    Retype(&Form1->Edit8, "32000");
    EXPECT_EQ(Filter(), "Dnu>32000 AND VracenoB='False'");
    Retype(&Form1->Edit8, "");
    // With the box emptied, the up-down still sits at 32000, so one press down shows 31999 rather
    // than starting from empty.
    Form1->CSpinEdit1.ClickButton(ui::TUDBtnType::btPrev);
    EXPECT_EQ(Form1->Edit8.Text(), "31999");
    EXPECT_EQ(Filter(), "Dnu>31999 AND VracenoB='False'");
}

TEST_F(OverviewPageTest, TitleFillsTheCodeAndCodeFillsTheTitle)
{
    Open();
    // The books query's SQL is saved here and compared at the end, to show that the title and code
    // look-ups neither filter nor rewrite it.
    const std::vector<std::string> booksList = Form1->Query1.SQL.Lines();
    Choose(Form1->ComboBox7, "R.U.R.");
    EXPECT_EQ(Form1->Edit4.Text(), "K003");
    EXPECT_EQ(Form1->ComboBox10.Text(), std::to_string(rur_));
    EXPECT_EQ(Filter(), "VracenoB='False' AND CisloKnihy='" + std::to_string(rur_) + "'");
    EXPECT_TRUE(Form1->BitBtn14.Enabled());

    Retype(&Form1->Edit4, "K001");
    EXPECT_EQ(Form1->ComboBox7.Text(), "Babička");
    // Index 1 because "-Všechny-" takes index 0 and Babička sorts first.
    EXPECT_EQ(Form1->ComboBox7.ItemIndex(), 1);
    EXPECT_EQ(Form1->ComboBox10.Text(), std::to_string(babicka_));
    // Only the open Babička loan remains under the default open filter.
    EXPECT_EQ(Form1->DBGrid4.RowCount(), 1);

    // A code no book has: any title, info switched off.
    Retype(&Form1->Edit4, "X99");
    EXPECT_EQ(Form1->ComboBox7.Text(), "-Všechny-");
    EXPECT_EQ(Form1->ComboBox10.Text(), "nic");
    EXPECT_EQ(Filter(), "VracenoB='False'");
    EXPECT_FALSE(Form1->BitBtn14.Enabled());
    // The look-ups leave the books list alone.
    EXPECT_FALSE(Form1->Query1.Filtered());
    EXPECT_EQ(Form1->Query1.SQL.Lines(), booksList);
}

TEST_F(OverviewPageTest, TypedNameOrTitleOfNobodyMatchesNoLoans)
{
    Open();
    // CheckBox4 is checked at start, so this click clears it and every loan is shown.
    Click(Form1->CheckBox4); // every loan
    // A reader name that matches no item leaves the index at -1, and the grid then shows nothing
    // rather than everybody.
    Retype(&Form1->ComboBox6, "Zzz");
    EXPECT_EQ(Form1->ComboBox6.ItemIndex(), -1);
    EXPECT_EQ(Form1->DBGrid4.RowCount(), 0);
    EXPECT_FALSE(Form1->BitBtn13.Enabled());
    Choose(Form1->ComboBox6, "-Všichni-");
    EXPECT_EQ(Form1->DBGrid4.RowCount(), 4);

    Retype(&Form1->Edit4, "K002");
    // An unknown title empties the code box that K002 had filled.
    Retype(&Form1->ComboBox7, "Xyz");
    EXPECT_EQ(Form1->ComboBox7.Text(), "Xyz");
    EXPECT_EQ(Form1->Edit4.Text(), "");
    EXPECT_EQ(Form1->DBGrid4.RowCount(), 0);
    EXPECT_FALSE(Form1->BitBtn14.Enabled());
}

TEST_F(OverviewPageTest, QuotesInTypedTextsAreOnlyText)
{
    // The apostrophe goes into both the code and the title; the look-ups must treat it as text,
    // and no error message may appear.
    AddBook("O'1", "Kniha o'Neill");
    Open();
    Click(Form1->CheckBox4);
    Retype(&Form1->Edit4, "O'1");
    EXPECT_EQ(Form1->ComboBox7.Text(), "Kniha o'Neill");
    // The added book has no loans, so the grid is empty.
    EXPECT_EQ(Form1->DBGrid4.RowCount(), 0);
    Choose(Form1->ComboBox7, "Kniha o'Neill");
    EXPECT_EQ(Form1->Edit4.Text(), "O'1");
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(OverviewPageTest, TitlesInCzechOrderWithCopiesInTableOrder)
{
    const std::int64_t chata = AddBook("K005", "Chata");
    const std::int64_t hora = AddBook("K006", "Hora");
    const std::int64_t copy = AddBook("K007", "Babička");
    Open();
    // In Czech order "Ch" sorts after "H", so Hora precedes Chata. The two Babička copies keep
    // table order, K001 before K007, and ComboBox10 lists their numbers in the same order.
    EXPECT_EQ(Form1->ComboBox7.Items(), (std::vector<std::string>{"-Všechny-", "Babička", "Babička", "Hora", "Chata",
                                                                  "Krakatit", "R.U.R."}));
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    EXPECT_EQ(Form1->ComboBox10.Items(),
              (std::vector<std::string>{"nic", n(babicka_), n(copy), n(hora), n(chata), n(krakatit_), n(rur_)}));
}

// Picking the second of two copies with one title from the open list: the code box, the grid and
// "Info o knize" all show that copy; typing the title picks the first copy, as the list does.
TEST_F(OverviewPageTest, SecondCopyOfATitleShowsItsOwnCode)
{
    const std::int64_t copy = AddBook("K007", "Babička");
    AddLoan(capek_, copy, DayText(-5), "", 5);
    Open();
    Form1->ComboBox7.SetFocus();
    // F4 opens the drop-down list. From "-Všechny-" the two Down presses reach index 2, the second
    // Babička, and Return picks it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    ASSERT_TRUE(Form1->ComboBox7.view()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(Form1->ComboBox7.ItemIndex(), 2);
    EXPECT_EQ(Form1->ComboBox7.Text(), "Babička");
    EXPECT_EQ(Form1->Edit4.Text(), "K007");
    EXPECT_EQ(Form1->ComboBox10.Text(), std::to_string(copy));
    EXPECT_EQ(Filter(), "VracenoB='False' AND CisloKnihy='" + std::to_string(copy) + "'");
    ASSERT_EQ(Form1->DBGrid4.RowCount(), 1);
    EXPECT_EQ(Form1->Table3.FieldByName("KodKnihy").AsString(), "K007");
    std::string shownCode;
    // The book-info dialog is answered with mrOk; the callback reads the code it shows before it
    // closes.
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([&](TForm4& d) { shownCode = d.Edit1.Text(); }),
                          ui::mrOk);
    QTest::mouseClick(&Form1->BitBtn14, Qt::LeftButton);
    EXPECT_EQ(shownCode, "K007");

    // Typing a title prefix picks the first matching item, index 1, which is the K001 copy.
    Retype(&Form1->ComboBox7, "bab");
    EXPECT_EQ(Form1->ComboBox7.ItemIndex(), 1);
    EXPECT_EQ(Form1->Edit4.Text(), "K001");
    EXPECT_EQ(Form1->ComboBox10.Text(), std::to_string(babicka_));
}

// Emptying every table with the overview in front: its lists hold only "any", the code left in
// the code box finds no book, and neither information button offers a record that is gone.
TEST_F(OverviewPageTest, EmptiedTablesEmptyThePickListsAndSwitchTheInfoButtonsOff)
{
    Open();
    // A lowercase "č" completes to the first reader starting with Č.
    Retype(&Form1->ComboBox6, "č");
    ASSERT_EQ(Form1->ComboBox6.Text(), "Čapek Karel");
    Retype(&Form1->Edit4, "K003");
    ASSERT_TRUE(Form1->BitBtn13.Enabled());
    ASSERT_TRUE(Form1->BitBtn14.Enabled());
    // With K003 still in the code box and both info buttons on, emptying the tables must clear the
    // lists and switch both buttons off even though the box keeps its text.
    EmptyAllTables();
    EXPECT_EQ(CountRecords("Čtenáři.db") + CountRecords("Knihy.DB") + CountRecords("Výpůjčky.db"), 0);
    EXPECT_EQ(Form1->ComboBox6.Items(), std::vector<std::string>{"-Všichni-"});
    EXPECT_EQ(Form1->ComboBox9.Items(), std::vector<std::string>{"NIC"});
    EXPECT_EQ(Form1->ComboBox7.Items(), std::vector<std::string>{"-Všechny-"});
    EXPECT_EQ(Form1->ComboBox10.Text(), "nic");
    EXPECT_EQ(Form1->Edit4.Text(), "K003");
    EXPECT_FALSE(Form1->BitBtn13.Enabled());
    EXPECT_FALSE(Form1->BitBtn14.Enabled());
    EXPECT_EQ(Filter(), "VracenoB='False'");

    // From another page the loans filter stays that page's.
    ClickTab(0);
    EmptyAllTables();
    EXPECT_EQ(Filter(), "VracenoB='False'");
    EXPECT_FALSE(Form1->BitBtn14.Enabled());
}

TEST_F(OverviewPageTest, PickListsFollowChangesBetweenVisits)
{
    Open();
    data::TTable& readers = Form1->Table1;
    // The rename goes straight through Table1 under a filter; the overview sees it only when the
    // page is entered again.
    readers.SetFilter("Cislo='" + std::to_string(novak_) + "'");
    readers.SetFiltered(true);
    readers.Edit();
    readers.FieldByName("Jmeno").SetAsString("Adámek Jan");
    readers.Post();
    ClickTab(0);
    ClickTab(3);
    EXPECT_EQ(Form1->ComboBox6.Items(),
              (std::vector<std::string>{"-Všichni-", "Adámek Jan", "Čapek Karel", "Dvořák Petr"}));
    // The renamed record keeps its number, which now sits at index 1 because "Adámek" sorts first.
    EXPECT_EQ(Form1->ComboBox9.Item(1), std::to_string(novak_));
    // A second entry rebuilds the list rather than adding to it (4 items) and resets the choices
    // to "any".
    ClickTab(3);
    EXPECT_EQ(Form1->ComboBox6.Count(), 4);
    EXPECT_EQ(Form1->ComboBox6.Text(), "-Všichni-");
    EXPECT_EQ(Form1->ComboBox9.Text(), "NIC");
}

TEST_F(OverviewPageTest, PickListsChangedByOtherCodeAreFilledAgain)
{
    Open();
    const auto readers = Form1->ComboBox6.Items();
    const auto titles = Form1->ComboBox7.Items();
    const auto numbers = Form1->ComboBox10.Items();
    // Both lists are changed behind the page's back; re-entry must rebuild all three lists as they
    // were.
    Form1->ComboBox7.DeleteItem(1);
    Form1->ComboBox10.AddItem("999");
    ClickTab(0);
    ClickTab(3);
    EXPECT_EQ(Form1->ComboBox6.Items(), readers);
    EXPECT_EQ(Form1->ComboBox7.Items(), titles);
    EXPECT_EQ(Form1->ComboBox10.Items(), numbers);
    EXPECT_EQ(Form1->ComboBox7.Text(), "-Všechny-");
}

TEST_F(OverviewPageTest, PickListsHoldWholeTablesWhateverFiltersStandOnThem)
{
    StartProgram();
    // Each filter narrows its table to one record, yet the lists still count 3 rows plus "any".
    Form1->Table1.SetFilter("Cislo='" + std::to_string(novak_) + "'");
    Form1->Table1.SetFiltered(true);
    Form1->Table2.SetFilter("Cislo='" + std::to_string(rur_) + "'");
    Form1->Table2.SetFiltered(true);
    ClickTab(3);
    EXPECT_EQ(Form1->ComboBox6.Count(), 4);
    EXPECT_EQ(Form1->ComboBox7.Count(), 4);
    ClickTab(3);
    // The title and number lists must stay the same length so their indexes line up.
    EXPECT_EQ(Form1->ComboBox7.Count(), Form1->ComboBox10.Count());
}

TEST_F(OverviewPageTest, ComingBackKeepsStatesButResetsPickLists)
{
    Open();
    Click(Form1->CheckBox5);
    Click(Form1->CheckBox3);
    Choose(Form1->ComboBox6, "Čapek Karel");
    Retype(&Form1->Edit4, "K003");
    ClickTab(0);
    // Leaving the page replaces the overview's filter with the open-loans filter.
    EXPECT_EQ(Filter(), "VracenoB='False'");
    ClickTab(3);
    EXPECT_TRUE(Form1->CheckBox5.Checked());
    EXPECT_TRUE(Form1->CheckBox3.Checked());
    // The check boxes survive the visit, but the reader choice is reset to "any".
    EXPECT_EQ(Form1->ComboBox6.Text(), "-Všichni-");
    // The code left in the box selects its title again.
    EXPECT_EQ(Form1->ComboBox7.Text(), "R.U.R.");
    EXPECT_EQ(Filter(), "Dnu>60 AND VracenoB='True' AND CisloKnihy='" + std::to_string(rur_) + "'");
}

TEST_F(OverviewPageTest, PageKeysToggleTheStateBoxes)
{
    Open();
    Form1->CheckBox3.setFocus();
    // PageDown checks the returned box and clears the open one, so the filter holds only
    // VracenoB='True'.
    QTest::keyClick(&Form1->CheckBox3, Qt::Key_PageDown);
    EXPECT_TRUE(Form1->CheckBox3.Checked());
    EXPECT_FALSE(Form1->CheckBox4.Checked());
    EXPECT_EQ(Filter(), "VracenoB='True'");
    QTest::keyClick(&Form1->CheckBox3, Qt::Key_PageUp);
    // PageUp on the checked box clears it, leaving neither state and an empty filter.
    EXPECT_EQ(Filter(), "");
}

TEST_F(OverviewPageTest, InfoButtonsShowTheChosenReaderAndBookReadOnly)
{
    Open();
    Choose(Form1->ComboBox6, "Čapek Karel");
    std::string shownReader, readerCaption;
    dialogs_->ExpectModal(*Form3, std::function<void(TForm3&)>([&](TForm3& d) {
                              shownReader = d.Edit1.Text();
                              readerCaption = d.Caption();
                              EXPECT_TRUE(d.Edit1.ReadOnly());
                              // The reader dialog closes through its own BitBtn1; the book dialog
                              // below is closed by its mrOk result.
                              d.BitBtn1.Click();
                          }));
    QTest::mouseClick(&Form1->BitBtn13, Qt::LeftButton);
    EXPECT_EQ(shownReader, "Čapek Karel");
    EXPECT_EQ(readerCaption, "Info o čtenáři");

    Choose(Form1->ComboBox7, "Krakatit");
    std::string shownTitle, bookCaption;
    dialogs_->ExpectModal(*Form4, std::function<void(TForm4&)>([&](TForm4& d) {
                              shownTitle = d.Edit2.Text();
                              bookCaption = d.Caption();
                              EXPECT_TRUE(d.Edit2.ReadOnly());
                          }),
                          ui::mrOk);
    QTest::mouseClick(&Form1->BitBtn14, Qt::LeftButton);
    EXPECT_EQ(shownTitle, "Krakatit");
    EXPECT_EQ(bookCaption, "Info o knize");
    // Both dialogs were shown, in this order.
    EXPECT_EQ(dialogs_->ModalsShown(), (std::vector<std::string>{"Form3", "Form4"}));
    // Nothing was written by looking.
    EXPECT_EQ(CountRecords("Čtenáři.db", "Jmeno='Čapek Karel' AND Aktivni='True'"), 1);
    EXPECT_EQ(Book("K002")->Nazev, "Krakatit");
}

} // namespace
