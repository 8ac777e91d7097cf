// The main window: start-up, the pages, the menu, the Enter key, help, the about box, shut-down.

#include "AppFixture.h"

#include "app/Hlavni.h"
#include "maintenance/ImportDatabaze.h"
#include "app/ZadaniHesla.h"
#include "app/ZmenitDatum.h"
#include "app/NabihaciDialog.h"
#include "app/OAplikaci.h"
#include "platform/sys/Registry.h"
#include "platform/sys/ShellFake.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

#include <fstream>

namespace fs = std::filesystem;
using namespace apptest;

namespace {

const char* const kOpenFailed = "Nepodařilo se otevřít databáze. Aplikace Orbelin Pernoka bude nyní ukončena.";

class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, StartsOnTheLoansOverviewWithTheTablesOpen)
{
    AddReader("Novák Jan");
    StartProgram();
    EXPECT_EQ(Form1->Caption(), "Orbelin Pernoka 2.1 CZ Standard Edition");
    EXPECT_EQ(Form1->ClientWidth(), 890);
    EXPECT_EQ(Form1->ClientHeight(), 610);
    // Start-up selects page 3, not page 0. Of the six pages, only the caption of page 0 is
    // checked.
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 3);
    EXPECT_EQ(Form1->TabbedNotebook1.PageCount(), 6);
    EXPECT_EQ(Form1->TabbedNotebook1.PageCaption(0), "Půjčovat a vracet");
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    EXPECT_FALSE(Form13->isVisible());
    // The four data sets are cast to their common TDataSet base so one loop can check each of
    // them. The streamed Name tells which one was found inactive.
    for (data::TDataSet* dataSet : {static_cast<data::TDataSet*>(&Form1->Table1), static_cast<data::TDataSet*>(&Form1->Table7),
                                    static_cast<data::TDataSet*>(&Form1->Query2), static_cast<data::TDataSet*>(&Form1->Query3)})
        EXPECT_TRUE(dataSet->Active()) << dataSet->Name;
    // With a single reader added before start, DBGrid1 shows exactly one row.
    EXPECT_EQ(Form1->DBGrid1.RowCount(), 1);
    EXPECT_EQ(Form1->SortKod, 1);
    EXPECT_EQ(Form1->SortNazev, 2);
    EXPECT_EQ(Form1->SortJmeno, 1);

    // The program folder is the folder of the running program, recorded for the launcher.
    EXPECT_FALSE(Form1->Edit13.Text().empty());
    // The folder is kept without a trailing slash, so appending "/Data/Help/…" to it for the help
    // file gives no doubled separator.
    EXPECT_NE(Form1->Edit13.Text().back(), '/');
    // The settings key written during start-up must hold the same folder under "Path" as Edit13
    // shows.
    sys::RegistryKey key;
    ASSERT_TRUE(key.Open(false));
    EXPECT_EQ(key.ReadString("Path"), Form1->Edit13.Text());
    EXPECT_EQ(ui::Application.HelpFile, Form1->Edit13.Text() + "/Data/Help/Nápověda.html");
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(MainWindowTest, UnwritableSettingsAreReportedAndStartGoesOn)
{
    fs::create_directory(folder_ / "blocked");
    setenv("LENDAR_REGISTRY", (folder_ / "blocked").c_str(), 1); // a folder is no settings file
    // The dialog fake must see this text and caption. The test then requires the error icon and
    // that the application was not terminated, so a failed write only warns.
    dialogs_->Expect("Nepodařilo se zapsat data do systémového registru!", "Chyba při zápisu do registru");
    StartProgram();
    EXPECT_EQ(dialogs_->Messages().at(0).Icon(), ui::MB_ICONERROR);
    EXPECT_FALSE(ui::Application.Terminated());
}

