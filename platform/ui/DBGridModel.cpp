/*
 * Feeds a dataset's rows and columns to the grid's view. Reload reads the record count and probes
 * record 0 to learn whether rows can be read at random, then rebuilds the shown columns.
 * Afterwards data and CellText fetch rows on demand through Row, which keeps a bounded cache. The
 * record under the cursor while it is edited, and a dataset without random access, are read from
 * the fields instead. setData writes a cell through the dataset inside Application.RunHandler and
 * tells the grid, through CommitFailed, when the value was not stored.
 */
#include "platform/ui/DBGridModel.h"

#include "platform/data/TableInUse.h"
#include "platform/data/ValueText.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Text.h"

#include <cctype>
#include <stdexcept>

namespace ui::detail {

namespace {
// Once the cache holds this many rows, Row empties it entirely before adding the next one, which
// bounds memory at the cost of reading rows again.
constexpr std::size_t kCacheRows = 512;

// Compares two names byte by byte, ignoring case; names of different length never match. For
// example, "Name" and "NAME" match.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
// The filter the records pass, as a text ("" when none applies).
std::string ActiveFilter(const data::TDataSet& ds)
{
    return ds.Filtered() ? ds.Filter() : std::string();
}
} // namespace

// Null shows as empty text and strings show as they are. A date shows as a date only for ftDate
// fields, otherwise as date and time. Any other value is converted to ftMemo text, and a failed
// conversion gives empty text.
std::string DisplayText(const data::Value& value, data::TFieldType type)
{
    if (data::IsNull(value))
        return {};
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* d = std::get_if<data::TDateTime>(&value))
        return type == data::TFieldType::ftDate ? data::FormatDate(*d) : data::FormatDateTime(*d);
    try {
        const data::Value text = data::ConvertValue(value, data::TFieldType::ftMemo, 0);
        if (const auto* s = std::get_if<std::string>(&text))
            return *s;
    } catch (const std::exception&) {
    }
    return {};
}

DBGridModel::DBGridModel(TDBGrid& grid) : grid_(grid) {}

// A missing or disabled source and an inactive dataset all give null, so every caller treats them
// the same as having no data.
data::TDataSet* DBGridModel::DataSet() const
{
    TDataSource* source = grid_.DataSource();
    if (source == nullptr || !source->Enabled())
        return nullptr;
    data::TDataSet* ds = source->DataSet();
    return ds != nullptr && ds->Active() ? ds : nullptr;
}

bool DBGridModel::Editing() const
{
    data::TDataSet* ds = DataSet();
    return ds != nullptr && (ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert);
}

// Fills three parallel vectors with one entry per shown column. With given columns, hidden ones
// are skipped and gridColumn_ keeps the position in the grid's list. A name matching no field
// gives fieldIndex_ -1, so that column's cells stay empty. Without given columns, every visible
// field gets a column; for example, a DisplayWidth of 10 gives 70 pixels, and otherwise the width
// stays 64.
void DBGridModel::BuildColumns(data::TDataSet* ds)
{
    columns_.clear();
    gridColumn_.clear();
    fieldIndex_.clear();
    // A static empty list lets the code below run over no fields when there is no dataset.
    static const std::vector<std::unique_ptr<data::TField>> noFields;
    const auto& fields = ds != nullptr ? ds->Fields() : noFields;
    auto fieldAt = [&fields](const std::string& name) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (SameName(fields[i]->FieldName(), name))
                return static_cast<int>(i);
        return -1;
    };
    const auto& given = grid_.Columns();
    if (!given.empty()) {
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (!given[i].Visible)
                continue;
            TColumn c = given[i];
            const int f = fieldAt(c.FieldName);
            if (c.Title.empty())
                c.Title = f >= 0 && !fields[static_cast<std::size_t>(f)]->DisplayLabel.empty()
                              ? fields[static_cast<std::size_t>(f)]->DisplayLabel
                              : c.FieldName;
            columns_.push_back(c);
            gridColumn_.push_back(static_cast<int>(i));
            fieldIndex_.push_back(f);
        }
    } else {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const data::TField& field = *fields[i];
            if (!field.Visible)
                continue;
            TColumn c;
            c.FieldName = field.FieldName();
            c.Title = field.DisplayLabel.empty() ? field.FieldName() : field.DisplayLabel;
            if (field.DisplayWidth > 0)
                c.Width = field.DisplayWidth * 7;
            columns_.push_back(c);
            gridColumn_.push_back(-1);
            fieldIndex_.push_back(static_cast<int>(i));
        }
    }
}

