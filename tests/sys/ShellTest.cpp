/*
 * Tests sys::SystemShell against small shell scripts written into a TempFolder. StartProgram runs
 * an executable in a given working folder, while OpenFile and OpenUrl pass their target to the
 * xdg-open found on PATH. Each returns a sys::Status that is false on failure, with a message
 * naming the target. The scripts write their output files after the call has returned, so results
 * are read through WaitForFile.
 */
#include "platform/sys/Shell.h"

#include "sys/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using systest::ReadFile;
using systest::TempFolder;
using systest::WriteFile;
namespace fs = std::filesystem;

// Waits until a started program has written its file.
std::string WaitForFile(const fs::path& file)
{
    // Polls up to 500 times at 10 ms, about five seconds in all.
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file exists as soon as the script opens it, so a short extra wait lets its write
    // complete before reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadFile(file);
}

void MakeScript(const fs::path& file, const std::string& body)
{
    WriteFile(file, "#!/bin/sh\n" + body + "\n");
    // owner_all sets the mode to 0700, giving the script its execute bit.
    fs::permissions(file, fs::perms::owner_all);
}

TEST(SystemShell, StartsAProgramInItsWorkingFolder)
{
    TempFolder tmp;
    fs::create_directory(tmp / "Pernoka");
    // The script writes its working folder into the file named by the variable, so the output
    // shows where the program ran.
    MakeScript(tmp / "Pernoka" / "Lendar", "pwd > \"$LENDAR_SHELL_TEST_OUT\"");
    systest::ScopedEnv out("LENDAR_SHELL_TEST_OUT", (tmp / "out.txt").string());
    sys::SystemShell shell;
    ASSERT_TRUE(shell.StartProgram(tmp / "Pernoka" / "Lendar", tmp / "Pernoka"));
    EXPECT_EQ(WaitForFile(tmp / "out.txt"), (tmp / "Pernoka").string() + "\n");
}

TEST(SystemShell, ReportsAProgramThatCannotStart)
{
    TempFolder tmp;
    sys::SystemShell shell;
    // Nothing exists at this path yet.
    sys::Status s = shell.StartProgram(tmp / "Lendar", tmp.path());
    EXPECT_FALSE(s);
    EXPECT_NE(s.message.find("Lendar"), std::string::npos);

    WriteFile(tmp / "NotExecutable", "#!/bin/sh\n");
    // Read and write only, no execute bit.
    fs::permissions(tmp / "NotExecutable", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(shell.StartProgram(tmp / "NotExecutable", tmp.path()));

    MakeScript(tmp / "Lendar", "true");
    // The script is valid here, so this failure can come only from the missing working folder.
    EXPECT_FALSE(shell.StartProgram(tmp / "Lendar", tmp / "no such folder"));
    EXPECT_FALSE(shell.StartProgram(tmp.path(), tmp.path())); // a folder is no program
}

TEST(SystemShell, OpensFilesAndAddressesThroughTheDesktopOpener)
{
    TempFolder tmp;
    fs::create_directory(tmp / "bin");
    MakeScript(tmp / "bin" / "xdg-open", "echo \"$1\" >> \"" + (tmp / "opened.txt").string() + "\"");
    // PATH holds only this folder, so the test's xdg-open is the one found.
    systest::ScopedEnv path("PATH", (tmp / "bin").string());
    WriteFile(tmp / "Nápověda.html", "<html></html>");
    sys::SystemShell shell;

    ASSERT_TRUE(shell.OpenFile(tmp / "Nápověda.html"));
    EXPECT_EQ(WaitForFile(tmp / "opened.txt"), (tmp / "Nápověda.html").string() + "\n");
    // Removing the file makes the next WaitForFile wait for the new line instead of reading the
    // old one.
    fs::remove(tmp / "opened.txt");
    ASSERT_TRUE(shell.OpenUrl("https://example.org/"));
    EXPECT_EQ(WaitForFile(tmp / "opened.txt"), "https://example.org/\n");

    const sys::Status missing = shell.OpenFile(tmp / "chybí.html");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message.find("chybí.html"), std::string::npos);
    // An address starting with a dash and an empty address are both reported as failures.
    EXPECT_FALSE(shell.OpenUrl("--help"));
    EXPECT_FALSE(shell.OpenUrl(""));
}

TEST(SystemShell, AnOpenerThatFindsNoBrowserFailsOneThatKeepsRunningHasOpened)
{
    TempFolder tmp;
    fs::create_directory(tmp / "bin");
    systest::ScopedEnv path("PATH", (tmp / "bin").string());
    sys::SystemShell shell;
    // As the desktop opener ends when no application can open an address.
    MakeScript(tmp / "bin" / "xdg-open", "exit 3");
    // The opener's nonzero exit status becomes a failed Status that names the address.
    const sys::Status none = shell.OpenUrl("https://example.org/");
    EXPECT_FALSE(none);
    EXPECT_NE(none.message.find("https://example.org/"), std::string::npos);
    // A browser started in the opener's place that stays open.
    MakeScript(tmp / "bin" / "xdg-open", "exec /bin/sleep 3");
    // exec turns the script into a sleep that is still running when the check is made, and an
    // opener still running counts as opened.
    EXPECT_TRUE(shell.OpenUrl("https://example.org/"));
}

TEST(SystemShell, ReportsAMissingDesktopOpener)
{
    TempFolder tmp;
    WriteFile(tmp / "a.txt", "x");
    // The folder under tmp is never created, so PATH finds no opener at all.
    systest::ScopedEnv path("PATH", (tmp / "empty").string());
    sys::SystemShell shell;
    const sys::Status s = shell.OpenFile(tmp / "a.txt");
    EXPECT_FALSE(s);
    EXPECT_NE(s.message.find("xdg-open"), std::string::npos);
}

} // namespace
