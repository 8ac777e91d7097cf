/*
 * Performs the journaled replacement of table files and the recovery after a crash. A replacement
 * runs Begin, then Stage and SetAside per table, Replace, and finally Commit or Rollback. Members
 * staged_, setAside_ and replaced_ record which steps are done, so Rollback undoes exactly those.
 * RecoverTableReplacement, run at start, reads only the listed tables and whether "commit" was
 * written; it decides everything else from which files exist. Each step changes the disk first and
 * then reports it through OnStep and the journal.
 */
#include "platform/data/TableReplacement.h"

#include "platform/data/DataSet.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/DurableFile.h"
#include "platform/sys/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

// Recovery finds staged copies and the journal by these names, so the names must not differ
// between a run and the next start.
constexpr const char* kJournalName = "Lendar.replace";
constexpr const char* kNewSuffix = ".lendar-new";

// "Knihy.DB" is staged as "Knihy.DB.lendar-new" in the same folder, so the rename in Replace stays
// within one file system.
fs::path NewContentPath(const fs::path& folder, const std::string& tableFile) { return folder / (tableFile + kNewSuffix); }

fs::path CopyTemporary(const fs::path& setAside)
{
    fs::path temporary = setAside;
    temporary += ".tmp"; // what LinkOrCopy writes before renaming
    return temporary;
}

// True only when both names lead to the same device and inode, meaning the set-aside link still
// shares the table file, which therefore was never replaced; a failed stat of either name gives
// false.
bool SameFile(const fs::path& a, const fs::path& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool Exists(const fs::path& path)
{
    struct stat st {};
    // lstat, so a name that is a dangling link still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

void Check(const sys::Status& status)
{
    if (!status)
        throw EDatabaseError(status.message);
}

void RemoveIfPresent(const fs::path& path)
{
    // A missing file is no error, so cleanup can be run again after an interruption.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw EDatabaseError("Soubor '" + path.string() + "' nelze odstranit: " + sys::SystemReason(errno) + ".");
}

} // namespace

fs::path TTableReplacement::SetAsidePath(const fs::path& folder, const std::string& tableFile)
{
    return folder / (fs::path(tableFile).stem().string() + ".backup");
}

fs::path TTableReplacement::JournalPath(const fs::path& folder) { return folder / kJournalName; }

TTableReplacement::TTableReplacement(fs::path folder, std::vector<std::string> tableFiles, std::string purpose)
    : folder_(std::move(folder)), tables_(std::move(tableFiles)), purpose_(std::move(purpose))
{
}

// Errors are swallowed here: the journal then stays, and the next start completes the rollback.
TTableReplacement::~TTableReplacement()
{
    if (Active()) {
        try {
            Rollback();
        } catch (...) {
        }
    }
}

bool TTableReplacement::Listed(const std::string& tableFile) const
{
    return std::find(tables_.begin(), tables_.end(), tableFile) != tables_.end();
}

void TTableReplacement::Step(const std::string& description)
{
    if (OnStep)
        OnStep(description);
}

void TTableReplacement::Journal(const std::string& line, bool flush)
{
    const fs::path journal = JournalPath(folder_);
    // Opened without O_CREAT, so only the journal written by Begin can be appended to; errno is
    // saved before close so the message gives the reason of the failed call.
    const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const std::string text = line + "\n";
    // Only the commit line is flushed: recovery ignores the aside and replaced lines and goes by
    // the files present.
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              (!flush || ::fsync(fd) == 0);
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok)
        throw EDatabaseError("Do záznamu o nahrazování tabulek (" + journal.string() + ") nelze zapisovat: " +
                             sys::SystemReason(error) + ".");
}

void TTableReplacement::FlushFolder()
{
    // Skips the folder flush when no name has changed since the last one.
    if (!unflushed_)
        return;
    Check(sys::SyncFolder(folder_));
    unflushed_ = false;
}

