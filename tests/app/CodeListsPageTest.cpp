// The code lists edited in their grids with the navigators, as a librarian edits them.

#include "AppFixture.h"
#include "data/HeldTable.h"

#include "app/Hlavni.h"
#include "platform/data/Quote.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <filesystem>

using namespace apptest;

namespace {

// One parameter row: the main form's grid and navigator that edit one code list, the table file
// they write, and the Kategorie expected on a row the navigator inserted. Grid and navigator are
// member pointers, so each test resolves them against the form it started.
struct CodeList {
    const char* name;
    ui::TDBGrid TForm1::* grid;
    ui::TDBNavigator TForm1::* navigator;
    const char* file;
    const char* kind; // what `Kategorie` holds for an entry the navigator inserted ("" none)
};

// The same rows feed the parameterised suite and the loops that seed and check every list, so a
// list added here is covered in both. A null kind skips the Kategorie check; an empty kind seeds
// the list by name only.
const CodeList kLists[] = {
    {"ReaderCategories", &TForm1::DBGrid5, &TForm1::DBNavigator1, "Číselníky.db", "1"},
    {"Classes", &TForm1::DBGrid6, &TForm1::DBNavigator2, "Číselníky02.db", ""},
    {"BookTypes", &TForm1::DBGrid7, &TForm1::DBNavigator3, "Číselníky03.db", ""},
    {"Locations", &TForm1::DBGrid9, &TForm1::DBNavigator5, "Číselníky04.db", nullptr},
};

class CodeListsPageTest : public AppTest, public ::testing::WithParamInterface<CodeList> {
protected:
    // Applies the parameter's member pointer to Form1 on every call, so it reaches the grid of the
    // form the current test started.
    ui::TDBGrid& Grid() const { return Form1->*GetParam().grid; }
    ui::TDBNavigator& Navigator() const { return Form1->*GetParam().navigator; }
    // Presses the button through BtnClick, not through a mouse event on its widget; the tests that
    // need real clicks use ButtonWidget instead.
    void Press(ui::TNavigateBtn button) { AsUser([&] { Navigator().BtnClick(button); }); }
    // Types into the current row's name cell and confirms with Enter.
    void TypeName(const std::string& text)
    {
        ui::TDBGrid& grid = Grid();
        grid.setFocus();
        // On a grid with no current row (CurrentRow below zero) the first row's name cell is
        // taken, otherwise the current row's.
        grid.setCurrentIndex(grid.model()->index(grid.CurrentRow() < 0 ? 0 : grid.CurrentRow(), 0));
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // ASSERT inside a void helper ends only this helper, not the test; it stops the keys below
        // from going to the grid itself when F2 opened no editor.
        ASSERT_NE(editor, &grid) << "no cell editor opened";
        // Home, Shift+End selects the text (Ctrl+A is the main menu's "Archivovat výpůjčky...").
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
        TypeKeys(editor, QString::fromUtf8(text.c_str()));
        // Return commits the editor's text to the field; it does not post the row.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    std::string KindOf(const std::string& name)
    {
        data::TTable table;
        table.TableName = GetParam().file;
        table.SetFilter("Nazev=" + data::QuoteValue(name));
        table.SetFiltered(true);
        table.Open();
        std::string kind = table.IsEmpty() ? "<none>" : table.FieldByName("Kategorie").AsString();
        table.Close();
        return kind;
    }
};

TEST_P(CodeListsPageTest, NavigatorInsertsAnEntryTypedIntoTheGrid)
{
    StartProgram();
    Form1->Zobrazit4.Click();
    Press(ui::TNavigateBtn::nbInsert);
    TypeName("Nová");
    Press(ui::TNavigateBtn::nbPost);
    // Exactly one row, and the next check shows it is the typed name.
    EXPECT_EQ(CountRecords(GetParam().file), 1);
    EXPECT_EQ(CountRecords(GetParam().file, "Nazev='Nová'"), 1);
    if (GetParam().kind != nullptr) {
        EXPECT_EQ(KindOf("Nová"), GetParam().kind);
    }
    // No message box of any kind was shown for the insert or post.
    EXPECT_TRUE(dialogs_->Messages().empty());

    // Deleting asks nothing.
    Press(ui::TNavigateBtn::nbDelete);
    // The delete is pressed with no dialog expected, and the row goes straight from the file.
    EXPECT_EQ(CountRecords(GetParam().file), 0);
}

// Three ways of leaving an inserted row empty: posting at once, moving off it, and a name of
// spaces only; none may reach the file.
TEST_P(CodeListsPageTest, RowInsertedAndLeftEmptyIsNotStored)
{
    StartProgram();
    Form1->Zobrazit4.Click();
    Press(ui::TNavigateBtn::nbInsert);
    Press(ui::TNavigateBtn::nbPost);
    EXPECT_EQ(CountRecords(GetParam().file), 0);

    Press(ui::TNavigateBtn::nbInsert);
    Press(ui::TNavigateBtn::nbFirst); // leaving the row
    EXPECT_EQ(CountRecords(GetParam().file), 0);

    Press(ui::TNavigateBtn::nbInsert);
    // Only spaces are typed, and TypeName's Return commits them; this counts as empty as well.
    TypeName("   ");
    EXPECT_EQ(CountRecords(GetParam().file), 0);
    // The refused row must also leave the grid, not just stay out of the file.
    EXPECT_EQ(Grid().RowCount(), 0);
    EXPECT_TRUE(dialogs_->Messages().empty());
}

// The navigator's buttons clicked with the mouse while the cell editor holds what was typed.
TEST_P(CodeListsPageTest, NavigatorButtonsSaveWhatIsTypedInTheCell)
{
    StartProgram();
    // Collects Qt warnings from here on; the last check requires none were logged.
    const QtWarnings warnings;
    Form1->Zobrazit4.Click();
    // Clicks the button widget itself while the cell editor is still open, as a librarian's mouse
    // does.
    auto click = [this](ui::TNavigateBtn button) {
        QTest::mouseClick(Navigator().ButtonWidget(button), Qt::LeftButton);
    };
    click(ui::TNavigateBtn::nbInsert);
    TypeIntoGrid(Grid(), QStringLiteral("Nová"));
    click(ui::TNavigateBtn::nbPost);
    click(ui::TNavigateBtn::nbInsert);
    TypeIntoGrid(Grid(), QStringLiteral("Další"));
    // Moving off the second entry while it is still being inserted must store it.
    click(ui::TNavigateBtn::nbPrior);
    click(ui::TNavigateBtn::nbInsert);
    // An insert posted at once with nothing typed adds no third row.
    click(ui::TNavigateBtn::nbPost);

    EXPECT_EQ(CountRecords(GetParam().file), 2);
    EXPECT_EQ(CountRecords(GetParam().file, "Nazev='Nová'"), 1);
    EXPECT_EQ(CountRecords(GetParam().file, "Nazev='Další'"), 1);
    if (GetParam().kind != nullptr) {
        EXPECT_EQ(KindOf("Nová"), GetParam().kind);
        EXPECT_EQ(KindOf("Další"), GetParam().kind);
    }
    EXPECT_EQ(Grid().RowCount(), 2);
    // Focus goes back to the grid after the navigator clicks.
    EXPECT_TRUE(Grid().hasFocus());
    EXPECT_TRUE(dialogs_->Messages().empty());
    // gtest evaluates the text after << only when the check fails, so front() is read only from a
    // non-empty list.
    EXPECT_TRUE(warnings.Logged().empty()) << warnings.Logged().front();
}

// Another program holds the code list's table while an entry is typed into the grid: the post
// waits a few seconds and says so once in Czech; the entry stays in the grid, still being
// inserted, and goes to disk when it is posted again once the table is free.
TEST_P(CodeListsPageTest, AnEntryRefusedByAHeldTableStaysToBePostedAgain)
{
    StartProgram();
    Form1->Zobrazit4.Click();
    const std::string file = GetParam().file;
    auto click = [this](ui::TNavigateBtn button) {
        QTest::mouseClick(Navigator().ButtonWidget(button), Qt::LeftButton);
    };
    // Raw bytes of the file before the hold; compared later to show nothing reached disk while it
    // was held.
    const std::string before = FileBytes(file);
    {
        // The second post comes after this block, once the holder has gone out of scope.
        datatest_held::Holder other(folder_ / file, "BEGIN IMMEDIATE");
        ASSERT_TRUE(other.Held());
        click(ui::TNavigateBtn::nbInsert);
        TypeIntoGrid(Grid(), QStringLiteral("Nová"));
        dialogs_->Expect(datatest_held::InUseMessage(file), "Orbelin Pernoka");
        const auto start = std::chrono::steady_clock::now();
        click(ui::TNavigateBtn::nbPost);
        // Bounds the wait: the post gives up in under six seconds instead of waiting for the other
        // program.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 6.0);
        QApplication::processEvents(); // repainted: no further attempt, no further message
        EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
        EXPECT_EQ(dialogs_->Messages().size(), 1u);
        // Still in dsInsert, so the refused entry can be posted again without being retyped.
        EXPECT_EQ(Navigator().DataSource()->DataSet()->State(), data::TDataSetState::dsInsert);
        ASSERT_EQ(Grid().RowCount(), 1);
        EXPECT_EQ(Grid().CellText(0, 0), "Nová");
        EXPECT_TRUE(Navigator().ButtonEnabled(ui::TNavigateBtn::nbPost));
        EXPECT_TRUE(FileBytes(file) == before) << "the table file changed";
    }
    click(ui::TNavigateBtn::nbPost);
    // Still one message: the second post, made on a free table, adds none.
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(Navigator().DataSource()->DataSet()->State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(CountRecords(file), 1);
    EXPECT_EQ(CountRecords(file, "Nazev='Nová'"), 1);
    if (GetParam().kind != nullptr) {
        EXPECT_EQ(KindOf("Nová"), GetParam().kind);
    }
    EXPECT_EQ(Grid().RowCount(), 1);
}

// Every list holds an entry and the page's first grid has the focus, as after a tab click:
// "▲" or "+" on another list's navigator and typing change that navigator's list, never the list
// that happened to have the focus.
TEST_P(CodeListsPageTest, TypingAfterANavigatorsButtonGoesIntoItsOwnList)
{
    // Lists with a non-empty kind are seeded with that Kategorie, like a row the navigator writes;
    // the rest get a name only.
    for (const CodeList& list : kLists) {
        if (list.kind != nullptr && *list.kind != '\0')
            AppendRow(list.file, {{"Nazev", "Stará"}, {"Kategorie", list.kind}});
        else
            AddName(list.file, "Stará");
    }
    StartProgram();
    // An active window is needed for the hasFocus checks below to see the focus the tab click
    // gives.
    QApplication::setActiveWindow(Form1);
    QTabBar* tabs = Form1->TabbedNotebook1.tabBar();
    // Clicks the fifth tab at its position on the tab bar, as with the mouse.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(4).center());
    // DBGrid5 belongs to the ReaderCategories list, so for the other three parameters the focused
    // grid is not the one whose navigator gets clicked.
    ASSERT_TRUE(Form1->DBGrid5.hasFocus());
    auto click = [this](ui::TNavigateBtn button) {
        QTest::mouseClick(Navigator().ButtonWidget(button), Qt::LeftButton);
    };
    // Sends each character to whatever widget has the focus at that moment, so a focus change
    // between keys would send the later ones elsewhere.
    auto type = [](const QString& text) {
        for (const QChar c : text)
            TypeKeys(QApplication::focusWidget(), QString(c));
    };

    click(ui::TNavigateBtn::nbEdit);
    EXPECT_TRUE(Grid().hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    // End puts the caret after the seeded "Stará", so the typed " 2" gives "Stará 2".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    type(QStringLiteral(" 2"));
    click(ui::TNavigateBtn::nbPost);
    click(ui::TNavigateBtn::nbInsert);
    type(QStringLiteral("Nová"));
    click(ui::TNavigateBtn::nbPost);

    EXPECT_EQ(CountRecords(GetParam().file, "Nazev='Stará 2'"), 1);
    EXPECT_EQ(CountRecords(GetParam().file, "Nazev='Nová'"), 1);
    EXPECT_EQ(CountRecords(GetParam().file), 2);
    // Each other list still holds only its seeded row, unchanged.
    for (const CodeList& list : kLists) {
        if (std::string(list.file) == GetParam().file)
            continue;
        EXPECT_EQ(CountRecords(list.file), 1) << list.file;
        EXPECT_EQ(CountRecords(list.file, "Nazev='Stará'"), 1) << list.file;
    }
    EXPECT_TRUE(dialogs_->Messages().empty());
}

// Names each instance after CodeList::name, e.g. .../Classes.
INSTANTIATE_TEST_SUITE_P(EveryList, CodeListsPageTest, ::testing::ValuesIn(kLists),
                         [](const auto& test) { return std::string(test.param.name); });

class ClassNameTest : public AppTest {};

TEST_F(ClassNameTest, ClassNameIsLimitedToItsWidth)
{
    StartProgram();
    Form1->Zobrazit4.Click();
    AsUser([] { Form1->DBNavigator2.BtnClick(ui::TNavigateBtn::nbInsert); });
    Form1->DBGrid6.setFocus();
    Form1->DBGrid6.setCurrentIndex(Form1->DBGrid6.model()->index(0, 0));
    QTest::keyClick(&Form1->DBGrid6, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // Thirteen characters are typed and ten are kept ("9.Áčková12"): the limit counts characters,
    // not UTF-8 bytes, since the accented letters take two bytes each.
    TypeKeys(editor, QStringLiteral("9.Áčková12345"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(CountRecords("Číselníky02.db", "Nazev='9.Áčková12'"), 1);

    // Written by code past the width: the field keeps what fits.
    Form1->Table5.Append();
    // Eleven digits written through Table5, the table that writes the Classes file; the field
    // keeps the first ten.
    Form1->Table5.FieldByName("Nazev").SetAsString("12345678901");
    Form1->Table5.Post();
    EXPECT_EQ(CountRecords("Číselníky02.db", "Nazev='1234567890'"), 1);
}

TEST_F(ClassNameTest, OnlyTheReaderCategoriesNavigatorShowsHints)
{
    StartProgram();
    using B = ui::TNavigateBtn;
    EXPECT_EQ(Form1->DBNavigator1.Hint(B::nbFirst), "První záznam");
    EXPECT_EQ(Form1->DBNavigator1.Hint(B::nbDelete), "Vymazat záznam");
    EXPECT_EQ(Form1->DBNavigator1.Hint(B::nbEdit), "Editovat záznam");
    EXPECT_EQ(Form1->DBNavigator1.Hint(B::nbCancel), "Obnovit původní");
    // DBNavigator4 is not one of the parameter lists, but it is held to the same empty hints.
    for (ui::TDBNavigator* other : {&Form1->DBNavigator2, &Form1->DBNavigator3, &Form1->DBNavigator5, &Form1->DBNavigator4})
        for (B button : {B::nbFirst, B::nbDelete, B::nbCancel})
            EXPECT_EQ(other->Hint(button), "");
}

} // namespace
