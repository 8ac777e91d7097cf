/*
 * Keeps one SQLite connection per process and attaches each table file to it under its own alias,
 * so that one transaction can span several files. The connection's main database is the folder's
 * lock file; each table folder is held by an exclusive flock counted per user, taken before a file
 * is attached and dropped after it is detached. A TableFile is shared through a shared_ptr whose
 * deleter detaches it, but inside a transaction the detach waits in pendingDetach_ until the
 * outermost commit or rollback. Commit and update hooks flush the folder after a one-file commit
 * and drop the cached sort keys of deleted rows. ReleaseTableFiles closes every dataset over the
 * given files while their folders stay locked, and TReleasedTables::Reopen opens them again,
 * handing the kept sort keys back to Attach.
 */
#include "platform/data/Session.h"

#include "platform/data/LeftoverJournals.h"
#include "platform/data/MemoryMap.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/TableInUse.h"
#include "platform/sys/CzechText.h"
#include "platform/sys/SystemReason.h"
#include "platform/sys/DurableFile.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace data {
namespace {

// Attach counts files waiting in pendingDetach_ against this as well, since they are still
// attached in the connection.
constexpr int kMaxAttached = 10; // SQLite's limit of attached databases

// Process-wide and only ever increasing, so after each Changed a TableFile's generation differs
// from every value any file had before; the first call gives 1.
std::uint64_t NextGeneration()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

// SQLite URI of an existing file opened read/write without creating it.
std::string FileUri(const std::filesystem::path& path)
{
    // Every byte outside the unreserved set and '/' is percent-encoded, so '?', '#', '%' or a
    // space in a path cannot end the path part or be read as a parameter: "/d/a b.db" becomes
    // "file:/d/a%20b.db?mode=rw". The byte is unsigned, so c >> 4 stays within 0..15. With mode=rw
    // SQLite does not create a missing file, so the ATTACH fails instead of making an empty
    // database.
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?mode=rw";
}

// Registered in OpenConnection as the two-argument like(), which SQLite calls for "Y LIKE X" as
// like(X, Y): argv[0] is the pattern and argv[1] the text. NULL in either gives NULL, as in SQL.
// Each length is read after its text, so it is the byte count of the UTF-8 form.
void CzechLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int textBytes = sqlite3_value_bytes(argv[1]);
    const bool match = sys::LikeCzech(std::string_view(text, static_cast<std::size_t>(textBytes)),
                                      std::string_view(pattern, static_cast<std::size_t>(patternBytes)));
    sqlite3_result_int(context, match ? 1 : 0);
}

// Registered as the "CZECH" collation; the texts are bounded only by the lengths SQLite passes,
// not by a terminating zero.
int CzechCollation(void*, int aBytes, const void* a, int bBytes, const void* b)
{
    return sys::CompareCzech(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(aBytes)),
                             std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(bBytes)));
}

} // namespace

// ---- TableFile ----

TableFile::~TableFile() = default;

