// Windows: showing, closing, modal runs through the dialog service, the main form ending the
// program.

#include "DialogsScope.h"
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Menu.h"

#include <QMenuBar>
#include <QTimer>

#include <stdexcept>
#include <string>

namespace {

class FormTest : public ui_test::UiTest {};

// TForm12 is a test form with a fixed 282 by 149 client area, one edit and two buttons that carry
// modal results. Its OnShow and OnClose handlers append to log, so tests can check which events
// ran and in what order.
class TForm12 : public ui::TForm {
public:
    TForm12() : ui::TForm("Form12")
    {
        SetCaption("Změnit aktuální datum");
        SetClientSize(282, 149);
        SetBorderStyle(ui::TFormBorderStyle::bsSingle);
        Edit1.SetBounds(8, 8, 120, 21);
        // Clicking BitBtn1 should end a modal run with mrOk and BitBtn2 with mrCancel, as the
        // modal tests below check.
        BitBtn1.ModalResult = ui::mrOk;
        BitBtn2.ModalResult = ui::mrCancel;
        OnShow = [this](ui::TObject*) { log += "show;"; };
        OnClose = [this](ui::TObject*, ui::TCloseAction&) { log += "close;"; };
    }
    // Filled only by the constructor's handlers, for example "show;close;" after one modal run.
    // Tests that replace OnShow or OnClose stop it growing.
    std::string log;
    ui::TEdit Edit1{this};
    ui::TButton BitBtn1{this, "OK"};
    ui::TButton BitBtn2{this, "Storno"};
};

TEST_F(FormTest, ShowRunsOnShowOnceAndHideHides)
{
    TForm12 form;
    form.Show();
    // A second Show on a form that is already visible must not fire OnShow again, so log stays
    // "show;".
    form.Show();
    EXPECT_EQ(form.log, "show;");
    EXPECT_TRUE(form.Visible());
    form.Hide();
    EXPECT_FALSE(form.Visible());
    // Hiding keeps the client size set in the constructor.
    EXPECT_EQ(form.ClientWidth(), 282);
    EXPECT_EQ(form.ClientHeight(), 149);
}

TEST_F(FormTest, ScriptedModalRunsTheScriptAndReturnsTheButtonsResult)
{
    ui_test::DialogsScope dialogs;
    TForm12 form;
    // The script runs in place of a real modal loop while the form is visible. Clicking BitBtn2
    // sets mrCancel, and that ends the run, fires OnClose and becomes ShowModal's result.
    dialogs.ExpectModal<TForm12>(form, [](TForm12& f) {
        EXPECT_TRUE(f.Visible());
        f.Edit1.SetText("1.9.2023");
        f.BitBtn2.Click();
    });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_EQ(form.log, "show;close;");
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Modal());
    // Modal runs are recorded by the name passed to the TForm constructor.
    EXPECT_EQ(dialogs.ModalsShown(), std::vector<std::string>{"Form12"});
}

TEST_F(FormTest, ScriptedModalClosesWithTheGivenResultWhenTheScriptDidNot)
{
    ui_test::DialogsScope dialogs;
    TForm12 form;
    // The script is empty and sets no result, so the given mrOk closes the window.
    dialogs.ExpectModal("Form12", {}, ui::mrOk);
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
}

TEST_F(FormTest, CloseInAModalWindowEndsItWithCancel)
{
    ui_test::DialogsScope dialogs;
    TForm12 form;
    // Close without a button result ends the modal run with mrCancel.
    dialogs.ExpectModal<TForm12>(form, [](TForm12& f) { f.Close(); });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
}

TEST_F(FormTest, RealModalLoopEndsWhenAButtonSetsTheResult)
{
    TForm12 form;
    form.OnShow = [&](ui::TObject*) {
        // OnShow fires before the modal loop starts. The zero-delay timer postpones the click
        // until that loop is processing events, so the real button ends the real loop.
        QTimer::singleShot(0, [&] { QTest::mouseClick(&form.BitBtn1, Qt::LeftButton); });
    };
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_FALSE(form.Visible());
}

TEST_F(FormTest, CloseQueryCanKeepAModalWindowOpen)
{
    TForm12 form;
    int asked = 0;
    // The first query refuses (asked becomes 1) and every later one allows (asked 2 or more).
    form.OnCloseQuery = [&](ui::TObject*, bool& canClose) { canClose = ++asked > 1; };
    form.OnShow = [&](ui::TObject*) {
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(&form.BitBtn1, Qt::LeftButton); // refused
            // The second click is queued only after the refused one has been handled, so the
            // window must still be open and modal at that point; BitBtn2 then ends the run with
            // mrCancel.
            QTimer::singleShot(0, [&] { QTest::mouseClick(&form.BitBtn2, Qt::LeftButton); });
        });
    };
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_EQ(asked, 2);
}

