/*
 * Paints input controls by focus. Entering clears the missing mark and gives an editable input the
 * info-background colour with blue text; leaving clears a combo box's selection and restores white
 * with black text. Hook sends a control's focus hook to those two painters. The EnableFocusColors
 * overloads hook either a given list or every TEdit, TCustomMemo and TComboBox found under a form.
 * MarkMissing and PaintUnfocused share the marking flag and a widget property, so a field marked
 * red stays red while MarkMissing moves the focus away from it.
 */
#include "platform/ui/FocusColors.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Memo.h"

#include <QWidget>

namespace ui {

namespace {

// Read-only inputs keep whatever colour they have; any other kind of control counts as editable.
bool ReadOnlyInput(TControl& control)
{
    if (auto* edit = dynamic_cast<TEdit*>(&control))
        return edit->ReadOnly();
    if (auto* memo = dynamic_cast<TCustomMemo*>(&control))
        return memo->ReadOnly();
    if (auto* combo = dynamic_cast<TComboBox*>(&control))
        return combo->ReadOnly();
    return false;
}

void Hook(TControl& control)
{
    control.AddFocusHook([](TControl& c, bool entered) {
        if (entered)
            PaintFocused(c);
        else
            PaintUnfocused(c);
    });
}

} // namespace

// A required field marked as missing keeps its red until the user comes back to it or leaves it.
const char* const kMissing = "lendarMissing";
// Set while MarkMissing moves the focus: a missing field it leaves behind stays red.
bool marking = false;

bool Missing(const TControl& control)
{
    return control.Widget().property(kMissing).toBool();
}

void PaintFocused(TControl& control)
{
    control.Widget().setProperty(kMissing, false);
    if (ReadOnlyInput(control))
        return;
    control.SetColor(clInfoBk);
    control.SetFontColor(clBlue);
}

void PaintUnfocused(TControl& control)
{
    if (auto* combo = dynamic_cast<TComboBox*>(&control))
        combo->SetSelLength(0);
    // While MarkMissing moves the focus, a field already marked missing keeps its red as the focus
    // leaves it.
    if (ReadOnlyInput(control) || (Missing(control) && marking))
        return;
    control.Widget().setProperty(kMissing, false);
    control.SetColor(clWhite);
    control.SetFontColor(clBlack);
}

void MarkMissing(TControl& control)
{
    marking = true;
    control.SetFocus();
    marking = false;
    // The mark is set only after SetFocus, so any PaintFocused triggered by that focus change
    // cannot clear it.
    control.Widget().setProperty(kMissing, true);
    control.SetColor(clRed);
}

void EnableFocusColors(std::initializer_list<TControl*> controls)
{
    for (TControl* control : controls)
        if (control != nullptr)
            Hook(*control);
}

void EnableFocusColors(TForm& form)
{
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        TControl* control = TControl::FromWidget(widget);
        // Skips widgets that map to a control but are not its own widget, so each control is
        // hooked only through its own widget.
        if (control == nullptr || &control->Widget() != widget)
            continue;
        if (dynamic_cast<TEdit*>(control) || dynamic_cast<TCustomMemo*>(control) || dynamic_cast<TComboBox*>(control))
            Hook(*control);
    }
}

} // namespace ui