// The first field whose name matches under Czech case-insensitive comparison; -1 when none does.
int TableFile::FieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < schema_.fields.size(); ++i)
        if (sys::SameTextCzech(schema_.fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

void TableFile::Changed() { generation_ = NextGeneration(); }

// Read once in ascending rowid order, then kept in step by NoteInserted and NoteDeleted until
// Invalidate drops it. The Reset before the read clears any earlier unfinished run of the shared
// cached statement.
const std::vector<std::int64_t>& TableFile::AllRowids()
{
    if (!rowidsKnown_) {
        rowids_.clear();
        sqlite::Statement& all = Cached("SELECT rowid FROM " + qualified_ + " ORDER BY rowid");
        all.Reset();
        while (all.Step())
            rowids_.push_back(all.ColumnInt64(0));
        all.Reset();
        rowidsKnown_ = true;
    }
    return rowids_;
}

// Keeps rowids_ ascending: a new rowid above the last one is appended, any other is inserted by
// binary search. For {1, 5, 9}, inserting 7 lands before 9, giving {1, 5, 7, 9}. When the list is
// not known, only the generation changes.
void TableFile::NoteInserted(std::int64_t rowid)
{
    if (rowidsKnown_) {
        if (rowids_.empty() || rowids_.back() < rowid)
            rowids_.push_back(rowid);
        else
            rowids_.insert(std::lower_bound(rowids_.begin(), rowids_.end(), rowid), rowid);
    }
    Changed();
}

// A rowid not in the list leaves it unchanged.
void TableFile::NoteDeleted(std::int64_t rowid)
{
    if (rowidsKnown_) {
        auto it = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
        if (it != rowids_.end() && *it == rowid)
            rowids_.erase(it);
    }
    Changed();
}

// The remaining keys keep their ranks, which still order them, so a column's ranked flag is not
// touched.
void TableFile::ForgetRow(std::int64_t rowid)
{
    for (auto& [column, keys] : sortKeys_)
        keys.rows.erase(rowid);
}

// Used after a rollback, where rows return to their former content without the update hook being
// called: every cache over the file is dropped, the rowid list releases its memory too, and the
// generation moves on.
void TableFile::Invalidate()
{
    sortKeys_.clear();
    rowidsKnown_ = false;
    rowids_.clear();
    rowids_.shrink_to_fit();
    Changed();
}

// One prepared statement per SQL text, reused across calls; they are dropped in Detach before the
// file's DETACH runs.
sqlite::Statement& TableFile::Cached(const std::string& sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, sqlite::Statement(db_, sql)).first;
    return it->second;
}

// A dataset is listed once, however often it registers; the list keeps the order of first
// registration.
void TableFile::AddDataSet(TSqlDataSet* dataSet)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

void TableFile::RemoveDataSet(TSqlDataSet* dataSet)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

// ---- Waiting for a file held by another program ----

namespace {

// A busy file is waited for up to three seconds in all, in sleeps of at most 20 ms.
constexpr std::chrono::milliseconds kBusyLimit{3000};
constexpr std::chrono::milliseconds kBusyPoll{20};

// open tells whether a wait is running whose time later waits continue; start is when it began.
struct BusyEpisode {
    bool open = false;
    std::chrono::steady_clock::time_point start;
};

BusyEpisode& Episode()
{
    static BusyEpisode episode;
    return episode;
}

std::function<void()>& BusyHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void Session::SetBusyWaitHook(std::function<void()> hook) { BusyHook() = std::move(hook); }

// Lets the next attempt 0 begin a new episode and call the hook again.
void Session::BusyWaitOver() { Episode().open = false; }

// SQLite passes the number of earlier calls for the same busy statement, so attempt 0 is a new
// wait. With a hook, an open episode keeps its start: a second statement of the same command, 2990
// ms in, sleeps 10 ms, and its next call returns false at once. Returning false makes SQLite give
// up with SQLITE_BUSY.
bool Session::WaitWhileBusy(int attempt)
{
    BusyEpisode& episode = Episode();
    const auto now = std::chrono::steady_clock::now();
    // Without a hook every wait stands alone; with one the waits add up until the hook's owner
    // says the command is over, so a command gives up once, not once per statement.
    if (attempt == 0 && (!episode.open || !BusyHook())) {
        episode.open = true;
        episode.start = now;
        if (BusyHook())
            BusyHook()();
    }
    const auto left = kBusyLimit - std::chrono::duration_cast<std::chrono::milliseconds>(now - episode.start);
    if (left <= std::chrono::milliseconds(0))
        return false;
    std::this_thread::sleep_for(std::min(left, kBusyPoll));
    return true;
}

// SQLite's busy handler: a nonzero result asks it to try the statement again.
int Session::BusyWait(void*, int attempt) { return WaitWhileBusy(attempt) ? 1 : 0; }

// ---- Durable commits ----
//
// A commit that writes several files ends by deleting the super-journal, and SQLite flushes the
// folder after that deletion: it is on the disk when the commit returns. A commit that writes one
// file ends by deleting that file's journal, which FULL syncs do not flush: after a power cut the
// journal would be back and the next start would roll the reported commit back. So after such a
// commit the file's folder is flushed (what synchronous=EXTRA does, without its flushes after
// every journal of a commit over several files, which need none).

int Session::Committing(void* session)
{
    // Runs as the commit hook before the commit takes place. A nonzero return would turn the
    // commit into a rollback.
    auto* self = static_cast<Session*>(session);
    const char* written = nullptr;
    int count = 0;
    // Walks the attached databases by index until sqlite3_db_name gives null, counting those
    // holding a write transaction.
    for (int i = 0; const char* name = sqlite3_db_name(self->db_, i); ++i)
        if (sqlite3_txn_state(self->db_, name) == SQLITE_TXN_WRITE) {
            written = name;
            ++count;
        }
    if (count == 1) {
        // An empty file name means a temporary database, which has no folder to flush.
        const char* file = sqlite3_db_filename(self->db_, written);
        if (file != nullptr && *file != '\0')
            self->flushAfterCommit_ = std::filesystem::path(file).parent_path();
    }
    return 0; // the commit goes on
}

void Session::StatementDone(sqlite3* db)
{
    // Acts only on this session's connection, when a flush is pending and the connection is back
    // in autocommit, that is, after the commit ended.
    Session& self = Instance();
    if (self.db_ != db || self.flushAfterCommit_.empty() || !sqlite3_get_autocommit(db))
        return;
    // Taken out before syncing, so a failing flush is reported once and not again by the next
    // statement.
    const std::filesystem::path folder = std::move(self.flushAfterCommit_);
    self.flushAfterCommit_.clear();
    if (const sys::Status flushed = sys::SyncFolder(folder); !flushed)
        throw EDatabaseError(flushed.message);
}

// ---- Session ----

Session& Session::Instance()
{
    // A child process made by fork() starts with a session of its own: the parent's connection
    // and folder locks are not its to use (they are left alone, not closed).
    static Session* instance = nullptr;
    // Compared on every call, so the first call after fork() in the child makes the child's own
    // session.
    const long pid = static_cast<long>(getpid());
    if (instance == nullptr || instance->ownerPid_ != pid) {
        // Never destroyed: datasets that are globals may close after static destruction began.
        instance = new Session();
        instance->ownerPid_ = pid;
    }
    return *instance;
}

// The name may be relative to the folder or absolute; only its last part is matched, without
// regard to letter case, against the regular files listed in its folder. A folder that cannot be
// listed ends the search with nothing found. When "Zbozi.db" and "ZBOZI.db" both exist, both names
// are reported in sorted order and no file is chosen.
std::optional<std::filesystem::path> Session::FindTableFile(const std::filesystem::path& folder, std::string_view name)
{
    namespace fs = std::filesystem;
    const fs::path requested(std::string{name});
    const fs::path base = requested.is_absolute() ? requested.parent_path()
                                                  : (folder / requested).parent_path();
    const std::string fileName = requested.filename().string();
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (sys::SameTextCzech(it->path().filename().string(), fileName) && it->is_regular_file(ec))
            found.push_back(it->path());
    }
    if (found.size() > 1) {
        std::sort(found.begin(), found.end());
        std::string names;
        for (const fs::path& path : found)
            names += (names.empty() ? "'" : ", '") + path.filename().string() + "'";
        throw EDatabaseError("Ve složce '" + base.string() + "' jsou soubory " + names +
                             ", jejichž názvy se liší jen velikostí písmen. Nelze poznat, který z nich je tabulka '" +
                             fileName + "'; ve složce smí zůstat jen jeden z nich.");
    }
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Same search, but a missing file is an error naming the folder that was searched.
std::filesystem::path Session::ResolveTableFile(const std::filesystem::path& folder, std::string_view name)
{
    if (auto found = FindTableFile(folder, name))
        return *found;
    const std::filesystem::path requested(std::string{name});
    const std::filesystem::path base = requested.is_absolute() ? requested.parent_path()
                                                               : (folder / requested).parent_path();
    throw EDatabaseError("Soubor s tabulkou '" + requested.filename().string() + "' nebyl ve složce '" +
                         base.string() + "' nalezen.");
}

// Absolute and then weakly canonical, so different spellings of one path give one key in attached_
// and in the folder maps.
std::filesystem::path Session::Key(const std::filesystem::path& file)
{
    std::error_code ec;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(file), ec);
}

bool Session::IsAttached(const std::filesystem::path& file) const
{
    auto it = attached_.find(Key(file));
    // An entry whose file is already gone does not count.
    return it != attached_.end() && !it->second.expired();
}

// Counts users per folder. The first user opens the lock file, creating it if needed, and takes an
// exclusive flock without waiting; EWOULDBLOCK means another process holds it. Callers pass keyed
// paths, so one folder has one entry.
void Session::LockFolder(const std::filesystem::path& folder)
{
    auto it = locks_.find(folder);
    if (it != locks_.end()) {
        ++it->second.users;
        return;
    }
    const std::filesystem::path lockPath = folder / kLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EDatabaseError("Ve složce '" + folder.string() + "' nelze otevřít zámek dat (" + kLockFileName +
                             "): " + sys::SystemReason(errno) + ".");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw EDatabaseError("S daty ve složce '" + folder.string() +
                                 "' už pracuje jiný spuštěný program Orbelin Pernoka. Nad stejnými daty "
                                 "může pracovat jen jeden program; tento je nezmění.");
        throw EDatabaseError("Složku '" + folder.string() + "' nelze zamknout: " + sys::SystemReason(error) + ".");
    }
    locks_[folder] = FolderLock{fd, 1};
}