// The count and the probe are read before any model reset, so a failure can leave the rows shown
// untouched.
bool DBGridModel::Reload()
{
    data::TDataSet* ds = DataSet();
    // The records first: when they cannot be read, what is shown stays.
    int rows = 0;
    bool randomAccess = true;
    std::vector<data::Value> probe;
    if (ds != nullptr) {
        try {
            rows = std::max(0, ds->RecordCount());
            // If record 0 cannot be read at random, the grid shows a single row, the current
            // record, taken from its fields.
            if (rows > 0 && !ds->ReadRecordAt(0, probe))
                randomAccess = false;
        } catch (const std::exception&) {
            // While unread_ is set, Row reads nothing new, so repaints do not wait on a held
            // table.
            unread_ = true;
            // Rows read under another filter are not these records: none is shown then.
            if (columns_.empty() || ActiveFilter(*ds) != readFilter_) {
                beginResetModel();
                cache_.clear();
                storedRows_ = 0;
                if (columns_.empty()) // the titles at least
                    BuildColumns(ds);
                endResetModel();
            }
            return false;
        }
    }
    unread_ = false;
    readFilter_ = ds != nullptr ? ActiveFilter(*ds) : std::string();
    beginResetModel();
    cache_.clear();
    storedRows_ = rows;
    randomAccess_ = randomAccess;
    // The probed record 0 goes into the cache so that it is not read twice.
    if (rows > 0 && randomAccess)
        cache_.emplace(0, std::move(probe));
    BuildColumns(ds);
    endResetModel();
    return true;
}

void DBGridModel::CurrentRowChanged()
{
    const int row = CursorRow();
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

// In insert state, the new row sits after the stored rows: with 10 stored rows it is row 10, or
// row 0 without random access. Otherwise the 1-based RecNo maps to a 0-based row, and values
// outside 1..storedRows_ give -1.
int DBGridModel::CursorRow() const
{
    data::TDataSet* ds = DataSet();
    if (ds == nullptr)
        return -1;
    if (ds->State() == data::TDataSetState::dsInsert)
        return randomAccess_ ? storedRows_ : 0;
    if (ds->IsEmpty())
        return -1;
    if (!randomAccess_)
        return 0;
    const int recNo = ds->RecNo();
    return recNo >= 1 && recNo <= storedRows_ ? recNo - 1 : -1;
}

// Inserting adds one row after the stored rows. Without random access there is at most one row,
// the current record.
int DBGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || DataSet() == nullptr)
        return 0;
    const bool inserting = DataSet()->State() == data::TDataSetState::dsInsert;
    if (!randomAccess_)
        return storedRows_ > 0 || inserting ? 1 : 0;
    return storedRows_ + (inserting ? 1 : 0);
}

int DBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Gives null for a column out of range, for a column whose field was not found, or when the
// dataset now has fewer fields than when the columns were built.
data::TField* DBGridModel::ColumnField(int column) const
{
    data::TDataSet* ds = DataSet();
    if (ds == nullptr || column < 0 || column >= static_cast<int>(fieldIndex_.size()))
        return nullptr;
    const int f = fieldIndex_[static_cast<std::size_t>(column)];
    if (f < 0 || f >= static_cast<int>(ds->Fields().size()))
        return nullptr;
    return ds->Fields()[static_cast<std::size_t>(f)].get();
}

// For a given column this returns the grid's own entry, so an OnTitleClick handler changes the
// grid's list. A made-up column returns the model's copy. at throws for a position out of range.
TColumn& DBGridModel::ShownColumn(int column)
{
    const int g = gridColumn_.at(static_cast<std::size_t>(column));
    if (g >= 0)
        return grid_.columns_.at(static_cast<std::size_t>(g));
    return columns_.at(static_cast<std::size_t>(column));
}

