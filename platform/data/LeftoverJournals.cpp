#include "platform/data/LeftoverJournals.h"

#include "platform/data/TableInUse.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/DurableFile.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace data {

namespace fs = std::filesystem;

namespace {

// What a rollback journal ends with when a super-journal is named in it: the name, its length and
// checksum (4 bytes each, big-endian) and the journal's 8-byte magic.
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

std::string SuperJournalNamedBy(const fs::path& journal)
{
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string name;
    struct stat st {};
    unsigned char tail[16];
    if (::fstat(fd, &st) == 0 && st.st_size >= 16 + 4 &&
        ::pread(fd, tail, sizeof tail, st.st_size - 16) == static_cast<ssize_t>(sizeof tail) &&
        std::memcmp(tail + 8, kJournalMagic.data(), kJournalMagic.size()) == 0) {
        const std::uint32_t length = (std::uint32_t{tail[0]} << 24) | (std::uint32_t{tail[1]} << 16) |
                                     (std::uint32_t{tail[2]} << 8) | std::uint32_t{tail[3]};
        if (length > 0 && length <= 4096 && static_cast<off_t>(length) + 16 <= st.st_size) {
            name.resize(length);
            if (::pread(fd, name.data(), length, st.st_size - 16 - length) != static_cast<ssize_t>(length))
                name.clear();
        }
    }
    ::close(fd);
    return name.substr(0, name.find('\0'));
}

// Whether SQLite would play the journal back: its header begins with the magic, which is written
// only once the journal is complete on the disk (before that the table file is not touched).
bool Playable(const fs::path& journal)
{
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[8];
    const bool playable = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                          std::memcmp(head, kJournalMagic.data(), kJournalMagic.size()) == 0;
    ::close(fd);
    return playable;
}

// Opens a table file and reads its schema, which rolls back a journal that a crash left.
void Recover(const fs::path& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

} // namespace

int RemoveLeftoverSuperJournals(const fs::path& mainDatabase)
{
    const fs::path folder = mainDatabase.parent_path();
    const std::string prefix = mainDatabase.filename().string() + "-mj";
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(it->path());

    int removed = 0;
    for (const fs::path& superJournal : found) {
        // The table journals it lists, each name ending in a zero byte.
        std::string content;
        if (!sys::ReadWholeFile(superJournal, content))
            continue;
        std::vector<fs::path> journals;
        for (std::size_t start = 0; start < content.size();) {
            const std::size_t end = content.find('\0', start);
            const std::size_t stop = end == std::string::npos ? content.size() : end;
            if (stop > start)
                journals.emplace_back(content.substr(start, stop - start));
            start = stop + 1;
        }
        bool needed = false;
        for (const fs::path& journal : journals) {
            const std::string text = journal.string();
            constexpr std::string_view suffix = "-journal";
            if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0 ||
                !fs::exists(journal, ec))
                continue;
            const fs::path database = text.substr(0, text.size() - suffix.size());
            Recover(database);
            if (!fs::exists(journal, ec))
                continue;
            if (!Playable(journal)) {
                // Begun and never completed: SQLite ignores it, but it would stop a later restore
                // of the table. Removed unless another program is writing the table.
                if (FilesLockedElsewhere({database}).empty())
                    ::unlink(journal.c_str());
                continue;
            }
            // Not rolled back: it still depends on the super-journal. (Names are compared without
            // the folder, which the journal may spell otherwise.)
            if (fs::path(SuperJournalNamedBy(journal)).filename() == superJournal.filename())
                needed = true;
        }
        if (needed || !fs::exists(superJournal, ec))
            continue;
        if (::unlink(superJournal.c_str()) == 0)
            ++removed;
    }
    if (!found.empty())
        (void)sys::SyncFolder(folder);
    return removed;
}

} // namespace data
