/*
 * Checks a table file before it is used: its length against the header of the SQLite file format,
 * then its structure against the expected schema, then the engine's quick integrity check over a
 * read-only open. CheckLength runs before the engine opens the file, because a cut copy would
 * otherwise read as empty pages. Every failure is raised as EDatabaseError whose text begins with
 * the file's label.
 */
#include "platform/data/TableFileCheck.h"

#include "platform/data/ReadOnlyFile.h"
#include "platform/data/Sqlite.h"
#include "platform/sys/SystemReason.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace data {

namespace fs = std::filesystem;

namespace {

// Reads `count` bytes with the most significant first, as the header stores them: bytes 0x10 0x00
// give 4096.
std::uint32_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The file's length against its header: a copy cut short (or grown) is found before SQLite reads
// pages past its end as empty ones.
void CheckLength(const fs::path& file)
{
    const std::string label = "Soubor '" + file.filename().string() + "'";
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec)
        throw EDatabaseError(label + " nelze číst: " + sys::SystemReason(ec));
    std::array<unsigned char, 100> header{};
    std::ifstream in(file, std::ios::binary);
    // The size test comes first so a file shorter than the 100-byte header is never read; a failed
    // read also counts as incomplete.
    if (size < header.size() || !in.read(reinterpret_cast<char*>(header.data()), header.size()))
        throw EDatabaseError(label + " je neúplný (chybí mu záhlaví tabulky).");
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        throw EDatabaseError(label + " není tabulkou programu.");
    std::uint32_t pageSize = BigEndian(&header[16], 2);
    // Two bytes cannot hold 65536, so the header stores it as 1.
    if (pageSize == 1)
        pageSize = 65536;
    // Only powers of two from 512 pass: 4096 & 4095 is 0, while 3000 & 2999 is not.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        throw EDatabaseError(label + " je poškozený (neplatná velikost stránky).");
    const std::uint32_t changes = BigEndian(&header[24], 4);
    const std::uint32_t pages = BigEndian(&header[28], 4);
    const std::uint32_t validFor = BigEndian(&header[92], 4);
    // The header's page count is trusted only when nonzero and its change counter equals the
    // valid-for number; otherwise only the whole-pages test applies. With 10 pages of 4096 bytes
    // the file must be exactly 40960 bytes long.
    const bool headerCountValid = pages != 0 && changes == validFor;
    if (size % pageSize != 0 || (headerCountValid && size != static_cast<std::uintmax_t>(pages) * pageSize))
        throw EDatabaseError(label + " je neúplný nebo poškozený (jeho délka neodpovídá obsahu).");
}

} // namespace

TableSchema ReadTableFileStructure(const fs::path& file, const std::string& tableName)
{
    ReadOnlyFile db(file);
    return ReadTableStructure(db.Db(), "main", tableName, file.filename().string());
}

void CheckTableFile(const fs::path& file, const std::string& tableName, const std::optional<TableSchema>& expected)
{
    const std::string label = "Soubor '" + file.filename().string() + "'";
    CheckLength(file);
    ReadOnlyFile db(file);
    const TableSchema actual = ReadTableStructure(db.Db(), "main", tableName, file.filename().string());
    if (expected && actual.fields != expected->fields)
        throw EDatabaseError(label + " má jinou strukturu než tabulka '" + tableName + "' programu.");
    try {
        // quick_check(1) stops at the first problem; a sound file gives the single row "ok".
        sqlite::Statement check(db.Db(), "PRAGMA quick_check(1)");
        if (!check.Step() || check.ColumnText(0) != "ok")
            throw EDatabaseError(label + " je poškozený.");
    } catch (const EDatabaseError& e) {
        const std::string text = e.what();
        // A message that already begins with the label is passed on unchanged; any other error,
        // such as the engine's, gets the label and is reworded as damage, so the file is named
        // only once.
        if (text.rfind(label, 0) == 0)
            throw;
        throw EDatabaseError(label + " je poškozený: " + text);
    }
}

} // namespace data
