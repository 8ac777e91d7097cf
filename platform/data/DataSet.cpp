/*
 * Implements the generic dataset's state machine on top of the record protocol its descendants
 * provide. Open has the descendant open its cursor, then builds or binds the fields, allocates an
 * active and a scratch record buffer, and reads the first record. Each navigation step reads into
 * the scratch buffer and swaps it in only when the read succeeds. Edit, Insert and Append leave
 * browse state, and Post and Cancel return to it and resync onto the current, next or prior
 * record. Changes reach observers through DataEvent, which DisableControls collapses into one
 * pending change; calculated values live in a side list cleared whenever the current record
 * changes.
 */
#include "platform/data/DataSet.h"

#include "platform/data/TableInUse.h"

#include <algorithm>
#include <cstring>

namespace data {
namespace {

// Only ASCII A–Z are folded to lower case; every other byte, non-ASCII ones included, must match
// exactly, and strings of different length never match.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return low(x) == low(y);
           });
}

// A function-local static shared by every dataset: SetApplicationExceptionHandler replaces it and
// InternalHandleException reads it.
TDataSet::TExceptionHandler& ApplicationHandler()
{
    static TDataSet::TExceptionHandler handler;
    return handler;
}

// An unassigned event is skipped; an exception thrown by a handler propagates out of the dataset
// method that fired it.
void Fire(const TDataSetNotifyEvent& event, TDataSet& dataSet)
{
    if (event)
        event(dataSet);
}

} // namespace

// ---- TMemoryStream ----

std::size_t TMemoryStream::Read(char* out, std::size_t count)
{
    // The read is clamped to the bytes after the position. With 10 bytes at position 7, a request
    // for 5 copies 3 bytes and returns 3.
    const std::size_t n = std::min(count, data_.size() - position_);
    if (n > 0)
        std::memcpy(out, data_.data() + position_, n);
    position_ += n;
    return n;
}

void TMemoryStream::Write(const char* in, std::size_t count)
{
    // Writing past the end grows the data, and writing inside it overwrites in place without
    // shrinking. With size 4 and position 2, writing 5 bytes leaves size 7 and position 7.
    if (position_ + count > data_.size())
        data_.resize(position_ + count);
    if (count > 0)
        std::memcpy(data_.data() + position_, in, count);
    position_ += count;
}

// ---- TDataSet: opening and closing ----

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::SetApplicationExceptionHandler(TExceptionHandler handler)
{
    // An empty function here makes InternalHandleException rethrow again.
    ApplicationHandler() = std::move(handler);
}

std::string TDataSet::Label() const { return Name.empty() ? std::string() : Name + ": "; }

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(Label() + "Operaci nelze provést se zavřenou datovou sadou.");
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(Label() + "Operaci nelze provést s otevřenou datovou sadou.");
}

