/*
 * Maps the record numbers of a table before an import to the numbers of the records that replace
 * them, matched by key. ReadOld reads the old numbers and keys and sorts them by number. It builds
 * a direct index by number when the numbers are close together, and a hash table from each key to
 * its first old record while counting how many old records share that key. Imported is called for
 * each record written; it counts the imported records per key and keeps the first new number. Of
 * rebuilds its table of answers after any Imported call and answers from it.
 */
#include "maintenance/transfer/NewNumbers.h"

#include "platform/data/Table.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace transfer {

void NewNumbers::KeyOf(const std::vector<std::string_view>& texts, std::string& key)
{
    key.clear();
    // No texts, or an empty first text, leave the key empty, which marks a record with no key.
    if (texts.empty() || texts.front().empty())
        return;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // For the texts "Novák" and "3A" the key is "Novák\x1f3A", so "ab"+"c" and "a"+"bc" give
        // different keys.
        if (i > 0)
            key += '\x1f'; // a character no field holds
        key += texts[i];
    }
}

void NewNumbers::ReadOld(data::TTable& table, const std::vector<std::string>& keyFields)
{
    Clear();
    std::vector<std::string> fields{"Cislo"};
    fields.insert(fields.end(), keyFields.begin(), keyFields.end());
    auto rows = table.ReadTexts(fields, "");
    // A single key field is taken as it stands; an empty text then means no key, as KeyOf would
    // give.
    if (keyFields.size() == 1) {
        oldKeys_ = std::move(rows[1]);
    } else {
        oldKeys_.resize(rows[0].size());
        std::vector<std::string_view> texts(keyFields.size());
        for (std::size_t record = 0; record < rows[0].size(); ++record) {
            for (std::size_t i = 0; i < keyFields.size(); ++i)
                texts[i] = rows[i + 1][record];
            KeyOf(texts, oldKeys_[record]);
        }
    }
    oldNumbers_.reserve(rows[0].size());
    for (const std::string& text : rows[0]) {
        std::int64_t number = 0;
        // A number text that does not parse stays 0.
        std::from_chars(text.data(), text.data() + text.size(), number);
        oldNumbers_.push_back(number);
    }
    // The table's order is by number already; a file written by another program may differ.
    if (!std::is_sorted(oldNumbers_.begin(), oldNumbers_.end())) {
        std::vector<std::size_t> order(oldNumbers_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return oldNumbers_[a] < oldNumbers_[b]; });
        std::vector<std::int64_t> numbers;
        std::vector<std::string> keys;
        for (const std::size_t i : order) {
            numbers.push_back(oldNumbers_[i]);
            keys.push_back(std::move(oldKeys_[i]));
        }
        oldNumbers_ = std::move(numbers);
        oldKeys_ = std::move(keys);
    }
    const std::size_t count = oldNumbers_.size();
    // Numbers count as dense when their span is below 2 * count + 1024. 1000 records numbered 5 to
    // 2004 span 1999 < 3024 and get an array of 2000 positions; the same records spread up to
    // 100000 use binary search instead.
    if (count > 0 && oldNumbers_.back() - oldNumbers_.front() < static_cast<std::int64_t>(2 * count + 1024)) {
        byNumber_.assign(static_cast<std::size_t>(oldNumbers_.back() - oldNumbers_.front() + 1), kNone);
        for (std::size_t i = 0; i < count; ++i)
            byNumber_[static_cast<std::size_t>(oldNumbers_[i] - oldNumbers_.front())] = static_cast<std::uint32_t>(i);
    }
    // The slot count is a power of two, at least 16 and at least twice the record count: 100
    // records give 256. The mask then works as a modulo, and the table stays at most half full, so
    // each probe loop reaches an empty slot.
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    slots_.assign(size, Slot{});
    keyOf_.assign(count, kNone);
    newNumbers_.assign(count, 0);
    oldCount_.assign(count, 0);
    importedCount_.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& key = oldKeys_[i];
        if (key.empty())
            continue;
        const std::size_t hash = std::hash<std::string_view>()(key);
        std::uint32_t first = FindKey(key, hash);
        // A new key takes the first empty slot from its hash onward; a known key points at the
        // first record that had it.
        if (first == kNone) {
            std::size_t at = hash & (slots_.size() - 1);
            while (slots_[at].position != kNone)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(i)};
            first = static_cast<std::uint32_t>(i);
        }
        keyOf_[i] = first;
        // The counts stop at 2, since Resolve only needs to know whether a count is exactly one.
        if (oldCount_[first] < 2)
            ++oldCount_[first];
    }
}

