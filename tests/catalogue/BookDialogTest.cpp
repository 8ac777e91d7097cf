// The book dialog's three modes and what its OK writes or refuses, checked on the table on disk.

#include "BookDialogFixture.h"

#include "catalogue/KlicovaSlova.h"
#include "data/HeldTable.h"

#include <chrono>

using namespace booktest;

namespace {

// The exact warning the dialog must raise when the code or the title is empty; each Missing case
// registers it through dialogs_->Expect before pressing OK, so any other wording fails the test.
const char* const kMissing = "Musíte zadat kód a název knihy!";
// Shared by every test that presses OK with a code the table already holds, whether adding or
// editing, so all of them check one wording.
const char* const kCodeExists = "Kniha s tímto kódem již existuje!";

// Seeds three type names and two location names into the code-list tables, plus three books, so
// list contents and code clashes are known in every test.
class BookDialog : public BookDialogTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the names and books below go into what it prepares.
        BookDialogTest::SetUp();
        AddName("Číselníky03.db", "Román");
        AddName("Číselníky03.db", "Encyklopedie");
        AddName("Číselníky03.db", "Čítanka");
        AddName("Číselníky04.db", "Sklad");
        AddName("Číselníky04.db", "Regál A");
        // Book ids are kept because ShowEdit and ShowInfo take the id (Cislo), not the code.
        babicka_ = AddBook("K001", "Babička");
        // K002 and K003 are set up so that neither is among the books on the shelf: the add test
        // counts only Babička and the new book in the rebuilt list.
        AddBook("K002", "Krakatit", true);
        // Saturnin carries a discard date; the code-change cases check that this date survives a
        // new code.
        saturnin_ = AddBook("K003", "Saturnin", false, "1.1.2020");
    }
    // Zero until SetUp fills them with the ids AddBook returns.
    std::int64_t babicka_ = 0, saturnin_ = 0;
};