// CanModify is virtual, so a descendant may refuse changes beyond GetCanModify; the base version
// never allows changes while inactive.
void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(Label() + "Datovou sadu nelze měnit, je určena jen pro čtení.");
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    // Opening an open dataset does nothing, and BeforeOpen is not fired.
    if (Active())
        return;
    Fire(BeforeOpen, *this);
    // No persistent fields means default fields are made from the definitions, then discarded
    // again on close or on a failed open.
    defaultFields_ = fields_.empty();
    // Everything that can fail before the state changes is inside this block. On any exception the
    // dataset stays inactive with no buffers and the original exception is rethrown.
    try {
        InternalOpen();
        if (defaultFields_)
            CreateFieldsFromDefs();
        BindFields();
        // The current record lives in one buffer and each read lands in the other, so a failed
        // read never overwrites the current record.
        activeBuffer_ = AllocRecordBuffer();
        scratchBuffer_ = AllocRecordBuffer();
    } catch (...) {
        // Errors from closing the half-open cursor are swallowed so they cannot replace the
        // original exception.
        try {
            if (IsCursorOpen())
                InternalClose();
        } catch (...) {
        }
        if (defaultFields_)
            fields_.clear();
        activeBuffer_.reset();
        scratchBuffer_.reset();
        throw;
    }
    // The state is set directly, not through SetState; deUpdateState is sent below, once the first
    // record has been read.
    state_ = TDataSetState::dsBrowse;
    ++listGeneration_;
    modified_ = false;
    // Positions before the first record, then steps onto it. With no records, Bof and Eof are both
    // true and there is no current record.
    InternalFirst();
    if (StepRecord(TGetMode::gmNext)) {
        bof_ = true;
        eof_ = false;
    } else {
        SetEmpty();
    }
    DataEvent(TDataEvent::deLayoutChange);
    DataEvent(TDataEvent::deUpdateState);
    Fire(AfterOpen, *this);
    Fire(AfterScroll, *this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose, *this);
    // A pending edit is saved; if saving fails the edit is dropped, the dataset still closes and
    // the failure is reported.
    std::exception_ptr failure;
    try {
        CheckBrowseMode();
    } catch (...) {
        failure = std::current_exception();
        try {
            Cancel();
        } catch (...) {
        }
    }
    // Runs after the pending edit is settled, because Post and Cancel still need the open cursor.
    InternalClose();
    activeBuffer_.reset();
    savedBuffer_.reset();
    scratchBuffer_.reset();
    calcValues_.clear();
    // Persistent fields survive closing; default fields are dropped so the next Open rebuilds them
    // from fresh definitions.
    if (defaultFields_)
        fields_.clear();
    state_ = TDataSetState::dsInactive;
    unread_ = false;
    eof_ = bof_ = true;
    recordValid_ = false;
    modified_ = false;
    DataEvent(TDataEvent::deLayoutChange);
    DataEvent(TDataEvent::deUpdateState);
    Fire(AfterClose, *this);
    // The posting failure is raised only after the dataset is fully closed and AfterClose has run.
    if (failure)
        std::rethrow_exception(failure);
}

void TDataSet::CreateFieldsFromDefs()
{
    fields_.clear();
    // One data field per definition, in definition order; besides name, type and size only the
    // Required flag is copied.
    for (const auto& def : fieldDefs_.Items()) {
        auto field = std::make_unique<TField>(*this, def.Name, def.DataType, def.Size, TFieldKind::fkData);
        field->Required = def.Required;
        fields_.push_back(std::move(field));
    }
}

void TDataSet::BindFields()
{
    for (auto& field : fields_) {
        // Only data fields are matched to a definition by name; other kinds get field number 0. A
        // persistent data field without a definition makes Open fail.
        if (field->kind_ != TFieldKind::fkData) {
            field->fieldNo_ = 0;
            continue;
        }
        const TFieldDef* def = fieldDefs_.Find(field->name_);
        if (def == nullptr)
            throw EDatabaseError(Label() + "Pole '" + field->name_ + "' nebylo nalezeno.");
        field->fieldNo_ = def->FieldNo;
    }
}

// ---- Fields ----

TField* TDataSet::FindField(std::string_view name) const
{
    // Linear search. When two names differ only in case, the earlier field wins.
    for (const auto& field : fields_)
        if (EqualNoCase(field->FieldName(), name))
            return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const
{
    if (TField* field = FindField(name))
        return *field;
    throw EDatabaseError(Label() + "Pole '" + std::string(name) + "' nebylo nalezeno.");
}

TField& TDataSet::AddField(const std::string& name, TFieldType type, int size)
{
    // Only allowed while closed. Adding any field makes the field list persistent, so Open will
    // not make default fields.
    CheckInactive();
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, TFieldKind::fkData));
    defaultFields_ = false;
    return *fields_.back();
}

TField& TDataSet::AddLookupField(const std::string& name, int size, const std::string& keyFields,
                                 TDataSet* lookupDataSet, const std::string& lookupKeyFields,
                                 const std::string& lookupResultField)
{
    CheckInactive();
    // A lookup field is always a string field; its key and result names are stored as given.
    auto field = std::make_unique<TField>(*this, name, TFieldType::ftString, size, TFieldKind::fkLookup);
    field->KeyFields = keyFields;
    field->LookupDataSet = lookupDataSet;
    field->LookupKeyFields = lookupKeyFields;
    field->LookupResultField = lookupResultField;
    fields_.push_back(std::move(field));
    defaultFields_ = false;
    return *fields_.back();
}