void NewNumbers::Clear()
{
    oldNumbers_.clear();
    oldKeys_.clear();
    byNumber_.clear();
    keyOf_.clear();
    newNumbers_.clear();
    oldCount_.clear();
    importedCount_.clear();
    slots_.clear();
    lastKey_.clear();
    lastFirst_ = kNone;
    nextGuess_ = 0;
    resolved_.clear();
    resolvedCurrent_ = false;
}

std::uint32_t NewNumbers::FindKey(std::string_view key, std::size_t hash) const
{
    if (slots_.empty())
        return kNone;
    for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.position == kNone)
            return kNone;
        // Only the low 32 bits of the hash are stored; they screen out slots before the string
        // comparison.
        if (slot.hash == static_cast<std::uint32_t>(hash) && oldKeys_[slot.position] == key)
            return slot.position;
    }
}

std::uint32_t NewNumbers::Position(std::int64_t old) const
{
    if (!byNumber_.empty()) {
        const std::int64_t at = old - oldNumbers_.front();
        // A number outside the span, or at a gap, has no position.
        return at >= 0 && at < static_cast<std::int64_t>(byNumber_.size()) ? byNumber_[static_cast<std::size_t>(at)]
                                                                           : kNone;
    }
    const auto it = std::lower_bound(oldNumbers_.begin(), oldNumbers_.end(), old);
    return it != oldNumbers_.end() && *it == old ? static_cast<std::uint32_t>(it - oldNumbers_.begin()) : kNone;
}

std::uint32_t NewNumbers::FirstOfKey(std::string_view key) const
{
    if (key.empty())
        return kNone;
    if (lastFirst_ != kNone && key == lastKey_)
        return lastFirst_;
    std::uint32_t first = kNone;
    // The record after the last match is tried before hashing, so an import in the old order finds
    // each key without a hash look-up.
    if (nextGuess_ < oldKeys_.size() && oldKeys_[nextGuess_] == key) {
        first = keyOf_[nextGuess_];
        ++nextGuess_;
    } else {
        first = FindKey(key, std::hash<std::string_view>()(key));
        if (first != kNone)
            nextGuess_ = first + 1;
    }
    if (first != kNone) {
        lastKey_.assign(key);
        lastFirst_ = first;
    }
    return first;
}

void NewNumbers::Imported(std::string_view key, std::int64_t number)
{
    const std::uint32_t first = FirstOfKey(key);
    // A key that no old record had is ignored.
    if (first == kNone)
        return;
    if (importedCount_[first] < 2)
        ++importedCount_[first];
    // Only the first imported record's number is kept; a second import of the key makes
    // importedCount 2, and Resolve then gives none.
    if (newNumbers_[first] == 0)
        newNumbers_[first] = number;
    // Any import makes the table of answers stale; Of rebuilds it on its next call.
    resolvedCurrent_ = false;
}

void NewNumbers::Resolve() const
{
    // Dense numbers index the table by number, as byNumber_ does; others by position.
    const auto newNumberAt = [&](std::uint32_t position) -> std::int64_t {
        if (position == kNone || keyOf_[position] == kNone)
            return 0;
        const std::uint32_t first = keyOf_[position];
        // A key held by one old record and imported once as 57 gives 57; two old pupils of that
        // name, or two imports of it, give 0.
        return oldCount_[first] == 1 && importedCount_[first] == 1 ? newNumbers_[first] : 0;
    };
    if (!byNumber_.empty()) {
        // In the dense layout, slot i answers old number front + i, so Of indexes by number
        // without searching.
        resolved_.resize(byNumber_.size());
        for (std::size_t i = 0; i < byNumber_.size(); ++i)
            resolved_[i] = newNumberAt(byNumber_[i]);
    } else {
        resolved_.resize(keyOf_.size());
        for (std::size_t i = 0; i < keyOf_.size(); ++i)
            resolved_[i] = newNumberAt(static_cast<std::uint32_t>(i));
    }
    resolvedCurrent_ = true;
}

std::optional<std::int64_t> NewNumbers::Of(std::int64_t old) const
{
    // Asked for every loan: one look-up in a table of the old records' new numbers.
    if (!resolvedCurrent_)
        Resolve();
    std::int64_t number = 0;
    if (!byNumber_.empty()) {
        const std::int64_t at = old - oldNumbers_.front();
        // Numbers outside the dense span have no new number.
        if (at >= 0 && at < static_cast<std::int64_t>(resolved_.size()))
            number = resolved_[static_cast<std::size_t>(at)];
    } else if (const std::uint32_t position = Position(old); position != kNone) {
        number = resolved_[position];
    }
    // 0 in resolved_ stands for no new number that is certain.
    if (number == 0)
        return std::nullopt;
    return number;
}

} // namespace transfer
