/*
 * Writes a CSV file so the target appears only complete. Create makes a hidden temporary beside
 * the target with mkstemp. WriteLine converts each UTF-8 line through the code page and gathers
 * it, handing it to Writer once a megabyte has built up. Commit flushes, syncs, closes and renames
 * the temporary over the target. Discard, also run by Create and the destructor, closes and
 * deletes an unfinished temporary, so only a successful Commit touches the target.
 */
#include "maintenance/transfer/CsvFile.h"
#include "platform/sys/SystemReason.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace transfer {

namespace {

// Gathered text is written once it reaches 1 MiB (1048576 bytes).
constexpr std::size_t kFlushSize = 1 << 20;

std::string ErrorText(int error)
{
    return sys::SystemReason(error);
}

} // namespace

// A static hook for the write call: every CsvFile writes through it.
CsvFile::WriteFunction CsvFile::Writer = &std::fwrite;

void AppendCsvValue(std::string& line, std::string_view value)
{
    // A value holding a semicolon, quote, CR or LF is quoted with its inner quotes doubled, so a"b
    // becomes "a""b". Every value is then ended by ';', the last one of a line included.
    if (value.find_first_of(";\"\r\n") == std::string_view::npos) {
        line.append(value);
    } else {
        line += '"';
        for (const char c : value) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    line += ';';
}

CsvFile::~CsvFile()
{
    Discard();
}

void CsvFile::Create(const fs::path& target)
{
    Discard();
    target_ = target;
    // The temporary is .name.XXXXXX in the target's own folder (or the current one), so the rename
    // in Commit stays within one file system.
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (target.parent_path().empty() ? fs::path(".") : target.parent_path()) / hidden;
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw ECsvWriteError(ErrorText(errno));
    // mkstemp creates the file with mode 0600; it is widened to 0644 for the renamed file.
    fchmod(fd, 0644);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        close(fd);
        unlink(pattern.c_str());
        throw ECsvWriteError(ErrorText(error));
    }
    temporary_ = pattern;
    pending_.clear();
}

void CsvFile::WriteLine(std::string_view utf8)
{
    if (file_ == nullptr)
        throw ECsvWriteError("soubor není otevřen");
    codePage_.FromUtf8(utf8, converted_);
    pending_ += converted_;
    if (pending_.size() >= kFlushSize)
        Flush();
}

void CsvFile::Flush()
{
    if (pending_.empty())
        return;
    // errno is cleared so that a short write that sets no error is told apart and reported with a
    // general text.
    errno = 0;
    const std::size_t written = Writer(pending_.data(), 1, pending_.size(), file_);
    if (written != pending_.size())
        throw ECsvWriteError(errno != 0 ? ErrorText(errno) : std::string("zápis se nezdařil"));
    pending_.clear();
}

void CsvFile::Commit()
{
    if (file_ == nullptr)
        throw ECsvWriteError("soubor není otevřen");
    Flush();
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
        throw ECsvWriteError(ErrorText(errno));
    // file_ is cleared before fclose because the stream is gone even when fclose fails, and
    // Discard must not close it again.
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        const int error = errno;
        unlink(temporary_.c_str());
        throw ECsvWriteError(ErrorText(error));
    }
    std::error_code error;
    // Replaces any existing target in one step; on failure the temporary is deleted and the target
    // keeps its old content.
    fs::rename(temporary_, target_, error);
    if (error) {
        unlink(temporary_.c_str());
        throw ECsvWriteError(sys::SystemReason(error));
    }
    // Clearing the name keeps Discard from deleting the renamed file.
    temporary_.clear();
}

void CsvFile::Discard()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    pending_.clear();
}

} // namespace transfer