// A missing table ends the program with one message, whether a list fails as the window is made
// or a table fails when it is shown.
class MissingTableTest : public AppTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingTableTest, EndsWithTheOpenMessage)
{
    // GetParam is one of the five file names. Deleting it from the test folder makes opening the
    // tables fail.
    fs::remove(folder_ / GetParam());
    dialogs_->Expect(kOpenFailed, "Chyba");
    // CreateProgramWindows only builds the windows, and a failure there already sets OpenFailed.
    // Show is called only when creation succeeded, to reach the tables opened on showing. Both
    // paths must end with OpenFailed, a terminated application and exactly one message.
    CreateProgramWindows();
    if (!Form1->OpenFailed)
        Form1->Show();
    EXPECT_TRUE(Form1->OpenFailed);
    EXPECT_TRUE(ui::Application.Terminated());
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONERROR);
}

// Each file name runs EndsWithTheOpenMessage once, with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Files, MissingTableTest,
                         ::testing::Values("Čtenáři.db", "Knihy.DB", "VýpůjčkyArchiv.db", "Výpůjčky.db", "Číselníky04.db"));

TEST_F(MainWindowTest, MenuChoosesAPageWithoutTheRefresh)
{
    AddReader("Novák Jan");
    StartProgram();
    // The menu item sets the page index directly: Zobrazit4 gives page 4 and Zobrazit1 gives page
    // 0.
    Form1->Zobrazit4.Click();
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 4);
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    Form1->Zobrazit1.Click();
    EXPECT_EQ(Form1->TabbedNotebook1.PageIndex(), 0);
    // No refresh ran: the reader list is still empty.
    EXPECT_EQ(Form1->ComboBox1.Count(), 0);
    // Going through the tabs, 4 and then back to 0, runs the page's refresh, which loads the one
    // reader into ComboBox1.
    ClickTab(4);
    ClickTab(0);
    EXPECT_EQ(Form1->ComboBox1.Count(), 1);
}

// answer is the button the dialog fake returns to the exit question. ends is whether the
// application must be terminated afterwards.
struct ExitCase {
    int answer;
    bool ends;
};

class ExitQuestionTest : public AppTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitQuestionTest, AsksBeforeEnding)
{
    StartProgram();
    dialogs_->Expect("Opravdu chcete ukončit program Pernoka?", "Ukončení programu", GetParam().answer);
    Form1->Konec1.Click();
    EXPECT_EQ(dialogs_->Messages().at(0).Icon(), ui::MB_ICONQUESTION);
    EXPECT_EQ(dialogs_->Messages().at(0).Buttons(), ui::MB_YESNO);
    EXPECT_EQ(ui::Application.Terminated(), GetParam().ends);
    // Table3 stays active for both answers, so the question itself closes no table.
    EXPECT_TRUE(Form1->Table3.Active());
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitQuestionTest, ::testing::Values(ExitCase{ui::IDYES, true}, ExitCase{ui::IDNO, false}));

// The window's menu shortcuts come before a text field's own key bindings (Ctrl+X is "Konec",
// not "cut"), whichever field has the focus; F1 and Ctrl+H likewise.
TEST_F(MainWindowTest, MenuShortcutsWorkWithATextFieldFocused)
{
    AddReader("Novák Jan");
    StartProgram();
    ClickTab(0);
    // Form1 is made the active window so that the focus and the key clicks below reach its fields.
    QApplication::setActiveWindow(Form1);
    for (ui::TControl* field : {static_cast<ui::TControl*>(&Form1->Edit1), static_cast<ui::TControl*>(&Form1->ComboBox1),
                                static_cast<ui::TControl*>(&Form1->cbKnihy)}) {
        field->SetFocus();
        ASSERT_TRUE(field->Focused()) << field->Name;
        // Each field needs its own Expect answered IDNO, so the program keeps running and the loop
        // can go on. Three fields give three messages.
        dialogs_->Expect("Opravdu chcete ukončit program Pernoka?", "Ukončení programu", ui::IDNO);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    }
    EXPECT_EQ(dialogs_->Messages().size(), 3u);
    Form1->Edit1.SetFocus();
    // "K1" is typed and then selected, so a cut would empty the field. The text surviving shows
    // that Ctrl+X reached the menu.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("K1"));
    Form1->Edit1.selectAll();
    dialogs_->Expect("Opravdu chcete ukončit program Pernoka?", "Ukončení programu", ui::IDNO);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Form1->Edit1.Text(), "K1") << "the field must not have cut its text";
    EXPECT_FALSE(ui::Application.Terminated());
}

