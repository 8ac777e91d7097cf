/*
 * Fixture and helpers for tests that drive the program's windows. SetUp gives each test a new
 * temporary folder with empty tables built from the schema files. It makes that folder the current
 * folder, points LENDAR_REGISTRY into it, fixes the clock and installs scripted dialogs; TearDown
 * undoes all of this. The helpers write records straight into the tables, read them back as plain
 * rows, and work the main window's controls the way a user would.
 */
#include "AppFixture.h"

#include "app/CreateWindows.h"
#include "app/Hlavni.h"
#include "app/ZmenitDatum.h"
#include "platform/data/Quote.h"
#include "platform/data/Session.h"
#include "platform/data/TableSchema.h"
#include "platform/ui/Application.h"
#include "platform/ui/Text.h"

#include <QApplication>
#include <QTest>

#include <fstream>
#include <sstream>

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace apptest {

data::TDateTime Today()
{
    // Tests build their dates from this day, and the same day drives the fixed clock set in SetUp.
    return *sys::EncodeDate(2024, 9, 15);
}

std::string DayText(int offsetFromToday)
{
    // Example: DayText(-1) is the short date of the day before Today.
    return sys::FormatShortDate(data::TDateTime{Today().days + offsetFromToday});
}

namespace {

fs::path SchemaFolder()
{
    const char* source = std::getenv("LENDAR_SOURCE_DIR");
    // Without the source folder the schema files cannot be found, so SetUp fails at once.
    if (source == nullptr)
        throw std::runtime_error("LENDAR_SOURCE_DIR is not set");
    return fs::path(source) / "install" / "tables";
}

// Runs `fill` on the table opened for writing, posts and gives back the new record's number (0 for
// a table without one).
std::int64_t AppendRecord(const std::string& file, const std::function<void(data::TTable&)>& fill)
{
    data::TTable table;
    table.TableName = file;
    table.Open();
    table.Append();
    fill(table);
    table.Post();
    const data::TField* number = table.FindField("Cislo");
    const std::int64_t result = number != nullptr ? number->AsInteger() : 0;
    table.Close();
    return result;
}

} // namespace

std::int64_t AppendRow(const std::string& file, const FieldTexts& values)
{
    return AppendRecord(file, [&](data::TTable& t) {
        for (const auto& [field, value] : values)
            t.FieldByName(field).SetAsString(value);
    });
}

std::vector<std::int64_t> AppendRows(const std::string& file, int count,
                                     const std::function<void(data::TBulkAppend& append, int i)>& fill)
{
    data::TTable table;
    table.TableName = file;
    table.Open();
    // All rows go in under one transaction that is committed once at the end; the numbers come
    // back in the order of i.
    data::TTransaction transaction;
    data::TBulkAppend append(table);
    std::vector<std::int64_t> numbers;
    for (int i = 0; i < count; ++i) {
        fill(append, i);
        numbers.push_back(append.Append());
    }
    transaction.Commit();
    return numbers;
}

void TypeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick, which maps each one to a key; other characters are
        // sent as text with Qt::Key_unknown.
        if (c.unicode() < 128)
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void TypeIntoGrid(QWidget& grid, const QString& text)
{
    grid.window()->activateWindow();
    QWidget* focus = QApplication::focusWidget();
    // The focus moves to the grid only when it is neither on the grid nor inside it, so a child
    // that already takes the typing keeps it.
    if (focus != &grid && !grid.isAncestorOf(focus))
        grid.setFocus();
    for (const QChar c : text) {
        // The focus is read again for each character, so once a key moves it to a child of the
        // grid, the rest of the text follows.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &grid;
        TypeKeys(target, QString(c));
    }
}

namespace {
std::vector<std::string> loggedWarnings;
QtMessageHandler previousHandler = nullptr;

void CatchWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings and critical messages are recorded, and every message still reaches the handler
    // that was installed before.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        loggedWarnings.push_back(message.toStdString());
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}
} // namespace

QtWarnings::QtWarnings()
{
    // The list is shared, so a new QtWarnings drops what an earlier one logged.
    loggedWarnings.clear();
    previousHandler = qInstallMessageHandler(CatchWarning);
}

QtWarnings::~QtWarnings()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

const std::vector<std::string>& QtWarnings::Logged() const
{
    return loggedWarnings;
}

void AppTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "lendar-app-XXXXXX").string();
    // mkdtemp creates a unique folder from the XXXXXX pattern; the test stops here if that fails.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    for (const auto& entry : fs::directory_iterator(SchemaFolder())) {
        if (entry.path().extension() != ".schema")
            continue;
        const data::TableSchema schema = data::ReadSchemaFile(entry.path());
        data::WriteTableFile(folder_ / schema.fileName, schema);
    }
    previous_ = fs::current_path();
    // The helpers and the program open tables by bare file name, so these names resolve inside
    // this folder.
    fs::current_path(folder_);

    // The earlier value is kept so that TearDown can restore it, or unset the variable if there
    // was none.
    if (const char* registry = std::getenv("LENDAR_REGISTRY")) {
        hadRegistry_ = true;
        registryBefore_ = registry;
    }
    setenv("LENDAR_REGISTRY", (folder_ / "registry.conf").c_str(), 1);

    clock_ = std::make_unique<sys::FixedClock>(Today());
    clockScope_ = std::make_unique<sys::ScopedClock>(*clock_);

    dialogs_ = std::make_unique<ui::ScriptedDialogs>();
    // Failures that the scripted dialogs report are added to the running test as non-fatal
    // failures.
    dialogs_->OnFailure = [](const std::string& what) { ADD_FAILURE() << what; };
    ui::Application.Reset();
    ui::Application.Title = "Orbelin Pernoka";
}

void AppTest::TearDown()
{
    // The windows are destroyed first, before the dialogs, the application state and the clock
    // they were created under are reset.
    DestroyWindows();
    dialogs_.reset();
    ui::Application.Reset();
    clockScope_.reset();
    if (hadRegistry_)
        setenv("LENDAR_REGISTRY", registryBefore_.c_str(), 1);
    else
        unsetenv("LENDAR_REGISTRY");
    // The error_code overloads keep cleanup from throwing when the folder or the previous path can
    // no longer be used.
    std::error_code error;
    fs::current_path(previous_, error);
    fs::remove_all(folder_, error);
}

std::int64_t AppTest::AddReader(const std::string& name, bool active, const std::string& schoolClass,
                                const std::string& note, const std::string& category)
{
    return AppendRecord("Čtenáři.db", [&](data::TTable& t) {
        t.FieldByName("Jmeno").SetAsString(name);
        t.FieldByName("Trida").SetAsString(schoolClass);
        t.FieldByName("Poznamka").SetAsString(note);
        t.FieldByName("Kategorie").SetAsString(category);
        t.FieldByName("Aktivni").SetAsString(active ? "True" : "False");
        // The active flag is written twice, once as a boolean text and once as the matching state
        // text.
        t.FieldByName("Stav").SetAsString(active ? "Aktivní" : "Neaktivní");
    });
}

std::int64_t AppTest::AddBook(const std::string& code, const std::string& title, bool lent, const std::string& discarded)
{
    return AppendRecord("Knihy.DB", [&](data::TTable& t) {
        t.FieldByName("Kod").SetAsString(code);
        t.FieldByName("Nazev").SetAsString(title);
        t.FieldByName("Autor").SetAsString("Autor " + code);
        t.FieldByName("Pujceno").SetAsString(lent ? "True" : "False");
        t.FieldByName("VyrazenoDatum").SetAsString(discarded);
        // Vlastnosti follows the book: "Půjčená" when it is lent, otherwise "Vyřazená" when a
        // discard date is given, otherwise empty.
        t.FieldByName("Vlastnosti").SetAsString(lent ? "Půjčená" : discarded.empty() ? "" : "Vyřazená");
    });
}

std::int64_t AppTest::AddLoan(std::int64_t reader, std::int64_t book, const std::string& lent,
                              const std::string& returned, int days)
{
    return AppendRecord("Výpůjčky.db", [&](data::TTable& t) {
        t.FieldByName("CisloCtenare").SetAsInteger(reader);
        t.FieldByName("CisloKnihy").SetAsInteger(book);
        t.FieldByName("Pujceno").SetAsString(lent);
        t.FieldByName("Vraceno").SetAsString(returned);
        t.FieldByName("Dnu").SetAsInteger(days);
        // VracenoB is "True" exactly when a return date is given.
        t.FieldByName("VracenoB").SetAsString(returned.empty() ? "False" : "True");
    });
}

void AppTest::AddName(const std::string& file, const std::string& name)
{
    AppendRow(file, {{"Nazev", name}});
}

void AppTest::CreateProgramWindows()
{
    CreateWindows();
}

void AppTest::StartProgram()
{
    CreateProgramWindows();
    ASSERT_NE(Form1, nullptr);
    // On failure the ASSERT macros return from this void function, so a missing or failed main
    // window is never shown.
    ASSERT_FALSE(Form1->OpenFailed);
    Form1->Show();
}