// The returned pointer stays valid until the cache is next cleared, by a full cache in a later Row
// call or by Reload. A failed or refused read gives null and caches nothing.
const std::vector<data::Value>* DBGridModel::Row(int row) const
{
    auto it = cache_.find(row);
    if (it != cache_.end())
        return &it->second;
    data::TDataSet* ds = DataSet();
    if (ds == nullptr || unread_)
        return nullptr;
    std::vector<data::Value> values;
    try {
        if (!ds->ReadRecordAt(row, values))
            return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    if (cache_.size() >= kCacheRows)
        cache_.clear();
    return &cache_.emplace(row, std::move(values)).first->second;
}

std::string DBGridModel::CellText(int row, int column) const
{
    data::TField* field = ColumnField(column);
    if (field == nullptr || row < 0 || row >= rowCount())
        return {};
    // The record under the cursor while it is edited, and a dataset without random access, are
    // shown from the fields themselves.
    const bool fromFields = (!randomAccess_ && !unread_) || (Editing() && row == CursorRow());
    try {
        if (fromFields)
            return field->AsString();
        const std::vector<data::Value>* values = Row(row);
        // This index is not negative, because ColumnField returned a field for this column.
        const auto f = static_cast<std::size_t>(fieldIndex_[static_cast<std::size_t>(column)]);
        if (values == nullptr || f >= values->size())
            return {};
        return DisplayText((*values)[f], field->DataType());
    } catch (const std::exception&) {
        return {};
    }
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Q(CellText(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) {
        // Alignment is taken from the shown column, so a title left empty does not affect it.
        switch (columns_[static_cast<std::size_t>(index.column())].Alignment) {
        case TAlignment::taCenter: return QVariant::fromValue(Qt::AlignCenter);
        case TAlignment::taRightJustify: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case TAlignment::taLeftJustify: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(columns_.size()))
        return Q(columns_[static_cast<std::size_t>(section)].Title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A cell is editable only in a grid that is not read-only, and only for a data field that is not
// read-only and not autoincrement, in a dataset that can be modified.
Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    data::TField* field = ColumnField(index.column());
    if (!grid_.ReadOnly() && field != nullptr && !field->ReadOnly && field->FieldKind() == data::TFieldKind::fkData &&
        field->DataType() != data::TFieldType::ftAutoInc && DataSet() != nullptr && DataSet()->CanModify())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    data::TDataSet* ds = DataSet();
    data::TField* field = ColumnField(index.column());
    if (ds == nullptr || field == nullptr)
        return false;
    const std::string text = S(value.toString());
    // RunHandler's result decides whether the commit counts as failed. The order inside is: move
    // the cursor, return early on unchanged text, put the record in edit state, set the value,
    // then post or cancel.
    bool ok = Application.RunHandler([&] {
        // The edited row becomes the current record first, except while inserting, where the row
        // being typed is the new one.
        if (index.row() != CursorRow() && ds->State() != data::TDataSetState::dsInsert)
            ds->SetRecNo(index.row() + 1);
        // Text equal to the field's current text is not posted as a change. A record that is still
        // modified and in edit state continues on below and is posted again.
        if (field->AsString() == text && ds->State() != data::TDataSetState::dsInsert) {
            // Nothing changed: a record put into edit state by the cell editor alone goes back.
            // A changed record that is still to be stored (its table was held) is posted again.
            if (ds->State() == data::TDataSetState::dsEdit && !ds->Modified())
                ds->Cancel();
            if (ds->State() != data::TDataSetState::dsEdit)
                return;
        }
        if (ds->State() == data::TDataSetState::dsBrowse)
            ds->Edit();
        try {
            field->SetAsString(text);
            // NewRowBlank sees the value just set, so a new row whose only typed text was blanks
            // is cancelled here.
            if (grid_.NewRowBlank())
                ds->Cancel(); // a new row left blank is not stored
            else
                ds->Post();
        } catch (const data::ETableInUse&) {
            // Another program holds the table: the row keeps what was typed, in edit or insert
            // state, so that it is posted again once the table is free.
            throw;
        } catch (...) {
            // The value was refused: nothing of the edit stays.
            if (ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert)
                ds->Cancel();
            throw;
        }
    });
    // The grid compares its failure count before and after a commit, so a refused value stops the
    // pending move or command.
    if (!ok)
        grid_.CommitFailed();
    return ok;
}

} // namespace ui::detail
