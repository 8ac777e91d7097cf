// The CSV export window, driven as a librarian does: each table with and without the main
// window's filter, read back by python's csv module and compared value by value.

#include "TransferSupport.h"

#include "app/Hlavni.h"
#include "maintenance/ExportDatabaze.h"
#include "platform/data/Session.h"
#include "platform/data/Table.h"

#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;
using namespace transfertest;
using apptest::AppendRow;

namespace {

// Caption given to every dialog the export window raises, and the caption the window returns to
// once an export has finished and it is shown again.
const char* const kTitle = "Export databáze";

// Each test fills the tables, starts the program and drives frmExport through the main window's
// menu item. Every message box is queued on dialogs_ before the action that raises it.
class ExportTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The target sits in its own subfolder, so the directory counts in the tests see only what
        // the export leaves there.
        target_ = (folder_ / "vystup" / "export.csv").string();
        fs::create_directories(folder_ / "vystup");
    }

    // Readers, books, loans (one returned), archive, keywords and code lists of 3, 5, 1 and 2.
    void FillLibrary()
    {
        // Anna's name, note and flag test quoting of semicolons, quotes and a line break, and the
        // "Aktivní" state. Petr's Ω comes back as "?" in every expected table.
        const auto anna = AddReader("Nováková; Anna", true, "5.A", "Píše \"tužkou\"\na perem", "Žák");
        const auto petr = AddReader("Petr Ωmega", false, "9.B", "", "Učitel");
        // Every book column is filled here, so the books export is checked field by field. The
        // annotation holds CR LF and the keywords hold a comma and quotes.
        const auto b1 = AppendRow("Knihy.DB", {{"Kod", "A1"},           {"Nazev", "Babička"},
                                               {"Autor", "Němcová"},    {"Kategorie", "Román"},
                                               {"Umisteni", "Sklad"},   {"Pujceno", "True"},
                                               {"CenaX", "125,5"},      {"Signatura", "S-1"},
                                               {"Nakladatelstvi", "Odeon"}, {"RokVydani", "1995"},
                                               {"PocetStran", "240"},   {"Ilustrator", "Aleš"},
                                               {"VekOd", "10"},         {"Anotace", "Řádek 1\r\nŘádek 2"},
                                               {"KlicovaSlova", "venkov,\"stará doba\""},
                                               {"VyrazenoDatum", ""},   {"VyrazenoText", ""},
                                               {"Vlastnosti", "Půjčená"}});
        // The author is left to AddBook, which kBooks expects as "Autor B2". Every other column
        // stays empty.
        const auto b2 = AddBook("B2", "Krysař; \"legenda\"");
        AddLoan(anna, b1, "1.9.2024");
        // A returned loan of 10 days. With the filter on, the loans export drops it, while Anna's
        // open loan stays.
        AddLoan(petr, b2, "2.8.2024", "12.8.2024", 10);
        // Two archive rows, both lent 1.6 and returned 20.6 after 19 days, which kArchive expects
        // in this order.
        for (const auto& [reader, book, code, title] :
             {std::tuple{"Nováková; Anna", "1", "A1", "Babička"}, std::tuple{"Petr Ωmega", "2", "B2", "Krysař"}})
            AppendRow("VýpůjčkyArchiv.db", {{"CisloCtenare", book}, {"Ctenar", reader}, {"CisloKnihy", book},
                                            {"KodKnihy", code}, {"Kniha", title}, {"Pujceno", "1.6.2024"},
                                            {"Vraceno", "20.6.2024"}, {"Dnu", "19"}});
        AppendRow("KlicovaSlova.DB", {{"Nazev", "dobrodružství"}});
        AppendRow("KlicovaSlova.DB", {{"Nazev", "a;b"}});
        // Code lists of 3, 5, 1 and 2 names. kCodeLists sets them side by side and pads the
        // shorter ones with empty cells up to 5 rows.
        for (const char* name : {"Žák", "Učitel", "Host"})
            AppendRow("Číselníky.db", {{"Nazev", name}});
        for (const char* name : {"1.A", "2.A", "3.A", "4.A", "5.A"})
            AppendRow("Číselníky02.db", {{"Nazev", name}});
        AppendRow("Číselníky03.db", {{"Nazev", "Román"}});
        for (const char* name : {"Sklad", "Regál 2"})
            AppendRow("Číselníky04.db", {{"Nazev", name}});
    }

    // Opens the window through the main menu item, as a user does, rather than by showing the form
    // directly.
    void OpenWindow()
    {
        Form1->Export1.Click();
        ASSERT_TRUE(frmExport->isVisible());
    }

    // Chooses the table and the file, presses OK and lets the timer run to the end.
    void Export(int item, bool filter, const std::string& path)
    {
        OpenWindow();
        frmExport->ComboBox1.SetItemIndex(item);
        frmExport->CheckBox1.SetChecked(filter);
        frmExport->Edit2.SetFocus();
        frmExport->Edit2.SetText(path);
        // A real mouse click on OK; the export then runs step by step on the window's timer.
        QTest::mouseClick(&frmExport->BitBtn2, Qt::LeftButton);
        // An ASSERT here only leaves this helper, so the calling test goes on and fails through
        // the recorded failure.
        ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
    }

    // Must be queued before Export, because the success box appears only at the last timer step.
    void ExpectDone() { dialogs_->Expect("Export databáze byl úspěšně dokončen.", kTitle); }

    std::string target_;
};

