// The archive search: the criteria a librarian types give the archive page's list and count.

#include "AppFixture.h"
#include "ArchiveSupport.h"

#include "app/Hlavni.h"
#include "maintenance/ArchivovatVypujcky.h"
#include "maintenance/HledaniVArchivu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <functional>

using namespace apptest;
using archivetest::ArchiveRow;

namespace {

// Sorting by days lent makes the listed order equal ascending days: 1, 2, 9, 18, 20.
class ArchiveSearchTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Reader 3 is written "NOVÁK JAN", differing from "Novák Jan" only in case. The title
        // "O'Neill a spol." carries a quote that must be doubled in the query's SQL.
        archivetest::AddArchived({
            {1, "Novák Jan", 1, "K001", "Babička", "1.9.2024", "10.9.2024", 9},
            {1, "Novák Jan", 2, "K002", "Krakatit", "2.10.2024", "20.10.2024", 18},
            {2, "Dvořák Petr", 1, "K001", "Babička", "10.2.2024", "1.3.2024", 20},
            {2, "Dvořák Petr", 3, "K003", "O'Neill a spol.", "5.5.2024", "6.5.2024", 1},
            {3, "NOVÁK JAN", 2, "K002", "Krakatit", "1.1.2024", "3.1.2024", 2},
        });
        StartProgram();
        // The archive page's sort choice: by days lent.
        Form1->RadioGroup1.SetItems({"Podle čtenáře", "Podle kódu knihy", "Podle názvu knihy", "Podle datumu půjčení",
                                     "Podle datumu vrácení", "Podle doby půjčení"});
        // Index 5 is the last item, by days lent, so every search is expected to end with "ORDER
        // BY Dnu".
        Form1->RadioGroup1.SetItemIndex(5);
    }
    // Shows the search, lets `act` fill it and press a button.
    void Search(const std::function<void(TForm7&)>& act)
    {
        // Form7 is registered so that `act` runs once it is shown modally; ShowModal then returns
        // through the dialogs double.
        dialogs_->ExpectModal(*Form7, std::function<void(TForm7&)>([act](TForm7& f) { act(f); }), ui::mrCancel);
        Form7->ShowModal();
    }
    // Days lent of the records the archive page lists, in its order.
    std::vector<int> Listed()
    {
        std::vector<int> days;
        // Listed walks Query3 from First to Eof, leaving its cursor past the last record.
        data::TQuery& q = Form1->Query3;
        for (q.First(); !q.Eof(); q.Next())
            days.push_back(static_cast<int>(q.FieldByName("Dnu").AsInteger()));
        return days;
    }
};

TEST_F(ArchiveSearchTest, PickListsOfferEachNameOnceAndShowingLeavesTheListAlone)
{
    // The SQL is captured first to prove that showing and cancelling the window leaves Query3
    // untouched and still open.
    const std::vector<std::string> before = Form1->Query3.SQL.Lines();
    Search([](TForm7& f) {
        // Three entries: the placeholder and two names in sorted order; "NOVÁK JAN" gets no entry
        // of its own beside "Novák Jan".
        EXPECT_EQ(f.ComboBox1.Count(), 3);
        EXPECT_EQ(f.ComboBox1.Item(0), "-Všichni-");
        EXPECT_EQ(f.ComboBox1.Item(1), "Dvořák Petr");
        EXPECT_EQ(f.ComboBox1.Item(2), "Novák Jan");
        EXPECT_EQ(f.ComboBox1.Text(), "-Všichni-");
        EXPECT_EQ(f.ComboBox2.Items(),
                  (std::vector<std::string>{"-Všechny-", "Babička", "Krakatit", "O'Neill a spol."}));
        EXPECT_EQ(f.ComboBox2.Text(), "-Všechny-");
        f.BitBtn2.Click(); // Storno
    });
    EXPECT_EQ(Form1->Query3.SQL.Lines(), before);
    EXPECT_TRUE(Form1->Query3.Active());
}

