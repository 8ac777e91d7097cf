#pragma once
// Number fields that accept a signed 32-bit integer or nothing (the price box also an amount with
// decimals). A window keeps the last valid text of each of its number fields and calls these from
// the fields' key handlers:
//  - key down: a valid text becomes the field's last valid text;
//  - key up: the same; a text that is not valid is replaced by that field's last valid text, with
//    the caret one place before where it was. An empty text is valid and stays empty.
// Each field falls back to its own text: a slip in one never brings back what was typed in another.

#include "platform/ui/Types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

class TEdit;

// The standard conversion: optional sign and decimal digits within the 32-bit range (surrounding
// blanks are not accepted).
std::optional<std::int32_t> StrToIntOpt(std::string_view text);

// An integer, or nothing: the rule of most number fields.
bool IsIntegerText(std::string_view text);

class TUpDown;

// A day count or similar typed beside an up-down: digits only, within the up-down's range. Run on
// every change of the field's text: a text that is no such number is replaced by the up-down's
// position, with the caret one place before where it was. An empty text stays empty. Gives back
// whether the text was kept.
bool UpDownFieldChange(TEdit& edit, const TUpDown& upDown);

class TNumberFields {
public:
    using TValidText = std::function<bool(std::string_view)>;

    void KeyDown(TEdit& edit, const TValidText& valid = IsIntegerText);
    void KeyUp(TEdit& edit, const TValidText& valid = IsIntegerText);
    // Hooks both handlers onto a field (for windows without handlers of their own); the field and
    // this object must outlive each other's use.
    void Add(TEdit& edit, TValidText valid = IsIntegerText);

    // The text the field falls back to ("" before it held a valid one).
    std::string LastValidText(const TEdit& edit) const;

private:
    std::unordered_map<const TEdit*, std::string> lastValid_;
};

} // namespace ui
