// The export window is not modal, backup and restore are: the two never run together. A backup or
// restore asked for while an export runs is refused and the export ends complete; while a backup
// or restore runs, its modal window keeps the librarian's clicks from the export window; an
// export whose source is closed under it fails instead of reporting a short file as done.

#include "BackupSupport.h"

#include "app/Hlavni.h"
#include "maintenance/ExportDatabaze.h"
#include "maintenance/ImportovatData.h"
#include "maintenance/ZalohovatData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace fs = std::filesystem;
using namespace backuptest;

namespace {

const char* const kExport = "Export databáze";
constexpr int kReaders = 30000; // many ticks of the export's timer

class ExportAndBackup : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        apptest::AppendRows("Čtenáři.db", kReaders, [](data::TBulkAppend& append, int i) {
            append.SetText(append.FieldIndex("Jmeno"), "Čtenář " + std::to_string(i));
        });
        target_ = folder_ / "ctenari.csv";
    }

    // Opens the export window from the menu, chooses the readers and presses OK: the export runs
    // on the timer from then on.
    void StartExport(bool filter = false)
    {
        Form1->Export1.Click();
        frmExport->ComboBox1.SetItemIndex(3);
        frmExport->CheckBox1.SetChecked(filter);
        frmExport->Edit2.SetText(target_.string());
        QTest::mouseClick(&frmExport->BitBtn2, Qt::LeftButton);
        ASSERT_TRUE(frmExport->Exporting());
    }

    static void RunUntilExportEnds()
    {
        QElapsedTimer clock;
        clock.start();
        while (frmExport->Exporting() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(frmExport->Exporting());
    }

    // Opens the backup window from the tool bar, types the folder and presses OK; `during` runs
    // just before the click.
    void RunBackup(const fs::path& folder, const std::function<void()>& during = {}, bool closes = true)
    {
        dialogs_->ExpectModal(*Form6, std::function<void(TForm6&)>([&](TForm6& window) {
                                  window.Edit1.SetText(folder.string());
                                  if (during)
                                      during();
                                  QTest::mouseClick(&window.BitBtn2, Qt::LeftButton);
                              }),
                              closes ? ui::mrOk : ui::mrCancel);
        Form1->BitBtn4.Click();
    }

    // Lines of the file written (header included); -1 when there is none.
    long Lines() const
    {
        if (!fs::exists(target_))
            return -1;
        const std::string bytes = ReadBytes(target_);
        return static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    }

    fs::path target_;
};

TEST_F(ExportAndBackup, BackupAndRestoreAreRefusedWhileAnExportRunsWhichThenEndsComplete)
{
    Start();
    // A backup set to restore from, made before the export.
    dialogs_->Expect("Záloha dat byla úspěšně dokončena.", "Záloha dat");
    RunBackup(backup_);
    const std::map<std::string, std::string> set = BackupBytes(backup_);
    const std::map<std::string, std::string> tables = TableBytes(folder_);

    StartExport();
    frmExport->Timer1Timer(nullptr); // under way
    ASSERT_TRUE(frmExport->Exporting());

    const std::string refusal = ". Nic nebylo změněno.\nPočkejte prosím, až export skončí, a zkuste to znovu.";
    dialogs_->Expect("Během exportu databáze nelze zálohovat data" + refusal, "Záloha dat");
    RunBackup(backup_ / "druhá", {}, false);
    dialogs_->Expect("Během exportu databáze nelze obnovit data" + refusal, "Obnovení dat");
    dialogs_->ExpectModal(*Form8, std::function<void(TForm8&)>([&](TForm8& window) {
                              window.Edit1.SetText(backup_.string());
                              QTest::mouseClick(&window.BitBtn2, Qt::LeftButton);
                          }),
                          ui::mrCancel);
    Form1->BitBtn23.Click();
    ASSERT_EQ(dialogs_->Messages().size(), 3u);
    EXPECT_EQ(dialogs_->Messages()[1].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(dialogs_->Messages()[2].Owner, "Form8");
    EXPECT_FALSE(fs::exists(backup_ / "druhá"));
    EXPECT_EQ(BackupBytes(backup_), set);
    EXPECT_EQ(TableBytes(folder_), tables);

    // The export goes on to the last reader.
    ASSERT_TRUE(frmExport->Exporting());
    dialogs_->Expect("Export databáze byl úspěšně dokončen.", kExport);
    RunUntilExportEnds();
    EXPECT_EQ(Lines(), CountRecords("Čtenáři.db") + 1); // every reader and the header
    ExpectAllOpen();

    // With the export done, the backup runs again.
    dialogs_->Expect("Záloha dat byla úspěšně dokončena.", "Záloha dat");
    RunBackup(backup_);
}

// A click reaches the export window through its window-system window, as a mouse does.
void ClickThroughWindow(QWidget& button)
{
    QWindow* window = button.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(button.mapToGlobal(button.rect().center())));
}

