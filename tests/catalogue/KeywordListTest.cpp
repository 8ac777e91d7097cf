// The keyword window: its two modes, the pick into the book dialog, and keywords being typed when
// it is picked from or closed.

#include "BookDialogFixture.h"
#include "data/HeldTable.h"

#include "app/Hlavni.h"
#include "catalogue/KlicovaSlova.h"
#include "platform/ui/DBNavigator.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <memory>

using namespace booktest;

namespace {

class KeywordList : public BookDialogTest {
protected:
    void SetUp() override
    {
        BookDialogTest::SetUp();
        AddName("KlicovaSlova.DB", "pohádky");
        AddName("KlicovaSlova.DB", "zvířata");
    }
    // Opens the keyword window as the book dialog's "Přidat" does, with `action` while it is open.
    void Pick(const std::function<void(TForm9&)>& action)
    {
        ShowAdd([this, action](TForm4& d) {
            dialogs_->ExpectModal(*Form9, action);
            d.BitBtn3.Click();
            picked_ = d.ListBox1.Items();
        });
    }
    std::vector<std::string> picked_;
};

TEST_F(KeywordList, ViewModeShowsOnlyClose)
{
    StartProgram();
    EXPECT_EQ(Form9->Caption(), "Klíčová slova");
    EXPECT_TRUE(Form9->Table1.Active());
    EXPECT_EQ(Form9->DBGrid1.VisibleTitles(), (std::vector<std::string>{"Název"}));
    // Opened as the main menu opens it, after a pick left the window in pick mode.
    Form9->BitBtn3.Show();
    Form9->BitBtn2.Show();
    dialogs_->ExpectModal(*Form9, std::function<void(TForm9&)>([](TForm9& list) {
                              EXPECT_TRUE(list.BitBtn1.Visible());
                              EXPECT_FALSE(list.BitBtn2.Visible());
                              EXPECT_FALSE(list.BitBtn3.Visible());
                              EXPECT_EQ(list.DBGrid1.RowCount(), 2);
                              list.BitBtn1.Click();
                              EXPECT_NE(list.ModalResult(), ui::mrNone);
                          }));
    Form1->Zobrazit5.Click();
}

TEST_F(KeywordList, PickAddsTheChosenKeywordAndStornoAddsNothing)
{
    StartProgram();
    Pick([](TForm9& list) {
        list.DBGrid1.ClickCell(1, 0);
        list.BitBtn3.Click();
    });
    EXPECT_EQ(picked_, (std::vector<std::string>{"zvířata"}));
    Pick([](TForm9& list) { list.BitBtn2.Click(); });
    EXPECT_TRUE(picked_.empty());
    // Back in view mode after either.
    EXPECT_TRUE(Form9->BitBtn1.isVisibleTo(Form9));
    EXPECT_FALSE(Form9->BitBtn2.isVisibleTo(Form9));
}

TEST_F(KeywordList, PickFromAnEmptyTableAddsNothing)
{
    StartProgram();
    Form9->Table1.EmptyTable();
    Pick([](TForm9& list) { list.BitBtn3.Click(); });
    EXPECT_TRUE(picked_.empty());
}

TEST_F(KeywordList, AKeywordBeingTypedIsSavedBeforeThePick)
{
    StartProgram();
    Pick([](TForm9& list) {
        list.DBNavigator1.BtnClick(ui::TNavigateBtn::nbInsert);
        list.Table1.FieldByName("Nazev").SetAsString("hrady");
        list.BitBtn3.Click();
    });
    EXPECT_EQ(picked_, (std::vector<std::string>{"hrady"}));
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='hrady'"), 1);
}

TEST_F(KeywordList, AKeywordBeingTypedIsSavedWhenTheWindowCloses)
{
    StartProgram();
    Form9->SetViewMode();
    dialogs_->ExpectModal(*Form9, std::function<void(TForm9&)>([](TForm9& list) {
                              list.DBGrid1.ClickCell(0, 0);
                              list.DBNavigator1.BtnClick(ui::TNavigateBtn::nbEdit);
                              list.Table1.FieldByName("Nazev").SetAsString("pohádky a pověsti");
                              list.BitBtn1.Click();
                          }));
    Form9->ShowModal();
    EXPECT_EQ(Form9->Table1.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='pohádky a pověsti'"), 1);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB"), 2);
}