// Adds a single user that is never removed, so this folder's count cannot fall to zero; held_
// makes repeated calls take it once.
void Session::HoldFolder(const std::filesystem::path& folder)
{
    const std::filesystem::path key = Key(folder);
    if (held_.count(key) != 0)
        return;
    LockFolder(key); // never unlocked: the lock ends with the process
    held_.insert(key);
    // No other program works on the folder now: a super-journal there is one that a killed
    // program left.
    RemoveLeftoverSuperJournals(key / kLockFileName);
}

void Session::UnlockFolder(const std::filesystem::path& folder)
{
    auto it = locks_.find(folder);
    // An unknown folder is ignored; the descriptor is closed only when the last user leaves.
    if (it == locks_.end() || --it->second.users > 0)
        return;
    ::close(it->second.fd); // releases the lock
    locks_.erase(it);
}

void Session::OpenConnection(const std::filesystem::path& folder)
{
    // The main database is the folder's lock file: an empty database that is never written. It
    // must be a real file (not ":memory:"), or a commit over several attached files would not be
    // atomic; the journal that ties such a commit together lies beside it.
    const std::filesystem::path mainPath = folder / kLockFileName;
    // The connection is opened in the folder of the first file attached.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(mainPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                              SQLITE_OPEN_NOMUTEX, // used by one thread
                        nullptr) != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "nedostatek paměti";
        sqlite3_close_v2(db);
        throw EDatabaseError("Databázové spojení nelze otevřít: " + message);
    }
    // The busy handler, commit hook, Czech collation, update hook and the Czech like() are
    // installed before any file is attached, so every attached file sees them.
    sqlite3_busy_handler(db, &Session::BusyWait, this);
    sqlite3_commit_hook(db, &Session::Committing, this);
    sqlite3_create_collation_v2(db, "CZECH", SQLITE_UTF8, nullptr, CzechCollation, nullptr);
    sqlite3_update_hook(db, &Session::RowChanged, this);
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CzechLike, nullptr,
                               nullptr, nullptr);
    db_ = db;
    try {
        sqlite::Exec(db_, "PRAGMA main.journal_mode=DELETE; PRAGMA main.synchronous=FULL;");
        // A transaction begun before anything was attached starts now.
        for (int level = 0; level < depth_; ++level)
            sqlite::Exec(db_, level == 0 ? std::string("BEGIN")
                                         : "SAVEPOINT lendar_" + std::to_string(level));
    } catch (...) {
        CloseConnection();
        throw;
    }
}