struct TableCase {
    // Index into ComboBox1: 1 archive, 2 code lists, 3 readers, 4 keywords, 5 books, 6 loans, as
    // the cases below use them.
    int item;
    // State of CheckBox1, which limits the export to what the main window currently shows.
    bool filter;
    Rows expected; // header included
};

class ExportTables : public ExportTest, public ::testing::WithParamInterface<TableCase> {};

const std::vector<std::string> kLoanHeader = {"Čtenář", "Kód knihy", "Název knihy", "Půjčeno", "Vráceno", "Dnů"};
const std::vector<std::string> kOpenLoan = {"Nováková; Anna", "A1", "Babička", "1.9.2024", "", "14"};
// Only the title keeps the separator and quotes, so the CSV reader must undo that quoting.
const std::vector<std::string> kReturnedLoan = {"Petr ?mega", "B2", "Krysař; \"legenda\"", "2.8.2024", "12.8.2024", "10"};
const Rows kArchive = {kLoanHeader,
                       {"Nováková; Anna", "A1", "Babička", "1.6.2024", "20.6.2024", "19"},
                       {"Petr ?mega", "B2", "Krysař", "1.6.2024", "20.6.2024", "19"}};
// The header is one column per code list. The rows pair the lists by position, not by any relation
// between them.
const Rows kCodeLists = {{"Kategorie čtenářů", "Třída", "Typ knihy", "Umístění knihy"},
                         {"Žák", "1.A", "Román", "Sklad"},
                         {"Učitel", "2.A", "", "Regál 2"},
                         {"Host", "3.A", "", ""},
                         {"", "4.A", "", ""},
                         {"", "5.A", "", ""}};
// Stav is derived from the reader's active flag: true gives "Aktivní", false gives "Neaktivní".
const Rows kReaders = {{"Jméno", "Třída", "Kategorie", "Poznámka", "Stav"},
                       {"Nováková; Anna", "5.A", "Žák", "Píše \"tužkou\"\na perem", "Aktivní"},
                       {"Petr ?mega", "9.B", "Učitel", "", "Neaktivní"}};
const Rows kKeywords = {{"Klíčové slovo"}, {"dobrodružství"}, {"a;b"}};
// The B2 row shows that empty columns are written as empty cells, not left out.
const Rows kBooks = {
    {"Kód knihy", "Název knihy", "Autor", "Kategorie", "Umístění", "Cena", "Signatura", "Nakladatelství", "Rok vydání",
     "Počet stran", "Ilustrátor", "Vhodné od", "Anotace", "Klíčová slova", "Vyřazeno dne", "Poznámka k vyřazení",
     "Stav"},
    {"A1", "Babička", "Němcová", "Román", "Sklad", "125,5", "S-1", "Odeon", "1995", "240", "Aleš", "10",
     "Řádek 1\r\nŘádek 2", "venkov,\"stará doba\"", "", "", "Půjčená"},
    {"B2", "Krysař; \"legenda\"", "Autor B2", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}};

