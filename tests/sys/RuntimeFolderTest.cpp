/*
 * Tests sys::EnsureRuntimeFolder. When XDG_RUNTIME_DIR is unset, it creates a folder with mode
 * 0700 directly under TMPDIR, sets the variable to it and returns its path. When the variable is
 * already set, it returns an empty string and creates nothing. The fixture saves both variables in
 * SetUp, points TMPDIR at a fresh mkdtemp folder, and in TearDown restores the variables and
 * deletes that folder, so every test starts from an empty folder of its own.
 */
#include "platform/sys/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// XDG_RUNTIME_DIR unset and TMPDIR pointing at a fresh folder; both put back afterwards.
class RuntimeFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved as optionals so that an unset variable is put back as unset rather than as an
        // empty string.
        saved_ = Get("XDG_RUNTIME_DIR");
        savedTemp_ = Get("TMPDIR");
        std::string pattern = (fs::temp_directory_path() / "lendar-runtime-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place and returns null on failure; the assertion
        // then stops SetUp before a test could run without its own folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        unsetenv("XDG_RUNTIME_DIR");
        // The overwrite flag 1 replaces any inherited TMPDIR, so the folder can only appear inside
        // temp_.
        setenv("TMPDIR", temp_.c_str(), 1);
    }
    void TearDown() override
    {
        Put("XDG_RUNTIME_DIR", saved_);
        Put("TMPDIR", savedTemp_);
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(temp_, ignored);
    }

    static std::optional<std::string> Get(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Put(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    static unsigned Mode(const fs::path& folder)
    {
        // lstat reports a symlink's own mode rather than its target's. Masking with 07777 keeps
        // the permission, setuid, setgid and sticky bits and drops the type, so a directory with
        // mode 0700 yields exactly 0700.
        struct stat info {};
        EXPECT_EQ(lstat(folder.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    fs::path temp_;
    std::optional<std::string> saved_, savedTemp_;
};

TEST_F(RuntimeFolderTest, MakesAPrivateFolderAndSetsTheVariable)
{
    const std::string folder = sys::EnsureRuntimeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), temp_);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Get("XDG_RUNTIME_DIR"), folder);

    // The next start finds it again, narrowed back to its owner when someone widened it.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    // Clearing the variable stands for a new start; with it still set, the call would return an
    // empty string instead of finding the folder.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(sys::EnsureRuntimeFolder(), folder);
    EXPECT_EQ(Mode(folder), 0700u);
}

TEST_F(RuntimeFolderTest, AVariableAlreadySetIsKept)
{
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(sys::EnsureRuntimeFolder(), "");
    EXPECT_EQ(Get("XDG_RUNTIME_DIR"), "/run/user/4242");
    // Nothing was created under TMPDIR.
    EXPECT_TRUE(fs::is_empty(temp_));
}

TEST_F(RuntimeFolderTest, SomethingElseUnderItsNameIsLeftAlone)
{
    // Learn the name, then put a file and a link to a shared folder in its place.
    const std::string first = sys::EnsureRuntimeFolder();
    ASSERT_FALSE(first.empty());
    // The folder is still empty here, so plain remove deletes it and frees the name for a regular
    // file.
    fs::remove(first);
    std::ofstream(first) << "not a folder";
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fresh = sys::EnsureRuntimeFolder();
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, first);
    EXPECT_EQ(Mode(fresh), 0700u);
    EXPECT_TRUE(fs::is_regular_file(first));

    fs::remove(first);
    fs::create_directory(temp_ / "shared");
    // A symlink to an ordinary folder now holds the name, so the call must pick a different name
    // rather than follow the link.
    fs::create_directory_symlink(temp_ / "shared", first);
    unsetenv("XDG_RUNTIME_DIR");
    const std::string another = sys::EnsureRuntimeFolder();
    EXPECT_NE(another, first);
    EXPECT_FALSE(another.empty());
    EXPECT_EQ(Get("XDG_RUNTIME_DIR"), another);
}

} // namespace
