/*
 * Words the Czech message of ETableInUse and finds which table files another process holds a POSIX
 * record lock on. The kernel's list in /proc/locks is matched by inode number against stat of each
 * file asked about. ConnectionFilesLockedElsewhere gathers the files behind a connection's
 * databases and passes them to FilesLockedElsewhere.
 */
#include "platform/data/TableInUse.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAdvice = " Příkaz nebyl proveden a nic nebylo změněno. Zkuste to znovu, až ji ten program uvolní.";

// The table is named by the file's stem and the file by its full name, so "Knihy.DB" reads as
// table Knihy, file Knihy.DB; an empty list gives a general sentence, and one file a singular
// sentence instead of the plural one.
std::string HoldersText(const std::vector<fs::path>& files)
{
    if (files.empty())
        return "Některou z tabulek právě používá jiný program.";
    std::string tables, names;
    for (const fs::path& file : files) {
        tables += (tables.empty() ? "" : ", ") + file.stem().string();
        names += (names.empty() ? "" : ", ") + file.filename().string();
    }
    if (files.size() == 1)
        return "Tabulku " + tables + " (soubor " + names + ") právě používá jiný program.";
    return "Tabulky " + tables + " (soubory " + names + ") právě používá jiný program.";
}

std::string Message(const std::vector<fs::path>& files)
{
    std::string advice = kAdvice;
    if (files.size() > 1)
        advice.replace(advice.find("ji "), 3, "je ");
    return HoldersText(files) + advice;
}

// Only the inode is compared when matching; the device is stored but not used.
struct FileId {
    unsigned long long device;
    unsigned long long inode;
};

} // namespace

ETableInUse::ETableInUse(const std::vector<fs::path>& files) : EDatabaseError(Message(files)), files_(files) {}

std::string ETableInUse::Holders() const { return HoldersText(files_); }

std::vector<fs::path> FilesLockedElsewhere(const std::vector<fs::path>& files)
{
    std::vector<std::pair<fs::path, FileId>> wanted;
    for (const fs::path& file : files) {
        struct stat st {};
        // A file that stat cannot reach is left out and so is never reported as held.
        if (::stat(file.c_str(), &st) == 0)
            wanted.push_back({file, {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)}});
    }
    std::vector<fs::path> held;
    if (wanted.empty())
        return held;
    // Lines such as "3: POSIX  ADVISORY  WRITE 8907 fe:00:10954538 1073741824 1073742335"; a
    // waiting request has "->" after the number and is no lock held.
    std::ifstream locks("/proc/locks");
    const long self = static_cast<long>(::getpid());
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, id;
        long pid = 0;
        // The kind must be POSIX, which also drops waiting requests, whose second word is "->";
        // the program's own locks are skipped by comparing the process id.
        if (!(words >> number >> kind) || kind != "POSIX" || !(words >> mode >> access >> pid >> id) || pid == self)
            continue;
        unsigned int major = 0, minor = 0;
        unsigned long long inode = 0;
        // The id is device major and minor in hex, then the inode in decimal: "fe:00:10954538"
        // gives inode 10954538.
        if (std::sscanf(id.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
            continue;
        for (const auto& [file, fileId] : wanted) {
            // The inode number is enough among the few files asked about (the device is spelt
            // differently by some file systems).
            if (fileId.inode == inode && std::find(held.begin(), held.end(), file) == held.end())
                held.push_back(file);
        }
    }
    return held;
}

std::vector<fs::path> ConnectionFilesLockedElsewhere(sqlite3* db)
{
    std::vector<fs::path> files;
    if (db == nullptr)
        return files;
    // Every database of the connection is visited until sqlite3_db_name gives null; one whose file
    // name is empty, such as an in-memory database, has no file to check.
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        const char* file = sqlite3_db_filename(db, name);
        if (file != nullptr && *file != '\0')
            files.emplace_back(file);
    }
    return FilesLockedElsewhere(files);
}

} // namespace data
