// A power cut at every flush of a few commands (lends over two tables, single-table commits, the
// import's backup copy): the folder as the disk holds it after the cut must keep every commit that
// was reported, never a half of one, and a complete backup in Záloha (the older one or the new).
// The next start leaves no super-journal behind.

#include "data/LibraryFolder.h"
#include "sys/ChildProcess.h"

#include "platform/data/Session.h"
#include "platform/data/Table.h"
#include "platform/data/TableReplacement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the commands under the shim; their report lines. `cut` 0 only counts the events.
std::vector<std::string> RunCommands(const fs::path& folder, long cut, const fs::path& shadow, const fs::path& count)
{
    // The child's standard output is sent to "<folder name>.out" beside the folder, so its report
    // lines outlive the child and are read back after waitpid; O_TRUNC empties the file left by an
    // earlier run.
    const fs::path output = folder.parent_path() / (folder.filename().string() + ".out");
    // The commands run in a forked and exec'd process, so the shim is preloaded only into that
    // program and never into the test process itself.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        setenv("LD_PRELOAD", POWERCUT_SHIM, 1);
        // verify_asan_link_order=0 lets a preloaded library be loaded ahead of the sanitizer
        // runtime without the sanitizer aborting; leak detection is turned off for the child.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        setenv("POWERCUT_DIR", folder.c_str(), 1);
        setenv("POWERCUT_AT", std::to_string(cut).c_str(), 1);
        setenv("POWERCUT_SHADOW", shadow.c_str(), 1);
        setenv("POWERCUT_COUNT", count.c_str(), 1);
        execl(POWERCUT_COMMANDS, POWERCUT_COMMANDS, folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit leaves the forked copy of the test without running
        // its exit handlers.
        _exit(127);
    }
    int status = 0;
    // The status is not examined: a run stopped by the cut still yields every line it wrote before
    // the cut.
    waitpid(pid, &status, 0);
    std::vector<std::string> lines;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void CopyFolder(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // The error_code form lets a missing target pass; a recursive copy then recreates `to` from
    // scratch.
    fs::remove_all(to, ec);
    fs::copy(from, to, fs::copy_options::recursive);
}

// On a failed open, db is set to null, so Numbers answers an empty set and Text its placeholder;
// sqlite3_close on null does nothing. SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE means a
// missing file is not created.
struct Database {
    explicit Database(const fs::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Database() { sqlite3_close(db); }
    std::set<long> Numbers(const std::string& sql) const
    {
        std::set<long> numbers;
        sqlite3_stmt* stmt = nullptr;
        if (db != nullptr && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                numbers.insert(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return numbers;
    }
    // Only the first column of the first row is read; the placeholder stays when the file did not
    // open, the statement did not prepare or no row came back, so it never equals "ok" or a count.
    std::string Text(const std::string& sql) const
    {
        std::string text = "(nelze číst)";
        sqlite3_stmt* stmt = nullptr;
        if (db != nullptr && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return text;
    }
    sqlite3* db = nullptr;
};

// What is wrong with the folder after the cut, given the reports made before it ("" when fine).
std::string Check(const fs::path& folder, const std::vector<std::string>& reports)
{
    // Every finding ends in "; ", so an empty string means nothing was found wrong.
    std::ostringstream problems;
    // The next start: the folder taken (left-over super-journals removed) in a process of its own.
    const int started = systest::RunInChild([&] {
        data::Session::Instance().HoldFolder(folder);
        data::RecoverTableReplacement(folder);
        // After recovery, any name that still contains "-mj" counts as a left-over super-journal,
        // and the child answers 1.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find("-mj") != std::string::npos)
                return 1;
        return 0;
    });
    if (started != 0)
        problems << "start left a super-journal (" << started << "); ";

    const Database books(folder / "Knihy.DB");
    const Database loans(folder / "Výpůjčky.db");
    // A lend writes both files, so the set of books marked lent must equal the set of book numbers
    // in the loans table; a commit that reached only one of the files shows up as a difference
    // between the sets.
    const std::set<long> lent = books.Numbers("SELECT Cislo FROM Knihy WHERE Pujceno=1");
    const std::set<long> loaned = loans.Numbers("SELECT CisloKnihy FROM \"Výpůjčky\"");
    if (books.Text("PRAGMA integrity_check") != "ok" || loans.Text("PRAGMA integrity_check") != "ok")
        problems << "a table is damaged; ";
    if (lent != loaned)
        problems << "half a lend (" << lent.size() << " books lent, " << loaned.size() << " loans); ";
    // Books added by the commands carry codes "N<number>"; substr from position 2 drops the N, so
    // "N12" gives 12, matched against a "book 12" report. The seeded codes B1 to B5 are excluded
    // by the LIKE.
    const std::set<long> added = books.Numbers("SELECT CAST(substr(Kod, 2) AS INTEGER) FROM Knihy WHERE Kod LIKE 'N%'");
    bool backedUp = false;
    for (const std::string& report : reports) {
        std::istringstream words(report);
        std::string what;
        long number = 0;
        // A "backup" report has no usable number, so number is left at 0; only "lend" and "book"
        // reports are checked against the tables.
        words >> what >> number;
        if (what == "lend" && lent.count(number) == 0)
            problems << "reported lend " << number << " lost; ";
        if (what == "book" && added.count(number) == 0)
            problems << "reported book " << number << " lost; ";
        backedUp = backedUp || what == "backup";
    }
    const fs::path backup = folder / "Záloha" / "Knihy.bak";
    std::error_code ec;
    const auto size = fs::file_size(backup, ec);
    const Database copy(backup);
    const std::string count = copy.Text("SELECT count(*) FROM Knihy");
    if (ec || size == 0 || copy.Text("PRAGMA integrity_check") != "ok")
        problems << "Záloha/Knihy.bak damaged (" << (ec ? 0 : size) << " bytes); ";
    else if (count != "7" && (backedUp || count != "5"))
        problems << "Záloha/Knihy.bak holds " << count << " books; ";
    return problems.str();
}

} // namespace

TEST(PowerCut, EveryReportedCommitAndTheImportBackupSurviveACutAtAnyFlush)
{
    data_test::LibraryFolder library;
    {
        data::TTable books, readers;
        books.TableName = "Knihy.DB";
        readers.TableName = "Čtenáři.db";
        books.Open();
        readers.Open();
        for (int i = 1; i <= 5; ++i) {
            books.Append();
            books.FieldByName("Kod").SetAsString("B" + std::to_string(i));
            books.FieldByName("Pujceno").SetAsString("False");
            books.Post();
        }
        readers.Append();
        readers.FieldByName("Jmeno").SetAsString("Nováková Eva");
        readers.Post();
    }
    fs::create_directory(library.Path() / "Záloha");
    fs::copy_file(library.File("Knihy.DB"), library.Path() / "Záloha" / "Knihy.bak"); // the older backup
    const fs::path work = library.Path() / "trial";
    const fs::path pristine = library.Path() / "pristine";
    fs::create_directory(pristine);
    // The pristine snapshot leaves out the working copy, the snapshot itself and Lendar.lock.
    for (const auto& entry : fs::directory_iterator(library.Path()))
        if (entry.path() != work && entry.path() != pristine && entry.path().filename() != "Lendar.lock")
            fs::copy(entry.path(), pristine / entry.path().filename(), fs::copy_options::recursive);

    const fs::path shadow = library.Path() / "shadow";
    const fs::path countFile = library.Path() / "events";
    CopyFolder(pristine, work);
    // With cut 0 the shim only counts events into countFile. The run must end with "backup", and
    // more than 20 events means the sweep below covers many flush points.
    const std::vector<std::string> full = RunCommands(work, 0, shadow, countFile);
    ASSERT_FALSE(full.empty());
    ASSERT_EQ(full.back(), "backup");
    long events = 0;
    std::ifstream(countFile) >> events;
    ASSERT_GT(events, 20);

    int failures = 0;
    for (long cut = 1; cut <= events; ++cut) {
        CopyFolder(pristine, work);
        std::error_code ec;
        // The shadow is removed first, so its existence after the run shows that the shim did cut
        // at this event.
        fs::remove_all(shadow, ec);
        const std::vector<std::string> reports = RunCommands(work, cut, shadow, countFile);
        ASSERT_TRUE(fs::exists(shadow)) << "no cut at event " << cut;
        // What the disk holds after the cut is all there is.
        fs::remove_all(work);
        // The work folder is replaced by the shadow, which holds only what the disk kept at the
        // cut.
        fs::rename(shadow, work);
        const std::string problems = Check(work, reports);
        // Every failure is counted, but only the first five are described.
        if (!problems.empty() && ++failures <= 5)
            ADD_FAILURE() << "cut at event " << cut << " of " << events << " after "
                          << (reports.empty() ? std::string("nothing") : reports.back()) << ": " << problems;
    }
    EXPECT_EQ(failures, 0) << "of " << events << " cuts";
}