Value TDataSet::GetCalcValue(const TField& field) const
{
    // Calculated values are keyed by field address and searched linearly; a field with no stored
    // value reads as empty.
    for (const auto& [f, v] : calcValues_)
        if (f == &field)
            return v;
    return std::monostate{};
}

void TDataSet::SetCalcValue(const TField& field, Value value)
{
    // Replaces the field's existing value or appends a new pair, so each field appears at most
    // once.
    for (auto& [f, v] : calcValues_)
        if (f == &field) {
            v = std::move(value);
            return;
        }
    calcValues_.emplace_back(&field, std::move(value));
}

void TDataSet::GetCalcFields(TRecordBuffer& buffer)
{
    // Only the active buffer gets calculated values, because calcValues_ holds a single set, that
    // of the current record.
    if (&buffer == activeBuffer_.get())
        CalculateFields();
}

void TDataSet::CalculateFields()
{
    // Old values go first, so with no handler or no calculated field every calculated field reads
    // empty.
    calcValues_.clear();
    if (!OnCalcFields)
        return;
    const bool any = std::any_of(fields_.begin(), fields_.end(),
                                 [](const auto& f) { return f->FieldKind() == TFieldKind::fkCalculated; });
    if (!any)
        return;
    const TDataSetState previous = state_;
    // Set directly rather than through SetState, so observers are not told; the previous state is
    // restored even when the handler throws.
    state_ = TDataSetState::dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = previous;
        throw;
    }
    state_ = previous;
}

// ---- Navigation ----

bool TDataSet::IsEmpty() const
{
    // During an insert the new record counts as current even though nothing is stored yet.
    return !Active() || (state_ != TDataSetState::dsInsert && !recordValid_);
}

void TDataSet::UpdateCursorPos()
{
    // Only a stored record can be returned to; a record being inserted has no place in the table
    // yet.
    if (recordValid_ && state_ != TDataSetState::dsInsert)
        InternalSetToRecord(*activeBuffer_);
}

bool TDataSet::StepRecord(TGetMode mode)
{
    // Reads with doCheck true. A failed read leaves the previous record active, yet still clears
    // Unread.
    const bool found = GetRecord(*scratchBuffer_, mode, true) == TGetResult::grOK;
    unread_ = false; // the records were read
    if (!found)
        return false;
    std::swap(activeBuffer_, scratchBuffer_);
    recordValid_ = true;
    CalculateFields();
    return true;
}

void TDataSet::SetEmpty()
{
    // The buffers stay allocated; this only marks that none holds a record.
    recordValid_ = false;
    eof_ = bof_ = true;
    calcValues_.clear();
}

void TDataSet::ResyncAfterChange()
{
    // Tries the current record, then the next, then the prior, with doCheck false. For example,
    // after deleting the last record, gmCurrent and gmNext fail and the new last record becomes
    // current.
    for (TGetMode mode : {TGetMode::gmCurrent, TGetMode::gmNext, TGetMode::gmPrior}) {
        const bool found = GetRecord(*scratchBuffer_, mode, false) == TGetResult::grOK;
        unread_ = false; // the records were read
        if (found) {
            std::swap(activeBuffer_, scratchBuffer_);
            recordValid_ = true;
            // Bof and Eof are both cleared on a hit, even when the record found is the first or
            // the last.
            eof_ = bof_ = false;
            CalculateFields();
            return;
        }
    }
    SetEmpty();
}