void TTableReplacement::Begin()
{
    if (begun_)
        throw EDatabaseError("Nahrazování tabulek už bylo zahájeno.");
    const std::string interrupted = "Ve složce '" + folder_.string() + "' zůstaly soubory přerušeného obnovení dat";
    const std::string advice = " Tabulky nyní nelze nahradit. Ukončete program a spusťte jej znovu: při spuštění "
                               "vrátí tabulky do stavu před přerušeným obnovením.";
    if (Exists(JournalPath(folder_)))
        throw EDatabaseError(interrupted + " (" + kJournalName + ")." + advice);
    std::string leftovers;
    for (const std::string& table : tables_) {
        const fs::path setAside = SetAsidePath(folder_, table);
        if (Exists(setAside))
            leftovers += (leftovers.empty() ? "" : ", ") + setAside.filename().string();
    }
    if (!leftovers.empty())
        throw EDatabaseError(interrupted + " (" + leftovers + ")." + advice);
    // A table's rollback journal ("-journal") means a write the engine has not finished, so the
    // table is not replaced.
    for (const std::string& table : tables_)
        if (Exists(folder_ / (table + "-journal")))
            throw EDatabaseError("Tabulka '" + table + "' má nedokončený zápis (" + table +
                                 "-journal). Ukončete program a spusťte jej znovu, než ji nahradíte.");

    // Example journal: "purpose Obnovení dat", then one "table Knihy.DB" line per table, then
    // "begin".
    std::string journal = "purpose " + purpose_ + "\n";
    for (const std::string& table : tables_)
        journal += "table " + table + "\n";
    journal += "begin\n";
    // On the disk, folder entry included, before any file is staged or set aside: whatever follows
    // is undone from it after a crash.
    Check(sys::WriteFileAtomically(JournalPath(folder_), journal, 0644));
    begun_ = true;
    finished_ = false;
    unflushed_ = false;
    Step("zahájeno");
}

void TTableReplacement::Stage(const std::string& tableFile, const fs::path& source)
{
    if (!Active() || !Listed(tableFile) || std::find(replaced_.begin(), replaced_.end(), tableFile) != replaced_.end())
        throw EDatabaseError("Tabulku '" + tableFile + "' nyní nelze nahradit.");
    // The copy runs outside the lock, so several tables can be copied at once; only the list of
    // staged tables is guarded.
    const fs::path staged = NewContentPath(folder_, tableFile);
    const sys::Status copied = sys::CopyFileSynced(source, staged);
    const std::lock_guard<std::mutex> lock(stagedLock_);
    const auto listed = std::find(staged_.begin(), staged_.end(), tableFile);
    if (!copied) {
        // A failed copy leaves nothing, not even one staged before.
        ::unlink(staged.c_str());
        if (listed != staged_.end())
            staged_.erase(listed);
        throw EDatabaseError(copied.message);
    }
    // Staging a table again overwrites its earlier copy and keeps one entry for it.
    if (listed == staged_.end())
        staged_.push_back(tableFile);
}

void TTableReplacement::SetAside(const std::string& tableFile)
{
    if (!Active() || !Listed(tableFile) || std::find(setAside_.begin(), setAside_.end(), tableFile) != setAside_.end())
        throw EDatabaseError("Tabulku '" + tableFile + "' nyní nelze odložit.");
    Check(sys::LinkOrCopy(folder_ / tableFile, SetAsidePath(folder_, tableFile)));
    setAside_.push_back(tableFile);
    // The new set-aside name must be flushed before any replacement, which Replace does through
    // FlushFolder.
    unflushed_ = true;
    Step("odkládá se " + tableFile);
    Journal("aside " + tableFile, false);
    Step("odloženo " + tableFile);
}

