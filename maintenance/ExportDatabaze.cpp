/*
 * Exports a chosen table, or the four code lists side by side, to a CSV file on a timer so that
 * the window stays responsive. BitBtn2Click checks the choice and the path, opens the target,
 * picks the source data sets and writes the header, then turns on Timer1. Each tick checks that
 * the sources are still open and unmoved, writes a slice of rows through ExportRow, notes where
 * the sources now stand and moves the bar, until no rows remain and FinishExport commits the file.
 * Every failure after the start goes through AbortExport, which discards the file. The shared
 * loanNames lookup is filled only for loans read from their file and is cleared at the start, on
 * abort and on finish.
 */
#include "maintenance/ExportDatabaze.h"

#include "app/Hlavni.h"
#include "maintenance/transfer/LookupTexts.h"
#include "maintenance/transfer/TimeSlice.h"
#include "platform/sys/SystemReason.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Global pointer that other windows read to ask whether an export is running.
TfrmExport* frmExport = nullptr;

namespace {

const char* const kTitle = "Export databáze";

// The values match the rows of ComboBox1 one to one, so its index serves directly as an Item and
// as the index into Info's table.
enum Item { kNone, kArchive, kCodeLists, kReaders, kKeywords, kBooks, kLoans };

const char* const kLoanHeader = "Čtenář;Kód knihy;Název knihy;Půjčeno;Vráceno;Dnů;\n";

// One entry per Item. The code lists have no table, since their sources are the main window's four
// lists, and their one field is read from each of them.
struct ItemInfo {
    const char* table;  // the table file Table1 reads without the filter
    const char* header;
    // Names of the source fields, in the column order of the header.
    std::vector<std::string> fields;
};

const ItemInfo& Info(int item)
{
    static const std::vector<ItemInfo> items = {
        {"", "", {}},
        {"VýpůjčkyArchiv.db", kLoanHeader, {"Ctenar", "KodKnihy", "Kniha", "Pujceno", "Vraceno", "Dnu"}},
        {"", "Kategorie čtenářů;Třída;Typ knihy;Umístění knihy;\n", {"Nazev"}},
        {"Čtenáři.db", "Jméno;Třída;Kategorie;Poznámka;Stav;\n", {"Jmeno", "Trida", "Kategorie", "Poznamka", "Stav"}},
        {"KlicovaSlova.db", "Klíčové slovo;\n", {"Nazev"}},
        {"Knihy.db",
         "Kód knihy;Název knihy;Autor;Kategorie;Umístění;Cena;Signatura;Nakladatelství;Rok vydání;Počet stran;"
         "Ilustrátor;Vhodné od;Anotace;Klíčová slova;Vyřazeno dne;Poznámka k vyřazení;Stav;\n",
         {"Kod", "Nazev", "Autor", "Kategorie", "Umisteni", "CenaX", "Signatura", "Nakladatelstvi", "RokVydani",
          "PocetStran", "Ilustrator", "VekOd", "Anotace", "KlicovaSlova", "VyrazenoDatum", "VyrazenoText", "Vlastnosti"}},
        {"Výpůjčky.db", kLoanHeader, {"Ctenar", "KodKnihy", "Kniha", "Pujceno", "Vraceno", "Dnu"}},
    };
    // at() throws std::out_of_range for an index outside 0..6 instead of reading past the table.
    return items.at(static_cast<std::size_t>(item));
}

// The loans table file holds the reader's and the book's numbers only: the names are looked up.
transfer::LookupTexts loanNames;

} // namespace

