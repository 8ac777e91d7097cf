/*
 * Integer checks for number fields. StrToIntOpt does the strict conversion that IsIntegerText and
 * UpDownFieldChange build on. TNumberFields keeps, per TEdit address, the last text that passed a
 * check, so that a key-up can put it back.
 */
#include "platform/ui/IntegerField.h"

#include "platform/ui/Edit.h"
#include "platform/ui/UpDown.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace ui {

std::optional<std::int32_t> StrToIntOpt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    // The value is built up in 64 bits and rejected once it passes 2147483648, the size of the
    // lowest int32, so a long run of digits cannot overflow.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Example: "2147483648" passes the loop check but fails here, while "-2147483648" is negated
    // to -2147483648 and kept.
    if (value > 2147483647LL || value < -2147483648LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool UpDownFieldChange(TEdit& edit, const TUpDown& upDown)
{
    const std::string text = edit.Text();
    if (text.empty())
        return true;
    // A leading sign is refused here, so "-5" is replaced even when the range would allow it.
    // Example: range 1..30 and text "45": the value is above Max, so the up-down's position is
    // written back.
    const std::optional<std::int32_t> value = text[0] >= '0' && text[0] <= '9' ? StrToIntOpt(text) : std::nullopt;
    if (value && *value >= upDown.Min() && *value <= upDown.Max())
        return true;
    const int caret = edit.SelStart();
    edit.SetText(std::to_string(upDown.Position()));
    edit.SetSelStart(std::max(0, caret - 1));
    return false;
}

bool IsIntegerText(std::string_view text)
{
    return text.empty() || StrToIntOpt(text).has_value();
}

void TNumberFields::KeyDown(TEdit& edit, const TValidText& valid)
{
    std::string text = edit.Text();
    if (valid(text))
        lastValid_[&edit] = std::move(text);
}

void TNumberFields::KeyUp(TEdit& edit, const TValidText& valid)
{
    std::string text = edit.Text();
    if (valid(text)) {
        lastValid_[&edit] = std::move(text);
        return;
    }
    const int caret = edit.SelStart();
    edit.SetText(LastValidText(edit));
    edit.SetSelStart(std::max(0, caret - 1));
}

void TNumberFields::Add(TEdit& edit, TValidText valid)
{
    edit.AddKeyDownHook([this, &edit, valid](TObject*, Word&, TShiftState) { KeyDown(edit, valid); });
    edit.AddKeyUpHook([this, &edit, valid](TObject*, Word&, TShiftState) { KeyUp(edit, valid); });
}

std::string TNumberFields::LastValidText(const TEdit& edit) const
{
    const auto it = lastValid_.find(&edit);
    return it != lastValid_.end() ? it->second : std::string();
}

} // namespace ui