TEST_F(KeywordList, TheSameKeywordTwiceGivesTwoItems)
{
    StartProgram();
    ShowAdd([this](TForm4& d) {
        for (int i = 0; i < 2; ++i) {
            dialogs_->ExpectModal(*Form9, std::function<void(TForm9&)>([](TForm9& list) {
                                      list.DBGrid1.ClickCell(0, 0);
                                      list.BitBtn3.Click();
                                  }));
            d.BitBtn3.Click();
        }
        EXPECT_EQ(d.ListBox1.Items(), (std::vector<std::string>{"pohádky", "pohádky"}));
    });
}

// The navigator's buttons clicked with the mouse while the cell editor holds what was typed.
TEST_F(KeywordList, NavigatorButtonsSaveWhatIsTypedInTheCell)
{
    StartProgram();
    const apptest::QtWarnings warnings;
    Form9->SetViewMode();
    dialogs_->ExpectModal(*Form9, std::function<void(TForm9&)>([](TForm9& list) {
                              auto click = [&list](ui::TNavigateBtn button) {
                                  QTest::mouseClick(list.DBNavigator1.ButtonWidget(button), Qt::LeftButton);
                              };
                              click(ui::TNavigateBtn::nbInsert);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("hrady"));
                              click(ui::TNavigateBtn::nbPost);
                              // Moving to another record saves too.
                              click(ui::TNavigateBtn::nbInsert);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("zámky"));
                              click(ui::TNavigateBtn::nbFirst);
                              // A new row left empty is dropped, not stored.
                              click(ui::TNavigateBtn::nbInsert);
                              click(ui::TNavigateBtn::nbPost);
                              click(ui::TNavigateBtn::nbInsert);
                              click(ui::TNavigateBtn::nbLast);
                              // Cancel throws the typed text away; so does delete of a new row.
                              click(ui::TNavigateBtn::nbInsert);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("omyl"));
                              click(ui::TNavigateBtn::nbCancel);
                              click(ui::TNavigateBtn::nbInsert);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("omyl"));
                              click(ui::TNavigateBtn::nbDelete);
                              // Renaming an existing keyword in the cell: the navigator offers
                              // post while the cell is typed in, and saves it.
                              list.DBGrid1.ClickCell(0, 0);
                              QTest::keyClick(&list.DBGrid1, Qt::Key_F2);
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral(" z hor"));
                              EXPECT_TRUE(list.DBNavigator1.ButtonEnabled(ui::TNavigateBtn::nbPost));
                              click(ui::TNavigateBtn::nbPost);
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsBrowse);
                              // Escape in the cell leaves the keyword as it was; so does cancel.
                              list.DBGrid1.ClickCell(1, 0);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("x"));
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsBrowse);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("y"));
                              click(ui::TNavigateBtn::nbCancel);
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsBrowse);
                              // Moving on saves what is typed as well.
                              list.DBGrid1.ClickCell(2, 0);
                              QTest::keyClick(&list.DBGrid1, Qt::Key_F2);
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("!"));
                              click(ui::TNavigateBtn::nbNext);
                              // The focus stays in the grid: the next keys go to a cell again.
                              EXPECT_TRUE(list.DBGrid1.hasFocus());
                              list.BitBtn1.Click();
                          }));
    Form9->ShowModal();
    EXPECT_EQ(CountRecords("KlicovaSlova.DB"), 4);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='hrady!'"), 1);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='zámky'"), 1);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='pohádky z hor'"), 1);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='zvířata'"), 1);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='omyl'"), 0);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev=''"), 0);
    EXPECT_TRUE(warnings.Logged().empty()) << warnings.Logged().front();
}