TfrmExport::TfrmExport()
    : ui::TForm("frmExport")
{
    SetCaption(kTitle);
    SetBorderStyle(ui::TFormBorderStyle::bsDialog);
    SetClientSize(427, 229);
    Position = ui::TPosition::poDesktopCenter;
    // KeyPreview lets FormKeyPress see Enter before the focused control does.
    KeyPreview = true;

    const std::pair<ui::TControl*, const char*> names[] = {
        {&Label1, "Label1"},   {&ComboBox1, "ComboBox1"},       {&CheckBox1, "CheckBox1"},
        {&Label2, "Label2"},   {&Edit2, "Edit2"},               {&Button1, "Button1"},
        {&RadioGroup1, "RadioGroup1"}, {&Label3, "Label3"},     {&ProgressBar1, "ProgressBar1"},
        {&Button2, "Button2"}, {&BitBtn2, "BitBtn2"},           {&BitBtn3, "BitBtn3"},
    };
    for (const auto& [control, name] : names)
        control->Name = name;
    Timer1.Name = "Timer1";
    Table1.Name = "Table1";
    OpenDialog1.Name = "OpenDialog1";

    Label1.SetBounds(12, 10, 200, 16);
    ComboBox1.SetBounds(12, 28, 200, 24);
    CheckBox1.SetBounds(226, 30, 190, 20);
    Label2.SetBounds(12, 60, 200, 16);
    Edit2.SetBounds(12, 78, 310, 24);
    Button1.SetBounds(330, 77, 85, 26);
    RadioGroup1.SetBounds(12, 108, 403, 56);
    Label3.SetBounds(12, 168, 200, 16);
    ProgressBar1.SetBounds(12, 186, 403, 12);
    Button2.SetBounds(12, 200, 85, 26);
    BitBtn2.SetBounds(240, 200, 85, 26);
    BitBtn3.SetBounds(330, 200, 85, 26);

    ComboBox1.SetItems({"< Vyberte databázi >", "Archiv výpůjček", "Číselníky", "Čtenáři", "Klíčová slova", "Knihy",
                        "Výpůjčky"});
    ComboBox1.SetItemIndex(0);
    RadioGroup1.SetItems({"CSV (oddělený středníky)"});
    RadioGroup1.SetItemIndex(0);
    ProgressBar1.SetMax(100);
    BitBtn3.Cancel = true;
    Timer1.SetEnabled(false);
    // With a one-millisecond interval a new tick comes as soon as the event loop is free, and each
    // tick writes only one slice of rows.
    Timer1.SetInterval(1);
    OpenDialog1.DefaultExt = "*.CSV";
    OpenDialog1.Filter = "Soubory CSV|*.CSV";
    OpenDialog1.Title = "Najít soubor";

    ui::EnableFocusColors({&Edit2, &ComboBox1});
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnKeyPress = [this](ui::TObject* s, char& key) { FormKeyPress(s, key); };
    BitBtn2.OnClick = [this](ui::TObject* s) { BitBtn2Click(s); };
    BitBtn3.OnClick = [this](ui::TObject* s) { BitBtn3Click(s); };
    Button1.OnClick = [this](ui::TObject* s) { Button1Click(s); };
    Button2.OnClick = [this](ui::TObject* s) { Button2Click(s); };
    Edit2.OnChange = [this](ui::TObject* s) { Edit2Change(s); };
    Timer1.OnTimer = [this](ui::TObject* s) { Timer1Timer(s); };
}

TfrmExport::~TfrmExport()
{
    Timer1.SetEnabled(false);
}

void TfrmExport::FormShow(ui::TObject*)
{
    // Showing the window while an export runs only brings it forward.
    if (Exporting()) {
        // The fields and the bar are left as they are, so the running export's progress stays
        // visible.
        raise();
        activateWindow();
        return;
    }
    // Otherwise every showing starts afresh: no table chosen, no target, OK visible and the bar at
    // zero.
    ComboBox1.SetItemIndex(0);
    Edit2.Clear();
    BitBtn2.Show();
    CheckBox1.SetChecked(false);
    ProgressBar1.SetPosition(0);
    SetCaption(kTitle);
}

void TfrmExport::Button1Click(ui::TObject*)
{
    if (!OpenDialog1.Execute())
        return;
    Edit2.SetText(OpenDialog1.FileName);
    // A file picked in the dialog counts as already confirmed for overwriting. The flag is set
    // after SetText so that Edit2Change, should setting the text raise it, cannot clear it; typing
    // in the box afterwards does clear it.
    pickedInDialog_ = true;
}

void TfrmExport::Edit2Change(ui::TObject*)
{
    pickedInDialog_ = false;
}

void TfrmExport::FormKeyPress(ui::TObject*, char& Key)
{
    if (Key != '\r')
        return;
    Key = 0;
    // Zeroing the key stops the Enter from going further; the focus moves on to the next control.
    SelectNext(ActiveControl());
}

void TfrmExport::Button2Click(ui::TObject*)
{
    ui::Application.HelpJump("DATABAZE");
}