int AppTest::CountRecords(const std::string& file, const std::string& filter)
{
    data::TTable table;
    table.TableName = file;
    table.SetFilter(filter);
    table.SetFiltered(!filter.empty());
    table.Open();
    const int count = table.RecordCount();
    table.Close();
    return count;
}

namespace {

std::optional<BookRow> FindBook(const std::string& filter)
{
    data::TTable table;
    table.TableName = "Knihy.DB";
    table.SetFilter(filter);
    table.SetFiltered(true);
    table.Open();
    std::optional<BookRow> row;
    // Only the first matching record is read; no match gives an empty optional.
    if (!table.IsEmpty())
        row = BookRow{table.FieldByName("Cislo").AsInteger(), table.FieldByName("Pujceno").AsString(),
                      table.FieldByName("Vlastnosti").AsString(), table.FieldByName("Nazev").AsString()};
    table.Close();
    return row;
}

} // namespace

std::optional<BookRow> AppTest::Book(const std::string& code)
{
    return FindBook("Kod=" + data::QuoteValue(code));
}

std::optional<BookRow> AppTest::BookByNumber(std::int64_t number)
{
    // The number goes into the filter text as a quoted value.
    return FindBook("Cislo='" + std::to_string(number) + "'");
}

std::vector<LoanRow> AppTest::Loans()
{
    data::TTable table;
    table.TableName = "Výpůjčky.db";
    table.Open();
    std::vector<LoanRow> rows;
    // Gives all loans in table order; the last member records whether Dnu is null, alongside its
    // integer value.
    for (table.First(); !table.Eof(); table.Next())
        rows.push_back({table.FieldByName("Cislo").AsInteger(), table.FieldByName("CisloCtenare").AsInteger(),
                        table.FieldByName("CisloKnihy").AsInteger(), table.FieldByName("Dnu").AsInteger(),
                        table.FieldByName("Pujceno").AsString(), table.FieldByName("Vraceno").AsString(),
                        table.FieldByName("VracenoB").AsString(), table.FieldByName("Dnu").IsNull()});
    table.Close();
    return rows;
}

void AppTest::ClickTab(int page)
{
    Form1->TabbedNotebook1.ClickTab(page);
}

void AppTest::ChooseReader(const std::string& name)
{
    ui::TComboBox& box = Form1->ComboBox1;
    const int index = box.IndexOf(name);
    ASSERT_GE(index, 0) << name << " is not in the reader list";
    box.setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's pick
    // would emit it.
    emit box.activated(index);
}

void AppTest::TypeCode(const std::string& code)
{
    Form1->Edit1.SetFocus();
    Form1->Edit1.selectAll();
    // With all the text selected, typing replaces it and a Backspace clears it.
    if (code.empty())
        QTest::keyClick(&Form1->Edit1, Qt::Key_Backspace);
    else
        QTest::keyClicks(&Form1->Edit1, ui::Q(code));
}

void AppTest::PressLend()
{
    QTest::mouseClick(&Form1->BitBtn10, Qt::LeftButton);
}

void AppTest::DoubleClickLoan(int row)
{
    Form1->DBGrid3.DoubleClickCell(row, 0);
}

bool AppTest::ChangeDate(const std::string& text)
{
    // The script runs when Form12 is shown modally: it types the date and presses BitBtn1.
    // Clicking UpDown1 below is what opens the dialog.
    dialogs_->ExpectModal(*Form12, std::function<void(TForm12&)>([text](TForm12& dialog) {
                              dialog.Edit1.SetText(text);
                              dialog.BitBtn1.Click();
                          }),
                          ui::mrCancel);
    Form1->UpDown1.Click();
    // Gives true only when the dialog closed with mrOk.
    return Form12->ModalResult() == ui::mrOk;
}

std::string AppTest::FileBytes(const std::string& file) const
{
    // A missing file gives an empty string.
    std::ifstream in(folder_ / file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void AppTest::AsUser(const std::function<void()>& action)
{
    // Runs the action the same way the program runs its event handlers.
    ui::Application.RunHandler(action);
}

void AppTest::EmptyAllTables()
{
    // Both messages are scripted in order: the confirmation is answered IDYES, then the completion
    // notice is expected, and only then is the menu item clicked.
    dialogs_->Expect("Vyprázdněním databází budou ztracena všechna data z nynějších databází.\n"
                     "Chcete přesto vyprázdnit databáze?",
                     "Vyprázdnění databází", ui::IDYES);
    dialogs_->Expect("Vyprázdnění databází bylo úspěšně dokončeno.", "Vyprázdnění databází");
    Form1->Vyprzdnitvechnydatabze1.Click();
}

} // namespace apptest
