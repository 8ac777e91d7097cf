/*
 * Implements the reader dialog test session: SetUp adds three school classes and two reader
 * categories after the base setup, and the readers are read back from the table on disk on each
 * call. The typing helpers send real key events, so the dialogs' own key handling runs. Choose
 * reaches a list entry with Home and Down instead of setting the index.
 */
#include "ReaderDialogSupport.h"

#include "platform/data/Quote.h"
#include "platform/data/Table.h"
#include "platform/ui/Text.h"

#include <chrono>

namespace readertest {

// Uses the steady clock, so a change of the system clock during the action does not skew the
// result.
double Seconds(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReaderDialogTest::SetUp() {
    AppTest::SetUp();
    for (const char* schoolClass : {"6.B", "5.A", "7.C"})
        AddName("Číselníky02.db", schoolClass);
    for (const char* category : {"Žák", "Učitel"})
        AddName("Číselníky.db", category);
}

// Returns the Nazev field of each row, in the order the table gives them.
std::vector<std::string> ReaderDialogTest::CodeList(const std::string& file) {
    data::TTable table;
    table.TableName = file;
    table.Open();
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next())
        names.push_back(table.FieldByName("Nazev").AsString());
    table.Close();
    return names;
}

std::vector<ReaderRow> ReaderDialogTest::Readers() {
    data::TTable table;
    table.TableName = "Čtenáři.db";
    table.Open();
    std::vector<ReaderRow> rows;
    for (table.First(); !table.Eof(); table.Next())
        rows.push_back({table.FieldByName("Cislo").AsInteger(), table.FieldByName("Jmeno").AsString(),
                        table.FieldByName("Trida").AsString(), table.FieldByName("Kategorie").AsString(),
                        table.FieldByName("Poznamka").AsString(), table.FieldByName("Aktivni").AsString(),
                        table.FieldByName("Stav").AsString()});
    table.Close();
    return rows;
}

// Reads all readers anew on each call and returns nullopt when no reader has the number.
std::optional<ReaderRow> ReaderDialogTest::Reader(std::int64_t number) {
    for (const ReaderRow& row : Readers())
        if (row.Cislo == number) return row;
    return std::nullopt;
}

void ReaderDialogTest::Keys(QWidget& widget, const std::string& text) {
    for (const QChar ch : ui::Q(text)) {
        // ASCII goes as a plain key click; any other character is sent as a key event with no key
        // code that carries the character as its text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(&widget, static_cast<char>(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void ReaderDialogTest::Type(ui::TEdit& field, const std::string& text) {
    field.SetFocus();
    Keys(field, text);
}

void ReaderDialogTest::Retype(ui::TEdit& field, const std::string& text) {
    field.SetFocus();
    // Selecting all first lets one Backspace clear the field; with empty text the field is left
    // empty.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    if (!text.empty()) Keys(field, text);
}

void ReaderDialogTest::Choose(ui::TComboBox& list, const std::string& item) {
    list.SetFocus();
    // Index of the first matching entry, or -1 when the list is empty or lacks it, which stops the
    // helper at the assertion.
    const int target = list.Items().empty() ? -1 : [&] {
        const auto items = list.Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) return static_cast<int>(i);
        return -1;
    }();
    ASSERT_GE(target, 0) << item << " is not in " << list.Name;
    QTest::keyClick(&list, Qt::Key_Home);
    // Home goes to the first entry, then at most target Down presses follow, stopping once it is
    // reached: for target 2, Home gives 0 and two Downs give 2.
    for (int i = 0; i < target && list.ItemIndex() != target; ++i)
        QTest::keyClick(&list, Qt::Key_Down);
    if (list.ItemIndex() < 0) QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_EQ(list.Text(), item);
}

} // namespace readertest