// Python's csv module parses the file independently, so quoting, line breaks in fields and the
// column count are all checked against another implementation.
TEST_P(ExportTables, WritesEveryRowAsTheIndependentReaderSeesIt)
{
    const TableCase& c = GetParam();
    FillLibrary();
    StartProgram();
    ExpectDone();
    Export(c.item, c.filter, target_);
    EXPECT_FALSE(frmExport->isVisible());
    // The caption keeps the final percentage after the window has hidden itself.
    EXPECT_EQ(frmExport->Caption(), "Export databáze - 100% dokončeno");
    EXPECT_EQ(ReadCsvWithPython(target_), c.expected);
    const std::string bytes = ReadBytes(target_);
    // The file must not begin with the UTF-8 byte order mark.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.back(), '\n');
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "vystup"), fs::directory_iterator()), 1);
}

// Twelve cases, each table without and with the filter. Only the loans table (item 6) changes
// under the filter, losing the returned loan.
INSTANTIATE_TEST_SUITE_P(
    EveryTable, ExportTables,
    ::testing::Values(TableCase{1, false, kArchive}, TableCase{1, true, kArchive}, TableCase{2, false, kCodeLists},
                      TableCase{2, true, kCodeLists}, TableCase{3, false, kReaders}, TableCase{3, true, kReaders},
                      TableCase{4, false, kKeywords}, TableCase{4, true, kKeywords}, TableCase{5, false, kBooks},
                      TableCase{5, true, kBooks}, TableCase{6, false, Rows{kLoanHeader, kOpenLoan, kReturnedLoan}},
                      TableCase{6, true, Rows{kLoanHeader, kOpenLoan}}));

TEST_F(ExportTest, FileBytesAreCp1250WithLineFeedsAndTheExactHeader)
{
    AddReader("Žluťoučký kůň", true, "1.A", "", "Žák");
    StartProgram();
    ExpectDone();
    Export(3, false, target_);
    // Every line, the header included, ends with a trailing semicolon and a bare LF, with no CR.
    EXPECT_EQ(ReadBytes(target_), "Jm\xE9no;T\xF8\xED" "da;Kategorie;Pozn\xE1mka;Stav;\n"
                                  "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2;1.A;\x8E\xE1k;;Aktivn\xED;\n");
}

TEST_F(ExportTest, FilterNarrowsToWhatTheMainWindowShows)
{
    AddReader("Adam");
    AddReader("Bára");
    StartProgram();
    // Query2 is replaced so the main window shows only names beginning with B. The filtered export
    // should then hold just the header and Bára.
    Form1->Query2.Close();
    Form1->Query2.SQL.Clear();
    Form1->Query2.SQL.Add("SELECT * FROM Čtenáři");
    Form1->Query2.SQL.Add("WHERE Jmeno LIKE \"B%\"");
    Form1->Query2.SQL.Add("ORDER BY Jmeno");
    Form1->Query2.Open();
    ExpectDone();
    Export(3, true, target_);
    const Rows rows = ReadCsvWithPython(target_);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "Bára");
}

