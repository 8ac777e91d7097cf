// The helpers windows share: number fields, focus colours, the busy label, progress captions.

#include "UiTest.h"

#include "platform/ui/Text.h"

#include "platform/ui/BusyLabel.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FocusColors.h"
#include "platform/ui/IntegerField.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ProgressCaption.h"
#include "platform/ui/TabbedNotebook.h"

#include <QLineEdit>

#include <optional>
#include <string>

namespace {

// One parse case: the input text and the expected value, or nullopt where the text must be
// rejected.
struct IntCase {
    const char* text;
    std::optional<std::int32_t> value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, AcceptsSignAndDigitsWithinThirtyTwoBits)
{
    EXPECT_EQ(ui::StrToIntOpt(GetParam().text), GetParam().value);
}

// A sign and leading zeros are accepted, as is anything in int32 range. Out-of-range values, an
// empty text, a bare sign, letters, spaces and commas are rejected. The minimum is written as
// -2147483647 - 1 because the literal 2147483648 does not fit in int.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{"0", 0}, IntCase{"1990", 1990}, IntCase{"-5", -5}, IntCase{"+5", 5}, IntCase{"007", 7},
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
                      IntCase{"2147483648", std::nullopt}, IntCase{"99999999999999999999", std::nullopt},
                      IntCase{"", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{"12a", std::nullopt},
                      IntCase{" 12", std::nullopt}, IntCase{"1 2", std::nullopt}, IntCase{"1,5", std::nullopt}));

// Two edits registered with one TNumberFields. The form is shown active so that typed keys reach
// the focused field.
class IntegerFieldTest : public ui_test::UiTest {
protected:
    ui::TForm form{"Form10"};
    ui::TEdit year{&form};
    ui::TEdit pages{&form};
    ui::TNumberFields fields; // one per window; each field keeps its own last valid text
    void SetUp() override
    {
        // The base setup runs before any widget is registered or shown.
        UiTest::SetUp();
        fields.Add(year);
        fields.Add(pages);
        ShowActive(form);
    }
};

TEST_F(IntegerFieldTest, ALetterFallsBackToTheLastValidTextOfThatField)
{
    pages.SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("1990"));
    year.SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("x"));
    // Typing x into the empty year restores year's own last valid text "", not the "1990" typed
    // into pages, and puts the caret at 0.
    EXPECT_EQ(year.Text(), "");
    EXPECT_EQ(year.SelStart(), 0);
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("7x"));
    EXPECT_EQ(year.Text(), "7");
    pages.SetFocus();
    pages.SetSelStart(4);
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("-"));
    // With the caret at 4, "-" makes "1990-", which is rejected and gives back "1990".
    EXPECT_EQ(pages.Text(), "1990");
}

TEST_F(IntegerFieldTest, CaretGoesOnePlaceBeforeWhereItWas)
{
    year.SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("12"));
    year.SetSelStart(1);
    // Typing a at caret 1 gives "1a2" with the caret at 2. The text is rejected and "12" comes
    // back with the caret one place before, at 1.
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("a")); // "1a2" -> "12"
    EXPECT_EQ(year.Text(), "12");
    EXPECT_EQ(year.SelStart(), 1);
}

TEST_F(IntegerFieldTest, AnEmptyTextStaysEmpty)
{
    year.SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(year.Text(), "");
    // An empty text counts as valid: Backspace leaves "" and stores it as the last valid text.
    EXPECT_EQ(fields.LastValidText(year), "");
}

class FocusColorsTest : public ui_test::UiTest {
protected:
    ui::TForm form{"Form1"};
    ui::TEdit edit{&form};
    ui::TEdit readOnly{&form};
    ui::TComboBox combo{&form, ui::TComboBoxStyle::csDropDown};
    ui::TEdit other{&form};
};

TEST_F(FocusColorsTest, FocusedInputIsYellowWithBlueTextAndWhiteWithBlackWhenLeft)
{
    readOnly.SetReadOnly(true);
    readOnly.SetColor(ui::clBtnFace);
    // The read-only field keeps its clBtnFace colour; the test checks this after it takes the
    // focus.
    ui::EnableFocusColors({&edit, &readOnly, &combo});
    int windowEnters = 0;
    edit.OnEnter = [&](ui::TObject*) { ++windowEnters; }; // the window's own handler still runs
    ShowActive(form);

    edit.SetFocus();
    EXPECT_EQ(edit.Color(), ui::clInfoBk);
    EXPECT_EQ(edit.FontColor(), ui::clBlue);
    EXPECT_EQ(windowEnters, 1);
    // clInfoBk shows as the application's tooltip base colour and clBlue as pure RGB blue.
    EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0, 0, 255));

    readOnly.SetFocus();
    EXPECT_EQ(edit.Color(), ui::clWhite);
    EXPECT_EQ(edit.FontColor(), ui::clBlack);
    EXPECT_EQ(readOnly.Color(), ui::clBtnFace);
}

