#pragma once
// The extended book filter window over a books page of four books, with what its tests and the
// picture tool share: typing into its fields as a librarian does, opening it from the books page,
// and its saved filter files.

#include "BooksPageSupport.h"

#include "catalogue/FiltrKnih.h"
#include "platform/ui/RichText.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace catalogue_test {

using apptest::TypeKeys;
using Lines = std::vector<std::string>;

class FilterWindowTest : public apptest::BooksPageTest {
protected:
    void SetUp() override
    {
        BooksPageTest::SetUp();
        AddFullBook("K1", "Válka s mloky", "Čapek", "Regál A", Fill("1936", "300", "satira,mloci", "Nové knihy"));
        AddFullBook("K2", "Babička", "Němcová", "Regál B", Fill("1855", "250", "venkov", "Vyšehrad"));
        AddFullBook("K3", "Válka a mír", "Tolstoj", "Regál A", Fill("1990", "1200", "válka,mloci", "Odeon"));
        AddFullBook("K4", "Bílá nemoc", "čapek", "Regál C", Fill("1991", "100", "", "Nové knihy"));
        OpenBooksPage();
    }

    static std::function<void(data::TTable&)> Fill(const char* year, const char* pages, const char* keywords,
                                                   const char* publisher)
    {
        return [=](data::TTable& t) {
            t.FieldByName("RokVydani").SetAsString(year);
            t.FieldByName("PocetStran").SetAsString(pages);
            t.FieldByName("KlicovaSlova").SetAsString(keywords);
            t.FieldByName("Nakladatelstvi").SetAsString(publisher);
        };
    }

    // Codes of the books the list shows, in its order.
    static Lines Codes() { return Shown(0); }

    // Types into a pick list key by key.
    static void TypePick(ui::TComboBox& pick, const std::string& text)
    {
        pick.SetFocus();
        TypeKeys(QApplication::focusWidget(), ui::Q(text));
    }

    static void TypeEdit(ui::TEdit& edit, const std::string& text)
    {
        edit.SetFocus();
        TypeKeys(&edit, ui::Q(text));
    }

    // Opens the window from the books page and runs `action` in it.
    void InWindow(const std::function<void(TForm10&)>& action)
    {
        dialogs_->ExpectModal(*Form10, action, ui::mrCancel);
        Form1->BitBtn24.Click();
    }

    static void Choose(ui::TComboBox& box, const std::string& item)
    {
        const int index = box.IndexOf(item);
        ASSERT_GE(index, 0) << item;
        box.setCurrentIndex(index);
        emit box.activated(index);
    }

    std::filesystem::path FilterFile(const std::string& name) const
    {
        return folder_ / "Data" / "Filters" / std::filesystem::u8path(name + ".flt");
    }

    std::string FileText(const std::string& name) const
    {
        std::ifstream in(FilterFile(name), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return ui::RichEditFileText(bytes);
    }

    void PutFile(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(folder_ / "Data" / "Filters");
        std::ofstream(FilterFile(name), std::ios::binary) << bytes;
    }
};

} // namespace catalogue_test