TEST_F(BookDialog, AddWritesEveryInputAndRebuildsTheList)
{
    StartProgram();
    // Counted after the program starts, so only the record made by this OK is measured.
    const int before = BookCount();
    ShowAdd([](TForm4& d) {
        EXPECT_EQ(d.Caption(), "Přidat knihu");
        EXPECT_TRUE(d.Edit1.hasFocus());
        // The code lists are offered sorted, nothing chosen.
        EXPECT_EQ(d.ComboBox1.Items(), (std::vector<std::string>{"Čítanka", "Encyklopedie", "Román"}));
        EXPECT_EQ(d.ComboBox2.Items(), (std::vector<std::string>{"Regál A", "Sklad"}));
        // -1 means nothing is chosen even though the list holds entries.
        EXPECT_EQ(d.ComboBox1.ItemIndex(), -1);
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Bylo nebylo");
        Type(d.ComboBox4, "Erben");
        Type(d.ComboBox3, "Trnka");
        Type(d.ComboBox5, "Albatros");
        // IndexOf then SetItemIndex selects by text; with the sorted list Román sits at index 2 of
        // three.
        d.ComboBox1.SetItemIndex(d.ComboBox1.IndexOf("Román"));
        d.ComboBox2.SetItemIndex(d.ComboBox2.IndexOf("Sklad"));
        Type(d.Edit7, "E-12");
        // Typed with a decimal comma; the stored value drops the trailing zero, so 12,50 is
        // checked as 12,5 below.
        Type(d.Edit6, "12,50");
        Type(d.Edit3, "1990");
        Type(d.Edit4, "240");
        Type(d.Edit5, "8");
        // The newline must survive the round trip; Anotace is compared with it below.
        d.Memo1.SetText("První řádek\nDruhý řádek");
        d.ListBox1.AddItem("pohádky");
        // This keyword has blanks, so it is written quoted while pohádky is not: pohádky,"druhá
        // světová válka".
        d.ListBox1.AddItem("druhá světová válka");
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    // No message box at all, so the add went through without a warning.
    EXPECT_TRUE(dialogs_->Messages().empty());
    ASSERT_EQ(BookCount(), before + 1);
    const auto book = Stored("K100");
    EXPECT_EQ(book.at("Nazev"), "Bylo nebylo");
    EXPECT_EQ(book.at("Autor"), "Erben");
    EXPECT_EQ(book.at("Ilustrator"), "Trnka");
    EXPECT_EQ(book.at("Nakladatelstvi"), "Albatros");
    EXPECT_EQ(book.at("Kategorie"), "Román");
    EXPECT_EQ(book.at("Umisteni"), "Sklad");
    EXPECT_EQ(book.at("Signatura"), "E-12");
    EXPECT_EQ(book.at("CenaX"), "12,5");
    EXPECT_EQ(book.at("RokVydani"), "1990");
    EXPECT_EQ(book.at("PocetStran"), "240");
    EXPECT_EQ(book.at("VekOd"), "8");
    EXPECT_EQ(book.at("Anotace"), "První řádek\nDruhý řádek");
    EXPECT_EQ(book.at("KlicovaSlova"), "pohádky,\"druhá světová válka\"");
    // A new book is on the shelf: not lent, not discarded.
    EXPECT_EQ(book.at("Pujceno"), "False");
    EXPECT_EQ(book.at("Vlastnosti"), "");
    EXPECT_EQ(book.at("VyrazenoDatum"), "");
    // Cena, the price as text, stays empty on add; only CenaX receives the typed price.
    EXPECT_EQ(book.at("Cena"), "");
    // The main window's list was built again by the books page's quick filter, which lists the
    // books on the shelf: Babička and the new one; the dialog is back to empty.
    EXPECT_EQ(Form1->Tag, 2);
    // Two records: Babička and K100, since K002 and K003 are not on the shelf.
    EXPECT_EQ(Form1->Query1.RecordCount(), 2);
    // After OK the dialog is emptied, so its next opening starts blank.
    EXPECT_EQ(Form4->Edit1.Text(), "");
    EXPECT_EQ(Form4->ListBox1.Count(), 0);
}

// Each of the four number fields left untouched must be stored as null, not as zero or empty text.
TEST_F(BookDialog, EmptyNumbersAreStoredWithoutValue)
{
    StartProgram();
    ShowAdd([](TForm4& d) {
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Bez čísel");
        PressOk(d);
    });
    // The field name is streamed into the failure message, so a failing case names its column.
    for (const char* field : {"CenaX", "RokVydani", "PocetStran", "VekOd"})
        EXPECT_TRUE(StoredNull("K100", field)) << field;
}

TEST_F(BookDialog, EditLoadsTheBookAndChangesOnlyWhatTheDialogHolds)
{
    // These include the text price Cena, which the dialog does not show; the whole-record
    // comparison below proves OK leaves it and the lent state alone.
    SetBookFields("K002", {{"Kategorie", "Román"}, {"Umisteni", "Regál A"}, {"CenaX", "99,9"}, {"RokVydani", "1924"},
                           {"KlicovaSlova", "\"vědecká fantastika\",výbuch"}, {"Anotace", "a\nb"}, {"Cena", "99"}});
    StartProgram();
    // Snapshot taken after the program starts, so anything written at startup is part of the
    // baseline.
    const auto before = Stored("K002");
    // ShowEdit takes the id, looked up here from the stored code.
    ShowEdit(Book("K002")->Cislo, [](TForm4& d) {
        EXPECT_EQ(d.Caption(), "Upravit knihu");
        EXPECT_EQ(d.Edit1.Text(), "K002");
        EXPECT_EQ(d.Edit2.Text(), "Krakatit");
        EXPECT_EQ(d.ComboBox4.Text(), "Autor K002");
        EXPECT_EQ(d.ComboBox1.Text(), "Román");
        EXPECT_EQ(d.ComboBox2.Text(), "Regál A");
        EXPECT_EQ(d.Edit6.Text(), "99,9");
        EXPECT_EQ(d.Edit3.Text(), "1924");
        // PocetStran was never set for K002, so the pages field loads empty.
        EXPECT_EQ(d.Edit4.Text(), "");
        EXPECT_EQ(d.Memo1.Text(), "a\nb");
        EXPECT_EQ(d.ListBox1.Items(), (std::vector<std::string>{"vědecká fantastika", "výbuch"}));
        // Loaded inputs show unfocused; the focus waits on OK.
        EXPECT_EQ(d.Edit1.Color(), ui::clWhite);
        EXPECT_EQ(d.Edit2.Color(), ui::clWhite);
        EXPECT_TRUE(d.BitBtn1.hasFocus());
        d.Edit2.SetText("Krakatit (2. vydání)");
        d.ComboBox2.SetItemIndex(d.ComboBox2.IndexOf("Sklad"));
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    auto after = Stored("K002");
    EXPECT_EQ(after.at("Nazev"), "Krakatit (2. vydání)");
    EXPECT_EQ(after.at("Umisteni"), "Sklad");
    // The two changed columns are copied back from the snapshot, so one map comparison then checks
    // every other column at once.
    after["Nazev"] = before.at("Nazev");
    after["Umisteni"] = before.at("Umisteni");
    // Everything else, the lent state and the price as text among it, stays as it was.
    EXPECT_EQ(after, before);
    // Still three books: the edit changed the record in place and added none.
    EXPECT_EQ(BookCount(), 3);
}

TEST_F(BookDialog, EditKeepsAStoredTypeOrLocationThatIsNotInItsCodeList)
{
    // Poezie and Půda are absent from the names SetUp put into the code lists.
    SetBookFields("K001", {{"Kategorie", "Poezie"}, {"Umisteni", "Půda"}});
    StartProgram();
    ShowEdit(babicka_, [](TForm4& d) {
        EXPECT_EQ(d.ComboBox1.Text(), "Poezie");
        EXPECT_EQ(d.ComboBox2.Text(), "Půda");
        d.Edit2.SetText("Babička II");
        PressOk(d);
    });
    EXPECT_EQ(Stored("K001").at("Kategorie"), "Poezie");
    EXPECT_EQ(Stored("K001").at("Umisteni"), "Půda");
    // The code list itself is not changed by showing the book.
    EXPECT_EQ(CountRecords("Číselníky03.db"), 3);
}

TEST_F(BookDialog, InfoModeShowsReadOnlyAndWritesNothing)
{
    // A text that would be written back differently if OK wrote it: a keyword with an unquoted
    // blank, a type missing from the code list.
    SetBookFields("K001", {{"KlicovaSlova", "druhá válka"}, {"Kategorie", "Poezie"}, {"CenaX", "12,3456"}});
    StartProgram();
    // Snapshot of the whole record; OK in info mode must leave it equal.
    const auto before = Stored("K001");
    ShowInfo(babicka_, [](TForm4& d) {
        EXPECT_EQ(d.Caption(), "Info o knize");
        EXPECT_EQ(d.Edit2.Text(), "Babička");
        EXPECT_EQ(d.ComboBox1.Text(), "Poezie");
        // Four decimals are shown as stored, with no rounding for display.
        EXPECT_EQ(d.Edit6.Text(), "12,3456");
        // ComboBox3 fits in this TEdit* list, so its read-only state and colour are checked
        // through the same interface as the plain edits.
        for (ui::TEdit* edit : {&d.Edit1, &d.Edit2, &d.Edit6, &d.Edit7, &d.ComboBox3}) {
            EXPECT_TRUE(edit->ReadOnly());
            EXPECT_EQ(edit->Color(), ui::clBtnFace);
        }
        EXPECT_TRUE(d.Memo1.ReadOnly());
        EXPECT_EQ(d.ListBox1.Color(), ui::clBtnFace);
        // Tag is 2 in info mode and back to 1 once the dialog closes, as checked below.
        EXPECT_EQ(d.ComboBox1.Tag, 2);
        for (ui::TBitBtn* button : {&d.BitBtn3, &d.BitBtn4, &d.BitBtn5, &d.BitBtn6})
            EXPECT_FALSE(button->Enabled());
        EXPECT_FALSE(d.BitBtn2.Visible());
        // OK sits at 320 while BitBtn2 is hidden and returns to 294 after closing.
        EXPECT_EQ(d.BitBtn1.Left(), 320);
        // Typing into a code-list box gives it back its shown text.
        Type(*d.ComboBox1.lineEdit(), "x");
        EXPECT_EQ(d.ComboBox1.Text(), "Poezie");
        // Read-only inputs keep their colour when they take the focus.
        d.Edit1.SetFocus();
        EXPECT_EQ(d.Edit1.Color(), ui::clBtnFace);
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    // The record is unchanged although its keyword and type would be written back differently, so
    // OK in info mode wrote nothing.
    EXPECT_EQ(Stored("K001"), before);
    // Closing put the dialog back into the add state, empty.
    EXPECT_EQ(Form4->Caption(), "Přidat knihu");
    EXPECT_FALSE(Form4->Edit1.ReadOnly());
    EXPECT_FALSE(Form4->Memo1.ReadOnly());
    EXPECT_EQ(Form4->Edit1.Color(), ui::clWhite);
    // In the add state the type list is a drop-down list again, unlike info mode, where the
    // unlisted Poezie was shown.
    EXPECT_EQ(Form4->ComboBox1.Style(), ui::TComboBoxStyle::csDropDownList);
    EXPECT_EQ(Form4->ComboBox1.Tag, 1);
    EXPECT_TRUE(Form4->BitBtn2.Visible());
    EXPECT_EQ(Form4->BitBtn1.Left(), 294);
    EXPECT_TRUE(Form4->BitBtn5.Enabled());
    EXPECT_EQ(Form4->ListBox1.Count(), 0);
}

TEST_F(BookDialog, AddAfterEditOpensEmpty)
{
    StartProgram();
    // BitBtn2 ends the edit without changing the record, as the title check at the end shows.
    ShowEdit(babicka_, [](TForm4& d) { d.BitBtn2.Click(); });
    ShowAdd([](TForm4& d) {
        for (ui::TEdit* edit : {&d.Edit1, &d.Edit2, &d.Edit3, &d.Edit4, &d.Edit5, &d.Edit6, &d.Edit7, &d.ComboBox3,
                                &d.ComboBox4, &d.ComboBox5})
            EXPECT_EQ(edit->Text(), "") << edit->Name;
        EXPECT_EQ(d.Memo1.Text(), "");
        EXPECT_EQ(d.ListBox1.Count(), 0);
        EXPECT_EQ(d.ComboBox1.Text(), "");
    });
    EXPECT_EQ(Stored("K001").at("Nazev"), "Babička");
}

// ---- Required fields. ----

struct Missing {
    // An empty code or title means that input is left untyped in the test.
    const char* name;
    const char* code;
    const char* title;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Missing& p, std::ostream* os)
{
    *os << p.name;
}

// Joins the BookDialog fixture with one Missing case per test.
class BookDialogMissing : public BookDialog, public ::testing::WithParamInterface<Missing> {};

TEST_P(BookDialogMissing, MarksTheEmptyInputsAndWritesNothing)
{
    StartProgram();
    // The three cases leave empty both inputs, only the code, or only the title.
    const bool noCode = std::string(GetParam().code).empty();
    const bool noTitle = std::string(GetParam().title).empty();
    // Registered before ShowAdd, because the warning comes while the modal dialog runs.
    dialogs_->Expect(kMissing, "Zadejte kód a název knihy");
    ShowAdd([&](TForm4& d) {
        if (!noCode)
            Type(d.Edit1, GetParam().code);
        if (!noTitle)
            Type(d.Edit2, GetParam().title);
        PressOk(d);
        // A refused OK keeps the dialog open.
        EXPECT_TRUE(StillOpen(d));
        // Compares red with the expected emptiness, so a filled input must not be red.
        EXPECT_EQ(d.Edit1.Color() == ui::clRed, noCode);
        EXPECT_EQ(d.Edit2.Color() == ui::clRed, noTitle);
        // The focus ends in the code when both are missing.
        EXPECT_TRUE((noCode ? d.Edit1 : d.Edit2).hasFocus());
        // Typing takes the red mark away.
        ui::TEdit& marked = noCode ? d.Edit1 : d.Edit2;
        Type(marked, "X");
        // Once typed into, the focused input shows the focus colour clInfoBk instead of red.
        EXPECT_EQ(marked.Color(), ui::clInfoBk);
    });
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONWARNING);
    // Still three books: the refused OK wrote nothing.
    EXPECT_EQ(BookCount(), 3);
}

// The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Cases, BookDialogMissing,
                         ::testing::Values(Missing{"Both", "", ""}, Missing{"Code", "", "Název"},
                                           Missing{"Title", "K100", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Unique codes. ----

TEST_F(BookDialog, AddRefusesACodeThatExists)
{
    StartProgram();
    dialogs_->Expect(kCodeExists, "Kód již existuje");
    ShowAdd([](TForm4& d) {
        // The discarded book is not in a list of available books, but its code is taken all the same.
        Type(d.Edit1, "K003");
        Type(d.Edit2, "Jiný Saturnin");
        PressOk(d);
        EXPECT_TRUE(StillOpen(d));
        EXPECT_EQ(d.Edit2.Text(), "Jiný Saturnin");
    });
    EXPECT_EQ(BookCount(), 3);
    // After the refusal Table2 is not left filtered by the uniqueness lookup.
    EXPECT_FALSE(Form1->Table2.Filtered());
}

TEST_F(BookDialog, EditRefusesTheCodeOfABookMissingFromTheList)
{
    StartProgram();
    // The list shows one book only; the code is still tested against the whole table.
    Form1->Query1.Close();
    Form1->Query1.SQL.Clear();
    Form1->Query1.SQL.Add("SELECT * FROM Knihy");
    Form1->Query1.SQL.Add("WHERE Kod = \"K001\"");
    Form1->Query1.SQL.Add("ORDER BY Kod");
    Form1->Query1.Open();
    dialogs_->Expect(kCodeExists, "Kód již existuje");
    ShowEdit(babicka_, [](TForm4& d) {
        // SetText replaces the whole code at once, with no key events.
        d.Edit1.SetText("K003");
        PressOk(d);
        EXPECT_TRUE(StillOpen(d));
    });
    EXPECT_EQ(Stored("K001").at("Nazev"), "Babička");
    // Both records unchanged: neither was overwritten nor renamed.
    EXPECT_EQ(Stored("K003").at("Nazev"), "Saturnin");
}

struct CodeChange {
    const char* name;
    // The code put into Saturnin's code field before OK.
    const char* newCode;
};

void PrintTo(const CodeChange& p, std::ostream* os)
{
    *os << p.name;
}

class BookDialogCodeChange : public BookDialog, public ::testing::WithParamInterface<CodeChange> {};

// A code free in the whole table, or the book's own, is taken; an apostrophe is just a character.
TEST_P(BookDialogCodeChange, SavesAFreeCode)
{
    StartProgram();
    // Saturnin is used because its discard date must survive the code change.
    ShowEdit(saturnin_, [](TForm4& d) {
        d.Edit1.SetText(GetParam().newCode);
        d.Edit2.SetText("Saturnin!");
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(dialogs_->Messages().empty());
    // Looked up by the new code; an empty map would mean no record carries it.
    const auto book = Stored(GetParam().newCode);
    ASSERT_FALSE(book.empty());
    EXPECT_EQ(book.at("Nazev"), "Saturnin!");
    // Same Cislo: the record is changed in place, not recreated under a new id.
    EXPECT_EQ(book.at("Cislo"), std::to_string(saturnin_));
    EXPECT_EQ(book.at("VyrazenoDatum"), "1.1.2020");
    EXPECT_EQ(BookCount(), 3);
}

// Unchanged keeps K003, the book's own code, which must not clash with itself; the last two cases
// put quote characters into the code.
INSTANTIATE_TEST_SUITE_P(Cases, BookDialogCodeChange,
                         ::testing::Values(CodeChange{"Unchanged", "K003"}, CodeChange{"Free", "K999"},
                                           CodeChange{"Apostrophe", "K'3"}, CodeChange{"DoubleQuote", "K\"3"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BookDialog, AddTakesACodeWithAnApostrophe)
{
    StartProgram();
    ShowAdd([](TForm4& d) {
        // The apostrophe appears in both the code and the title.
        Type(d.Edit1, "O'1");
        Type(d.Edit2, "O'Neill");
        PressOk(d);
    });
    ASSERT_FALSE(Stored("O'1").empty());
    EXPECT_EQ(Stored("O'1").at("Nazev"), "O'Neill");
    // A second book with the same code is refused.
    dialogs_->Expect(kCodeExists, "Kód již existuje");
    ShowAdd([](TForm4& d) {
        Type(d.Edit1, "O'1");
        Type(d.Edit2, "Jiná");
        PressOk(d);
    });
    // Four: the first O'1 was added, the second refused.
    EXPECT_EQ(BookCount(), 4);
}

// ---- Failures. ----

TEST_F(BookDialog, AFailedSaveIsShownCancelledAndKeepsWhatWasTyped)
{
    StartProgram();
    ShowEdit(babicka_, [this](TForm4& d) {
        d.Edit2.SetText("Nový název");
        // A number field given a text by the mouse (no key comes up to put it right).
        d.Edit4.SetText("dvě stě");
        // Queued answer for the error box, given before OK so the modal message returns IDOK.
        dialogs_->Answer(ui::IDOK);
        PressOk(d);
        ASSERT_EQ(dialogs_->Messages().size(), 1u);
        EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONERROR);
        // The error text quotes the value that could not be stored.
        EXPECT_NE(dialogs_->Messages()[0].Text.find("dvě stě"), std::string::npos);
        EXPECT_TRUE(StillOpen(d));
        EXPECT_EQ(d.Edit2.Text(), "Nový název");
        // dsBrowse: the failed save left Table2 out of the edit state, so the next OK starts from
        // browsing.
        EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
        // Put right, the same dialog saves.
        d.Edit4.SetText("200");
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(Stored("K001").at("Nazev"), "Nový název");
    EXPECT_EQ(Stored("K001").at("PocetStran"), "200");
}

TEST_F(BookDialog, AFailedAddLeavesNoRecord)
{
    StartProgram();
    // From here every post throws an EDatabaseError before anything is written.
    Form1->Table2.BeforePost = [](data::TDataSet&) { throw data::EDatabaseError("Tabulka je zamčená."); };
    dialogs_->Answer(ui::IDOK);
    ShowAdd([](TForm4& d) {
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Nová");
        PressOk(d);
        EXPECT_TRUE(StillOpen(d));
        EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
    });
    // Removed before the checks, so later posts are no longer blocked.
    Form1->Table2.BeforePost = nullptr;
    // The shown message includes the database error's own text.
    EXPECT_NE(dialogs_->Messages().at(0).Text.find("Tabulka je zamčená."), std::string::npos);
    EXPECT_EQ(BookCount(), 3);
}

// Another program holds the books table (writing, or not even letting it be read): OK waits a few
// seconds, says so once in Czech, writes nothing and keeps the dialog open with what was typed;
// OK once the table is free saves the book.
class HeldBooksTable : public BookDialog, public ::testing::WithParamInterface<const char*> {
protected:
    // OK pressed while the books table is held; how long it took.
    double PressOkWhileHeld(TForm4& d)
    {
        // Opens Knihy.DB in the test folder and starts the transaction named by the parameter; the
        // hold ends when other goes out of scope at return, so the next PressOk finds the table
        // free.
        datatest_held::Holder other(folder_ / "Knihy.DB", GetParam());
        EXPECT_TRUE(other.Held());
        dialogs_->Expect(std::string("Knihu se nepodařilo uložit.\n") + kBooksInUse, "Chyba při ukládání");
        // steady_clock, so changes to the wall clock cannot distort the measured wait.
        const auto start = std::chrono::steady_clock::now();
        PressOk(d);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Built once for the class from the table's file name and joined into the expected message.
    static inline const std::string kBooksInUse = datatest_held::InUseMessage("Knihy.DB");
};

TEST_P(HeldBooksTable, NewBookIsSavedOnceTheTableIsFree)
{
    StartProgram();
    // Raw file contents before OK, compared afterwards to prove the held attempt wrote nothing.
    const std::string before = FileBytes("Knihy.DB");
    ShowAdd([this, &before](TForm4& d) {
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Nová kniha");
        // The held OK must give up in under six seconds.
        EXPECT_LT(PressOkWhileHeld(d), 6.0);
        EXPECT_TRUE(StillOpen(d));
        EXPECT_EQ(d.Edit1.Text(), "K100");
        EXPECT_EQ(d.Edit2.Text(), "Nová kniha");
        EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
        EXPECT_TRUE(FileBytes("Knihy.DB") == before) << "the table file changed";
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    // The text after << is built only when the check fails, that is when Failures() holds at least
    // one entry.
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    // Exactly one message: the held-table error, none for the successful second OK.
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(BookCount(), 4);
    EXPECT_EQ(Stored("K100").at("Nazev"), "Nová kniha");
}

TEST_P(HeldBooksTable, EditedBookIsSavedOnceTheTableIsFree)
{
    StartProgram();
    const std::string before = FileBytes("Knihy.DB");
    ShowEdit(babicka_, [this, &before](TForm4& d) {
        // Type appends to the loaded title, giving "Babička (nové vydání)".
        Type(d.Edit2, " (nové vydání)");
        EXPECT_LT(PressOkWhileHeld(d), 6.0);
        EXPECT_TRUE(StillOpen(d));
        EXPECT_EQ(d.Edit2.Text(), "Babička (nové vydání)");
        EXPECT_EQ(Form1->Table2.State(), data::TDataSetState::dsBrowse);
        EXPECT_TRUE(FileBytes("Knihy.DB") == before) << "the table file changed";
        PressOk(d);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(BookCount(), 3);
    EXPECT_EQ(Stored("K001").at("Nazev"), "Babička (nové vydání)");
}

// Index 0 is named WriteLocked and 1 Unreadable, in the order of the two transaction modes.
INSTANTIATE_TEST_SUITE_P(WriteLockedOrUnreadable, HeldBooksTable,
                         ::testing::Values("BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"),
                         [](const auto& test) { return std::string(test.index == 0 ? "WriteLocked" : "Unreadable"); });

TEST_F(BookDialog, ABookThatIsGoneIsNeitherShownNorMadeUp)
{
    StartProgram();
    // 9999 is an id no seeded book has.
    dialogs_->Expect("Kniha, která se má upravit, již v databázi není.");
    // For a missing id the dialog does not stay open.
    ShowEdit(9999, [](TForm4& d) { EXPECT_FALSE(StillOpen(d)); });
    // Gone while the dialog was open: OK makes no new book of it.
    dialogs_->Expect("Kniha, která se má upravit, již v databázi není.");
    ShowEdit(babicka_, [](TForm4& d) {
        // Table2's filter is set to the id no book has while the dialog is open.
        Form1->Table2.SetFilter("Cislo='9999'");
        d.Edit2.SetText("Nikdo");
        PressOk(d);
        EXPECT_TRUE(StillOpen(d));
    });
    // No new book and no changed title: OK made nothing of the missing book.
    EXPECT_EQ(BookCount(), 3);
    EXPECT_EQ(Stored("K001").at("Nazev"), "Babička");
}

TEST_F(BookDialog, AnUnknownCaptionAddsAndNeverOverwritesTheCurrentBook)
{
    StartProgram();
    // Table2 is filtered down to Babička, making her the current record when the dialog opens.
    Form1->Table2.SetFilter("Cislo='" + std::to_string(babicka_) + "'");
    Form1->Table2.SetFiltered(true);
    // An empty caption matches none of the three mode captions, yet the dialog adds a new record.
    ShowWithCaption("", [](TForm4& d) {
        EXPECT_EQ(d.Edit2.Text(), "");
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Nová");
        PressOk(d);
    }, ui::mrCancel);
    EXPECT_EQ(Stored("K001").at("Nazev"), "Babička");
    EXPECT_EQ(Stored("K100").at("Nazev"), "Nová");
}

// ---- Texts that would not fit their fields. ----

TEST_F(BookDialog, TypingStopsAtTheWidthOfPublisherAndSignature)
{
    StartProgram();
    ShowAdd([](TForm4& d) {
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Dlouhá");
        // 120 letters typed, 20 past the publisher's width of 100.
        Type(d.ComboBox5, std::string(120, 'n'));
        Type(d.Edit7, std::string(60, 's'));
        // Typing stopped at 100 and 50 characters, which are then stored whole.
        EXPECT_EQ(d.ComboBox5.Text().size(), 100u);
        EXPECT_EQ(d.Edit7.Text().size(), 50u);
        PressOk(d);
    });
    EXPECT_EQ(Stored("K100").at("Nakladatelstvi"), std::string(100, 'n'));
    EXPECT_EQ(Stored("K100").at("Signatura"), std::string(50, 's'));
}

TEST_F(BookDialog, KeywordsOrAnnotationTooLongAreRefusedNotCut)
{
    StartProgram();
    // Ten keywords of 25 letters plus nine commas give 259, four over the limit of 255.
    dialogs_->Expect("Text v poli \u201EKlíčová slova\u201C je příliš dlouhý: pole pojme nejvýše 255 znaků, zadáno je "
                     "259.");
    // 130 letters, five newlines and 125 letters give 260 characters.
    dialogs_->Expect("Text v poli \u201EAnotace\u201C je příliš dlouhý: pole pojme nejvýše 255 znaků, zadáno je 260.");
    ShowAdd([](TForm4& d) {
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Dlouhá");
        // Ten keywords of 25 letters and their nine commas.
        for (int i = 0; i < 10; ++i)
            d.ListBox1.AddItem("k" + std::to_string(i) + std::string(23, 'x'));
        PressOk(d);
        EXPECT_TRUE(StillOpen(d));
        // With one keyword gone the list is 9×25+8 = 233 characters, within the limit, so this OK
        // passes the keywords and stops on the annotation.
        d.ListBox1.DeleteItem(0);
        d.Memo1.SetText(std::string(130, 'a') + "\n\n\n\n\n" + std::string(125, 'b'));
        PressOk(d);
        EXPECT_TRUE(StillOpen(d));
        // The focus moves to the annotation that was too long.
        EXPECT_TRUE(d.Memo1.hasFocus());
    });
    // Neither OK wrote a record.
    EXPECT_EQ(BookCount(), 3);
}

// ---- New entries of the code lists. ----

TEST_F(BookDialog, NewTypeGoesToTheCodeListAndIsChosen)
{
    StartProgram();
    ShowAdd([this](TForm4& d) {
        // Queued answer for the next input box BitBtn5 opens.
        dialogs_->AnswerInput("Dobrodružná");
        d.BitBtn5.Click();
        EXPECT_EQ(d.ComboBox1.Text(), "Dobrodružná");
        // The new name is placed in sorted order, so it lands at index 1.
        EXPECT_EQ(d.ComboBox1.ItemIndex(), 1); // Čítanka, Dobrodružná, Encyklopedie, Román
        // The next input box is cancelled, so no location is added.
        dialogs_->CancelInput();
        d.BitBtn6.Click();
        EXPECT_EQ(d.ComboBox2.ItemIndex(), -1);
        Type(d.Edit1, "K100");
        Type(d.Edit2, "Ostrov pokladů");
        PressOk(d);
    });
    ASSERT_EQ(dialogs_->Inputs().size(), 2u);
    EXPECT_EQ(dialogs_->Inputs()[0].Caption, "Zadejte název");
    EXPECT_EQ(dialogs_->Inputs()[0].Prompt, "Zadejte prosím název nového typu knihy:");
    EXPECT_EQ(dialogs_->Inputs()[1].Prompt, "Zadejte prosím název nového umístění knihy:");
    // Exactly one record with the new name, so it was added once.
    EXPECT_EQ(CountRecords("Číselníky03.db", "Nazev='Dobrodružná'"), 1);
    // Still two locations after the cancelled input.
    EXPECT_EQ(CountRecords("Číselníky04.db"), 2);
    EXPECT_EQ(Stored("K100").at("Kategorie"), "Dobrodružná");
}

} // namespace