// Shown again over an unchanged archive the window offers the same lists, the first entries
// chosen whatever was typed; a record the program adds to the archive meanwhile is offered.
TEST_F(ArchiveSearchTest, PickListsFollowTheArchiveFromShowingToShowing)
{
    const std::vector<std::string> readers{"-Všichni-", "Dvořák Petr", "Novák Jan"};
    Search([&readers](TForm7& f) {
        EXPECT_EQ(f.ComboBox1.Items(), readers);
        // Text typed into both boxes is thrown away by Storno; the next showing starts again from
        // the placeholders.
        TypeKeys(&f.ComboBox1, QStringLiteral("Dvo"));
        TypeKeys(&f.ComboBox2, QStringLiteral("Kra"));
        f.BitBtn2.Click();
    });
    Search([&readers](TForm7& f) {
        EXPECT_EQ(f.ComboBox1.Items(), readers);
        EXPECT_EQ(f.ComboBox1.Text(), "-Všichni-");
        EXPECT_EQ(f.ComboBox2.Text(), "-Všechny-");
        f.BitBtn2.Click();
    });

    // The record is written straight into Form5's archive table, which is opened only if it is not
    // already open.
    data::TTable& archive = Form5->Table2;
    if (!archive.Active())
        archive.Open();
    archive.Append();
    archive.FieldByName("Ctenar").SetAsString("Adámek Jiří");
    archive.FieldByName("Kniha").SetAsString("Ábel");
    archive.Post();
    Search([](TForm7& f) {
        EXPECT_EQ(f.ComboBox1.Items(),
                  (std::vector<std::string>{"-Všichni-", "Adámek Jiří", "Dvořák Petr", "Novák Jan"}));
        EXPECT_EQ(f.ComboBox2.Item(1), "Ábel");
        f.BitBtn2.Click();
    });
}

struct SearchCase {
    const char* name;
    std::function<void(TForm7&)> fill;
    std::vector<int> found; // days lent of the records found, by days lent
    // The exact caption Label20 must show, which includes the Czech plural form for the count.
    const char* count;
};

