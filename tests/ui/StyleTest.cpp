// The program's look: the keyboard's place must be visible on a button, and a scroll bar's
// handle must stand out darker than its track.

#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>

namespace {

class StyleTest : public ui_test::UiTest {
protected:
    ui::TForm form{"Form1"};
};

TEST_F(StyleTest, AFocusedButtonLooksDifferentFromAnUnfocusedOne)
{
    ui::TButton first(&form, "Půjčit");
    ui::TButton second(&form, "Vrátit");
    first.SetBounds(10, 10, 100, 30);
    second.SetBounds(10, 50, 100, 30);
    ShowActive(form);
    second.SetFocus();
    const QImage unfocused = first.grab().toImage();
    first.SetFocus();
    ASSERT_TRUE(first.Focused());
    const QImage focused = first.grab().toImage();
    EXPECT_NE(focused, unfocused);
}

TEST_F(StyleTest, ScrollBarHandleIsDarkerThanItsTrack)
{
    QScrollBar bar(Qt::Vertical, &form);
    bar.setGeometry(10, 10, 16, 300);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.setValue(0);
    ShowActive(form);
    const QImage image = bar.grab().toImage();
    // The handle sits at the top (value 0); the track shows near the bottom end, above the arrow.
    const int handle = qGray(image.pixel(8, 30));
    const int track = qGray(image.pixel(8, 230));
    EXPECT_LT(handle + 30, track) << "handle " << handle << ", track " << track;
}

// The information mode's lists: an edit box without a drop-down button, whose list never opens.
TEST_F(StyleTest, ASimpleComboBoxHasNoButtonAndOpensNoList)
{
    ui::TComboBox box(&form, ui::TComboBoxStyle::csDropDownList);
    box.SetItems({"Beletrie", "Poezie"});
    box.SetBounds(10, 10, 150, 24);
    box.SetStyle(ui::TComboBoxStyle::csSimple);
    box.SetText("Beletrie");
    ShowActive(form);
    box.SetFocus();
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = true;
    EXPECT_TRUE(box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box).isEmpty());
    // The editor takes the button's place.
    EXPECT_GT(box.lineEdit()->width(), box.width() - 10);
    QTest::keyClick(box.lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(box.lineEdit(), Qt::Key_F4);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 8, box.height() / 2));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(box.Text(), "Beletrie");

    // Back to a drop-down list, the button and the list are there again.
    box.SetStyle(ui::TComboBoxStyle::csDropDownList);
    option.initFrom(&box);
    option.editable = false;
    EXPECT_FALSE(box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box).isEmpty());
}

// A disabled label looks disabled, also after the window coloured its text.
TEST_F(StyleTest, ADisabledLabelIsGrey)
{
    ui::TLabel label(&form, "Heslo nové");
    label.SetFontColor(ui::clBlack);
    label.SetEnabled(false);
    ShowActive(form);
    EXPECT_NE(label.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
}

} // namespace