void Session::CloseConnection()
{
    if (db_ != nullptr) {
        // sqlite3_close_v2 defers the actual close while prepared statements remain.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

std::shared_ptr<TableFile> Session::Attach(const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = Key(file);
    // One TableFile per file: a live one is shared again.
    if (auto it = attached_.find(path); it != attached_.end())
        if (auto existing = it->second.lock())
            return existing;

    // The deleter detaches through the session of the calling process.
    auto deleter = [](TableFile* f) { Session::Instance().Detach(f); };

    // Released inside the running transaction and not yet detached: take it up again.
    if (auto it = std::find_if(pendingDetach_.begin(), pendingDetach_.end(),
                               [&](TableFile* f) { return f->path_ == path; });
        it != pendingDetach_.end()) {
        // Taken up again with its alias, statements and caches as they were.
        TableFile* raw = *it;
        pendingDetach_.erase(it);
        std::shared_ptr<TableFile> shared(raw, deleter);
        attached_[path] = shared;
        return shared;
    }

    // Checked first, so a missing file is reported by name instead of failing inside SQLite.
    if (!fs::is_regular_file(path, ec))
        throw EDatabaseError("Soubor s tabulkou '" + path.string() + "' neexistuje.");
    if (attached_.size() + pendingDetach_.size() >= static_cast<std::size_t>(kMaxAttached))
        throw EDatabaseError("Soubor '" + path.filename().string() +
                             "' nelze otevřít: najednou může být otevřeno nejvýše " +
                             std::to_string(kMaxAttached) + " tabulek.");

    const fs::path folder = path.parent_path();
    // Locked before anything is attached; each failure below unlocks it again.
    LockFolder(folder);
    std::unique_ptr<TableFile> table(new TableFile());
    try {
        if (db_ == nullptr)
            OpenConnection(folder);
        table->path_ = path;
        table->folder_ = folder;
        // Aliases go t0, t1, ... and are never reused within the session, so an alias names one
        // file only.
        table->alias_ = "t" + std::to_string(nextAlias_++);
        table->db_ = db_;
        // Sort keys kept over a release of this file by ReleaseTableFiles are adopted here during
        // Reopen.
        if (const auto kept = adoptableSortKeys_.find(path); kept != adoptableSortKeys_.end()) {
            table->sortKeys_ = std::move(kept->second);
            adoptableSortKeys_.erase(kept);
        }
        {
            sqlite::Statement attach(db_, "ATTACH DATABASE ? AS " + sqlite::QuoteIdent(table->alias_));
            attach.BindText(1, FileUri(path));
            try {
                attach.Step();
            } catch (const EDatabaseError& e) {
                // The error code tells a file that is no database from one that cannot be written
                // and from any other failure.
                const int code = sqlite3_errcode(db_);
                const std::string label = "Soubor '" + path.filename().string() + "'";
                if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
                    throw EDatabaseError(label + " není platnou tabulkou (není to databázový soubor).");
                if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_CANTOPEN)
                    throw EDatabaseError(label + " nelze otevřít pro čtení i zápis.");
                throw EDatabaseError(label + " nelze otevřít: " + e.what());
            }
        }
        try {
            const std::string a = sqlite::QuoteIdent(table->alias_);
            // Within this try, any failure detaches the file again before the error goes on.
            table->schema_ = ReadTableStructure(db_, table->alias_, path.stem().string(), path.filename().string());
            // Rollback journal and full syncs. Both are SQLite's defaults, which is what a file
            // attached inside a transaction (where they cannot be set) keeps. A commit of this
            // file alone is made durable by the folder's flush after it (Committing).
            if (sqlite3_get_autocommit(db_))
                sqlite::Exec(db_, "PRAGMA " + a + ".journal_mode=DELETE; PRAGMA " + a + ".synchronous=FULL");
            // A negative cache_size is in KiB, so about 16 MB of page cache for this file.
            sqlite::Exec(db_, "PRAGMA " + a + ".cache_size=-16000");
            if (const std::string map = MapPragma(a, folder); !map.empty())
                sqlite::Exec(db_, map);
            // The table's name as the file spells it.
            sqlite::Statement name(db_, "SELECT name FROM " + a + ".sqlite_master WHERE type='table'");
            // The last table whose name matches the file's stem, letter case aside, gives the name
            // used in qualified_.
            while (name.Step()) {
                const std::string n = name.ColumnText(0);
                if (sys::SameTextCzech(n, path.stem().string()))
                    table->tableName_ = n;
            }
            table->qualified_ = a + "." + sqlite::QuoteIdent(table->tableName_);
        } catch (...) {
            sqlite::Exec(db_, "DETACH DATABASE " + sqlite::QuoteIdent(table->alias_));
            throw;
        }
    } catch (...) {
        UnlockFolder(folder);
        // The connection is closed only when nothing else uses it and no transaction counts on it.
        if (attached_.empty() && pendingDetach_.empty() && depth_ == 0)
            CloseConnection();
        throw;
    }
    table->Changed();
    std::shared_ptr<TableFile> shared(table.release(), deleter);
    attached_[path] = shared;
    return shared;
}

void Session::Detach(TableFile* file)
{
    // Inside a transaction the file stays attached so its writes are still committed or rolled
    // back with the rest; Attach may take it up again meanwhile.
    if (depth_ > 0) {
        pendingDetach_.push_back(file);
        if (auto it = attached_.find(file->path_); it != attached_.end() && it->second.expired())
            attached_.erase(it);
        return;
    }
    // Statements are dropped before the DETACH, which cannot run while statements on the file
    // remain.
    file->statements_.clear();
    if (db_ != nullptr)
        sqlite3_exec(db_, ("DETACH DATABASE " + sqlite::QuoteIdent(file->alias_)).c_str(), nullptr, nullptr, nullptr);
    // Only an entry whose file is gone is erased.
    if (auto it = attached_.find(file->path_); it != attached_.end() && it->second.expired())
        attached_.erase(it);
    const auto folder = file->folder_;
    delete file;
    UnlockFolder(folder);
    if (attached_.empty() && pendingDetach_.empty())
        CloseConnection();
}

void Session::FinishPendingDetaches()
{
    // Callers set depth_ to 0 first; otherwise each Detach would put the file back on the list.
    auto pending = std::move(pendingDetach_);
    pendingDetach_.clear();
    for (TableFile* f : pending)
        Detach(f);
}

void Session::RowChanged(void* session, int operation, const char* database, const char*, sqlite3_int64 rowid)
{
    // Keys of a changed row are checked against its text when used; only a deleted row's go now.
    if (operation != SQLITE_DELETE)
        return;
    auto* self = static_cast<Session*>(session);
    // Aliases are unique among the attached files, so the one found last is the one when it
    // still lives and has this alias.
    if (const auto file = self->lastChanged_.lock(); file && file->Alias() == database) {
        file->ForgetRow(rowid);
        return;
    }
    for (const auto& [path, weak] : self->attached_)
        if (const auto file = weak.lock(); file && file->Alias() == database) {
            file->ForgetRow(rowid);
            self->lastChanged_ = file;
        }
}

// Files waiting to be detached are included, since Attach can take them up again with their
// caches.
void Session::InvalidateAll()
{
    for (auto& [path, weak] : attached_)
        if (auto f = weak.lock())
            f->Invalidate();
    for (TableFile* f : pendingDetach_)
        f->Invalidate();
}

void Session::BeginTransaction()
{
    if (db_ != nullptr)
        sqlite::Exec(db_, depth_ == 0 ? std::string("BEGIN") : "SAVEPOINT lendar_" + std::to_string(depth_));
    ++depth_;
}

void Session::CommitTransaction()
{
    if (depth_ == 0)
        throw EDatabaseError("Není zahájena žádná transakce.");
    // An inner level releases its savepoint, folding its changes into the enclosing level.
    if (depth_ > 1) {
        if (db_ != nullptr)
            sqlite::Exec(db_, "RELEASE lendar_" + std::to_string(depth_ - 1));
        --depth_;
        return;
    }
    if (db_ != nullptr) {
        try {
            sqlite::Exec(db_, "COMMIT");
        } catch (...) {
            // The commit hook may have noted a folder for a commit that did not happen.
            flushAfterCommit_.clear();
            // A failed COMMIT can leave the transaction open; it is rolled back, the caches are
            // dropped since they may describe rolled-back rows, and deferred detaches run before
            // the error goes on.
            if (!sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            depth_ = 0;
            InvalidateAll();
            FinishPendingDetaches();
            throw;
        }
    }
    depth_ = 0;
    FinishPendingDetaches();
}

void Session::RollbackTransaction()
{
    if (depth_ == 0)
        return;
    if (depth_ > 1) {
        if (db_ != nullptr) {
            const std::string name = "lendar_" + std::to_string(depth_ - 1);
            // ROLLBACK TO keeps the savepoint open, so it is released as well to end that level.
            sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
        }
        --depth_;
        InvalidateAll();
        return;
    }
    if (db_ != nullptr && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
    InvalidateAll();
    FinishPendingDetaches();
}

// ---- Releasing files for replacement ----

TReleasedTables Session::ReleaseTableFiles(const std::vector<std::filesystem::path>& files)
{
    namespace fs = std::filesystem;
    TReleasedTables released;
    for (const fs::path& file : files) {
        const auto found = FindTableFile(file.parent_path(), file.filename().string());
        // Paths are resolved first, so names differing only in letter case are reported before the
        // transaction check.
        released.files_.push_back(Key(found ? *found : file));
    }
    if (depth_ > 0)
        throw EDatabaseError("Tabulky nelze uvolnit, dokud není dokončena rozpracovaná transakce.");

    // The datasets over the files, in the order they were opened.
    std::vector<TSqlDataSet*> dataSets;
    for (const fs::path& path : released.files_) {
        const auto it = attached_.find(path);
        if (it == attached_.end())
            continue;
        if (const auto file = it->second.lock())
            for (TSqlDataSet* dataSet : file->DataSets())
                if (std::find(dataSets.begin(), dataSets.end(), dataSet) == dataSets.end())
                    dataSets.push_back(dataSet);
    }
    // Sorted by when they were opened, so Reopen opens them again in the same order.
    std::sort(dataSets.begin(), dataSets.end(),
              [](const TSqlDataSet* a, const TSqlDataSet* b) { return a->OpenSerial() < b->OpenSerial(); });

    // Pending edits are saved before anything closes; one that cannot be saved stops the release.
    for (TSqlDataSet* dataSet : dataSets)
        dataSet->CheckBrowseMode();

    // The folders stay locked while their files are away.
    for (const fs::path& path : released.files_) {
        const fs::path folder = path.parent_path();
        if (std::find(released.lockedFolders_.begin(), released.lockedFolders_.end(), folder) !=
            released.lockedFolders_.end())
            continue;
        // An extra user per folder, so closing the datasets, which detaches the files, does not
        // drop the flock and let another program in.
        LockFolder(folder);
        released.lockedFolders_.push_back(folder);
    }

    // Taken before the datasets close, since the last close deletes the TableFile with its keys.
    for (const fs::path& path : released.files_)
        if (const auto it = attached_.find(path); it != attached_.end())
            if (const auto file = it->second.lock())
                released.sortKeys_[path] = std::move(file->sortKeys_);
    try {
        for (TSqlDataSet* dataSet : dataSets) {
            dataSet->Close();
            released.entries_.push_back({dataSet, dataSet->InstanceId()});
        }
        // A file still attached after all its datasets closed is held by some other owner in this
        // process.
        for (const fs::path& path : released.files_)
            if (IsAttached(path))
                throw EDatabaseError("Soubor '" + path.filename().string() +
                                     "' stále používá jiná část programu, proto jej nyní nelze nahradit.");
        // A file that another program is writing or reading would keep its old content for that
        // program and lose what it writes: it is waited for as the engine waits, then refused.
        for (int attempt = 0;; ++attempt) {
            // attempt counts up from 0, so these checks share one busy episode and give up after
            // the same limit as SQLite's waits.
            const std::vector<fs::path> held = FilesLockedElsewhere(released.files_);
            if (held.empty())
                break;
            if (!WaitWhileBusy(attempt))
                throw ETableInUse(held);
        }
    } catch (...) {
        try {
            // The original error is what the caller sees; a failure to reopen is dropped.
            released.Reopen();
        } catch (...) {
        }
        throw;
    }
    return released;
}

TReleasedTables::~TReleasedTables() { ReleaseLocks(); }

TReleasedTables::TReleasedTables(TReleasedTables&& other) noexcept
    : entries_(std::move(other.entries_)), files_(std::move(other.files_)), sortKeys_(std::move(other.sortKeys_)),
      lockedFolders_(std::move(other.lockedFolders_))
{
    // The moved-from object must neither reopen datasets nor unlock folders in its destructor.
    other.entries_.clear();
    other.lockedFolders_.clear();
}

TReleasedTables& TReleasedTables::operator=(TReleasedTables&& other) noexcept
{
    if (this != &other) {
        ReleaseLocks();
        entries_ = std::move(other.entries_);
        files_ = std::move(other.files_);
        sortKeys_ = std::move(other.sortKeys_);
        lockedFolders_ = std::move(other.lockedFolders_);
        other.entries_.clear();
        other.lockedFolders_.clear();
    }
    return *this;
}

void TReleasedTables::ReleaseLocks()
{
    // One UnlockFolder per folder, matching the one LockFolder each in ReleaseTableFiles.
    for (const auto& folder : lockedFolders_)
        Session::Instance().UnlockFolder(folder);
    lockedFolders_.clear();
}

std::vector<TSqlDataSet*> TReleasedTables::DataSets() const
{
    std::vector<TSqlDataSet*> alive;
    // A dataset destroyed since the release fails the check of address and instance id and is
    // skipped.
    for (const Entry& entry : entries_)
        if (TSqlDataSet::Exists(entry.dataSet, entry.id))
            alive.push_back(entry.dataSet);
    return alive;
}

void TReleasedTables::Reopen()
{
    const std::vector<TSqlDataSet*> dataSets = DataSets();
    std::size_t opened = 0;
    Session& session = Session::Instance();
    // Attach takes each file's keys from here while the datasets open; leftovers are cleared
    // either way.
    session.adoptableSortKeys_ = std::move(sortKeys_); // a failed opening tried again makes them anew
    sortKeys_.clear();
    try {
        for (; opened < dataSets.size(); ++opened)
            dataSets[opened]->Open();
        session.adoptableSortKeys_.clear();
    } catch (...) {
        session.adoptableSortKeys_.clear();
        // On failure the datasets opened so far are closed again, latest first; entries_ and the
        // folder locks are kept so Reopen can be called again.
        while (opened > 0) {
            try {
                dataSets[--opened]->Close();
            } catch (...) {
            }
        }
        throw;
    }
    // Only after every dataset opened are the folders unlocked.
    entries_.clear();
    ReleaseLocks();
}

// ---- TTransaction ----

TTransaction::TTransaction() { Session::Instance().BeginTransaction(); }

TTransaction::~TTransaction()
{
    // A transaction neither committed nor rolled back is rolled back; a destructor must not throw,
    // so errors are dropped.
    if (open_) {
        try {
            Session::Instance().RollbackTransaction();
        } catch (...) {
        }
    }
}

void TTransaction::Commit()
{
    if (!open_)
        throw EDatabaseError("Transakce už byla ukončena.");
    // Cleared before committing: a failed commit has already been rolled back by
    // CommitTransaction, so the destructor must not roll back again.
    open_ = false;
    Session::Instance().CommitTransaction();
}

void TTransaction::Rollback()
{
    // A second call does nothing.
    if (!open_)
        return;
    open_ = false;
    Session::Instance().RollbackTransaction();
}

} // namespace data