class SearchCriteriaTest : public ArchiveSearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCriteriaTest, ListsWhatTheCriteriaMeetAndCountsIt)
{
    Search([](TForm7& f) {
        // Every box as a previous search may have left it.
        for (ui::TEdit* e : {&f.Edit1, &f.Edit2, &f.Edit3, &f.Edit4, &f.Edit5})
            e->SetText("");
        // Case "None" finds all five records with both day boxes at "0", so a 0 here adds no
        // bound.
        f.Edit6.SetText("0");
        f.Edit7.SetText("0");
        for (ui::TCheckBox* b : {&f.CheckBox1, &f.CheckBox2, &f.CheckBox3, &f.CheckBox4, &f.CheckBox5})
            b->SetChecked(false);
        GetParam().fill(f);
        f.BitBtn1.Click();
        // A valid search closes the window with mrOk.
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(Listed(), GetParam().found);
    EXPECT_TRUE(Form1->Label20.Visible());
    EXPECT_EQ(Form1->Label20.Caption(), GetParam().count);
    EXPECT_EQ(Form1->Query3.SQL.Lines().back(), "ORDER BY Dnu");
}

const char* const kFive = "Při vyhledávání v archivu bylo nalezeno 5 záznamů";

INSTANTIATE_TEST_SUITE_P(
    Criteria, SearchCriteriaTest,
    ::testing::Values(
        SearchCase{"None", [](TForm7&) {}, {1, 2, 9, 18, 20}, kFive},
        SearchCase{"Reader", [](TForm7& f) { TypeKeys(&f.ComboBox1, QStringLiteral("Novák Jan")); }, {9, 18},
                   "Při vyhledávání v archivu bylo nalezeno 2 záznamy"},
        SearchCase{"OtherReaders",
                   [](TForm7& f) {
                       // Item 2 is "Novák Jan"; CheckBox1 inverts the reader test, so the result
                       // includes the "NOVÁK JAN" record (days 2), whereas typing the name in case
                       // "Reader" leaves it out.
                       f.ComboBox1.SetItemIndex(2);
                       f.CheckBox1.SetChecked(true);
                   },
                   {1, 2, 20},
                   "Při vyhledávání v archivu bylo nalezeno 3 záznamy"},
        SearchCase{"TitleWithAnApostrophe", [](TForm7& f) { f.ComboBox2.SetItemIndex(3); }, {1},
                   "Při vyhledávání v archivu byl nalezen 1 záznam."},
        SearchCase{"OtherCodes",
                   [](TForm7& f) {
                       // CheckBox2 inverts the code test: every record except the two with code
                       // K001 (days 9 and 20), which leaves 1, 2 and 18.
                       QTest::keyClicks(&f.Edit1, QStringLiteral("K001"));
                       f.CheckBox2.SetChecked(true);
                   },
                   {1, 2, 18},
                   "Při vyhledávání v archivu bylo nalezeno 3 záznamy"},
        SearchCase{"LentAfterADayComparedAsDates", [](TForm7& f) { f.Edit2.SetText("5.5.2024"); }, {9, 18},
                   "Při vyhledávání v archivu bylo nalezeno 2 záznamy"},
        SearchCase{"LentOutsideARange",
                   [](TForm7& f) {
                       f.Edit2.SetText("1.3.2024");
                       f.Edit3.SetText("1.9.2024");
                       // Inverted, the range 1.3.2024 to 1.9.2024 leaves 1.1.2024 (2), 10.2.2024
                       // (20) and 2.10.2024 (18); the record lent on 1.9.2024, the upper bound
                       // itself, is not among those found.
                       f.CheckBox3.SetChecked(true);
                   },
                   {2, 18, 20},
                   "Při vyhledávání v archivu bylo nalezeno 3 záznamy"},
        SearchCase{"ReturnedBeforeADay", [](TForm7& f) { f.Edit5.SetText("06.05.2024"); }, {2, 20},
                   "Při vyhledávání v archivu bylo nalezeno 2 záznamy"},
        SearchCase{"DaysStrictlyBetween",
                   [](TForm7& f) {
                       // Both bounds are excluded: only 9 lies strictly between 2 and 18.
                       f.Edit6.SetText("2");
                       f.Edit7.SetText("18");
                   },
                   {9},
                   "Při vyhledávání v archivu byl nalezen 1 záznam."},
        SearchCase{"EmptiedDayBoxAddsNothing",
                   [](TForm7& f) {
                       f.Edit6.SetText("9");
                       // An empty upper box adds no bound; days above 9 give 18 and 20, and 9
                       // itself is excluded.
                       f.Edit7.SetText("");
                   },
                   {18, 20},
                   "Při vyhledávání v archivu bylo nalezeno 2 záznamy"},
        SearchCase{"NothingFound",
                   [](TForm7& f) {
                       f.ComboBox1.SetItemIndex(2);
                       // Novák Jan's two records were returned in 2024, so nothing remains after
                       // 1.1.2025.
                       f.Edit4.SetText("1.1.2025");
                   },
                   {},
                   "Při vyhledávání v archivu nebyl nalezen žádný záznam."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ArchiveSearchTest, BuildsOneLinePerCriterionAndTheArchivePagesOrder)
{
    // Item 2 sorts by title, and CheckBox6 turns the order descending, as the final "ORDER BY
    // Kniha DESC" line shows.
    Form1->RadioGroup1.SetItemIndex(2);
    Form1->CheckBox6.SetChecked(true);
    Search([](TForm7& f) {
        f.ComboBox1.SetItemIndex(2);
        // The quote in K'1 is doubled in the SQL line, and CheckBox2 turns the code test into <>.
        f.Edit1.SetText("K'1");
        f.CheckBox2.SetChecked(true);
        // The date 01.03.2024 is normalized to 1.3.2024, both in the SQL and in the box itself.
        f.Edit2.SetText("01.03.2024");
        f.Edit5.SetText("1.1.2025");
        f.Edit6.SetText("3");
        f.BitBtn1.Click();
    });
    EXPECT_EQ(Form1->Query3.SQL.Lines(),
              (std::vector<std::string>{"SELECT * FROM VýpůjčkyArchiv", "WHERE Ctenar='Novák Jan'",
                                        " AND KodKnihy<>'K''1'", " AND Pujceno>'1.3.2024'", " AND Vraceno<'1.1.2025'",
                                        " AND Dnu>'3'", "ORDER BY Kniha DESC"}));
    EXPECT_EQ(Form7->Edit2.Text(), "1.3.2024"); // written back in one form
    // Novák Jan's records are Krakatit (18) and Babička (9), and both pass every criterion; by
    // title descending, Krakatit comes first.
    EXPECT_EQ(Listed(), (std::vector<int>{18, 9}));
}

struct RefusedCase {
    const char* name;
    std::function<void(TForm7&)> fill;
    const char* text;
    const char* caption;
};

class RefusedSearchTest : public ArchiveSearchTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSearchTest, WarnsAndKeepsTheListAndTheWindow)
{
    // A refused search leaves the SQL as it was, the list still holding all five records, and the
    // window open with mrNone.
    const std::vector<std::string> before = Form1->Query3.SQL.Lines();
    dialogs_->Expect(GetParam().text, GetParam().caption);
    Search([](TForm7& f) {
        GetParam().fill(f);
        f.BitBtn1.Click();
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
    });
    EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(Form1->Query3.SQL.Lines(), before);
    EXPECT_EQ(Form1->Query3.RecordCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedSearchTest,
    ::testing::Values(
        RefusedCase{"BadDate", [](TForm7& f) { f.Edit3.SetText("31.13.2024"); }, "Zadané datum je ve špatném formátu!",
                    "Špatně zadané datum"},
        RefusedCase{"LentRangeInverted",
                    [](TForm7& f) {
                        f.Edit2.SetText("1.9.2024");
                        f.Edit3.SetText("1.3.2024");
                    },
                    "Datum půjčení od je pozdější než datum půjčení do!", "Špatně zadaný rozsah"},
        RefusedCase{"ReturnedRangeInverted",
                    [](TForm7& f) {
                        f.Edit4.SetText("2.1.2024");
                        f.Edit5.SetText("1.1.2024");
                    },
                    "Datum vrácení od je pozdější než datum vrácení do!", "Špatně zadaný rozsah"},
        RefusedCase{"DaysRangeInverted",
                    [](TForm7& f) {
                        f.Edit6.SetText("10");
                        f.Edit7.SetText("5");
                    },
                    "Počet dnů od je větší než počet dnů do!", "Špatně zadaný rozsah"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ArchiveSearchTest, DayBoxesKeepANumberInStepWithTheirArrows)
{
    Search([](TForm7& f) {
        f.Edit6.SetFocus();
        f.Edit6.selectAll();
        QTest::keyClicks(&f.Edit6, QStringLiteral("12"));
        // Typing 12 moves UpDown1 with the text; the x after it is refused, so the text stays
        // "12".
        EXPECT_EQ(f.UpDown1.Position(), 12);
        QTest::keyClicks(&f.Edit6, QStringLiteral("x"));
        EXPECT_EQ(f.Edit6.Text(), "12");
        f.UpDown2.ClickButton(ui::TUDBtnType::btNext);
        // UpDown2's next button steps from the 0 set in the box to 1.
        EXPECT_EQ(f.Edit7.Text(), "1");
        f.Edit7.SetText("9999");
        // A typed 9999 leaves the arrow's position at 5000.
        EXPECT_EQ(f.UpDown2.Position(), 5000);
        // Arrow keys on an "Inverzně" box turn it; Enter moves on.
        f.CheckBox3.SetFocus();
        // Down ticks the focused box, and Return moves the focus on to Edit4.
        QTest::keyClick(&f.CheckBox3, Qt::Key_Down);
        EXPECT_TRUE(f.CheckBox3.Checked());
        QTest::keyClick(&f.CheckBox3, Qt::Key_Return);
        EXPECT_TRUE(f.Edit4.hasFocus());
        f.BitBtn2.Click();
    });
}

// The reader and title lists open while the librarian types into them, complete to a name of the
// list (they are compared for equality), and the keys still go into the text; Enter takes the
// name and moves on.
TEST_F(ArchiveSearchTest, ReaderAndTitleListsOpenAndCompleteWhileTyping)
{
    Search([](TForm7& f) {
        f.ComboBox1.SetFocus();
        // "nov" in lower case opens the list and completes the text to "Novák Jan"; typing "ák"
        // after it keeps that name, and Return closes the list and moves the focus to Edit1.
        TypeKeys(QApplication::focusWidget(), QStringLiteral("nov"));
        EXPECT_TRUE(f.ComboBox1.view()->isVisible());
        EXPECT_EQ(f.ComboBox1.Text(), "Novák Jan");
        TypeKeys(QApplication::focusWidget(), QStringLiteral("ák"));
        EXPECT_EQ(f.ComboBox1.Text(), "Novák Jan");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(f.ComboBox1.view()->isVisible());
        EXPECT_TRUE(f.Edit1.hasFocus());

        f.ComboBox2.SetFocus();
        TypeKeys(QApplication::focusWidget(), QStringLiteral("o"));
        ASSERT_TRUE(f.ComboBox2.view()->isVisible());
        // "O'Neill a spol." is the only title beginning with "o". Up moves to the item before it,
        // "Krakatit", which Return takes.
        EXPECT_EQ(f.ComboBox2.Text(), "O'Neill a spol.");
        // Moved to another title in the open list: Enter takes that one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(f.ComboBox2.Text(), "Krakatit");
        EXPECT_TRUE(f.Edit2.hasFocus());
        f.BitBtn1.Click();
    });
    // Reader Novák Jan and title Krakatit leave one record, days 18; the NOVÁK JAN record for
    // Krakatit (days 2) is not found.
    EXPECT_EQ(Listed(), std::vector<int>{18});
    EXPECT_EQ(Form1->Label20.Caption(), "Při vyhledávání v archivu byl nalezen 1 záznam.");
}

} // namespace