void TTableReplacement::Replace(const std::string& tableFile)
{
    if (!Active() || std::find(setAside_.begin(), setAside_.end(), tableFile) == setAside_.end() ||
        std::find(replaced_.begin(), replaced_.end(), tableFile) != replaced_.end())
        throw EDatabaseError("Tabulku '" + tableFile + "' nelze nahradit, dokud není odložena.");
    const auto staged = std::find(staged_.begin(), staged_.end(), tableFile);
    if (staged == staged_.end())
        throw EDatabaseError("Pro tabulku '" + tableFile + "' není připravena nová kopie.");
    // The set-aside names are on the disk before a table file gives way.
    FlushFolder();
    const fs::path temporary = NewContentPath(folder_, tableFile);
    // rename swaps the table file for the staged copy in one step; the set-aside link still holds
    // the old content for Rollback or recovery.
    if (::rename(temporary.c_str(), (folder_ / tableFile).c_str()) != 0)
        throw EDatabaseError("Soubor " + temporary.string() + " nelze přejmenovat na " + (folder_ / tableFile).string() +
                             ": " + sys::SystemReason(errno));
    staged_.erase(staged);
    replaced_.push_back(tableFile);
    unflushed_ = true;
    Step("přejmenováno " + tableFile);
    Journal("replaced " + tableFile, false);
    Step("nahrazeno " + tableFile);
}

void TTableReplacement::Replace(const std::string& tableFile, const fs::path& source)
{
    if (!Active() || std::find(setAside_.begin(), setAside_.end(), tableFile) == setAside_.end() ||
        std::find(replaced_.begin(), replaced_.end(), tableFile) != replaced_.end())
        throw EDatabaseError("Tabulku '" + tableFile + "' nelze nahradit, dokud není odložena.");
    // The checks above run first, so no copy is made for a table that cannot be replaced yet.
    Stage(tableFile, source);
    Step("zkopírováno " + tableFile);
    Replace(tableFile);
}

void TTableReplacement::Commit(const std::function<void()>& meanwhile)
{
    if (!Active())
        throw EDatabaseError("Nahrazování tabulek nebylo zahájeno.");
    // Every new file stands under its name on the disk before the journal says so.
    FlushFolder();
    // The flushed "commit" line is the point after which recovery keeps the new files and only
    // removes the leftovers.
    Journal("commit", true);
    finished_ = true;
    Step("potvrzeno");
    // From here on the new files stand; what is left over is removed by the next start at worst.
    // Freeing the old files takes tens of milliseconds on a large library: it is done on a thread
    // of its own while `meanwhile` runs here (on this thread when none can be started).
    std::vector<fs::path> leftovers;
    // Leftovers are staged copies never put in place and every set-aside name.
    for (const std::string& table : staged_)
        leftovers.push_back(NewContentPath(folder_, table));
    staged_.clear();
    for (const std::string& table : setAside_)
        leftovers.push_back(SetAsidePath(folder_, table));
    // The lambda holds its own copy of the paths, so the thread does not touch the object's
    // members.
    const auto removeLeftovers = [leftovers] {
        for (const fs::path& file : leftovers)
            ::unlink(file.c_str());
    };
    std::thread remover;
    try {
        // When no thread can be started, std::thread raises std::system_error and the files are
        // removed here, before `meanwhile` runs.
        remover = std::thread(removeLeftovers);
    } catch (const std::system_error&) {
        removeLeftovers();
    }
    std::exception_ptr failed;
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            // The error of `meanwhile` is held until the journal is gone, so the commit always
            // completes first.
            failed = std::current_exception();
        }
    }
    if (remover.joinable())
        remover.join();
    for (const std::string& table : setAside_)
        Step("odstraněno " + SetAsidePath(folder_, table).filename().string());
    // The set-aside copies are gone from the disk before the journal that would remove them.
    (void)sys::SyncFolder(folder_);
    ::unlink(JournalPath(folder_).c_str());
    (void)sys::SyncFolder(folder_);
    Step("dokončeno");
    if (failed)
        std::rethrow_exception(failed);
}

