/*
 * Wraps the SQLite C interface for the data layer: it turns engine failures into the program's
 * exceptions, runs plain statements, quotes identifiers, and owns prepared statements that bind
 * and read the program's Value variant. Every error goes through Raise: busy or locked codes
 * become ETableInUse, file and machine failures get a Czech reason, and the rest keep the engine's
 * message. Each statement that runs to its end (Exec, or Step reaching done) reports to
 * Session::StatementDone, so a commit is flushed before it is reported. Values cross in one stored
 * form (null, 64-bit integer, real or text), and ReadValue reads that form back for each field
 * type and says whether it was the exact one.
 */
#include "platform/data/Sqlite.h"

#include "platform/data/Field.h"
#include "platform/data/Session.h"
#include "platform/data/TableInUse.h"
#include "platform/data/ValueText.h"

#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace data::sqlite {

namespace {

// The engine's failures that are about files and the machine, in Czech; the rest (a mistake in a
// statement's text) keep the engine's own words.
const char* CzechReason(int code)
{
    // The low byte of an extended code is its primary code, so SQLITE_IOERR_WRITE (778, that is 10
    // plus 3 shifted by 8) gives 10 and maps as SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "na disku není dost místa";
    case SQLITE_IOERR:
        return "soubor tabulky nelze číst nebo do něj zapisovat (chyba disku)";
    case SQLITE_READONLY:
        return "soubor tabulky je jen pro čtení";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "soubor tabulky je poškozený";
    case SQLITE_CANTOPEN:
        return "soubor tabulky nelze otevřít";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "k souboru tabulky není přístup";
    case SQLITE_NOMEM:
        return "nedostatek paměti";
    case SQLITE_PROTOCOL:
        return "zámek souboru tabulky se nepodařilo získat";
    default:
        // No Czech reason tells Raise to use the caller's detail or the engine's own words.
        return nullptr;
    }
}

} // namespace

[[noreturn]] void Raise(sqlite3* db, int code, const std::string& context, const char* detail)
{
    // Busy and locked codes are not database errors here; they raise ETableInUse built from what
    // ConnectionFilesLockedElsewhere finds for the connection.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw ETableInUse(ConnectionFilesLockedElsewhere(db));
    std::string message = context;
    const char* reason = CzechReason(code);
    // Reasons are tried in order: the Czech one, then the caller's detail, then the connection's
    // last message. With no connection and no detail, the message is the context alone.
    if (reason == nullptr)
        reason = detail != nullptr ? detail : (db != nullptr ? sqlite3_errmsg(db) : nullptr);
    if (reason != nullptr) {
        message += ": ";
        message += reason;
    }
    throw EDatabaseError(message);
}

void Fail(sqlite3* db, const std::string& context)
{
    // Without a connection there is no code to read, so SQLITE_ERROR is used. It has no Czech
    // reason, so the message becomes the bare context.
    Raise(db, db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_ERROR, context, nullptr);
}

void Exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error); rc != SQLITE_OK) {
        // The text is copied before sqlite3_free releases the engine's buffer, because Raise
        // builds its message only afterwards.
        const std::string detail = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        Raise(db, rc, "Chyba databáze", detail.c_str());
    }
    // Reached only on success, so the session can flush the folder of a commit this statement
    // made.
    Session::StatementDone(db);
}

std::string QuoteIdent(std::string_view name)
{
    // The name is wrapped in double quotes and each inner quote is doubled, so a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    // The persistent flag suits statements kept for reuse, as TableFile::Cached keeps them. When
    // preparing fails, Fail throws out of the constructor, so no half-made Statement is left to
    // finalize.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, nullptr) != SQLITE_OK)
        Fail(db, "Chyba databáze");
}

Statement::~Statement()
{
    if (stmt_ != nullptr)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr))
{
}

// The statement held so far is finalized before the other one's is taken. The source is left
// empty, so its destructor finalizes nothing.
Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (stmt_ != nullptr)
            sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

