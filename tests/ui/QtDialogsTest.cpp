// The real Qt dialogs as a librarian sees them: Czech texts and boxes wide enough to read.

#include "UiTest.h"

#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <string>

namespace {

class QtDialogsTest : public ui_test::UiTest {
protected:
    // Shows a real message box, lets `look` see it and closes it with Escape.
    static void WithMessageBox(const std::string& text, const std::string& caption,
                               const std::function<void(QWidget&)>& look)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            seen = true;
            look(*box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        ui::QtDialogs().MessageBox({text, caption, ui::MB_OK | ui::MB_ICONWARNING, nullptr});
        EXPECT_TRUE(seen);
    }
};

TEST_F(QtDialogsTest, QtsOwnButtonsAndFileDialogReadCzech)
{
    ASSERT_TRUE(ui::Application.LoadQtTranslation());
    EXPECT_TRUE(ui::Application.LoadQtTranslation()); // a second call keeps the one translation

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušit"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Otevřít"));

    // The import's file dialog has no title of its own: Qt's default must be Czech too.
    QFileDialog files(nullptr, QString(), QString(), QStringLiteral("Databázové soubory (*.dbf)"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(files.windowTitle(), QStringLiteral("Otevřít"));
}

TEST_F(QtDialogsTest, AMessageBoxIsWideEnoughForItsTitle)
{
    for (const char* title : {"Zadejte kód a název knihy", "Nelze upravit čtenáře", "Není vybraný žádný filtr"}) {
        WithMessageBox("Ne!", title, [&](QWidget& box) {
            QFont bold = box.font();
            bold.setBold(true);
            // The title in bold, and room for the title bar's icon and its three buttons.
            EXPECT_GT(box.width(), QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(title)) + 100) << title;
        });
    }
    // The one-line input box too.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_GT(box->width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Zadejte název filtru")) + 100);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui::QtDialogs().InputBox({"Zadejte název filtru", "Zadejte prosím název filtru:", "", false}));
    // A long text still sets the width itself: the title does not shrink it.
    const std::string text(60, 'W');
    WithMessageBox(text, "Chyba", [&](QWidget& box) {
        EXPECT_GT(box.width(), QFontMetrics(box.font()).horizontalAdvance(QString::fromStdString(text)));
    });
}

TEST_F(QtDialogsTest, AMessageBoxWithoutAWindowBehindItOpensCentred)
{
    WithMessageBox("Nepodařilo se načíst data z registru.", "Chyba", [](QWidget& box) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint offset = box.frameGeometry().center() - screen.center();
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    });
}

} // namespace