void TfrmExport::BitBtn3Click(ui::TObject*)
{
    // A running export goes on while the window is hidden.
    Close();
}

std::vector<data::TDataSet*> TfrmExport::SourceDataSets() const
{
    // The code lists are the main window's Table4 to Table7, in this order, which gives the four
    // columns of the header. Without the main window no list is returned, and the export then
    // finds nothing to write.
    if (item_ == kCodeLists && Form1 != nullptr)
        return {&Form1->Table4, &Form1->Table5, &Form1->Table6, &Form1->Table7};
    if (source_ != nullptr)
        return {source_};
    // Before any export has picked a source, the result is empty.
    return {};
}

void TfrmExport::BitBtn2Click(ui::TObject*)
{
    // A second OK while the timer runs is ignored; the button is also hidden at that point.
    if (Exporting())
        return;
    const int item = ComboBox1.ItemIndex();
    // Index 0 is the prompt row, and -1 means nothing is selected.
    if (item <= kNone) {
        ui::MessageBox(this, "Není vybrána žádná databáze k exportu!", kTitle, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    const std::string path = Edit2.Text();
    if (path.empty()) {
        ui::MessageBox(this, "Není zadán cílový soubor exportu!", kTitle, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    const fs::path target(path);
    std::error_code error;
    // The error_code overloads report a failure as false instead of throwing. The question is
    // skipped for a file picked in the dialog, and MB_DEFBUTTON2 makes "No" the default so that
    // Enter does not overwrite.
    if (fs::exists(target, error) && !pickedInDialog_) {
        if (ui::MessageBox(this, "Soubor " + path + " již existuje.\nPřejete si jej přepsat?", kTitle,
                           ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
            return;
    }
    // The existing file stays until the new one is complete: the export writes beside it first.
    try {
        if (fs::is_directory(target, error))
            throw transfer::ECsvWriteError("je to složka");
        const fs::path folder = target.parent_path();
        // Only the last folder level is created, so create_directory fails when its parent is
        // missing as well; the system reason then appears in the message, as in "Soubor X nelze
        // vytvořit (reason)".
        if (!folder.empty() && !fs::exists(folder, error) && !fs::create_directory(folder, error))
            throw transfer::ECsvWriteError(error ? sys::SystemReason(error) : "složku nelze vytvořit");
        // Create sits inside the try so that its ECsvWriteError reaches the message below.
        file_.Create(target);
    } catch (const transfer::ECsvWriteError& e) {
        ui::MessageBox(this, "Soubor " + path + " nelze vytvořit (" + e.what() + ").", kTitle,
                       ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // The state the ticks use is taken only once the file is open, so a refused attempt leaves the
    // previous values in place.
    target_ = path;
    csv_ = RadioGroup1.ItemIndex() == 0;
    useFilter_ = CheckBox1.Checked();
    item_ = item;
    source_ = nullptr;
    fields_ = Info(item).fields;
    loanNames.Clear();

    // Shared by both branches: an empty source leaves no file behind, and the user is told.
    const auto refuseEmpty = [this] {
        file_.Discard();
        ui::MessageBox(this, "Vybraná databáze neobsahuje žádný záznam!", "Databáze je prázdná",
                       ui::MB_OK | ui::MB_ICONWARNING);
    };
    int maximum = 0;
    try {
        if (item == kCodeLists) {
            // The maximum is the sum of the counts. Lists of 3, 5, 2 and 0 names give a maximum of
            // 10, while the rows written number 5, the length of the longest list.
            for (data::TDataSet* list : SourceDataSets())
                maximum += list->RecordCount();
            if (maximum == 0) {
                refuseEmpty();
                return;
            }
            for (data::TDataSet* list : SourceDataSets())
                list->First();
        } else {
            // With the filter, the export reads the main window's own query or table, so only the
            // rows shown there are written; keywords are always read from their file. The array is
            // indexed by Item, and each null entry belongs to an item that never reaches this
            // lookup.
            if (useFilter_ && item != kKeywords && Form1 != nullptr) {
                data::TDataSet* sources[] = {nullptr, &Form1->Query3, nullptr, &Form1->Query2, nullptr,
                                             &Form1->Query1, &Form1->Table3};
                source_ = sources[item];
            } else {
                // Table1 may still be open from an earlier export, so it is closed before its
                // TableName changes.
                Table1.Close();
                Table1.TableName = Info(item).table;
                try {
                    Table1.Open();
                } catch (const std::exception&) {
                    file_.Discard();
                    ui::MessageBox(this, "Nebyl nalezen soubor s databází!", kTitle, ui::MB_OK | ui::MB_ICONERROR);
                    return;
                }
                source_ = &Table1;
                if (item == kLoans)
                    loanNames.Load();
            }
            maximum = source_->RecordCount();
            if (maximum == 0) {
                refuseEmpty();
                return;
            }
            // The fields are resolved once here, so that no row looks them up by name.
            source_->First();
            sourceFields_.clear();
            // For loans read from their file sourceFields_ stays empty, and ExportRow takes that
            // as the sign to read the stored numbers and look up the names.
            if (!(source_ == &Table1 && item == kLoans))
                for (const std::string& name : fields_)
                    sourceFields_.push_back(&source_->FieldByName(name));
        }
        file_.WriteLine(Info(item).header);
    } catch (...) {
        file_.Discard();
        throw;
    }
    // The bar's maximum is the record count, so progress_ counts rows, or values for the code
    // lists.
    ProgressBar1.SetMax(maximum);
    ProgressBar1.SetPosition(0);
    progress_ = 0;
    // The places are noted now, so the first tick can tell whether the main window moved a source
    // after OK.
    RememberPlaces();
    // RadioGroup1 offers only the CSV row, and the timer is started only when that row is chosen;
    // from here on Exporting() is true.
    if (csv_) {
        BitBtn2.Hide();
        Timer1.SetEnabled(true);
    }
}

void TfrmExport::AdvanceProgress(int step)
{
    // The bar itself moves once per tick (ShowProgress).
    progress_ += step;
}

void TfrmExport::ShowProgress()
{
    ProgressBar1.SetPosition(progress_);
    ui::ShowProgressCaption(*this, kTitle, ProgressBar1);
}

bool TfrmExport::ExportRow()
{
    line_.clear();
    if (item_ == kCodeLists) {
        // values counts the lists that still had a row. A list at its end adds an empty cell, so
        // the columns stay aligned: with lists of 3 and 5 names, rows 4 and 5 start with an empty
        // cell.
        int values = 0;
        const auto lists = SourceDataSets();
        for (data::TDataSet* list : lists) {
            if (!list->Eof()) {
                list->FieldByName("Nazev").GetAsString(value_);
                ++values;
            } else {
                value_.clear();
            }
            transfer::AppendCsvValue(line_, value_);
        }
        // When all four lists are at their end, no line is written.
        if (values == 0)
            return false;
        line_ += '\n';
        file_.WriteLine(line_);
        // Only the lists not yet at their end are moved.
        for (data::TDataSet* list : lists)
            if (!list->Eof())
                list->Next();
        // Each value moves the bar by one, so the last row reaches the maximum exactly.
        AdvanceProgress(values);
        return true;
    }
    if (source_->Eof())
        return false;
    if (sourceFields_.empty()) {
        // Loans read from their table file: names looked up by the stored numbers.
        const std::string reader = Table1.FieldByName("CisloCtenare").AsString();
        const std::string book = Table1.FieldByName("CisloKnihy").AsString();
        transfer::AppendCsvValue(line_, loanNames.ReaderName(reader));
        transfer::AppendCsvValue(line_, loanNames.BookCode(book));
        transfer::AppendCsvValue(line_, loanNames.BookTitle(book));
        for (const char* name : {"Pujceno", "Vraceno", "Dnu"}) {
            Table1.FieldByName(name).GetAsString(value_);
            transfer::AppendCsvValue(line_, value_);
        }
    } else {
        for (data::TField* field : sourceFields_) {
            field->GetAsString(value_);
            transfer::AppendCsvValue(line_, value_);
        }
    }
    line_ += '\n';
    file_.WriteLine(line_);
    // The cursor moves on only after its line has been written.
    source_->Next();
    AdvanceProgress(1);
    return true;
}

void TfrmExport::Timer1Timer(ui::TObject*)
{
    // Once an abort or a finish has closed the file, a stray tick only stops the timer.
    if (!file_.IsOpen()) {
        Timer1.SetEnabled(false);
        return;
    }
    const auto dataSets = SourceDataSets();
    // A source closed under the export (its file released by another command) has no more rows
    // to give: what was written is not the whole table, so the export fails rather than finish.
    for (data::TDataSet* dataSet : dataSets)
        if (!dataSet->Active()) {
            AbortExport("Export databáze byl přerušen, protože zdrojová databáze byla mezitím uzavřena. "
                        "Soubor " + target_ + " nebyl vytvořen ani změněn.");
            return;
        }
    // With the filter the sources are the main window's lists: a handler there that opened a list
    // anew or changed its filter (a lend or a return at the desk, a quick filter, a sort), or a
    // click that moved it, would make the export go on from another row and write rows twice or
    // not at all. Such an export fails instead.
    if (!PlacesKept()) {
        AbortExport("Export databáze byl přerušen, protože se mezitím v hlavním okně změnil seznam, ze kterého "
                    "export četl, nebo se v něm přešlo na jiný záznam. Soubor " + target_ +
                    " nebyl vytvořen ani změněn. Spusťte export znovu.");
        return;
    }
    // DisableControls keeps the main window's grids from repainting each row as the cursor moves.
    // Because exceptions are caught into failure, EnableControls below is always reached once the
    // slice has started.
    for (data::TDataSet* dataSet : dataSets)
        dataSet->DisableControls();
    bool more = false;
    std::string failure;
    try {
        // RunTimeSlice calls ExportRow repeatedly, and its result decides below whether the export
        // finishes.
        more = transfer::RunTimeSlice([this] { return ExportRow(); });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    for (data::TDataSet* dataSet : dataSets)
        dataSet->EnableControls();
    if (!failure.empty()) {
        AbortExport("Při zápisu do souboru " + target_ + " došlo k chybě (" + failure +
                    "). Export nebyl dokončen, soubor nebyl změněn.");
        return;
    }
    // The places are noted again after the slice, so only moves made between ticks count.
    RememberPlaces();
    ShowProgress();
    if (!more) {
        // The timer is turned off first, so Exporting() is already false while FinishExport shows
        // its messages.
        Timer1.SetEnabled(false);
        FinishExport();
    }
}

TfrmExport::Place TfrmExport::PlaceOf(data::TDataSet& dataSet)
{
    // All four parts must match for PlacesKept: the list generation, the bookmark, the end flag
    // and the state.
    return {dataSet.ListGeneration(), dataSet.GetBookmark(), dataSet.Eof(), dataSet.State()};
}

void TfrmExport::RememberPlaces()
{
    places_.clear();
    for (data::TDataSet* dataSet : SourceDataSets())
        places_.push_back(PlaceOf(*dataSet));
}

bool TfrmExport::PlacesKept() const
{
    const auto dataSets = SourceDataSets();
    // A change in the number of sources also counts as a move.
    if (dataSets.size() != places_.size())
        return false;
    for (std::size_t i = 0; i < dataSets.size(); ++i)
        if (!(PlaceOf(*dataSets[i]) == places_[i]))
            return false;
    return true;
}

void TfrmExport::AbortExport(const std::string& message)
{
    // The timer is stopped first, so no tick can run while the message box is open.
    Timer1.SetEnabled(false);
    file_.Discard();
    loanNames.Clear();
    BitBtn2.Show();
    ProgressBar1.SetPosition(0);
    SetCaption(kTitle);
    ui::MessageBox(this, message, kTitle, ui::MB_OK | ui::MB_ICONERROR);
}

void TfrmExport::FinishExport()
{
    try {
        // Commit can throw; that failure takes the abort path, which discards the file.
        file_.Commit();
    } catch (const std::exception& e) {
        AbortExport("Při zápisu do souboru " + target_ + " došlo k chybě (" + e.what() +
                    "). Export nebyl dokončen, soubor nebyl změněn.");
        return;
    }
    loanNames.Clear();
    // The bar is set to its maximum outright, regardless of the rows counted.
    ProgressBar1.SetPosition(ProgressBar1.Max());
    SetCaption(std::string(kTitle) + " - 100% dokončeno");
    ui::MessageBox(this, "Export databáze byl úspěšně dokončen.", kTitle, ui::MB_OK | ui::MB_ICONINFORMATION);
    Close();
}