TEST_F(ExportAndBackup, WhileABackupOrARestoreRunsTheExportWindowTakesNoClick)
{
    Start();
    Form1->Export1.Click();
    frmExport->ComboBox1.SetItemIndex(3);
    frmExport->Edit2.SetText(target_.string());

    // Tried between two files of the backup or restore, when its window repaints.
    int tried = 0;
    const auto tryExport = [&](ui::TForm& running, ui::TBitBtn& ok) {
        QTimer::singleShot(0, [&] {
            ++tried;
            EXPECT_EQ(QApplication::activeModalWidget(), &running);
            EXPECT_FALSE(ok.Visible()); // under way
            ClickThroughWindow(frmExport->BitBtn2);
            EXPECT_FALSE(frmExport->Exporting());
        });
    };
    dialogs_->Expect("Záloha dat byla úspěšně dokončena.", "Záloha dat");
    RunBackup(backup_, [&] { tryExport(*Form6, Form6->BitBtn2); });
    dialogs_->Expect("Obnovení dat bylo úspěšně dokončeno.", "Obnovení dat");
    dialogs_->ExpectModal(*Form8, std::function<void(TForm8&)>([&](TForm8& window) {
                              window.Edit1.SetText(backup_.string());
                              tryExport(window, window.BitBtn2);
                              QTest::mouseClick(&window.BitBtn2, Qt::LeftButton);
                          }));
    Form1->BitBtn23.Click();
    ASSERT_EQ(tried, 2);
    EXPECT_FALSE(frmExport->Exporting());
    EXPECT_EQ(Lines(), -1);

    // The same click with no modal window up starts the export.
    dialogs_->Expect("Export databáze byl úspěšně dokončen.", kExport);
    ClickThroughWindow(frmExport->BitBtn2);
    EXPECT_TRUE(frmExport->Exporting() || dialogs_->Messages().size() == 3);
    RunUntilExportEnds();
    EXPECT_EQ(Lines(), CountRecords("Čtenáři.db") + 1); // every reader and the header
}

TEST_F(ExportAndBackup, AnExportWhoseSourceIsClosedUnderItFailsAndLeavesNoFile)
{
    Start();
    WriteBytes(target_, "starý obsah\n");
    dialogs_->Expect("Soubor " + target_.string() + " již existuje.\nPřejete si jej přepsat?", kExport, ui::IDYES);
    StartExport(true); // the main window's readers list
    frmExport->Timer1Timer(nullptr);
    ASSERT_TRUE(frmExport->Exporting());
    Form1->Query2.Close();
    dialogs_->Expect("Export databáze byl přerušen, protože zdrojová databáze byla mezitím uzavřena. Soubor " +
                         target_.string() + " nebyl vytvořen ani změněn.",
                     kExport);
    RunUntilExportEnds();
    EXPECT_EQ(dialogs_->LastMessage()->Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(ReadBytes(target_), "starý obsah\n");
    // The unfinished file beside it is gone.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_NE(entry.path().filename().string().rfind(".ctenari.csv", 0), 0u) << entry.path();
    EXPECT_TRUE(frmExport->BitBtn2.Visible());
}

} // namespace