TEST_F(MainWindowTest, MenuSeparatorsCarryNoText)
{
    StartProgram();
    for (ui::TMenuItem* separator : {&Form1->N21, &Form1->N22, &Form1->N23, &Form1->N24}) {
        // Every separator must carry a QAction, otherwise the isSeparator and text checks would
        // dereference null.
        ASSERT_NE(separator->Action(), nullptr);
        EXPECT_TRUE(separator->Action()->isSeparator());
        // A separator's text would be drawn as a section heading.
        EXPECT_TRUE(separator->Action()->text().isEmpty());
    }
}

TEST_F(MainWindowTest, EnterMovesToTheNextFieldAtTheDesk)
{
    AddReader("Novák Jan");
    AddBook("K001", "Babička");
    StartProgram();
    ClickTab(0);
    QApplication::setActiveWindow(Form1);
    Form1->Edit1.SetFocus();
    Form1->Edit1.SetText("K001");
    // The button must be enabled, since a disabled widget cannot take the focus that Enter is
    // expected to move onto it.
    ASSERT_TRUE(Form1->BitBtn10.Enabled());
    // SimulateKey delivers both the virtual key and the '\r' character. Enter moves Edit1 to
    // cbKnihy and then to BitBtn10 without pressing BitBtn10, so no loan is written.
    Form1->Edit1.SimulateKey(ui::VK_RETURN, '\r');
    EXPECT_TRUE(Form1->cbKnihy.Focused());
    Form1->cbKnihy.SimulateKey(ui::VK_RETURN, '\r');
    EXPECT_TRUE(Form1->BitBtn10.Focused());
    EXPECT_TRUE(Loans().empty());
}

