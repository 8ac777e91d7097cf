// An export with "Použít aktuální filtr" reads a list of the main window while the librarian goes
// on working there. Work that opens the list anew, filters it anew or moves it (a lend or a return
// at the desk, a quick filter, a click in the grid) fails the export: no file with rows twice or
// missing is reported as done, and an older target file stays as it was. An export left alone
// writes every row once.

#include "TransferSupport.h"

#include "app/Hlavni.h"
#include "maintenance/ExportDatabaze.h"

#include <QTest>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <set>

namespace fs = std::filesystem;
using namespace transfertest;

namespace {

const char* const kTitle = "Export databáze";
constexpr int kLoans = 20000; // many ticks of the export's timer
enum { kBooks = 5, kLoansItem = 6 };

std::string Code(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "K%05d", i);
    return text;
}

class ExportDisturbed : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const std::int64_t reader = AddReader("Adam První");
        // The books are not marked lent, so that the books page lists them all also when it shows
        // only the books on the shelf (as it does once a return has opened it anew).
        const auto books = apptest::AppendRows("Knihy.DB", kLoans, [](data::TBulkAppend& append, int i) {
            append.SetText(append.FieldIndex("Kod"), Code(i));
            append.SetText(append.FieldIndex("Nazev"), "Kniha " + std::to_string(i));
        });
        AddBook("VOLNA", "Volná kniha");
        apptest::AppendRows("Výpůjčky.db", kLoans, [&](data::TBulkAppend& append, int i) {
            append.SetInteger(append.FieldIndex("CisloCtenare"), reader);
            append.SetInteger(append.FieldIndex("CisloKnihy"), books[static_cast<std::size_t>(i)]);
            append.SetText(append.FieldIndex("Pujceno"), "1.9.2024");
            append.SetText(append.FieldIndex("VracenoB"), "False");
            append.SetInteger(append.FieldIndex("Dnu"), 14);
        });
        target_ = (folder_ / "vystup.csv").string();
        StartProgram();
    }

    // Chooses the list and the file, presses OK and runs one tick: the export is then under way.
    void StartExport(int item, bool filter, const std::string& path)
    {
        Form1->Export1.Click();
        frmExport->ComboBox1.SetItemIndex(item);
        frmExport->CheckBox1.SetChecked(filter);
        frmExport->Edit2.SetText(path);
        QTest::mouseClick(&frmExport->BitBtn2, Qt::LeftButton);
        ASSERT_TRUE(frmExport->Exporting());
        frmExport->Timer1Timer(nullptr);
        ASSERT_TRUE(frmExport->Exporting());
        ASSERT_GT(frmExport->ProgressBar1.Position(), 0);
    }

    static void ClickGridRow(ui::TDBGrid& grid, int row, bool twice = false)
    {
        const QPoint at = grid.visualRect(grid.model()->index(row, 0)).center();
        if (twice)
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    }

    std::string target_;
};

class ExportDisturbedBy : public ExportDisturbed {
protected:
    void Lend()
    {
        ClickTab(0);
        ChooseReader("Adam První");
        TypeCode("VOLNA");
        PressLend();
    }
    void ReturnFirstLoan()
    {
        ClickTab(0);
        ClickGridRow(Form1->DBGrid3, 0, true);
    }
    void TypeQuickFilter()
    {
        ClickTab(1);
        Form1->Edit5.SetFocus();
        QTest::keyClick(&Form1->Edit5, Qt::Key_K);
    }
    void ClickFirstBook()
    {
        ClickTab(1);
        ClickGridRow(Form1->DBGrid2, 0);
    }
    int OpenLoans() { return CountRecords("Výpůjčky.db", "VracenoB='False'"); }
};

TEST_F(ExportDisturbedBy, WorkOnTheExportedListFailsTheExportAndKeepsTheOlderFile)
{
    const std::string older = "starý obsah\n";
    const std::string failed = "Export databáze byl přerušen, protože se mezitím v hlavním okně změnil seznam, ze "
                               "kterého export četl, nebo se v něm přešlo na jiný záznam. Soubor " +
                               target_ + " nebyl vytvořen ani změněn. Spusťte export znovu.";
    struct Case {
        const char* name;
        int item;
        std::function<void()> act;
        std::function<bool()> done; // the librarian's work itself went through
    };
    int open = 0;
    const Case cases[] = {
        {"a lend at the desk during the loans' export", kLoansItem, [&] { Lend(); },
         [&] { return Book("VOLNA")->Pujceno == "True" && OpenLoans() == open + 1; }},
        {"a return at the desk during the loans' export", kLoansItem, [&] { ReturnFirstLoan(); },
         [&] { return OpenLoans() == open - 1; }},
        {"a return at the desk during the books' export", kBooks, [&] { ReturnFirstLoan(); },
         [&] { return OpenLoans() == open - 1; }},
        {"a quick filter key during the books' export", kBooks, [&] { TypeQuickFilter(); },
         [&] { return Form1->Edit5.Text() == "k"; }},
        {"a click on the first book during the books' export", kBooks, [&] { ClickFirstBook(); },
         [&] { return Form1->Query1.RecNo() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(target_, older);
        dialogs_->Expect("Soubor " + target_ + " již existuje.\nPřejete si jej přepsat?", kTitle, ui::IDYES);
        StartExport(c.item, true, target_);
        open = OpenLoans();
        c.act();
        EXPECT_TRUE(c.done());
        dialogs_->Expect(failed, kTitle);
        ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
        EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONERROR);
        EXPECT_TRUE(ReadBytes(target_) == older) << "the older file was replaced";
        // Nothing unfinished is left beside it.
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_NE(entry.path().filename().string().rfind(".vystup.csv", 0), 0u) << entry.path();
        EXPECT_TRUE(frmExport->BitBtn2.Visible());
    }
}

TEST_F(ExportDisturbed, AnExportLeftAloneWritesEveryShownRowOnce)
{
    // Every loan is open, so the desk's list and the whole table hold the same loans.
    const std::string whole = (folder_ / "vse.csv").string();
    dialogs_->Expect("Export databáze byl úspěšně dokončen.", kTitle);
    StartExport(kLoansItem, false, whole);
    ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
    dialogs_->Expect("Export databáze byl úspěšně dokončen.", kTitle);
    StartExport(kLoansItem, true, target_);
    ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
    const std::string bytes = ReadBytes(target_);
    EXPECT_EQ(bytes, ReadBytes(whole));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), kLoans + 1);

    // The books as the books page shows them (sorted by code): each once, in that order.
    dialogs_->Expect("Export databáze byl úspěšně dokončen.", kTitle);
    const std::string books = (folder_ / "knihy.csv").string();
    StartExport(kBooks, true, books);
    ASSERT_TRUE(RunUntil([] { return !frmExport->Exporting(); }));
    const Rows rows = ReadCsvWithPython(books);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLoans + 2));
    std::vector<std::string> codes;
    for (std::size_t i = 1; i < rows.size(); ++i)
        codes.push_back(rows[i].at(0));
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
}

} // namespace
