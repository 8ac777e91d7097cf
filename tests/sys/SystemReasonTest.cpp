// The system's reasons as the messages quote them.

#include "platform/sys/SystemReason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

TEST(SystemReasonTest, AMissingFolderIsSaidInCzechFromErrnoAndFromAnErrorCode)
{
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "lendar-no-such-folder" / "k.csv";
    // errno is cleared so that the value checked comes from the failed open and not from some
    // earlier call.
    errno = 0;
    std::ofstream file(missing);
    ASSERT_FALSE(file.is_open());
    EXPECT_EQ(sys::SystemReason(errno), "složka nebo soubor neexistuje");

    std::error_code error;
    (void)std::filesystem::file_size(missing, error);
    ASSERT_TRUE(error);
    EXPECT_EQ(sys::SystemReason(error), "složka nebo soubor neexistuje");
}

TEST(SystemReasonTest, AReasonALibrarianRarelyMeetsStaysAsTheSystemGivesIt)
{
    // A reason without a Czech wording is passed through as strerror gives it.
    EXPECT_EQ(sys::SystemReason(EDOM), std::strerror(EDOM));
    const std::error_code other = std::make_error_code(std::future_errc::no_state);
    EXPECT_EQ(sys::SystemReason(other), other.message());
}

} // namespace
