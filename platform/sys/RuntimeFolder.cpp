#include "platform/sys/RuntimeFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

std::string UserName()
{
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr && *entry->pw_name)
        return entry->pw_name;
    return std::to_string(getuid());
}

// A folder (not a link) of this user that only they can enter; its mode is narrowed when wider.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    if ((info.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

} // namespace

std::string EnsureRuntimeFolder()
{
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && *set != '\0')
        return {};
    const char* temp = std::getenv("TMPDIR");
    std::string base = temp != nullptr && *temp == '/' ? temp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string folder = base;
    folder += "/runtime-";
    folder += UserName();
    if (mkdir(folder.c_str(), 0700) != 0 && !IsPrivateFolder(folder)) {
        // The name is taken by another user or by something else: a fresh folder of our own.
        std::string fresh = folder;
        fresh += "-XXXXXX";
        if (mkdtemp(fresh.data()) == nullptr)
            return {};
        folder = fresh;
    }
    if (!IsPrivateFolder(folder) || setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) != 0)
        return {};
    return folder;
}

} // namespace sys