// Two required fields left empty: both show red and the focus ends in the last one marked. The
// focused one takes the usual colours when the user leaves it; the other stays red until the user
// has been in it.
TEST_F(FocusColorsTest, MissingFieldsStayRedUntilTheUserReturnsToThem)
{
    ui::EnableFocusColors({&edit, &other, &combo});
    ShowActive(form);
    ui::MarkMissing(edit);
    ui::MarkMissing(other);
    EXPECT_TRUE(other.Focused());
    EXPECT_EQ(edit.Color(), ui::clRed);
    EXPECT_EQ(other.Color(), ui::clRed);
    // Backtab follows creation order, so the focus goes from other to combo, skipping readOnly.
    QTest::keyClick(&other, Qt::Key_Backtab); // back to the combo box
    EXPECT_TRUE(combo.hasFocus());
    EXPECT_EQ(other.Color(), ui::clWhite);
    EXPECT_EQ(other.FontColor(), ui::clBlack);
    EXPECT_EQ(edit.Color(), ui::clRed);
    edit.SetFocus();
    EXPECT_EQ(edit.Color(), ui::clInfoBk);
    other.SetFocus();
    EXPECT_EQ(edit.Color(), ui::clWhite);
}

TEST_F(FocusColorsTest, ComboBoxDropsItsTextSelectionWhenLeft)
{
    // This overload enables the colours for the form's controls as a whole.
    ui::EnableFocusColors(form);
    combo.SetItems({"Beletrie"});
    combo.SetItemIndex(0);
    ShowActive(form);
    combo.SetFocus();
    combo.lineEdit()->selectAll();
    EXPECT_GT(combo.SelLength(), 0);
    EXPECT_EQ(combo.Color(), ui::clInfoBk);
    other.SetFocus();
    EXPECT_EQ(combo.SelLength(), 0);
    EXPECT_EQ(combo.Color(), ui::clWhite);
}

// No focus colours are enabled here. Typing into the combo's line edit must not count as leaving
// the combo and entering it again.
TEST_F(FocusColorsTest, EnterAndExitRunOnceEachWhenFocusMovesThroughAComboBox)
{
    std::string log;
    combo.OnEnter = [&](ui::TObject*) { log += "enter;"; };
    combo.OnExit = [&](ui::TObject*) { log += "exit;"; };
    ShowActive(form);
    combo.SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), ui::Q("abc"));
    other.SetFocus();
    EXPECT_EQ(log, "enter;exit;");
}

TEST_F(FocusColorsTest, ActivatingAnotherWindowDoesNotLeaveTheField)
{
    std::string log;
    edit.OnExit = [&](ui::TObject*) { log += "exit;"; };
    ShowActive(form);
    edit.SetFocus();
    ui::TForm second("Form2");
    ui::TEdit secondEdit(&second);
    ShowActive(second);
    secondEdit.SetFocus();
    // Focus moving into another window is not an exit from the field.
    EXPECT_EQ(log, "");
    second.Hide();
}

TEST(ProgressCaptionTest, PercentIsPositionTimesHundredDividedByMaxRoundedDown)
{
    EXPECT_EQ(ui::ProgressCaption("Záloha dat", 9, 9), "Záloha dat - 100% dokončeno");
    // 2 * 100 / 3 truncates to 66, and a maximum of 0 gives 0% rather than dividing by zero.
    EXPECT_EQ(ui::ProgressCaption("Archivace", 2, 3), "Archivace - 66% dokončeno");
    EXPECT_EQ(ui::ProgressCaption("Export", 0, 0), "Export - 0% dokončeno");
    EXPECT_EQ(ui::ProgressCaption("Import", 50000, 100000), "Import - 50% dokončeno");
}

TEST(ProgressBarTest, PositionStaysWithinTheRange)
{
    ui::TProgressBar bar;
    bar.SetMax(10);
    // Positions are clamped to the range 0 to Max: 12 becomes 10 and -1 becomes 0.
    bar.SetPosition(12);
    EXPECT_EQ(bar.Position(), 10);
    bar.SetPosition(-1);
    EXPECT_EQ(bar.Position(), 0);
}

class BusyLabelTest : public ui_test::UiTest {};

TEST_F(BusyLabelTest, TabSetHiddenWhileBusyAndShownAgainAlsoAfterAnError)
{
    ui::TForm form("Form1");
    ui::TLabel busy(&form, "Čekejte prosím...");
    ui::TTabbedNotebook tabs(&form, {"Knihy"});
    form.Show();
    try {
        // While the scope lives, the tabs are hidden and the busy label is shown. Leaving the
        // scope, here through a thrown exception, shows the tabs again.
        ui::BusyScope scope(tabs, busy);
        EXPECT_FALSE(tabs.Visible());
        EXPECT_TRUE(busy.Visible());
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(tabs.Visible());
}

} // namespace
