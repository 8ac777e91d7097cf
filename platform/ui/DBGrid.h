#pragma once
// A grid over a dataset. It reads rows lazily (RecordCount and ReadRecordAt, with a small cache),
// so it stays fast with very many records; it is refreshed by the dataset's notifications. The
// current row is the dataset's cursor: clicking a row moves the cursor (SetRecNo) and moving the
// cursor selects the row. A dataset that cannot read rows at random shows its current record only.
//
// Columns: by default every visible field of the dataset, titled by its DisplayLabel (or name).
// With columns given, those in that order; hidden columns exist but are not shown; a column
// without a title shows the field name.
//
// A grid on a hidden page or panel does not follow its dataset; it catches up when it is shown or
// asked what it shows, so a dataset changed many times while its grid is out of sight is read once
// (and a large one not at all until it is looked at). A grid whose rows cannot be read when its
// dataset changes (another program holds the table) keeps showing the rows it showed when they
// were read under the filter the dataset has now (otherwise it shows none), reads no others
// meanwhile, and catches up likewise, or when it gets the focus or a mouse press.
//
// Read-only by default. An editable grid edits a cell in place through the dataset (Edit,
// SetAsString, Post); a value the field refuses is reported by the application's error display and
// the edit is cancelled. A record refused because another program holds its table is reported
// once and kept, in edit or insert state with what was typed, to be posted again (by the
// navigator, by confirming the cell again or by moving off the row) once the table is free; the
// move that met the refusal does not happen. While a cell editor is open on a stored row the dataset is in edit state,
// so a navigator offers post and cancel; Escape in the editor cancels. A new row whose shown cells
// are all blank is cancelled, never posted.

#include "platform/ui/Control.h"
#include "platform/ui/DataSource.h"

#include <QTableView>

#include <memory>
#include <string>
#include <vector>

namespace ui {

namespace detail {
class DBGridModel;
}

struct TColumn {
    TColumn() = default;
    TColumn(std::string fieldName, std::string title = {}, int width = 64, bool visible = true,
            TAlignment alignment = TAlignment::taLeftJustify)
        : FieldName(std::move(fieldName)), Title(std::move(title)), Width(width), Visible(visible), Alignment(alignment)
    {
    }
    std::string FieldName;
    std::string Title; // "" shows the field name (or the field's DisplayLabel)
    int Width = 64;    // pixels
    bool Visible = true;
    TAlignment Alignment = TAlignment::taLeftJustify;
};

class TDBGrid : public QTableView, public TControl {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr, TDataSource* source = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return link_.Source(); }
    void SetDataSource(TDataSource* source);

    void SetColumns(const std::vector<TColumn>& columns);
    const std::vector<TColumn>& Columns() const { return columns_; }
    TColumn& AddColumn(const std::string& fieldName, const std::string& title = {}, int width = 64,
                       bool visible = true);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);

    // What the grid shows (for tests and for code that reads the grid): the shown rows, the
    // titles of the shown columns, a cell's text, and the selected row (-1 when none).
    int RowCount() const;
    std::vector<std::string> VisibleTitles() const;
    std::string CellText(int row, int shownColumn) const;
    int CurrentRow() const;
    // The field of the selected cell's column.
    data::TField* SelectedField() const;

    // What is typed in an open cell editor goes into the record (posted as a cell confirmed with
    // Enter is), and a new row whose shown cells are all blank is cancelled. A navigator over the
    // same data source does this before each of its commands. False when what was typed could not
    // be stored (the reason has been shown): the command that asked should not go on.
    bool CommitEdit();
    // Closes an open cell editor without keeping what it holds.
    void DiscardEdit();
    // The dataset is inserting a row whose shown cells are all empty or blanks.
    bool NewRowBlank() const;

    // Clicks a row and column as the user would (moves the cursor; a title row click is row -1).
    void ClickCell(int row, int shownColumn);
    void DoubleClickCell(int row, int shownColumn);

    std::function<void(TObject* Sender, TColumn& Column)> OnTitleClick;
    TNotifyEvent OnCellClick;

protected:
    void ApplyColors() override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void commitData(QWidget* editor) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class detail::DBGridModel;
    void DataChanged(data::TDataEvent event, const data::TField* field);
    void Reload();
    void CatchUp() const; // reloads when changes were passed over while hidden
    void ApplyColumnLayout();
    void SyncSelection();
    void RowActivated(const QModelIndex& current, const QModelIndex& previous);
    void TitleClicked(int section);
    QWidget* OpenEditor() const;
    void CommitFailed() { ++commitFailures_; } // a cell's value was not stored; shown already

    TSourceLink link_{[this](data::TDataEvent event, const data::TField* field) { DataChanged(event, field); }};
    std::vector<TColumn> columns_;
    bool readOnly_ = true;
    std::unique_ptr<detail::DBGridModel> model_;
    int syncing_ = 0;
    bool stale_ = false; // changes passed over while hidden, or rows that could not be read
    int keepEditor_ = 0;           // the open cell editor must outlive what the dataset does now
    bool reloadWhenFree_ = false;  // and the rows changed meanwhile
    bool committing_ = false;      // a cell editor's value is being stored
    int commitFailures_ = 0;       // cell values committed but not stored, so far
    bool moveRefused_ = false;     // the row being left (by the action under way) kept a value
                                   // that could not be stored
};

} // namespace ui
