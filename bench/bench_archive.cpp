// Showing the archive search window over the whole archive, its two pick lists read and filled
// (goal: under 300 ms; beside the raw statements reading the same distinct names and titles), archiving every
// returned loan through the archiving window (goal: at least 50,000 loans a second, within 3x of
// raw SQLite's one INSERT ... SELECT and DELETE in one transaction), and an archive search by reader
// and return dates through the search window (within 3x of the raw statement reading the first rows
// and the count). Options as lendar-generate's, --keep to leave the folder.

#include "BenchSupport.h"
#include "WindowBench.h"

#include "app/CreateWindows.h"
#include "app/Hlavni.h"
#include "maintenance/ArchivovatVypujcky.h"
#include "maintenance/HledaniVArchivu.h"
#include "platform/data/ValueText.h"
#include "platform/sys/ShortDate.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QEventLoop>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::Millis;

namespace {

// The four table files the raw runs copy and attach; their order matches the aliases in OpenRaw.
const char* const kTables[] = {"Čtenáři.db", "Knihy.DB", "Výpůjčky.db", "VýpůjčkyArchiv.db"};

// Opens an in-memory database and attaches the four files as r, b, l and a, so one statement can
// join across them.
sqlite3* OpenRaw(const fs::path& folder)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    const char* const aliases[] = {"r", "b", "l", "a"};
    for (int i = 0; i < 4; ++i)
        sqlite3_exec(db, ("ATTACH '" + (folder / kTables[i]).string() + "' AS " + aliases[i]).c_str(), nullptr, nullptr,
                     nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// Every returned loan moved by one INSERT ... SELECT and one DELETE in one transaction.
double RawArchive(const fs::path& library, int& moved)
{
    // Works on copies in a raw subfolder, so the library files keep their returned loans for the
    // archiving window later.
    const fs::path folder = library / "raw";
    fs::create_directory(folder);
    for (const char* t : kTables)
        fs::copy_file(library / t, folder / t);
    sqlite3* db = OpenRaw(folder);
    const double ms = Millis([&] {
        // Left joins keep a loan whose reader or book row is missing; its name or title is then
        // null.
        sqlite3_exec(db,
                     "BEGIN;"
                     "INSERT INTO a.\"VýpůjčkyArchiv\" (CisloCtenare, Ctenar, CisloKnihy, KodKnihy, Kniha, Pujceno, Vraceno, Dnu)"
                     " SELECT l.CisloCtenare, r.Jmeno, l.CisloKnihy, b.Kod, b.Nazev, l.Pujceno, l.Vraceno, l.Dnu"
                     " FROM l.\"Výpůjčky\" l LEFT JOIN r.\"Čtenáři\" r ON r.Cislo = l.CisloCtenare"
                     " LEFT JOIN b.\"Knihy\" b ON b.Cislo = l.CisloKnihy WHERE l.VracenoB = 1;",
                     nullptr, nullptr, nullptr);
        // Read right after the INSERT, so it counts the archived rows, not the deleted ones.
        moved = sqlite3_changes(db);
        // The DELETE and COMMIT close the transaction begun in the previous call, so both
        // statements are timed as one commit.
        sqlite3_exec(db, "DELETE FROM l.\"Výpůjčky\" WHERE VracenoB = 1; COMMIT;", nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
    return ms;
}

// The search's statement: the first screen of rows and the count.
double RawSearch(const fs::path& library, const std::string& reader, const std::string& from, const std::string& to,
                 int& count)
{
    // Reads the library files themselves; nothing is written.
    sqlite3* db = OpenRaw(library);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        times.push_back(Millis([&] {
            sqlite3_stmt* s = nullptr;
            // Both statements share this filter; the strict comparisons exclude records returned
            // exactly on either bound.
            const std::string where =
                " FROM a.\"VýpůjčkyArchiv\" WHERE Ctenar = ?1 AND Vraceno > ?2 AND Vraceno < ?3";
            // Only the first 40 rows by return date, each stepped so every row is actually read.
            sqlite3_prepare_v2(db, ("SELECT *" + where + " ORDER BY Vraceno LIMIT 40").c_str(), -1, &s, nullptr);
            for (int i = 1; i <= 3; ++i) {
                const std::string& v = i == 1 ? reader : i == 2 ? from : to;
                // SQLITE_TRANSIENT has SQLite copy the text, so the binding does not rely on the
                // string outliving the statement.
                sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT);
            }
            while (sqlite3_step(s) == SQLITE_ROW) {
            }
            sqlite3_finalize(s);
            sqlite3_prepare_v2(db, ("SELECT count(*)" + where).c_str(), -1, &s, nullptr);
            for (int i = 1; i <= 3; ++i) {
                const std::string& v = i == 1 ? reader : i == 2 ? from : to;
                sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_step(s);
            // Each run overwrites the count; the one of the last run is answered.
            count = sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
        }));
    }
    sqlite3_close(db);
    return bench::Median(times);
}

// The distinct names and titles of the archive, each statement read to its last row.
double RawDistinct(const fs::path& library, int& names, int& titles)
{
    sqlite3* db = OpenRaw(library);
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        times.push_back(Millis([&] {
            // Both statements run within each timed run; the pointer decides which column is read
            // and which count is set.
            for (int* count : {&names, &titles}) {
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db, count == &names ? "SELECT DISTINCT Ctenar FROM a.\"VýpůjčkyArchiv\""
                                                       : "SELECT DISTINCT Kniha FROM a.\"VýpůjčkyArchiv\"",
                                   -1, &s, nullptr);
                *count = 0;
                std::size_t bytes = 0;
                while (sqlite3_step(s) == SQLITE_ROW) {
                    // Byte sizes are summed so each row's text is fetched; zero bytes over more
                    // than one row is reported on stderr.
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, 0));
                    ++*count;
                }
                sqlite3_finalize(s);
                if (bytes == 0 && *count > 1)
                    std::fprintf(stderr, "raw: nothing read\n");
            }
        }));
    }
    sqlite3_close(db);
    return bench::Median(times);
}