// Another program holds the keyword table. A keyword typed into a new row and posted with the
// cell editor open, and one renamed in place and then left for another row with a click: each is
// refused with one Czech message and stays in the grid as typed, the cursor on it; once the table
// is free the navigator's post and moving off the row store them.
TEST_F(KeywordList, KeywordsRefusedByAHeldTableStayToBePostedAgain)
{
    StartProgram();
    Form9->SetViewMode();
    const std::string inUse = datatest_held::InUseMessage("KlicovaSlova.DB");
    dialogs_->ExpectModal(*Form9, std::function<void(TForm9&)>([&](TForm9& list) {
                              auto click = [&list](ui::TNavigateBtn button) {
                                  QTest::mouseClick(list.DBNavigator1.ButtonWidget(button), Qt::LeftButton);
                              };
                              auto attempt = [&](const std::function<void()>& action) {
                                  const std::size_t shown = dialogs_->Messages().size();
                                  const std::string before = FileBytes("KlicovaSlova.DB");
                                  dialogs_->Expect(inUse, "Orbelin Pernoka");
                                  const auto start = std::chrono::steady_clock::now();
                                  action();
                                  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                                .count(),
                                            6.0);
                                  QApplication::processEvents();
                                  EXPECT_EQ(dialogs_->Messages().size(), shown + 1);
                                  EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
                                  EXPECT_TRUE(FileBytes("KlicovaSlova.DB") == before) << "the table file changed";
                              };
                              auto other = std::make_unique<datatest_held::Holder>(folder_ / "KlicovaSlova.DB",
                                                                                   "BEGIN IMMEDIATE");
                              ASSERT_TRUE(other->Held());
                              // A new keyword, posted with the cell editor still open.
                              click(ui::TNavigateBtn::nbInsert);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("hrady"));
                              attempt([&] { click(ui::TNavigateBtn::nbPost); });
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsInsert);
                              ASSERT_EQ(list.DBGrid1.RowCount(), 3);
                              EXPECT_EQ(list.DBGrid1.CellText(2, 0), "hrady");
                              EXPECT_EQ(list.DBGrid1.CurrentRow(), 2);
                              other->Release();
                              click(ui::TNavigateBtn::nbPost);
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsBrowse);
                              EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='hrady'"), 1);

                              // A keyword renamed in its cell, then another row clicked.
                              other = std::make_unique<datatest_held::Holder>(folder_ / "KlicovaSlova.DB",
                                                                              "BEGIN IMMEDIATE");
                              ASSERT_TRUE(other->Held());
                              list.DBGrid1.ClickCell(0, 0);
                              QTest::keyClick(&list.DBGrid1, Qt::Key_F2);
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral(" z hor"));
                              attempt([&] { list.DBGrid1.ClickCell(1, 0); });
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsEdit);
                              EXPECT_EQ(list.DBGrid1.CurrentRow(), 0);
                              EXPECT_EQ(list.DBGrid1.CellText(0, 0), "pohádky z hor");
                              other->Release();
                              list.DBGrid1.ClickCell(1, 0);
                              EXPECT_EQ(list.Table1.State(), data::TDataSetState::dsBrowse);
                              EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='pohádky z hor'"), 1);

                              list.BitBtn1.Click();
                          }));
    Form9->ShowModal();
    EXPECT_EQ(dialogs_->Messages().size(), 2u);
    EXPECT_EQ(Form9->Table1.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB"), 3);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='pohádky'"), 0);
}

// Closed by the window's close box while the cell editor holds a new keyword: it is saved.
TEST_F(KeywordList, ACellBeingTypedIsSavedWhenTheWindowIsClosed)
{
    StartProgram();
    Form9->SetViewMode();
    dialogs_->ExpectModal(*Form9, std::function<void(TForm9&)>([](TForm9& list) {
                              QTest::mouseClick(list.DBNavigator1.ButtonWidget(ui::TNavigateBtn::nbInsert),
                                                Qt::LeftButton);
                              apptest::TypeIntoGrid(list.DBGrid1, QStringLiteral("hrady"));
                              list.close();
                          }));
    Form9->ShowModal();
    EXPECT_EQ(CountRecords("KlicovaSlova.DB", "Nazev='hrady'"), 1);
    EXPECT_EQ(CountRecords("KlicovaSlova.DB"), 3);
}

} // namespace