TEST_F(FormTest, AFailingCloseHandlerIsShownAndKeepsTheModalWindowOpen)
{
    ui_test::DialogsScope dialogs;
    TForm12 form;
    int closes = 0;
    form.OnClose = [&](ui::TObject*, ui::TCloseAction&) {
        // Only the first close throws. Its message must go through the dialog service, and the
        // window must stay modal with its result reset to mrNone.
        if (++closes == 1)
            throw std::runtime_error("Tabulku nelze právě číst.");
    };
    dialogs.Expect("Tabulku nelze právě číst.");
    dialogs.ExpectModal<TForm12>(form, [](TForm12& f) {
        f.BitBtn1.Click();
        EXPECT_FALSE(f.FinishModal());
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.Modal());
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        f.BitBtn1.Click(); // the second try closes
    });
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Modal());
    // Only the failed first close produced a message.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST_F(FormTest, UnexpectedModalWindowIsAFailureAndIsNotShown)
{
    // This test uses ScriptedDialogs directly and expects no modal run. An unexpected ShowModal
    // must report a failure naming the form, return mrCancel and never show the window.
    ui::ScriptedDialogs dialogs;
    std::vector<std::string> failures;
    dialogs.OnFailure = [&](const std::string& what) { failures.push_back(what); };
    TForm12 form;
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_FALSE(form.Visible());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Form12"), std::string::npos);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheProgramUnlessOnCloseRefuses)
{
    TForm12 form;
    ui::Application.MainForm = &form;
    // caNone refuses the close, so the program keeps running and the main form stays visible.
    form.OnClose = [](ui::TObject*, ui::TCloseAction& action) { action = ui::TCloseAction::caNone; };
    form.Show();
    form.Close();
    EXPECT_FALSE(ui::Application.Terminated());
    EXPECT_TRUE(form.Visible());
    // With no handler the close goes ahead, and closing the main form terminates the application.
    form.OnClose = nullptr;
    form.Close();
    EXPECT_TRUE(ui::Application.Terminated());
    EXPECT_FALSE(form.Visible());
}

TEST_F(FormTest, CloseBoxGoesThroughCloseQuery)
{
    TForm12 form;
    form.Show();
    bool allow = false;
    form.OnCloseQuery = [&](ui::TObject*, bool& canClose) { canClose = allow; };
    // Qt's own close(), as from the title bar's close box, must still ask OnCloseQuery.
    form.close();
    EXPECT_TRUE(form.Visible());
    allow = true;
    form.close();
    EXPECT_FALSE(form.Visible());
}

TEST_F(FormTest, MenuItemsRunTheirHandlersAndTheMenuLeavesTheClientAreaFree)
{
    TForm12 form;
    // Taken before the menu exists, to prove the menu shifts no control in client coordinates.
    const int top = form.Edit1.Top();
    ui::TMainMenu menu(form);
    ui::TMenuItem soubor(&menu.Items(), "Soubor");
    ui::TMenuItem konec(&soubor, "Konec", "Ctrl+X");
    int clicks = 0;
    konec.OnClick = [&](ui::TObject* sender) {
        EXPECT_EQ(sender, &konec);
        ++clicks;
    };
    EXPECT_EQ(form.Edit1.Top(), top);
    EXPECT_EQ(form.ClientHeight(), 149);
    // On screen the edit lies below the menu bar, while Top and ClientHeight stay unchanged.
    EXPECT_GE(form.Edit1.Widget().y(), menu.Bar().height());
    konec.Click();
    ShowActive(form);
    // One direct Click and one Ctrl+X shortcut give two clicks. ShowActive lets the key reach the
    // form's shortcuts.
    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
}

// Keys answered by both the main menu and a control's pop-up menu go to the pop-up while that
// control has the focus, and to the main menu elsewhere; an edit's own Ctrl+X never wins.
TEST_F(FormTest, PopupMenuOfTheFocusedControlComesBeforeTheMainMenu)
{
    TForm12 form;
    ui::TMainMenu menu(form);
    ui::TMenuItem soubor(&menu.Items(), "Soubor");
    ui::TMenuItem obnova(&soubor, "Obnovení dat...", "Ctrl+O");
    ui::TMenuItem konec(&soubor, "Konec", "Ctrl+X");
    ui::TPopupMenu popup;
    ui::TMenuItem upravit(&popup.Items(), "Upravit knihu", "Ctrl+O");
    ui::TEdit list(&form); // stands for the grid that owns the pop-up
    list.SetBounds(8, 40, 120, 21);
    list.SetPopupMenu(&popup);
    std::string log;
    obnova.OnClick = [&](ui::TObject*) { log += "obnova;"; };
    konec.OnClick = [&](ui::TObject*) { log += "konec;"; };
    upravit.OnClick = [&](ui::TObject*) { log += "upravit;"; };
    ShowActive(form);

    list.SetFocus();
    // With the pop-up's owner focused, Ctrl+O runs the pop-up item and logs "upravit;".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    form.Edit1.SetFocus();
    // The edit has no pop-up, so Ctrl+O goes to the main menu and logs "obnova;".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    form.Edit1.SetText("abc");
    // The selection makes the edit's own Ctrl+X (cut) visible: if it ran, the text would no longer
    // be "abc".
    form.Edit1.selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(log, "upravit;obnova;konec;");
    EXPECT_EQ(form.Edit1.Text(), "abc");
    // A switched-off pop-up item leaves the keys to the main menu.
    upravit.SetEnabled(false);
    list.SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(log, "upravit;obnova;konec;obnova;");
}

} // namespace
