#pragma once
// Another program holding a lock on a table file: a forked process with a connection of its own
// that begins a transaction (BEGIN IMMEDIATE: a write lock, BEGIN EXCLUSIVE: no reading either)
// and keeps it until Release() or the end of the object.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace datatest_held {

// What the program says when a command meets a table file another program holds.
inline std::string InUseMessage(const std::filesystem::path& file)
{
    return "Tabulku " + file.stem().string() + " (soubor " + file.filename().string() +
           ") právě používá jiný program. Příkaz nebyl proveden a nic nebylo změněno. Zkuste to znovu, až ji ten "
           "program uvolní.";
}

// A process that holds a lock on a table file (BEGIN IMMEDIATE: a write lock; BEGIN EXCLUSIVE:
// no reading either) until the object ends.
class Holder {
public:
    Holder(const std::filesystem::path& file, const char* begin)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0)
            std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            sqlite3* db = nullptr;
            char done = 0;
            if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(3);
            done = 1;
            if (::write(ready[1], &done, 1) != 1 || ::read(release_[0], &done, 1) < 0)
                _exit(4);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char done = 0;
        held_ = ::read(ready[0], &done, 1) == 1 && done == 1;
        ::close(ready[0]);
    }
    ~Holder() { Release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Held() const { return held_; }
    void Release()
    {
        if (pid_ <= 0)
            return;
        ::close(release_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

} // namespace datatest_held
