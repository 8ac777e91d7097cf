/*
 * Plans and guards an import of one kind of data. ImportItemOf gives, for a menu choice, the
 * tables to replace with their backup names and the pairs of target field and source column.
 * CheckSource refuses a dBase source whose memos or columns cannot be read as text. CheckTemplates
 * requires, for every target table, an empty template in the Empty folder with the live table's
 * structure. BackUp copies each live table into the Záloha folder. The checks and BackUp each
 * answer an error text, empty on success.
 */
#include "maintenance/transfer/ImportPlan.h"

#include "dbase/DBaseTable.h"
#include "platform/data/Session.h"
#include "platform/data/TableSchema.h"
#include "platform/sys/SystemReason.h"
#include "platform/sys/DurableFile.h"

#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;

namespace transfer {

namespace {

// Used for both loans tables, the archive and the current one: each field is read from the column
// of the same name.
const std::vector<std::pair<std::string, std::string>> kLoanMapping = {
    {"Ctenar", "Ctenar"}, {"KodKnihy", "KodKnihy"}, {"Kniha", "Kniha"},
    {"Pujceno", "Pujceno"}, {"Vraceno", "Vraceno"}, {"Dnu", "Dnu"}};

// The field layout of a column of the source, found without regard to letter case.
const dbase::TMyFieldInfo* ColumnInfo(const dbase::TDBaseTable& source, const std::string& column)
{
    // Answers the first matching column, so of two columns differing only in letter case the
    // earlier one wins.
    for (const dbase::TMyFieldInfo& info : source.TableFile()->FieldInfos)
        if (strcasecmp(info.Name.c_str(), column.c_str()) == 0)
            return &info;
    return nullptr;
}

fs::path LiveTable(const std::string& name)
{
    // Resolves the table's file against the current directory, not the program folder.
    return data::Session::ResolveTableFile(fs::current_path(), name);
}

} // namespace

const ImportItem& ImportItemOf(int choice)
{
    // Indexed by the choice: entry 0 is empty, so choices run from 1 to 6, and any other number
    // makes at() throw std::out_of_range. Each pair in a mapping is target field first, then
    // source column. The four code lists each take target Nazev from a different column, and the
    // books' target Nakladatelstvi is read from column Nakladatel.
    static const std::vector<ImportItem> items = {
        {},
        {{{"VýpůjčkyArchiv.db", "VýpůjčkyArchiv.bak"}}, kLoanMapping},
        {{{"Číselníky.db", "Číselníky.bak"},
          {"Číselníky02.db", "Číselníky02.bak"},
          {"Číselníky03.db", "Číselníky03.bak"},
          {"Číselníky04.db", "Číselníky04.bak"}},
         {{"Nazev", "KategCt"}, {"Nazev", "Trida"}, {"Nazev", "TypKnihy"}, {"Nazev", "Umisteni"}}},
        {{{"Čtenáři.db", "Čtenáři.bak"}},
         {{"Jmeno", "Jmeno"}, {"Trida", "Trida"}, {"Kategorie", "Kategorie"}, {"Poznamka", "Poznamka"}, {"Stav", "Stav"}}},
        {{{"KlicovaSlova.db", "Klíčová slova.bak"}}, {{"Nazev", "Nazev"}}},
        {{{"Knihy.db", "Knihy.bak"}},
         {{"Kod", "Kod"},
          {"Nazev", "Nazev"},
          {"Autor", "Autor"},
          {"Kategorie", "Kategorie"},
          {"Umisteni", "Umisteni"},
          {"CenaX", "CenaX"},
          {"Signatura", "Signatura"},
          {"Nakladatelstvi", "Nakladatel"},
          {"RokVydani", "RokVydani"},
          {"PocetStran", "PocetStran"},
          {"Ilustrator", "Ilustrator"},
          {"VekOd", "VekOd"},
          {"Anotace", "Anotace"},
          {"KlicovaSlova", "KlicSlova"},
          {"VyrazenoDatum", "VyrazenoD"},
          {"VyrazenoText", "VyrazenoT"},
          {"Vlastnosti", "Vlastnosti"}}},
        {{{"Výpůjčky.db", "Výpůjčky.bak"}}, kLoanMapping},
    };
    return items.at(static_cast<std::size_t>(choice));
}

std::string CheckSource(const dbase::TDBaseTable& source, const std::string& path, const ImportItem& item)
{
    const dbase::TDBaseFile& file = *source.TableFile();
    // The first byte of the dBase header is the file's version; the listed values are treated as
    // FoxPro variants.
    const std::uint8_t version = file.rDbfHdr[0];
    fs::path fpt(path);
    fpt.replace_extension(".fpt");
    std::error_code error;
    const bool foxPro = version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
    // FoxPro memos are refused either when the header says FoxPro or when an .fpt file lies beside
    // a table whose memo file did not open.
    if (file.HasMemoFields() && (foxPro || (source.MemoFile() == nullptr && fs::exists(fpt, error))))
        return "Soubor " + path +
               " má poznámky (memo) ve formátu FoxPro (.fpt), který program neumí číst. Import nebyl proveden.";
    if (file.HasMemoFields() && source.MemoFile() == nullptr) {
        // The .dbt named in the message is the source path with its extension changed.
        fs::path dbt(path);
        dbt.replace_extension(".dbt");
        return "K souboru " + path + " chybí soubor s poznámkami (memo) " + dbt.string() + ". Import nebyl proveden.";
    }
    for (const auto& [target, column] : item.mapping) {
        const dbase::TMyFieldInfo* info = ColumnInfo(source, column);
        if (info == nullptr)
            return "V souboru " + path + " chybí sloupec " + column + ". Import nebyl proveden.";
        // Only types C, N, F, D, L and M are read as text; the '\0' test is needed because strchr
        // also finds the string's own terminator.
        if (std::strchr("CNFDLM", info->Letter) == nullptr || info->Letter == '\0')
            return "Sloupec " + column + " v souboru " + path + " má typ " + std::string(1, info->Letter) +
                   ", který nelze číst jako text. Import nebyl proveden.";
    }
    return {};
}

std::string CheckTemplates(const fs::path& programFolder, const ImportItem& item)
{
    for (const ImportTarget& target : item.targets) {
        const fs::path templ = programFolder / "Empty" / target.table;
        std::error_code error;
        fs::path found;
        try {
            // When nothing is found, the message names the path built from the plain table name
            // instead.
            found = data::Session::ResolveTableFile(programFolder / "Empty", target.table);
        } catch (const std::exception&) {
            return "Nebyla nalezena prázdná šablona databáze " + templ.string() + "! Import nebyl proveden.";
        }
        try {
            // The live table's schema comes from attaching it; any failure there, including a
            // missing live table, ends the check with that exception's text.
            const auto live = data::Session::Instance().Attach(LiveTable(target.table));
            if (!data::TableFileMatches(found, live->Schema()))
                return "Prázdná šablona databáze " + found.string() + " nemá strukturu databáze " + target.table +
                       "! Import nebyl proveden.";
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    }
    return {};
}

std::string BackUp(const fs::path& programFolder, const ImportItem& item)
{
    // Backups go into Záloha inside the program folder, one file per target under its backup name,
    // such as Knihy.bak.
    const fs::path folder = programFolder / "Záloha";
    std::error_code error;
    // create_directories answers true only when it made the folder; an existing folder gives false
    // with no error and skips the sync.
    if (fs::create_directories(folder, error)) {
        // The new folder's name is on the disk before any backup is written into it.
        if (const sys::Status synced = sys::SyncFolder(programFolder); !synced)
            return synced.message;
    }
    // The error is checked separately, so a failure to create is told apart from a folder that
    // already exists.
    if (error)
        return folder.string() + ": " + sys::SystemReason(error);
    for (const ImportTarget& target : item.targets) {
        fs::path live;
        try {
            live = LiveTable(target.table);
        } catch (const std::exception& e) {
            return e.what();
        }
        // Written and flushed beside the backup first, then renamed over it and the folder
        // flushed: an older backup is replaced only by a complete one that is on the disk.
        const fs::path backup = folder / target.backup;
        const fs::path partial = folder / (target.backup + ".part");
        sys::Status done = sys::CopyFileSynced(live, partial);
        if (done)
            done = sys::RenameSynced(partial, backup);
        // On any failed step the partial copy is removed; backups already written for earlier
        // tables stay in place.
        if (!done) {
            ::unlink(partial.c_str());
            return done.message;
        }
    }
    return {};
}

} // namespace transfer
