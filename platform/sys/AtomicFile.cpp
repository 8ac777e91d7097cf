/*
 * Writes a file so that readers see either the old content or the whole new content. The text goes
 * to a hidden temporary file beside the target, which is flushed to disk, renamed over the target,
 * and then the folder itself is flushed. EnsureFolder first creates any missing parent folders,
 * working up to the first one that exists, and ReadWholeFile reads a file back into a string.
 * Every function reports failure as a Status whose message holds the path and the system's reason
 * for the errno.
 */
#include "platform/sys/AtomicFile.h"
#include "platform/sys/SystemReason.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return SystemReason(error); }

Status FolderError(const fs::path& folder, int error)
{
    return Status::Fail("Nelze vytvořit složku " + folder.string() + ": " + Reason(error));
}

Status WriteError(const fs::path& file, int error)
{
    return Status::Fail("Nelze zapsat soubor " + file.string() + ": " + Reason(error));
}

} // namespace

// Recurses toward the root until stat succeeds, then creates folders on the way back down; e.g.
// for a/b/c with only a present, it makes a/b and then a/b/c. EEXIST is accepted, so a folder that
// appears between the stat and the mkdir still counts as success.
Status EnsureFolder(const fs::path& folder, mode_t mode)
{
    if (folder.empty())
        return Status::Ok();
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? Status::Ok() : FolderError(folder, ENOTDIR);
    // Any stat failure other than a missing entry, such as a denied permission, stops here instead
    // of trying mkdir.
    if (errno != ENOENT)
        return FolderError(folder, errno);
    const fs::path parent = folder.parent_path();
    // The parent_path of a root such as "/" is the root itself, which ends the recursion. A bare
    // relative name has an empty parent, which returns Ok at the top.
    if (parent != folder) {
        if (Status s = EnsureFolder(parent, mode); !s)
            return s;
    }
    if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return FolderError(folder, errno);
    return Status::Ok();
}

Status WriteFileAtomically(const fs::path& target, std::string_view content, mode_t mode)
{
    // Replace the file a symbolic link points to, not the link.
    fs::path file = target;
    std::error_code ec;
    // The link's target is used only when resolution succeeds; otherwise the link itself is
    // replaced.
    if (fs::is_symlink(file, ec)) {
        const fs::path resolved = fs::weakly_canonical(file, ec);
        if (!ec)
            file = resolved;
    }
    const fs::path folder = file.parent_path();
    if (Status s = EnsureFolder(folder); !s)
        return s;

    // The temporary name is ".<name>.XXXXXX" in the same folder, so the rename stays within one
    // file system; mkstemp fills in the X's in place.
    std::string hidden = ".";
    hidden += file.filename().string();
    hidden += ".XXXXXX";
    std::string tempName = (folder / hidden).string();
    const int fd = mkstemp(tempName.data());
    if (fd < 0)
        return WriteError(file, errno);

    // Every failure after mkstemp must close the descriptor and remove the temporary, so that no
    // stray hidden file is left behind.
    auto fail = [&](int error) {
        close(fd);
        unlink(tempName.c_str());
        return WriteError(file, error);
    };
    if (fchmod(fd, mode) != 0)
        return fail(errno);
    const char* data = content.data();
    std::size_t left = content.size();
    // write may store fewer bytes than asked for; the loop advances by what was written and
    // retries on EINTR.
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The fsync comes before the rename, so the target's name never points at data that is not yet
    // on disk.
    if (fsync(fd) != 0)
        return fail(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(tempName.c_str());
        return WriteError(file, error);
    }
    if (rename(tempName.c_str(), file.c_str()) != 0) {
        const int error = errno;
        unlink(tempName.c_str());
        return WriteError(file, error);
    }
    // Make the rename itself durable.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const int rc = fsync(dir);
        const int error = errno;
        close(dir);
        // EINVAL is tolerated because some file systems cannot fsync a directory. If the folder
        // cannot be opened at all, the sync is skipped and the write still succeeds.
        if (rc != 0 && error != EINVAL)
            return WriteError(file, error);
    }
    return Status::Ok();
}

Status ReadWholeFile(const fs::path& file, std::string& content)
{
    content.clear();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Status::Fail("Soubor " + file.string() + " neexistuje.");
        return Status::Fail("Nelze číst soubor " + file.string() + ": " + Reason(errno));
    }
    // Reads in 8 KiB chunks until read returns 0. On an error the partial content is cleared, so
    // the caller never gets half a file.
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            content.clear();
            return Status::Fail("Nelze číst soubor " + file.string() + ": " + Reason(error));
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return Status::Ok();
}

} // namespace sys
