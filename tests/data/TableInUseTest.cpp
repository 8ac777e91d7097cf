// A table file held by another program: a write waits a few seconds, then fails with a Czech
// message naming the table, and the transaction it was part of leaves nothing behind; replacing
// the file is refused the same way. The other program is a forked process holding a lock on the
// file through a connection of its own, as a second copy of the program or a tool would.

#include "HeldTable.h"
#include "LibraryFolder.h"

#include "platform/data/Session.h"
#include "platform/data/Table.h"
#include "platform/data/TableInUse.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace data;
using data_test::AddBook;
using data_test::LibraryFolder;
namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(TableInUse, AWriteGivesUpWithinSecondsNamingTheTableAndLeavesItsTransactionUndone)
{
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        LibraryFolder folder;
        TTable books, loans;
        books.TableName = "Knihy.DB";
        loans.TableName = "Výpůjčky.db";
        books.Open();
        loans.Open();
        AddBook(books, "K1");

        datatest_held::Holder holder(folder.File("Knihy.DB"), begin);
        ASSERT_TRUE(holder.Held());
        std::string message;
        std::vector<fs::path> files;
        const double waited = Seconds([&] {
            try {
                TTransaction transaction;
                loans.Append();
                loans.FieldByName("CisloKnihy").SetAsInteger(1);
                loans.Post();
                AddBook(books, "K2");
                transaction.Commit();
            } catch (const ETableInUse& e) {
                message = e.what();
                files = e.Files();
            }
        });
        EXPECT_LT(waited, 5.0);
        EXPECT_EQ(message, "Tabulku Knihy (soubor Knihy.DB) právě používá jiný program. Příkaz nebyl proveden a nic "
                           "nebylo změněno. Zkuste to znovu, až ji ten program uvolní.");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename(), "Knihy.DB");
        holder.Release();
        books.Cancel();
        loans.Cancel();
        loans.Close();
        loans.Open();
        EXPECT_EQ(loans.RecordCount(), 0) << "the loan of the failed transaction stayed";
        books.Close();
        books.Open();
        EXPECT_EQ(books.RecordCount(), 1);
        AddBook(books, "K2"); // free again: the same write goes through
        EXPECT_EQ(books.RecordCount(), 2);
    }
}

TEST(TableInUse, AFileHeldElsewhereIsNotReleasedForReplacing)
{
    LibraryFolder folder;
    TTable books;
    books.TableName = "Knihy.DB";
    books.Open();
    AddBook(books, "K1");
    datatest_held::Holder holder(folder.File("Knihy.DB"), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(FilesLockedElsewhere({folder.File("Knihy.DB"), folder.File("Výpůjčky.db")}),
              std::vector<fs::path>{folder.File("Knihy.DB")});
    const double waited = Seconds([&] {
        EXPECT_THROW(Session::Instance().ReleaseTableFiles({folder.File("Knihy.DB")}), ETableInUse);
    });
    EXPECT_GT(waited, 2.0); // it waited for the other program before giving up
    EXPECT_LT(waited, 5.0);
    EXPECT_TRUE(books.Active()); // left open as it was
    EXPECT_EQ(books.FieldByName("Kod").AsString(), "K1");

    holder.Release();
    TReleasedTables released = Session::Instance().ReleaseTableFiles({folder.File("Knihy.DB")});
    EXPECT_FALSE(books.Active());
    released.Reopen();
    EXPECT_TRUE(books.Active());
}