void TDataSet::Resync()
{
    CheckActive();
    ResyncAfterChange();
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::ClearBuffers()
{
    recordValid_ = false;
    calcValues_.clear();
}

void TDataSet::First()
{
    // A pending edit is posted, or an unchanged insert dropped, before moving; on success Bof is
    // true and Eof false.
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    InternalFirst();
    if (StepRecord(TGetMode::gmNext)) {
        bof_ = true;
        eof_ = false;
    } else {
        SetEmpty();
    }
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterScroll, *this);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    InternalLast();
    // Steps backward from after the last record, so Eof is true while on the last record.
    if (StepRecord(TGetMode::gmPrior)) {
        eof_ = true;
        bof_ = false;
    } else {
        SetEmpty();
    }
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterScroll, *this);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    // A move toward an edge already reached, or a move by zero, returns 0 without firing
    // BeforeScroll or AfterScroll.
    if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0)
        return 0;
    Fire(BeforeScroll, *this);
    int moved = 0;
    // With no current record there is nothing to step from. The dataset stays empty and 0 is
    // returned, though the scroll events still fire.
    if (!recordValid_) {
        SetEmpty();
    } else {
        // Puts the descendant's cursor back onto the active record before stepping.
        UpdateCursorPos();
        // Steps one record at a time. MoveBy(5) with only 3 records after the current one returns
        // 3, sets Eof and leaves the last record current.
        for (; distance > 0; --distance) {
            if (!StepRecord(TGetMode::gmNext)) {
                eof_ = true;
                break;
            }
            ++moved;
            bof_ = false;
        }
        // A negative distance counts up toward zero, and the returned count is negative.
        for (; distance < 0; ++distance) {
            if (!StepRecord(TGetMode::gmPrior)) {
                bof_ = true;
                break;
            }
            --moved;
            eof_ = false;
        }
    }
    DataEvent(TDataEvent::deDataSetScroll);
    Fire(AfterScroll, *this);
    return moved;
}

int TDataSet::RecordCount()
{
    CheckActive();
    return GetRecordCount();
}

int TDataSet::RecNo()
{
    // A record being inserted has no position, so -1.
    if (!Active() || state_ == TDataSetState::dsInsert)
        return -1;
    UpdateCursorPos();
    return GetRecNo();
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    // With the default no-op SetRecNoInternal the cursor does not move, and the resync re-reads
    // around it.
    SetRecNoInternal(recNo);
    ResyncAfterChange();
    DataEvent(TDataEvent::deDataSetScroll);
    Fire(AfterScroll, *this);
}

// ---- Editing ----

void TDataSet::Edit()
{
    CheckActive();
    // Already editing or inserting: nothing happens and no events fire.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return;
    // On an empty dataset Edit starts a new record instead.
    if (!recordValid_) {
        Insert();
        return;
    }
    CheckCanModify();
    Fire(BeforeEdit, *this);
    UpdateCursorPos();
    InternalEdit();
    // Cleared so that only changes made during this edit count.
    modified_ = false;
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange);
    Fire(AfterEdit, *this);
}

void TDataSet::Insert() { BeginInsert(false); }

void TDataSet::Append() { BeginInsert(true); }

void TDataSet::BeginInsert(bool append)
{
    CheckActive();
    // First posts a pending edit, or drops an unchanged pending insert.
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert, *this);
    Fire(BeforeScroll, *this);
    UpdateCursorPos();
    // The new record is built in a fresh buffer; the current one is kept in savedBuffer_ so Cancel
    // can restore it.
    auto fresh = AllocRecordBuffer();
    InternalInitRecord(*fresh);
    // bfEOF marks an appended record and bfInserted an inserted one; an append also moves the
    // cursor past the last record.
    SetBookmarkFlag(*fresh, append ? TBookmarkFlag::bfEOF : TBookmarkFlag::bfInserted);
    if (append)
        InternalLast();
    savedBuffer_ = std::move(activeBuffer_);
    activeBuffer_ = std::move(fresh);
    calcValues_.clear();
    try {
        InternalInsert();
    } catch (...) {
        activeBuffer_ = std::move(savedBuffer_);
        throw;
    }
    SetState(TDataSetState::dsInsert);
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    // Values set by OnNewRecord do not count as changes, so a new record left untouched afterwards
    // is still dropped by CheckBrowseMode.
    modified_ = false;
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterInsert, *this);
    Fire(AfterScroll, *this);
}

