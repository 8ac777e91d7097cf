// The lending desk: choosing a reader, finding a book by code or title, lending and returning.

#include "app/Hlavni.h"

#include "platform/data/Quote.h"
#include "platform/data/Session.h"
#include "platform/sys/ShortDate.h"

#include <QScopedValueRollback>

#include <charconv>
#include <exception>
#include <functional>
#include <optional>

namespace {

const char* const kCannotLend = "Nelze půjčit knihu - je již půjčená, nebo není vybrán žádný čtenář!";
const char* const kUndoTitle = "Zrušení vrácení knihy";
const char* const kListReadAgain = "Seznam výpůjček bylo nutné načíst znovu. Vyberte v něm výpůjčku, kterou chcete "
                                   "vrátit, a zkuste to znovu.";

bool Lendable(const data::TDataSet& books)
{
    return books.FieldByName("Pujceno").AsString() == "False" && books.FieldByName("VyrazenoDatum").AsString().empty();
}

// Marks the current book as lent, or as back on the shelf.
void SetBookLent(data::TDataSet& books, bool lent)
{
    books.Edit();
    books.FieldByName("Pujceno").SetAsString(lent ? "True" : "False");
    books.FieldByName("Vlastnosti").SetAsString(lent ? "Půjčená" : "");
    books.Post();
}

std::optional<std::int64_t> ParseNumber(const std::string& text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

void TForm1::ComboBox1Change(ui::TObject*)
{
    try {
        const int index = ComboBox1.ItemIndex();
        for (ui::TComboBox* hidden : {&ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5})
            hidden->SetItemIndex(index);
        Label4.SetCaption(ComboBox3.Text());
        Label5.SetCaption(ComboBox4.Text());
        Label7.SetCaption(ComboBox5.Text());
        Edit1.SetText("");
        BitBtn10.SetEnabled(false);
    } catch (const std::exception&) {
        // A failed look-up of the cleared code changes nothing worth reporting here.
    }
}

// Remembers the last reader chosen. Typing selects the reader the name completes to, or nobody
// when no name begins with the text; a text that names nobody is not snapped back to an earlier
// reader, whose class and category the desk would then no longer show.
void TForm1::ComboBox1KeyUp(ui::TObject*, ui::Word&, ui::TShiftState)
{
    if (ComboBox1.ItemIndex() >= 0)
        LastReaderIndex = ComboBox1.ItemIndex();
}

std::optional<std::int64_t> TForm1::SelectedReader() const
{
    // The reader box must show exactly the selected reader, and the hidden lists must follow it.
    const int index = ComboBox1.ItemIndex();
    if (index < 0 || ComboBox1.Text() != ComboBox1.Item(index) || ComboBox2.ItemIndex() != index)
        return std::nullopt;
    return ParseNumber(ComboBox2.Text());
}

data::TDataSet& TForm1::LookUpBooks(const std::string& filter)
{
    bookLookup_.Close();
    bookLookup_.SQL.Clear();
    for (const std::string& line : Query1.SQL.Lines())
        bookLookup_.SQL.Add(line);
    bookLookup_.SetFilter(filter);
    bookLookup_.SetFiltered(true);
    bookLookup_.Open();
    return bookLookup_;
}

// Typing a code looks the book up in the books list (so a book the list leaves out is not found)
// and offers its title when it can be lent. When the code came from the title box, the title box
// keeps what the librarian is typing there, even a title no lendable book has.
void TForm1::Edit1Change(ui::TObject*)
{
    data::TDataSet& books = LookUpBooks("Kod=" + data::QuoteValue(Edit1.Text()));
    const bool lendable = !books.IsEmpty() && Lendable(books);
    if (!lookingUpTitle_) {
        const std::string title = lendable ? books.FieldByName("Nazev").AsString() : std::string();
        cbKnihy.SetText(title);
        const int index = lendable ? cbKnihy.IndexOf(title) : -1;
        if (index >= 0)
            cbKnihy.SetItemIndex(index);
    }
    BitBtn10.SetEnabled(lendable);
    bookLookup_.Close();
}

// Picking a title fills in the code of the first book of the list with that title. The lend itself
// refuses that book when it is lent.
void TForm1::cbKnihyChange(ui::TObject*)
{
    const QScopedValueRollback<bool> typing(lookingUpTitle_, true);
    data::TDataSet& books = LookUpBooks("Nazev=" + data::QuoteValue(cbKnihy.Text()));
    if (books.IsEmpty()) {
        bookLookup_.Close();
        Edit1.SetText("");
        BitBtn10.SetEnabled(false);
    } else {
        const std::string code = books.FieldByName("Kod").AsString();
        bookLookup_.Close();
        Edit1.SetText(code);
        BitBtn10.SetEnabled(true);
    }
}

// Fills the desk's pick lists from the tables: the active readers from the readers list (which
// must list every reader by name, and is left past its last reader, as walked), the first of them
// chosen, and the titles of the books that can be lent, none chosen.
void TForm1::FillDeskLists()
{
    // Active readers, with their number, class, note and category in the hidden lists, read from
    // the list in one pass.
    const std::initializer_list<const ui::TComboBox*> readerLists = {&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4,
                                                                     &ComboBox5};
    ui::TComboBox* const readerBoxes[] = {&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5};
    if (!deskReaders_.Current(Query2.ContentStamp(), readerLists)) {
        auto read = Query2.ReadTextsInOrder({"Aktivni", "Jmeno", "Cislo", "Trida", "Poznamka", "Kategorie"});
        std::vector<std::vector<std::string>> lists(5);
        for (std::size_t i = 0; i < read[0].size(); ++i)
            if (read[0][i] == "True")
                for (std::size_t list = 0; list < lists.size(); ++list)
                    lists[list].push_back(std::move(read[list + 1][i]));
        for (std::size_t list = 0; list < lists.size(); ++list)
            readerBoxes[list]->SetItems(lists[list]);
        deskReaders_.Remember(Query2.ContentStamp(), readerLists);
    } else {
        for (ui::TComboBox* box : readerBoxes)
            box->SetItemIndex(-1); // as a new fill leaves it
    }
    if (Query2.RecordCount() > 1) {
        Query2.Last();
    } else {
        Query2.First();
        Query2.Next();
    }

    ComboBox1.SetItemIndex(0);
    for (ui::TComboBox* hidden : {&ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5})
        hidden->SetItemIndex(ComboBox1.ItemIndex());
    // The remembered selection belongs to the list just replaced.
    LastReaderIndex = ComboBox1.ItemIndex();
    Label4.SetCaption(ComboBox3.Text());
    Label5.SetCaption(ComboBox4.Text());
    Label7.SetCaption(ComboBox5.Text());

    // Titles of the books that can be lent, in the books table's order.
    if (!deskTitles_.Current(Table2.ContentStamp(), {&cbKnihy})) {
        cbKnihy.SetItems(Table2.ReadTexts({"Nazev"}, "Pujceno='False' AND VyrazenoDatum=''").front());
        deskTitles_.Remember(Table2.ContentStamp(), {&cbKnihy});
    }
    cbKnihy.SetItemIndex(-1);
}

// The desk's part of the page refresh, run when its tab is clicked.
void TForm1::RefreshDeskPage()
{
    Table1.SetFiltered(false);
    Table2.SetFiltered(false);

    // The grids over the readers and the loans follow once, at the end.
    const data::ControlsStill readersStill(Query2);
    const data::ControlsStill loansStill(Table3);
    ListAllReadersByName();
    FillDeskLists();

    Table3.SetFiltered(false);
    Table3.SetFiltered(true);
    Table3.Close();
    Table3.Open();
    Table3.SetFiltered(false);
    Table3.SetFilter("VracenoB='False'");
    Table3.SetFiltered(true);

    TabbedNotebook1.Show();
    ComboBox1.SetFocus();
}

// The tables changed behind the desk (emptied), whichever page is in front: its pick lists read
// them again, so that no reader or title that is gone can be chosen, and the code in the code box
// looks its book up again (no book: no title, "Půjčit" off). The readers list must list every
// reader by name. The code box and the loans filter stay as they are.
void TForm1::DeskFollowsTables()
{
    const data::ControlsStill readersStill(Query2);
    FillDeskLists();
    Edit1Change(nullptr);
}

void TForm1::ShowOpenLoans()
{
    std::exception_ptr failure;
    const std::function<void()> steps[] = {[this] { Table3.SetFiltered(false); },
                                           [this] { Table3.SetFilter("VracenoB='False'"); },
                                           [this] { Table3.SetFiltered(true); }};
    for (const auto& step : steps) {
        try {
            step();
        } catch (const std::exception&) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::RestoreDesk()
{
    // Each step on its own: the desk comes back as far as the data layer lets it. A half-made
    // change is dropped first, so that switching a filter cannot save it.
    for (data::TDataSet* dataSet : {static_cast<data::TDataSet*>(&Table2), static_cast<data::TDataSet*>(&Table3)}) {
        try {
            if (dataSet->State() == data::TDataSetState::dsEdit || dataSet->State() == data::TDataSetState::dsInsert)
                dataSet->Cancel();
        } catch (const std::exception&) {
        }
    }
    try {
        Table2.SetFiltered(false);
    } catch (const std::exception&) {
    }
    try {
        ShowOpenLoans();
    } catch (const std::exception&) {
    }
    ui::HideBusy(TabbedNotebook1);
    Edit1.SetFocus();
}

void TForm1::BitBtn10Click(ui::TObject*)
{
    ui::ShowBusy(TabbedNotebook1, Label35);
    try {
        Table2.SetFiltered(false);
        Table2.SetFilter("Kod=" + data::QuoteValue(Edit1.Text()));
        Table2.SetFiltered(true);

        const std::optional<std::int64_t> reader = SelectedReader();
        if (!Table2.IsEmpty() && Lendable(Table2) && reader) {
            const std::int64_t book = Table2.FieldByName("Cislo").AsInteger();
            const std::string today = Edit2.Text();
            {
                data::TTransaction transaction;
                SetBookLent(Table2, true);

                Table3.SetFiltered(false);
                Table3.Append();
                Table3.FieldByName("Pujceno").SetAsString(today);
                Table3.FieldByName("CisloKnihy").SetAsInteger(book);
                Table3.FieldByName("CisloCtenare").SetAsInteger(*reader);
                Table3.FieldByName("VracenoB").SetAsString("False");
                Table3.FieldByName("Dnu").SetAsInteger(0);
                Table3.Post();
                transaction.Commit();
            }
            Table3.SetFiltered(true);
            const int title = cbKnihy.IndexOf(cbKnihy.Text());
            if (title >= 0)
                cbKnihy.DeleteItem(title);
            Edit1.SetText("");
        } else {
            ui::MessageBox(nullptr, kCannotLend, "Půjčení knihy", ui::MB_OK | ui::MB_ICONWARNING);
        }

        Table2.SetFiltered(false);
        Table3.SetFiltered(false);
        Table3.SetFilter("VracenoB='False'");
        Table3.SetFiltered(true);
        ui::HideBusy(TabbedNotebook1);
        Edit1.SetFocus();
    } catch (...) {
        RestoreDesk();
        throw;
    }
}

void TForm1::DBGrid3DblClick(ui::TObject*)
{
    ui::ShowBusy(TabbedNotebook1, Label35);
    try {
        if (Table3.Unread()) {
            // The list could not be read when it was last set (another program held the table),
            // so no loan is chosen: it is read now, and the librarian picks from what it shows.
            Table3.First();
            ui::HideBusy(TabbedNotebook1);
            ui::Application.MessageBox(kListReadAgain, "Nelze vrátit knihu", ui::MB_OK | ui::MB_ICONWARNING);
            DBGrid3.SetFocus();
            return;
        }
        const bool hasLoan = !Table3.IsEmpty() && !Table3.FieldByName("Pujceno").AsString().empty();
        if (hasLoan && Table3.FieldByName("VracenoB").AsString() == "False") {
            if (Table3.FieldByName("Pujceno").AsDateTime().days > sys::StrToDate(Edit2.Text()).days) {
                ui::Application.MessageBox("Nelze vrátit knihu - datum půjčení je větší než aktuální datum!",
                                           "Nelze vrátit knihu", ui::MB_OK | ui::MB_ICONWARNING);
            } else {
                Table2.SetFilter("Cislo=" + data::QuoteValue(Table3.FieldByName("CisloKnihy").AsString()));
                Table2.SetFiltered(true);
                // A loan whose book record is gone is still closed; no book is made up for it.
                std::optional<std::string> title;
                data::TTransaction transaction;
                if (!Table2.IsEmpty()) {
                    SetBookLent(Table2, false);
                    title = Table2.FieldByName("Nazev").AsString();
                }
                Table2.SetFiltered(false);
                Table3.Edit();
                Table3.FieldByName("Vraceno").SetAsString(Edit2.Text());
                Table3.FieldByName("VracenoB").SetAsString("True");
                Table3.Post();
                transaction.Commit();
                if (title)
                    cbKnihy.AddItem(*title);
            }
        } else if (hasLoan) {
            // Undoing a return: the book must still be there, on the shelf.
            Table2.SetFilter("Cislo=" + data::QuoteValue(Table3.FieldByName("CisloKnihy").AsString()));
            Table2.SetFiltered(true);
            const char* refusal = nullptr;
            if (Table2.IsEmpty())
                refusal = "Vrácení nelze zrušit - kniha již v databázi není.";
            else if (Table2.FieldByName("Pujceno").AsString() == "True")
                refusal = "Vrácení nelze zrušit - kniha je mezitím znovu půjčená.";
            else if (!Table2.FieldByName("VyrazenoDatum").AsString().empty() ||
                     Table2.FieldByName("Vlastnosti").AsString() == "Vyřazená")
                refusal = "Vrácení nelze zrušit - kniha je mezitím vyřazená.";
            if (refusal != nullptr) {
                Table2.SetFiltered(false);
                ui::Application.MessageBox(refusal, kUndoTitle, ui::MB_OK | ui::MB_ICONWARNING);
            } else {
                data::TTransaction transaction;
                SetBookLent(Table2, true);
                Table2.SetFiltered(false);
                Table3.Edit();
                Table3.FieldByName("Vraceno").SetAsString("");
                Table3.FieldByName("VracenoB").SetAsString("False");
                Table3.Post();
                transaction.Commit();
            }
        }

        Query1.Close();
        Edit5Change(nullptr);
        Query1.Open();
        Edit1.SetText("");
        cbKnihy.SetText("");
        ui::HideBusy(TabbedNotebook1);
        Edit1.SetFocus();
    } catch (...) {
        RestoreDesk();
        throw;
    }
}

void TForm1::Button2Click(ui::TObject* Sender)
{
    DBGrid3DblClick(Sender);
}