namespace {

// Hands a value in its stored form to `store`: no value, an integer, a real number or a text.
template <class Store>
void InStoredForm(const Value& value, Store&& store)
{
    // Bool is stored as 0 or 1, TDateTime as its ISO text and TCurrency as its integer units. A
    // date's text is a temporary that lasts only through the store call, so every store must copy
    // it.
    if (IsNull(value))
        store(std::monostate{});
    else if (const auto* s = std::get_if<std::string>(&value))
        store(std::string_view(*s));
    else if (const auto* i = std::get_if<std::int64_t>(&value))
        store(*i);
    else if (const auto* b = std::get_if<bool>(&value))
        store(std::int64_t{*b ? 1 : 0});
    else if (const auto* d = std::get_if<double>(&value))
        store(*d);
    else if (const auto* t = std::get_if<TDateTime>(&value))
        store(std::string_view(FormatIsoDateTime(*t)));
    else if (const auto* c = std::get_if<TCurrency>(&value))
        store(std::int64_t{c->units});
}

} // namespace

void ResultValue(sqlite3_context* context, const Value& value)
{
    InStoredForm(value, [context](const auto& stored) {
        using T = std::decay_t<decltype(stored)>;
        // SQLITE_TRANSIENT makes the engine copy the text, which a date's temporary text requires.
        if constexpr (std::is_same_v<T, std::monostate>)
            sqlite3_result_null(context);
        else if constexpr (std::is_same_v<T, std::int64_t>)
            sqlite3_result_int64(context, stored);
        else if constexpr (std::is_same_v<T, double>)
            sqlite3_result_double(context, stored);
        else
            sqlite3_result_text(context, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
    });
}

void Statement::Bind(int index, const Value& value)
{
    // Text always goes through BindText, which copies, and never through BindTextView.
    InStoredForm(value, [this, index](const auto& stored) {
        using T = std::decay_t<decltype(stored)>;
        if constexpr (std::is_same_v<T, std::monostate>)
            BindNull(index);
        else if constexpr (std::is_same_v<T, std::int64_t>)
            BindInt64(index, stored);
        else if constexpr (std::is_same_v<T, double>)
            sqlite3_bind_double(stmt_, index, stored);
        else
            BindText(index, stored);
    });
}

void Statement::BindInt64(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::BindText(int index, std::string_view text)
{
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLITE_STATIC keeps only the pointer, so the caller's text must outlive the statement's next
// step, reset or rebinding.
void Statement::BindTextView(int index, std::string_view text)
{
    // A null pointer would bind no value: an empty text stays a text.
    sqlite3_bind_text(stmt_, index, text.data() != nullptr ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

void Statement::BindNull(int index) { sqlite3_bind_null(stmt_, index); }

bool Statement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // Only a finished statement has completed its write or commit. That is why StatementDone runs
    // here and not on a row.
    if (rc == SQLITE_DONE) {
        Session::StatementDone(db_);
        return false;
    }
    // The message is copied before the reset, which can set the connection's error again. The
    // reset lets the statement run again after the throw.
    const std::string detail = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    Raise(db_, rc, "Chyba databáze", detail.c_str());
}

void Statement::Reset()
{
    sqlite3_reset(stmt_);
    // Clearing the bindings makes a parameter that is left unbound on the next use read as NULL,
    // not as the previous value.
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::ColumnText(int column) const
{
    // A NULL column reads as empty text. The byte count is taken after sqlite3_column_text, so it
    // is the length of the text form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr)
        return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

// The view points into the engine's memory and holds only until the statement steps or resets, or
// the column is read in another form.
std::string_view Statement::ColumnView(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string_view Statement::ColumnAsText(int column, TFieldType type, Value& value, std::string& converted) const
{
    // Text columns and nulls come back as a view with no conversion. Other types are formatted
    // into `converted`, which the returned view points at, so it must outlive the view.
    if (type == TFieldType::ftString || ColumnIsNull(column))
        return ColumnView(column);
    ReadValue(column, type, value);
    ValueText(value, type, converted);
    return converted;
}

Value Statement::ColumnValue(int column, TFieldType type) const
{
    Value value;
    ReadValue(column, type, value);
    return value;
}

bool Statement::ReadValue(int column, TFieldType type, Value& out) const
{
    // One look-up of the column's value; the value functions are cheaper than the column ones
    // and safe on it while a single thread uses the connection, as the session does.
    sqlite3_value* const value = sqlite3_column_value(stmt_, column);
    // The result is true only when the stored form is exactly what the program writes for the
    // type; false marks a value that was converted or dropped. For example, 2.6 in an integer
    // field reads as 3 and returns false.
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL) {
        out = std::monostate{};
        return true;
    }
    const auto integer = [value] { return static_cast<std::int64_t>(sqlite3_value_int64(value)); };
    const auto real = [value] { return sqlite3_value_double(value); };
    const auto text = [value] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return p == nullptr ? std::string_view()
                            : std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value)));
    };
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        const std::string_view t = text();
        if (auto* s = std::get_if<std::string>(&out))
            s->assign(t);
        else
            out.emplace<std::string>(t);
        // Any stored kind is read as its text, but only true text is exact.
        return kind == SQLITE_TEXT;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        if (kind == SQLITE_INTEGER) {
            out = integer();
            return true;
        }
        if (kind == SQLITE_FLOAT) {
            // llround rounds halves away from zero: 2.5 gives 3, and -2.5 gives -3.
            out = static_cast<std::int64_t>(std::llround(real()));
            return false;
        }
        // Written as text by another program.
        if (auto n = ParseInteger(text()))
            out = *n;
        else
            out = std::monostate{};
        return false;
    case TFieldType::ftBoolean:
        if (kind == SQLITE_INTEGER) {
            const std::int64_t n = integer();
            out = n != 0;
            // Any nonzero integer reads as true, but only 0 and 1 are the written form. A stored 5
            // reads as true and returns false.
            return n == 0 || n == 1;
        }
        if (kind == SQLITE_TEXT) {
            const std::string_view t = text();
            if (auto b = ParseBoolean(t))
                out = *b;
            else if (auto n = ParseInteger(t))
                out = *n != 0;
            else
                out = std::monostate{};
            return false;
        }
        // Any other kind, such as a real, is read through its integer value: 0.4 gives 0, so
        // false.
        out = integer() != 0;
        return false;
    case TFieldType::ftFloat:
        out = real();
        // Integers and texts are taken as the engine converts them to real, and they count as not
        // exact.
        return kind == SQLITE_FLOAT;
    case TFieldType::ftCurrency:
        if (kind == SQLITE_INTEGER) {
            out = TCurrency{integer()};
            return true;
        }
        // A real is rounded to the nearest whole unit. Text is accepted only when it parses as an
        // integer.
        if (kind == SQLITE_FLOAT)
            out = TCurrency{std::llround(real())};
        else if (auto c = ParseInteger(text()))
            out = TCurrency{*c};
        else
            out = std::monostate{};
        return false;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        if (kind == SQLITE_TEXT) {
            const std::string_view t = text();
            if (auto d = ParseIsoDateTime(t)) {
                // The form FormatIsoDateTime writes: the date alone, or with a time that is not
                // midnight (a date field never holds a time).
                bool exact = t.size() == 10;
                // A date field drops any stored time by truncating the day count.
                if (type == TFieldType::ftDate)
                    d->days = std::trunc(d->days);
                else if (t.size() == 19)
                    exact = t[10] == ' ' && t.substr(11) != "00:00:00";
                out = *d;
                return exact;
            }
        }
        // Text that does not parse, and any kind that is not text, gives no value.
        out = std::monostate{};
        return false;
    case TFieldType::ftUnknown:
        break;
    }
    // ftUnknown, and any type value the switch does not name, ends here with no value.
    out = std::monostate{};
    return false;
}

} // namespace data::sqlite
