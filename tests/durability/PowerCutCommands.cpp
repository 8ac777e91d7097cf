// The commands a power-cut trial runs in a folder (under the PowerCut shim), each reported on the
// standard output once it has returned: "lend N" (a book marked lent and its loan appended, one
// commit over two tables), "book N" (one book added, a commit of one table), "backup" (the
// import's copy of Knihy into Záloha).

#include "maintenance/transfer/ImportPlan.h"
#include "platform/data/Session.h"
#include "platform/data/Table.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void Report(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0)
        std::perror("write");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::current_path(folder);
    data::Session::Instance().HoldFolder(folder);
    data::TTable books, loans;
    books.TableName = "Knihy.DB";
    loans.TableName = "Výpůjčky.db";
    books.Open();
    loans.Open();
    for (int book = 1; book <= 3; ++book) {
        data::TTransaction transaction;
        books.SetFilter("Cislo='" + std::to_string(book) + "'");
        books.SetFiltered(true);
        books.Edit();
        books.FieldByName("Pujceno").SetAsString("True");
        books.FieldByName("Vlastnosti").SetAsString("Půjčená");
        books.Post();
        books.SetFiltered(false);
        loans.Append();
        loans.FieldByName("CisloKnihy").SetAsInteger(book);
        loans.FieldByName("CisloCtenare").SetAsInteger(1);
        loans.FieldByName("Pujceno").SetAsString("2.9.2024");
        loans.FieldByName("VracenoB").SetAsString("False");
        loans.Post();
        transaction.Commit();
        Report("lend " + std::to_string(book));
    }
    for (int book = 1; book <= 2; ++book) {
        books.Append();
        books.FieldByName("Kod").SetAsString("N" + std::to_string(book));
        books.FieldByName("Pujceno").SetAsString("False");
        books.Post();
        Report("book " + std::to_string(book));
    }
    books.Close();
    loans.Close();
    const std::string failure = transfer::BackUp(folder, transfer::ImportItemOf(5));
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    Report("backup");
    return 0;
}