TEST_F(ExportTest, CodeListsProgressReachesTheMaximumExactly)
{
    FillLibrary();
    StartProgram();
    OpenWindow();
    frmExport->ComboBox1.SetItemIndex(2);
    frmExport->Edit2.SetText(target_);
    frmExport->BitBtn2.Click();
    // The maximum is the sum of the code list sizes: 3 + 5 + 1 + 2 = 11.
    EXPECT_EQ(frmExport->ProgressBar1.Max(), 11);
    std::vector<int> positions;
    while (frmExport->Exporting()) {
        // One row per step: the bar moves by the values of that row.
        dialogs_->Expect("Export databáze byl úspěšně dokončen.", kTitle);
        // Called directly, one timer step per call, so the progress position can be recorded after
        // each step.
        frmExport->Timer1Timer(nullptr);
        positions.push_back(frmExport->ProgressBar1.Position());
        // When the export goes on, the scripted dialogs are replaced. This drops the queued
        // message, and failures still go to ADD_FAILURE.
        if (frmExport->Exporting())
            dialogs_.reset(new ui::ScriptedDialogs()), dialogs_->OnFailure = [](const std::string& w) { ADD_FAILURE() << w; };
    }
    EXPECT_EQ(positions.back(), 11);
}

TEST_F(ExportTest, TypedExistingFileIsOverwrittenOnlyAfterYes)
{
    FillLibrary();
    StartProgram();
    WriteBytes(target_, "old");
    // Answering No must leave the old bytes untouched and the window ready for another try.
    dialogs_->Expect("Soubor " + target_ + " již existuje.\nPřejete si jej přepsat?", kTitle, ui::IDNO);
    Export(4, false, target_);
    EXPECT_EQ(ReadBytes(target_), "old");
    // The question's default button is the second one, so pressing Enter does not overwrite.
    EXPECT_EQ(dialogs_->LastMessage()->Flags & ui::MB_DEFMASK, ui::MB_DEFBUTTON2);
    EXPECT_TRUE(frmExport->BitBtn2.isVisible());

    dialogs_->Expect("Soubor " + target_ + " již existuje.\nPřejete si jej přepsat?", kTitle, ui::IDYES);
    ExpectDone();
    Export(4, false, target_);
    // "a;b" is quoted because it contains the separator. The other cells are written bare.
    EXPECT_EQ(ReadBytes(target_), "Kl\xED\xE8ov\xE9 slovo;\ndobrodru\x9Estv\xED;\n\"a;b\";\n");
}

TEST_F(ExportTest, FilePickedInTheDialogIsOverwrittenWithoutAsking)
{
    FillLibrary();
    StartProgram();
    WriteBytes(target_, "old");
    OpenWindow();
    // No overwrite question is queued, so a file picked in the dialog has already been agreed to.
    dialogs_->AnswerOpenFile(target_);
    frmExport->Button1.Click();
    EXPECT_EQ(frmExport->Edit2.Text(), target_);
    frmExport->ComboBox1.SetItemIndex(4);
    ExpectDone();
    frmExport->BitBtn2.Click();
    ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
    // Three rows: the header and the two keywords.
    EXPECT_EQ(ReadCsvWithPython(target_).size(), 3u);
}

TEST_F(ExportTest, MissingFolderOneLevelDeepIsCreatedTwoLevelsAreRefused)
{
    FillLibrary();
    StartProgram();
    const std::string one = (folder_ / "nova" / "k.csv").string();
    ExpectDone();
    // One missing folder level is created by the export itself.
    Export(4, false, one);
    EXPECT_TRUE(fs::exists(one));

    const std::string two = (folder_ / "a" / "b" / "k.csv").string();
    dialogs_->Expect("Soubor " + two + " nelze vytvořit (složka nebo soubor neexistuje).", kTitle);
    Export(4, false, two);
    EXPECT_FALSE(fs::exists(folder_ / "a"));
    // The refusal is shown with the error icon, and no folder of the path is created.
    EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONERROR);
}

TEST_F(ExportTest, RefusalsLeaveAnExistingTargetAlone)
{
    StartProgram();
    WriteBytes(target_, "old");
    OpenWindow();
    // No table is chosen yet, so OK only reports this.
    dialogs_->Expect("Není vybrána žádná databáze k exportu!", kTitle);
    frmExport->Edit2.SetText(target_);
    frmExport->BitBtn2.Click();
    dialogs_->Expect("Soubor " + target_ + " již existuje.\nPřejete si jej přepsat?", kTitle, ui::IDYES);
    // The books table is empty here because FillLibrary is not called, so the refusal comes after
    // the overwrite question.
    dialogs_->Expect("Vybraná databáze neobsahuje žádný záznam!", "Databáze je prázdná");
    Export(5, false, target_);
    // A refusal after Yes must still leave the old file as it was.
    EXPECT_EQ(ReadBytes(target_), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "vystup"), fs::directory_iterator()), 1);
}

