// lendar-filter-picture [file.png]: saves a picture of the extended book filter window filled in as
// a librarian fills it (default filtr.png), for a look by eye. A tool, not a test: it checks
// nothing, and CTest does not run it.

#include "FilterWindowFixture.h"

#include <QString>

#include <cstdlib>

namespace {

const char* shotFile = "filtr.png";

using catalogue_test::FilterWindowTest;

TEST_F(FilterWindowTest, PictureOfTheFilledWindow)
{
    InWindow([](TForm10& f) {
        TypePick(f.ComboBox1, "Válka");
        TypePick(f.ComboBox2, "Čap");
        TypeEdit(f.Edit1, "pes kočka");
        TypeEdit(f.Edit4, "1990");
        TypeEdit(f.Edit5, "2000");
        f.Edit9.SetFocus();
        ASSERT_TRUE(f.grab().save(QString::fromLocal8Bit(shotFile))) << "cannot write " << shotFile;
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display, on the table schemas of this source tree.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LENDAR_SOURCE_DIR", LENDAR_SOURCE_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        shotFile = argv[1];
    return RUN_ALL_TESTS();
}