// The name stored in archive row 1, or an empty string when there is none; the search below uses
// it as its reader.
std::string FirstReaderName(const fs::path& library)
{
    sqlite3* db = OpenRaw(library);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT Ctenar FROM a.\"VýpůjčkyArchiv\" WHERE rowid = 1", -1, &s, nullptr);
    std::string name;
    if (sqlite3_step(s) == SQLITE_ROW)
        name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return name;
}

// Date text bound to the raw search's comparisons with Vraceno.
std::string Iso(data::TDateTime d)
{
    return data::FormatIsoDateTime(d);
}

} // namespace

int main(int argc, char** argv)
{
    bench::WindowBench setup("bench_archive", argc, argv);
    return setup.Run([&](const fs::path& folder, ui::ScriptedDialogs& dialogs) {
        // Taken before generation, so the search span is measured from the same day as the
        // generated dates.
        const data::TDateTime today = sys::Today();
        const double generate = setup.MakeLibrary(folder);
        std::printf("library of %s, generated in %.1f s\n", setup.SizeText().c_str(), generate / 1000);

        int rawMoved = 0;
        // Run before the windows exist, on copies, so the window's own archiving still finds every
        // returned loan in place.
        const double raw = RawArchive(folder, rawMoved);
        CreateWindows();
        Form1->Show();
        QApplication::processEvents();

        // The search window shown over the whole archive: from the call until it is painted with
        // its pick lists filled. The lists are emptied after each showing, so that the next one
        // reads them again; the last showing finds its lists kept, the archive being unchanged.
        {
            int rawNames = 0, rawTitles = 0;
            const double rawShown = RawDistinct(folder, rawNames, rawTitles);
            std::vector<double> shownTimes;
            int names = 0, titles = 0;
            // Six showings: the first five give the median, and the sixth follows a showing that
            // left ComboBox1 filled, so it is reported as kept.
            for (int run = 0; run < 6; ++run) {
                auto start = std::chrono::steady_clock::now();
                // The callback runs while the window is modal; it processes pending events so the
                // window is painted and its lists filled, then takes the time since `start`.
                dialogs.ExpectModal(*Form7, std::function<void(TForm7&)>([&](TForm7& f) {
                                        QApplication::processEvents();
                                        shownTimes.push_back(std::chrono::duration<double, std::milli>(
                                                                 std::chrono::steady_clock::now() - start)
                                                                 .count());
                                        // Each count is one less than the list's items.
                                        names = f.ComboBox1.Count() - 1;
                                        titles = f.ComboBox2.Count() - 1;
                                        // Runs 0 to 3 empty ComboBox1 so the next showing fills it
                                        // again; run 4 leaves it, so run 5 finds it kept.
                                        if (run < 4)
                                            f.ComboBox1.ClearItems();
                                    }),
                                    ui::mrCancel);
                // Reset just before ShowModal so the expectation's setup is not timed.
                start = std::chrono::steady_clock::now();
                Form7->ShowModal();
            }
            // The last time is the showing with the list kept, taken out before the median.
            const double kept = shownTimes.back();
            shownTimes.pop_back();
            const double shown = bench::Median(shownTimes);
            std::printf("%-48s %9.1f ms  (%d names, %d titles; lists kept %.1f ms)   raw SQLite %8.1f ms (%d, %d)   "
                        "ratio %.2f  (goal < 300 ms) %s\n",
                        "archive search window shown (median of 5)", shown, names, titles, kept, rawShown, rawNames,
                        rawTitles, shown / rawShown, shown < 300 ? "ok" : "MISSED");
        }

        double window = 0;
        int archived = 0;
        // Registered in advance so the scripted dialogs answer the success message when it
        // appears.
        dialogs.Expect("Archivace výpůjček byla úspěšně dokončena.");
        dialogs.ExpectModal(*Form5, std::function<void(TForm5&)>([&](TForm5& f) {
                                f.CheckBox1.SetChecked(true);
                                window = Millis([&f] {
                                    f.BitBtn2.Click();
                                    // Waits while archiving runs and no modal result is set,
                                    // waiting up to 5 ms per pass for events.
                                    while (f.Running() && f.ModalResult() == ui::mrNone)
                                        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                                });
                                archived = f.Archived();
                            }),
                            ui::mrCancel);
        // This click opens the archiving window, which runs the callback above.
        Form1->BitBtn12.Click();
        // Loans per second: 150000 loans in 2000 ms give 75000.
        const double rate = archived / (window / 1000);
        std::printf("%-48s %9.1f ms  %8.0f loans/s   raw SQLite %8.1f ms (%d loans)   ratio %.2f  (goal >= 50000/s, "
                    "<= 3x) %s\n",
                    "archive every returned loan (window)", window, rate, raw, rawMoved, window / raw,
                    rate >= 50000 && window <= 3 * raw ? "ok" : "MISSED");

        // The search: one reader's records returned within a span of days, first rows and count.
        const std::string reader = FirstReaderName(folder);
        // Generated archive records were lent 1000 to 3999 days back and kept up to 40 days, so
        // this span from 3000 to 1200 days back takes part of them.
        const data::TDateTime from{today.days - 3000}, to{today.days - 1200};
        int rawCount = 0;
        const double rawSearch = RawSearch(folder, reader, Iso(from), Iso(to), rawCount);
        std::vector<double> times;
        int shown = 0;
        // Five searches, each in a new showing of the search window.
        for (int run = 0; run < 5; ++run) {
            dialogs.ExpectModal(*Form7, std::function<void(TForm7&)>([&](TForm7& f) {
                                    f.ComboBox1.SetText(reader);
                                    f.Edit4.SetText(sys::FormatShortDate(from));
                                    f.Edit5.SetText(sys::FormatShortDate(to));
                                    times.push_back(Millis([&] {
                                        // Timed as the click plus walking the first 40 result
                                        // rows, matching the raw statement's LIMIT 40.
                                        f.BitBtn1.Click();
                                        Form1->Query3.First();
                                        for (int i = 0; i < 40 && !Form1->Query3.Eof(); ++i)
                                            Form1->Query3.Next();
                                        QApplication::processEvents();
                                    }));
                                    // The total found, compared with the raw count in the report.
                                    shown = Form1->Query3.RecordCount();
                                }),
                                ui::mrCancel);
            Form7->ShowModal();
        }
        const double search = bench::Median(times);
        std::printf("%-48s %9.1f ms  (%d found)   raw SQLite %8.1f ms (%d)   ratio %.2f  (goal <= 3x) %s\n",
                    "archive search by reader and return dates", search, shown, rawSearch, rawCount,
                    search / rawSearch, search <= 3 * rawSearch ? "ok" : "MISSED");
        // Prints the main window's Label20 caption after the searches.
        std::printf("label: %s\n", Form1->Label20.Caption().c_str());
    });
}
