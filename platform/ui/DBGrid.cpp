#include "platform/ui/DBGrid.h"

#include "platform/ui/Application.h"
#include "platform/ui/ColorUtil.h"
#include "platform/ui/DBGridModel.h"
#include "platform/ui/Text.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

namespace ui {

TDBGrid::TDBGrid(QWidget* parent, TDataSource* source)
    : QTableView(detail::Parent(parent)), TControl(static_cast<QWidget&>(*this)),
      model_(std::make_unique<detail::DBGridModel>(*this))
{
    setModel(model_.get());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { TitleClicked(section); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { RowActivated(current, previous); });
    connect(this, &QTableView::clicked, this, [this] {
        if (OnCellClick)
            Application.RunHandler([this] { OnCellClick(this); });
    });
    SetDataSource(source);
}

TDBGrid::~TDBGrid()
{
    link_.Unlink();
    setModel(nullptr);
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    link_.SetSource(source);
}

void TDBGrid::SetColumns(const std::vector<TColumn>& columns)
{
    columns_ = columns;
    DataChanged(data::TDataEvent::deLayoutChange, nullptr);
}

TColumn& TDBGrid::AddColumn(const std::string& fieldName, const std::string& title, int width, bool visible)
{
    columns_.emplace_back(fieldName, title, width, visible);
    DataChanged(data::TDataEvent::deLayoutChange, nullptr);
    return columns_.back();
}

void TDBGrid::SetReadOnly(bool on)
{
    readOnly_ = on;
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::DataChanged(data::TDataEvent event, const data::TField*)
{
    // On a page or panel that is hidden (not merely in a window not shown yet), the grid waits.
    if (!isVisibleTo(window())) {
        stale_ = true;
        return;
    }
    if (keepEditor_ > 0) {
        reloadWhenFree_ = true;
        return;
    }
    if (stale_) {
        Reload();
        return;
    }
    switch (event) {
    case data::TDataEvent::deFieldChange:
        model_->CurrentRowChanged();
        return;
    case data::TDataEvent::deDataSetScroll:
        SyncSelection();
        return;
    default:
        Reload();
        return;
    }
}

void TDBGrid::Reload()
{
    ++syncing_;
    // Rows that cannot be read just now (another program holds the table) are not shown as an
    // empty list: the rows shown stay, and are read again at the next occasion.
    stale_ = !model_->Reload();
    --syncing_;
    ApplyColumnLayout();
    SyncSelection();
}

void TDBGrid::CatchUp() const
{
    if (stale_)
        const_cast<TDBGrid*>(this)->Reload();
}

void TDBGrid::showEvent(QShowEvent* event)
{
    CatchUp();
    QTableView::showEvent(event);
}

void TDBGrid::ApplyColumnLayout()
{
    for (int i = 0; i < model_->ShownCount(); ++i)
        horizontalHeader()->resizeSection(i, model_->ShownColumn(i).Width);
}

void TDBGrid::SyncSelection()
{
    ++syncing_;
    const int row = model_->CursorRow();
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex index = model_->index(row, std::clamp(column, 0, std::max(0, model_->columnCount() - 1)));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    --syncing_;
}

void TDBGrid::RowActivated(const QModelIndex& current, const QModelIndex&)
{
    if (syncing_ > 0 || !current.isValid() || DataSource() == nullptr || DataSource()->DataSet() == nullptr)
        return;
    data::TDataSet* ds = DataSource()->DataSet();
    if (std::exchange(moveRefused_, false)) {
        // The record left behind could not be stored (shown already): the cursor stays with it
        // rather than trying again at once.
        SyncSelection();
        return;
    }
    if (!ds->Active() || !model_->RandomAccess() || current.row() == model_->CursorRow())
        return;
    if (ds->State() == data::TDataSetState::dsInsert && current.row() >= model_->rowCount() - 1)
        return;
    Application.RunHandler([&] { ds->SetRecNo(current.row() + 1); });
    // The cursor may not have gone where the user clicked (a refused post): show where it is.
    SyncSelection();
}

void TDBGrid::TitleClicked(int section)
{
    if (section < 0 || section >= model_->ShownCount() || !OnTitleClick)
        return;
    TColumn& column = model_->ShownColumn(section);
    Application.RunHandler([&] { OnTitleClick(this, column); });
}

int TDBGrid::RowCount() const
{
    CatchUp();
    return model_->rowCount();
}

std::vector<std::string> TDBGrid::VisibleTitles() const
{
    CatchUp();
    std::vector<std::string> titles;
    for (int i = 0; i < model_->columnCount(); ++i)
        titles.push_back(S(model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString()));
    return titles;
}

std::string TDBGrid::CellText(int row, int shownColumn) const
{
    CatchUp();
    return model_->CellText(row, shownColumn);
}

int TDBGrid::CurrentRow() const
{
    CatchUp();
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

data::TField* TDBGrid::SelectedField() const
{
    CatchUp();
    const QModelIndex index = currentIndex();
    return model_->ColumnField(index.isValid() ? index.column() : 0);
}

QWidget* TDBGrid::OpenEditor() const
{
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The view commits an open cell editor as the current cell changes; the row is left only if
    // what was typed in it was stored.
    const int failures = commitFailures_;
    QTableView::currentChanged(current, previous);
    if (commitFailures_ != failures && current.row() != previous.row())
        moveRefused_ = true;
}

void TDBGrid::commitData(QWidget* editor)
{
    // A commit under way is not started again from within: the message of a refused value takes
    // the focus from the editor, and the view would commit it once more on losing it.
    if (committing_)
        return;
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = editor != nullptr && focus != nullptr && (focus == editor || editor->isAncestorOf(focus));
    // Posting the cell changes the rows; they are read again once the view is done with the
    // editor, or it would keep an editor it no longer knows.
    const QPointer<QWidget> open(editor);
    QAbstractItemDelegate* delegate = itemDelegateForIndex(currentIndex());
    // The editor loses the focus to the grid itself when a click in the grid is about to move
    // the cursor: a value refused now is not tried again by that move.
    const bool focusCameHere = focus == this;
    const int failures = commitFailures_;
    ++keepEditor_;
    committing_ = true;
    QTableView::commitData(editor);
    committing_ = false;
    --keepEditor_;
    if (focusCameHere && commitFailures_ != failures)
        moveRefused_ = true;
    if (keepEditor_ > 0 || !reloadWhenFree_)
        return;
    reloadWhenFree_ = false;
    Reload(); // takes the editor away
    // The view lets go only of its own delegate's watch on the editor, not a column's delegate's.
    if (open && delegate != nullptr)
        open->removeEventFilter(delegate);
    if (hadFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Typing into a stored row edits its record, as the navigator's edit button would.
    data::TDataSet* ds = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    if (ds != nullptr && ds->Active() && ds->State() == data::TDataSetState::dsBrowse &&
        index.row() == model_->CursorRow()) {
        ++keepEditor_; // the rows stay as they are
        Application.RunHandler([ds] { ds->Edit(); });
        --keepEditor_;
        reloadWhenFree_ = false;
    }
    return true;
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Escape: the record goes back to how it was, unless something else of it was changed.
    data::TDataSet* ds = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    if (hint == QAbstractItemDelegate::RevertModelCache && ds != nullptr && ds->Active() &&
        ds->State() == data::TDataSetState::dsEdit && !ds->Modified())
        Application.RunHandler([ds] { ds->Cancel(); });
}

bool TDBGrid::CommitEdit()
{
    const int failures = commitFailures_;
    if (QWidget* editor = OpenEditor()) {
        const QPointer<QWidget> open(editor);
        commitData(editor);
        if (open && OpenEditor() == editor) // nothing changed: the editor is still there
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (commitFailures_ != failures)
        return false;
    if (NewRowBlank())
        DataSource()->DataSet()->Cancel();
    return true;
}

void TDBGrid::DiscardEdit()
{
    if (QWidget* editor = OpenEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TDBGrid::NewRowBlank() const
{
    data::TDataSet* ds = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    if (ds == nullptr || !ds->Active() || ds->State() != data::TDataSetState::dsInsert)
        return false;
    CatchUp();
    for (int i = 0; i < model_->ShownCount(); ++i) {
        const data::TField* field = model_->ColumnField(i);
        if (field != nullptr && field->AsString().find_first_not_of(" \t") != std::string::npos)
            return false;
    }
    return true;
}

void TDBGrid::ClickCell(int row, int shownColumn)
{
    CatchUp();
    if (row < 0) {
        TitleClicked(shownColumn);
        return;
    }
    const QModelIndex index = model_->index(row, shownColumn);
    if (!index.isValid())
        return;
    setFocus(Qt::MouseFocusReason);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    moveRefused_ = false; // the click is over
    if (OnCellClick)
        Application.RunHandler([this] { OnCellClick(this); });
}

void TDBGrid::DoubleClickCell(int row, int shownColumn)
{
    CatchUp();
    if (row >= 0)
        ClickCell(row, shownColumn);
    if (OnDblClick)
        Application.RunHandler([this] { OnDblClick(this); });
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    CatchUp();
    QTableView::focusInEvent(event);
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    CatchUp(); // the click goes to the rows as they are now
    QTableView::mousePressEvent(event);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        Application.RunHandler([this] { OnDblClick(this); });
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    moveRefused_ = false; // a new action: a move it asks for is tried
    QTableView::keyPressEvent(event);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    moveRefused_ = false; // the click that met a refusal is over
}

void TDBGrid::ApplyColors()
{
    PaintInput(*this, Color(), FontColor());
}

} // namespace ui