// Steps undo in reverse: each replaced table gets its set-aside copy renamed back over it, the
// remaining set-aside links are removed, then the staged copies. The folder is flushed before and
// after the journal is removed; a failing Check raises with the journal still in place.
void TTableReplacement::Rollback()
{
    if (!Active())
        return;
    while (!replaced_.empty()) {
        const std::string& table = replaced_.back();
        Check(sys::RenameSynced(SetAsidePath(folder_, table), folder_ / table));
        // The rename used up the set-aside name, so the table also leaves setAside_ and is not
        // removed in the next loop.
        setAside_.erase(std::find(setAside_.begin(), setAside_.end(), table));
        Step("vráceno " + table);
        replaced_.pop_back();
    }
    while (!setAside_.empty()) {
        RemoveIfPresent(SetAsidePath(folder_, setAside_.back()));
        Step("odstraněno " + SetAsidePath(folder_, setAside_.back()).filename().string());
        setAside_.pop_back();
    }
    while (!staged_.empty()) {
        RemoveIfPresent(NewContentPath(folder_, staged_.back()));
        staged_.pop_back();
    }
    Check(sys::SyncFolder(folder_));
    RemoveIfPresent(JournalPath(folder_));
    Check(sys::SyncFolder(folder_));
    unflushed_ = false;
    finished_ = true;
    Step("vráceno vše");
}

// Undoes or finishes a replacement from its journal and removes leftover files. Example: the
// journal lists Knihy.DB with no commit, and Knihy.backup is a different file from Knihy.DB, so
// the backup is renamed back and the outcome is PutBack.
TReplacementRecovery RecoverTableReplacement(const fs::path& folder)
{
    TReplacementRecovery result;
    const fs::path journalPath = TTableReplacement::JournalPath(folder);
    // A journal being written when the process was killed: its temporary file never became the
    // journal, so nothing had been set aside yet.
    std::string temporaryPrefix = ".";
    // Temporary files are matched by names beginning with "." + journal name + "."; an error
    // reading the folder just ends the listing.
    temporaryPrefix += journalPath.filename().string();
    temporaryPrefix += '.';
    std::error_code ec;
    std::vector<fs::path> temporaries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(temporaryPrefix, 0) == 0)
            temporaries.push_back(it->path());
    for (const fs::path& temporary : temporaries)
        RemoveIfPresent(temporary);
    if (!temporaries.empty())
        Check(sys::SyncFolder(folder));
    std::ifstream journal(journalPath);
    if (!journal) {
        // No journal means nothing to recover (None); a journal that exists but cannot be opened
        // is an error.
        if (Exists(journalPath))
            throw EDatabaseError("Záznam o přerušeném nahrazování tabulek (" + journalPath.string() +
                                 ") nelze přečíst.");
        return result;
    }
    std::vector<std::string> tables;
    bool committed = false;
    // Only the table, purpose and commit lines are used; the other lines are skipped.
    for (std::string line; std::getline(journal, line);) {
        if (line.rfind("table ", 0) == 0)
            tables.push_back(line.substr(6));
        else if (line.rfind("purpose ", 0) == 0)
            result.purpose = line.substr(8);
        else if (line == "commit")
            committed = true;
    }
    journal.close();

    bool anySetAside = false;
    for (const std::string& table : tables) {
        const fs::path setAside = TTableReplacement::SetAsidePath(folder, table);
        const fs::path tableFile = folder / table;
        // Staged copies and the copy's temporary file are removed for every listed table, whatever
        // the outcome.
        RemoveIfPresent(NewContentPath(folder, table));
        RemoveIfPresent(CopyTemporary(setAside));
        if (!Exists(setAside))
            continue;
        anySetAside = true;
        // A committed replacement keeps the new file; a backup still linked to the table file
        // means that table was never replaced; otherwise the backup is put back in place of the
        // table file.
        if (committed || SameFile(setAside, tableFile))
            RemoveIfPresent(setAside); // the table file stands as it should
        else
            Check(sys::RenameSynced(setAside, tableFile));
    }
    // Everything put back or removed reaches the disk before the journal goes, so a crash in
    // between leads to this recovery running again.
    Check(sys::SyncFolder(folder));
    RemoveIfPresent(journalPath);
    Check(sys::SyncFolder(folder));
    // Finished whenever "commit" was written; PutBack only when some set-aside copy was found;
    // otherwise the result stays None even though the journal was removed.
    if (committed)
        result.outcome = TReplacementRecovery::Finished;
    else if (anySetAside)
        result.outcome = TReplacementRecovery::PutBack;
    return result;
}

} // namespace data