int writesLeft = 0;
// Stands in for fwrite. The first writesLeft calls pass through; after that each call sets ENOSPC
// and returns 0. With writesLeft = 0, the very first write fails.
std::size_t FailingWrite(const void* data, std::size_t size, std::size_t count, std::FILE* file)
{
    if (writesLeft-- <= 0) {
        errno = ENOSPC;
        return 0;
    }
    return std::fwrite(data, size, count, file);
}

TEST_F(ExportTest, FailedWriteStopsWithAnErrorAndKeepsTheOldFile)
{
    // More than a megabyte of rows, so the file is written while the export runs.
    {
        // 3000 rows of over 400 characters each come to roughly 1.2 MB.
        data::TTable keywords;
        keywords.TableName = "KlicovaSlova.DB";
        keywords.Open();
        // The appends are committed together at the end of the block.
        data::TTransaction transaction;
        for (int i = 0; i < 3000; ++i) {
            keywords.Append();
            keywords.FieldByName("Nazev").SetAsString("slovo číslo " + std::to_string(i) + std::string(400, 'x'));
            keywords.Post();
        }
        transaction.Commit();
    }
    StartProgram();
    WriteBytes(target_, "old");
    writesLeft = 0;
    // Set after StartProgram and the file setup, so only the export's writes go through
    // FailingWrite.
    transfer::CsvFile::Writer = &FailingWrite;
    dialogs_->Expect("Soubor " + target_ + " již existuje.\nPřejete si jej přepsat?", kTitle, ui::IDYES);
    dialogs_->Expect("Při zápisu do souboru " + target_ +
                         " došlo k chybě (na disku není dost místa). Export nebyl dokončen, soubor nebyl změněn.",
                     kTitle);
    Export(4, false, target_);
    // Restored right after Export, which returns even when its ASSERT fails, so later tests get
    // the real fwrite.
    transfer::CsvFile::Writer = &std::fwrite;
    EXPECT_EQ(ReadBytes(target_), "old");
    // The failed export leaves no partial or temporary file next to the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "vystup"), fs::directory_iterator()), 1);
    EXPECT_TRUE(frmExport->BitBtn2.isVisible());
}

TEST_F(ExportTest, ShowingTheWindowDuringAnExportOnlyBringsItForward)
{
    FillLibrary();
    StartProgram();
    OpenWindow();
    frmExport->ComboBox1.SetItemIndex(5);
    frmExport->Edit2.SetText(target_);
    frmExport->BitBtn2.Click();
    // A single click only starts the export; the timer has not run, so it is still in progress.
    ASSERT_TRUE(frmExport->Exporting());
    frmExport->BitBtn3.Click(); // Storno hides the window; the export goes on
    EXPECT_FALSE(frmExport->isVisible());
    Form1->Export1.Click();
    EXPECT_TRUE(frmExport->isVisible());
    // While exporting, reopening keeps the chosen table and hides OK, so a second export cannot
    // start.
    EXPECT_EQ(frmExport->ComboBox1.ItemIndex(), 5);
    EXPECT_FALSE(frmExport->BitBtn2.isVisible());
    ExpectDone();
    ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
    EXPECT_EQ(ReadCsvWithPython(target_), kBooks);
    // Shown again afterwards, the window starts afresh.
    Form1->Export1.Click();
    // After the end, the window resets its table, OK button and caption.
    EXPECT_EQ(frmExport->ComboBox1.ItemIndex(), 0);
    EXPECT_TRUE(frmExport->BitBtn2.isVisible());
    EXPECT_EQ(frmExport->Caption(), kTitle);
}

} // namespace