void TDataSet::Post()
{
    CheckActive();
    // Outside edit and insert, Post does nothing.
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    Fire(BeforePost, *this);
    // Taken before InternalPost, because afterwards the state is browse.
    const bool editing = state_ == TDataSetState::dsEdit;
    InternalPost(); // on failure the record stays in edit or insert
    // Reached only when InternalPost succeeds; if it throws, state and buffers are unchanged.
    savedBuffer_.reset();
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    // An edit written back in place keeps the active buffer and only recalculates; anything else
    // is located again by resync.
    if (editing && PostedInPlace()) {
        recordValid_ = true;
        eof_ = bof_ = false;
        CalculateFields();
    } else {
        ResyncAfterChange();
    }
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterPost, *this);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    Fire(BeforeCancel, *this);
    const bool inserting = state_ == TDataSetState::dsInsert;
    InternalCancel();
    // Only an insert replaced the active buffer, so only then is the saved buffer restored. If
    // none was saved, a new one is allocated so the active buffer is never null.
    if (inserting) {
        activeBuffer_ = std::move(savedBuffer_);
        if (!activeBuffer_)
            activeBuffer_ = AllocRecordBuffer();
    }
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    // recordValid_ still describes the record that was current before the edit or insert, so
    // resync returns to it; an insert into an empty dataset ends empty.
    if (recordValid_) {
        UpdateCursorPos();
        ResyncAfterChange();
    } else {
        SetEmpty();
    }
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterCancel, *this);
}

void TDataSet::CancelUnchangedInsert()
{
    if (state_ == TDataSetState::dsInsert && !modified_)
        Cancel();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // An unchanged new record is dropped and anything else pending is posted; a failing Post
    // leaves the edit in place and propagates.
    CancelUnchangedInsert();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        Post();
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting an unposted new record just cancels it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (!recordValid_)
        throw EDatabaseError(Label() + "Operaci nelze provést s prázdnou datovou sadou.");
    CheckCanModify();
    Fire(BeforeDelete, *this);
    Fire(BeforeScroll, *this);
    UpdateCursorPos();
    InternalDelete();
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    // Lands on the record now at the cursor, else the next, else the prior; deleting the only
    // record leaves the dataset empty.
    ResyncAfterChange();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterDelete, *this);
    Fire(AfterScroll, *this);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    ResyncAfterChange();
    DataEvent(TDataEvent::deDataSetChange);
}

// ---- Filtering ----

void TDataSet::SetFilter(const std::string& text)
{
    // While closed the text is only stored; nothing is read.
    if (!Active()) {
        filterText_ = text;
        return;
    }
    // Raised before anything can fail, so even a failed change marks walks begun earlier as stale.
    ++listGeneration_;
    CheckBrowseMode();
    // With filtering off the text does not change which records pass, so the descendant is not
    // told.
    if (filtered_) {
        std::string previous = filterText_;
        filterText_ = text;
        try {
            FilterChanged();
        } catch (const ETableInUse&) {
            RecordsUnread();
            throw;
        } catch (...) {
            // A text that cannot be used changes nothing.
            filterText_ = std::move(previous);
            try {
                // The descendant is told about the restored text again; errors here are swallowed
                // so the first error is the one raised.
                FilterChanged();
            } catch (...) {
            }
            throw;
        }
    } else {
        filterText_ = text;
    }
    try {
        First();
    } catch (const ETableInUse&) {
        RecordsUnread();
        throw;
    }
}

void TDataSet::SetFiltered(bool on)
{
    if (!Active()) {
        filtered_ = on;
        return;
    }
    ++listGeneration_;
    CheckBrowseMode();
    // Same rollback as SetFilter: a switch the descendant cannot apply is reverted, while a held
    // table keeps the new one.
    const bool previous = filtered_;
    filtered_ = on;
    try {
        FilterChanged();
    } catch (const ETableInUse&) {
        RecordsUnread();
        throw;
    } catch (...) {
        filtered_ = previous;
        try {
            FilterChanged();
        } catch (...) {
        }
        throw;
    }
    try {
        First();
    } catch (const ETableInUse&) {
        RecordsUnread();
        throw;
    }
}