// A mouse click on the tab of the code lists or of the archive leaves the focus on the page's grid,
// never on a tool-bar button that Enter would press.
TEST_F(MainWindowTest, TabClickPutsTheFocusOnThePagesGrid)
{
    StartProgram();
    QApplication::setActiveWindow(Form1);
    QTabBar* tabs = Form1->TabbedNotebook1.tabBar();
    // Page 4 is visited again after page 5, so the focus rule must also hold when returning to a
    // page, not only on the first visit.
    const std::pair<int, ui::TDBGrid*> pages[] = {{4, &Form1->DBGrid5}, {5, &Form1->DBGrid8}, {4, &Form1->DBGrid5}};
    for (const auto& [page, grid] : pages) {
        // The click goes to the centre of the tab's rectangle on the real tab bar, so the mouse
        // path is tested rather than a direct page change.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
        ASSERT_EQ(Form1->TabbedNotebook1.PageIndex(), page);
        EXPECT_TRUE(grid->hasFocus()) << "page " << page << ": focus on "
                                      << (QApplication::focusWidget() != nullptr
                                              ? QApplication::focusWidget()->metaObject()->className()
                                              : "nothing");
        // Return is pressed on whatever has the focus. Had a tool-bar button held it, a modal
        // would open and appear in ModalsShown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The streamed front() is evaluated only when the expectation fails, that is, when the
        // list is not empty.
        EXPECT_TRUE(dialogs_->ModalsShown().empty()) << "page " << page << ": " << dialogs_->ModalsShown().front();
    }

    // On the code lists, "+" and typing put a new entry into the grid.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(5).center());
    // Going from 5 back to 4 makes the page change happen, so the code-list page is shown fresh
    // before Insert.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(4).center());
    QTest::mouseClick(Form1->DBNavigator1.ButtonWidget(ui::TNavigateBtn::nbInsert), Qt::LeftButton);
    // Each character of "Host" is sent on its own to whatever widget holds the focus after Insert
    // was clicked.
    for (const QChar c : QStringLiteral("Host"))
        TypeKeys(QApplication::focusWidget(), QString(c));
    QTest::mouseClick(Form1->DBNavigator1.ButtonWidget(ui::TNavigateBtn::nbPost), Qt::LeftButton);
    // After Post, exactly one record named 'Host' must be in the code-list table, with no message
    // shown.
    EXPECT_EQ(CountRecords("Číselníky.db", "Nazev='Host'"), 1);
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(MainWindowTest, FocusedDeskFieldsAreHighlighted)
{
    StartProgram();
    ClickTab(0);
    QApplication::setActiveWindow(Form1);
    Form1->Edit1.SetFocus();
    // A focused field gets an info-background and a blue font. Moving the focus restores white and
    // black on the field that was left.
    EXPECT_EQ(Form1->Edit1.Color(), ui::clInfoBk);
    EXPECT_EQ(Form1->Edit1.FontColor(), ui::clBlue);
    Form1->ComboBox1.SetFocus();
    EXPECT_EQ(Form1->Edit1.Color(), ui::clWhite);
    EXPECT_EQ(Form1->Edit1.FontColor(), ui::clBlack);
    EXPECT_EQ(Form1->ComboBox1.Color(), ui::clInfoBk);
}

TEST_F(MainWindowTest, HelpOpensTheShippedDocument)
{
    StartProgram();
    fs::create_directories(folder_ / "Data" / "Help");
    // The help file is created only after start, and Edit13 is pointed at the test folder, so the
    // path is built from Edit13 at the time of the click.
    std::ofstream(folder_ / "Data" / "Help" / "Nápověda.html") << "<html></html>";
    Form1->Edit13.SetText(folder_.string());
    Form1->Obsah1.Click();
    ASSERT_EQ(dialogs_->HelpRequests().size(), 1u);
    EXPECT_EQ(dialogs_->HelpRequests()[0].File, (folder_ / "Data" / "Help" / "Nápověda.html").string());
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(MainWindowTest, MissingHelpIsReported)
{
    StartProgram();
    // Edit13 points at the test folder, but no help file exists there, so a warning is shown and
    // no help request is recorded.
    Form1->Edit13.SetText(folder_.string());
    dialogs_->Expect("Nepodařilo se najít soubor nápovědy!", "Nápověda nenalezena");
    Form1->SpeedButton1.Click();
    EXPECT_EQ(dialogs_->Messages().at(0).Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(dialogs_->HelpRequests().empty());
}

TEST(ShippedHelp, HasTheDatabaseTopic)
{
    // The test needs the source tree from the environment, and it fails rather than skips when the
    // variable is unset.
    const char* source = std::getenv("LENDAR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream file(fs::path(source) / "install" / "Data" / "Help" / "Nápověda.html");
    ASSERT_TRUE(file);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The shipped file must contain the element with id "DATABAZE" and declare the utf-8 charset.
    EXPECT_NE(text.find("id=\"DATABAZE\""), std::string::npos);
    EXPECT_NE(text.find("charset=\"utf-8\""), std::string::npos);
}

TEST_F(MainWindowTest, AboutBoxOpensTheMakersPage)
{
    StartProgram();
    // ShellFake records each call, and ScopedShell installs it for this scope, so clicking the
    // label opens nothing outside the test.
    sys::ShellFake shell;
    sys::ScopedShell scope(shell);
    // The callback runs while the about box is modal. Entering and leaving Label4 toggles the
    // underline, a click asks the shell to open the maker's page, and Button1 closes the box.
    dialogs_->ExpectModal(*Form16, std::function<void(TForm16&)>([](TForm16& about) {
        about.Label4.OnMouseEnter(&about.Label4);
        EXPECT_TRUE(about.Label4.font().underline());
        about.Label4.OnMouseLeave(&about.Label4);
        EXPECT_FALSE(about.Label4.font().underline());
        QTest::mouseClick(&about.Label4, Qt::LeftButton);
        about.Button1.Click();
    }));
    Form1->Oaplikaci1.Click();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, sys::ShellFake::Kind::OpenUrl);
    EXPECT_EQ(shell.calls[0].target, kMakerWebAddress);
}

TEST_F(MainWindowTest, AMissingWebBrowserIsSaidInAMessage)
{
    StartProgram();
    sys::ShellFake shell;
    // Every shell call fails with this text. The expected message joins a lead line, the shell's
    // own text and the maker's address with "\n".
    shell.result = sys::Status::Fail("Nelze otevřít adresu: program xdg-open nebyl nalezen.");
    sys::ScopedShell scope(shell);
    const std::string expected = "Webový prohlížeč se nepodařilo spustit.\nNelze otevřít adresu: program xdg-open "
                                 "nebyl nalezen.\nStránky výrobce najdete na adrese " +
                                 std::string(kMakerWebAddress);
    dialogs_->Expect(expected, "Webové stránky");
    // The same failure is reached twice, from the Orbelin1 menu item and from the label in the
    // about box, giving two shell calls and two messages.
    Form1->Orbelin1.Click();
    dialogs_->Expect(expected, "Webové stránky");
    dialogs_->ExpectModal(*Form16, std::function<void(TForm16&)>([](TForm16& about) {
        QTest::mouseClick(&about.Label4, Qt::LeftButton);
        about.Button1.Click();
    }));
    Form1->Oaplikaci1.Click();
    EXPECT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(dialogs_->Messages().size(), 2u);
}

TEST_F(MainWindowTest, PasswordSettingsOpenFromTheToolBarAndTheMenu)
{
    StartProgram();
    // One expectation is queued per opening, each cancelled, one from the tool-bar button and one
    // from the menu item.
    dialogs_->ExpectModal("Form14", {}, ui::mrCancel);
    dialogs_->ExpectModal("Form14", {}, ui::mrCancel);
    QTest::mouseClick(&Form1->BitBtn29, Qt::LeftButton);
    Form1->Nastavvenhesla1.Click();
    EXPECT_EQ(dialogs_->ModalsShown(), (std::vector<std::string>{"Form14", "Form14"}));
}

TEST_F(MainWindowTest, FailedRecomputationRestoresTheDeskAndIsShown)
{
    // The loan is dated two days back, so the day count checked at the end is 2.
    AddLoan(AddReader("Novák Jan"), AddBook("K001", "Babička", true), DayText(-2));
    StartProgram();
    // The filter is changed beforehand, so the check below proves that the failure path set it
    // back to "VracenoB='False'".
    Form1->Table3.SetFilter("VracenoB='True'");
    // Edit2 gets a value that makes the timer's recomputation fail, and the error message is
    // answered with OK.
    Form1->Edit2.SetText("nesmysl");
    dialogs_->Answer(ui::IDOK);
    // The timer handler is called directly inside AsUser instead of waiting for Timer3 to fire.
    AsUser([] { Form1->Timer3Timer(nullptr); });
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(Form1->Table3.Filter(), "VracenoB='False'");
    EXPECT_TRUE(Form1->Table3.Filtered());
    EXPECT_TRUE(Form1->TabbedNotebook1.Visible());
    // The stored day count is untouched by the failed run.
    EXPECT_EQ(Loans().at(0).Dnu, 2);
}

TEST_F(MainWindowTest, WindowsAreCreatedInTheirOrder)
{
    // The windows are only created, not started: MainForm is Form15, and Form1 is not yet shown.
    CreateProgramWindows();
    EXPECT_EQ(ui::Application.MainForm, Form15);
    EXPECT_EQ(Form12->Caption(), "Změnit aktuální datum");
    EXPECT_EQ(frmImport->Caption(), "Import databáze");
    EXPECT_FALSE(Form1->isVisible());
}

} // namespace
