// What a killed program leaves in its folder and the next start removes: a super-journal of a
// commit over several tables that no table journal names, and the temporary file of a table
// replacement's journal. A running program's files are never touched: its folder lock keeps a
// second start out before anything is removed.

#include "LibraryFolder.h"
#include "sys/ChildProcess.h"

#include "platform/data/Session.h"
#include "platform/data/TableReplacement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using data_test::LibraryFolder;
using systest::RunInChild;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& content)
{
    std::ofstream(file, std::ios::binary) << content;
}

// The program's start in a process of its own (it holds the folder for the rest of its life).
int Start(const fs::path& folder)
{
    return RunInChild([&] {
        data::Session::Instance().HoldFolder(folder);
        data::RecoverTableReplacement(folder);
        return 0;
    });
}

} // namespace

TEST(Leftovers, TheNextStartRemovesWhatAKilledProgramLeft)
{
    LibraryFolder folder;
    const fs::path orphan = folder.Path() / "Lendar.lock-mj0A1B2C3D";
    // Made just before the kill: the table journals it lists were never written.
    Write(orphan, (folder.Path() / "Knihy.DB-journal").string() + std::string(1, '\0') +
                      (folder.Path() / "Výpůjčky.db-journal").string() + std::string(1, '\0'));
    const fs::path temporary = folder.Path() / ".Lendar.replace.Xy12Ab";
    Write(temporary, "purpose Obnovení dat\ntable Knihy.DB\n");
    const fs::path other = folder.Path() / "Lendar.lock-poznamka.txt"; // not the engine's
    Write(other, "x");

    EXPECT_EQ(Start(folder.Path()), 0);
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(folder.File("Knihy.DB")));
}

TEST(Leftovers, ARunningProgramsFilesStay)
{
    LibraryFolder folder;
    int started[2], stop[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(stop), 0);
    const pid_t running = fork();
    if (running == 0) {
        ::close(started[0]);
        ::close(stop[1]);
        data::Session::Instance().HoldFolder(folder.Path());
        char c = 1;
        if (::write(started[1], &c, 1) != 1 || ::read(stop[0], &c, 1) < 0)
            _exit(2);
        _exit(0);
    }
    ::close(started[1]);
    ::close(stop[0]);
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1);
    // The running program is in the middle of a commit over two tables.
    const fs::path superJournal = folder.Path() / "Lendar.lock-mj5E6F7A8B";
    Write(superJournal, (folder.Path() / "Knihy.DB-journal").string() + std::string(1, '\0'));
    const fs::path temporary = folder.Path() / ".Lendar.replace.Qw34Er";
    Write(temporary, "purpose Obnovení dat\n");

    EXPECT_EQ(Start(folder.Path()), 98); // refused: the folder is taken
    EXPECT_TRUE(fs::exists(superJournal));
    EXPECT_TRUE(fs::exists(temporary));

    ::close(stop[1]);
    int status = 0;
    waitpid(running, &status, 0);
    EXPECT_EQ(Start(folder.Path()), 0); // the program has ended: now they are leftovers
    EXPECT_FALSE(fs::exists(superJournal));
    EXPECT_FALSE(fs::exists(temporary));
}
