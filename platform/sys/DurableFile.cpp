/*
 * File operations made durable on disk: copying with a final fsync, renaming followed by an fsync
 * of the target's folder, and linking a file under a second name with a synced copy as the
 * fallback. Descriptor closes descriptors on every return path, and CopyData moves the bytes,
 * inside the kernel where it can. LinkOrCopy builds on CopyFileSynced and RenameSynced, so its
 * fallback copy is written under a ".tmp" name and appears under the final name only once its data
 * is on disk.
 */
#include "platform/sys/DurableFile.h"
#include "platform/sys/SystemReason.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return SystemReason(error); }

// Closes a descriptor when the scope ends.
class Descriptor {
public:
    // Owns one descriptor; copying is deleted, so the descriptor is closed only once.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes at once and returns close's result, so a write error that only shows at close is not
    // lost; the destructor then does nothing.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

// Copies the rest of `in` to `out`; 0 or the error number.
int CopyData(int in, int out)
{
    // copy_file_range is tried first. Errors meaning the kernel cannot copy between these two
    // files switch for good to the read/write loop, while other errors are returned. Each call
    // asks for up to 1 GiB, and the loop ends when a call returns 0 at the end of the input.
    bool kernelCopy = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = 0;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
            if (n > 0) {
                for (ssize_t done = 0; done < n;) {
                    // A partial write continues from where it stopped, and EINTR retries the same
                    // write.
                    const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
                    if (w < 0) {
                        if (errno == EINTR)
                            continue;
                        return errno;
                    }
                    done += w;
                }
            }
        }
        if (n == 0)
            return 0;
        // EINTR from either copy path repeats the loop.
        if (n < 0 && errno != EINTR)
            return errno;
    }
}

} // namespace

Status SyncFolder(const fs::path& folder)
{
    const fs::path path = folder.empty() ? fs::path(".") : folder;
    Descriptor dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return Status::Fail("Složku " + path.string() + " nelze otevřít: " + Reason(errno));
    // EINVAL is accepted for file systems that cannot sync a directory.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL)
        return Status::Fail("Složku " + path.string() + " nelze uložit na disk: " + Reason(errno));
    return Status::Ok();
}

Status CopyFileSynced(const fs::path& from, const fs::path& to)
{
    const auto fail = [&](int error) {
        ::unlink(to.c_str());
        return Status::Fail("Soubor " + from.string() + " nelze zkopírovat do " + to.string() + ": " + Reason(error));
    };
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return Status::Fail("Soubor " + from.string() + " nelze otevřít: " + Reason(errno));
    struct stat source {};
    if (::fstat(in.Get(), &source) != 0)
        return Status::Fail("Soubor " + from.string() + " nelze číst: " + Reason(errno));
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.Get() < 0)
        return Status::Fail("Soubor " + to.string() + " nelze vytvořit: " + Reason(errno));
    if (const int error = CopyData(in.Get(), out.Get()); error != 0)
        return fail(error);
    struct stat written {};
    if (::fstat(out.Get(), &written) != 0)
        return fail(errno);
    // Comparing sizes after the copy catches a source that grew or shrank during the copy,
    // reported as EIO; fail then removes the partial target.
    if (written.st_size != source.st_size)
        return fail(EIO); // the source changed or the copy stopped short
    if (::fsync(out.Get()) != 0)
        return fail(errno);
    // Closing through Release lets a deferred write error surface before success is reported.
    if (out.Release() != 0)
        return fail(errno);
    return Status::Ok();
}

Status RenameSynced(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Status::Fail("Soubor " + from.string() + " nelze přejmenovat na " + to.string() + ": " + Reason(errno));
    // Syncing the folder of `to` makes the new name itself durable.
    return SyncFolder(to.parent_path());
}

Status LinkOrCopy(const fs::path& from, const fs::path& to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return Status::Ok();
    const int error = errno;
    // Only errors meaning a hard link cannot be made here (another file system, no support, too
    // many links) fall back to copying. Others, such as a missing source or an existing target,
    // fail.
    if (error != EXDEV && error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)
        return Status::Fail("Soubor " + from.string() + " nelze odložit jako " + to.string() + ": " + Reason(error));
    // The copy goes to "<to>.tmp" and is then renamed into place, so `to` never names a
    // half-copied file.
    fs::path temporary = to;
    temporary += ".tmp";
    if (Status copied = CopyFileSynced(from, temporary); !copied)
        return copied;
    if (Status renamed = RenameSynced(temporary, to); !renamed) {
        ::unlink(temporary.c_str());
        return renamed;
    }
    return Status::Ok();
}

} // namespace sys