void TDataSet::RecordsUnread()
{
    // The record read under the old setting may not pass the new one: nothing acts on it.
    SetEmpty();
    // Set after SetEmpty so Unread separates a list not read from one read and found empty; the
    // next StepRecord or resync clears it.
    unread_ = true;
    DataEvent(TDataEvent::deDataSetChange);
}

// ---- Bookmarks ----

TBookmark TDataSet::GetBookmark()
{
    // An empty bookmark when there is no stored current record, including while a new record is
    // being inserted.
    if (!Active() || !recordValid_ || state_ == TDataSetState::dsInsert)
        return {};
    return GetBookmarkData(*activeBuffer_);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    // An empty bookmark is ignored without ending a pending edit or firing scroll events.
    if (bookmark.empty())
        return;
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    InternalGotoBookmark(bookmark);
    // Reads the bookmarked record, or a neighbour if it cannot be read.
    ResyncAfterChange();
    DataEvent(TDataEvent::deDataSetScroll);
    Fire(AfterScroll, *this);
}

// The base version cannot check bookmarks and reports every one as invalid.
bool TDataSet::BookmarkValid(const TBookmark& /*bookmark*/) { return false; }

// ---- Notifications ----

int TDataSet::AddObserver(TDataObserver observer)
{
    // Ids start at 1 and only increase, so a removed id is never reused.
    const int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void TDataSet::RemoveObserver(int id)
{
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls()
{
    // Extra calls at zero are ignored, so the count never goes negative.
    if (disableCount_ == 0)
        return;
    // Only the last matching call replays, as one state change plus one dataset change, however
    // many events were held back; which events they were is not recorded.
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        DataEvent(TDataEvent::deUpdateState);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::GetFieldText(const TField& field, std::string& text)
{
    field.TextOfValue(text);
}

void TDataSet::DataEvent(TDataEvent event, const TField* field)
{
    // While disabled, every event, field changes included, collapses into the pending flag.
    if (disableCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (observers_.empty())
        return;
    // A copy, so an observer may add or remove observers while being told.
    const auto observers = observers_;
    for (const auto& [id, observer] : observers)
        if (observer)
            observer(event, field);
}

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state)
        return;
    // Changes into or out of the filter and calc-field states are not reported.
    const auto transient = [](TDataSetState s) {
        return s == TDataSetState::dsFilter || s == TDataSetState::dsCalcFields;
    };
    const bool notify = !transient(state_) && !transient(state);
    state_ = state;
    if (notify)
        DataEvent(TDataEvent::deUpdateState);
}

// ---- Defaults of the optional protocol ----

bool TDataSet::ReadRecordAt(int /*position*/, std::vector<Value>& /*values*/) { return false; }

Value TDataSet::LookupValue(const std::string& /*keyField*/, const Value& /*key*/,
                            const std::string& /*resultField*/)
{
    // No lookup by default: an empty value, the same as for a key that is not found.
    return std::monostate{};
}

std::unique_ptr<TMemoryStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode)
{
    auto stream = std::make_unique<TMemoryStream>();
    // A write stream starts empty. A read stream is filled only when the field's value is a
    // string; this base version only copies the value in.
    if (mode != TBlobStreamMode::bmWrite && Active()) {
        Value v;
        if (GetFieldData(field, &v))
            if (const auto* s = std::get_if<std::string>(&v))
                stream->Data() = *s;
    }
    return stream;
}

void TDataSet::InternalHandleException()
{
    const std::exception_ptr current = std::current_exception();
    // Outside a catch block there is no current exception and nothing happens.
    if (!current)
        return;
    // A handler takes the exception instead of it being rethrown; without one it propagates to the
    // caller.
    if (ApplicationHandler())
        ApplicationHandler()(current);
    else
        std::rethrow_exception(current);
}

} // namespace data
