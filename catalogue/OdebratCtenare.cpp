/*
 * A dialog for editing the reader selected in the main window's Table1, which also serves as a
 * read-only information view after EnterInfoMode. FormShow fills the class and category lists from
 * the main window's Table5 and Table4 code lists and then loads the current record. BitBtn1Click
 * checks the name, and SaveReader writes the fields back with Edit and Post, refusing to
 * deactivate a reader who still has unreturned loans in Table3. The mode is recorded only in the
 * caption, which InfoMode reads. FormClose drops any pending change and always calls
 * LeaveInfoMode, so the dialog is back in edit mode whenever it is closed.
 */
#include "catalogue/OdebratCtenare.h"

#include "app/Hlavni.h"
#include "catalogue/PridatCtenareSdilene.h"
#include "platform/data/Quote.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusColors.h"


TForm3* Form3 = nullptr;

namespace {

const char* const kEditCaption = "Upravit čtenáře";
const char* const kInfoCaption = "Info o čtenáři";
// OK and Storno are each 99 wide, and Storno sits 105 further on, which leaves a 6-pixel gap. In
// the information mode OK alone moves to 88, because (275 - 99) / 2 = 88 centres it in the client
// width.
const int kOkLeft = 56;
const int kOkInfoLeft = 88;

// On entry a list is painted focused. On exit its text highlight is cleared with SetSelLength(0)
// before it is painted unfocused. A csSimple list gets no painting either way, so the clBtnFace of
// the information mode stays.
void PaintList(ui::TComboBox& list, bool entered) {
    // A list shown as plain text (the information mode) keeps its colour.
    if (entered) {
        if (list.Style() != ui::TComboBoxStyle::csSimple) ui::PaintFocused(list);
        return;
    }
    list.SetSelLength(0);
    if (list.Style() != ui::TComboBoxStyle::csSimple) ui::PaintUnfocused(list);
}

} // namespace

TForm3::TForm3() : ui::TForm("Form3") {
    SetCaption(kEditCaption);
    SetBorderStyle(ui::TFormBorderStyle::bsSingle);
    SetClientSize(275, 203);
    Position = ui::TPosition::poDesktopCenter;

    const std::pair<ui::TControl*, const char*> names[] = {
        {&Label1, "Label1"},   {&Edit1, "Edit1"},   {&Label2, "Label2"},       {&ComboBox1, "ComboBox1"},
        {&BitBtn3, "BitBtn3"}, {&Label3, "Label3"}, {&ComboBox2, "ComboBox2"}, {&BitBtn4, "BitBtn4"},
        {&Label4, "Label4"},   {&Edit4, "Edit4"},   {&CheckBox1, "CheckBox1"}, {&BitBtn1, "BitBtn1"},
        {&BitBtn2, "BitBtn2"},
    };
    for (const auto& [control, name] : names)
        control->Name = name;

    // Four rows from 10 at 31-pixel steps answer 10 + 4 * 31 = 134. That is the top of the fifth
    // row, where the check box goes.
    const int top = readers::LayOutReaderRows({{&Label1, &Edit1}, {&Label2, &ComboBox1}, {&Label3, &ComboBox2}, {&Label4, &Edit4}},
                                              10, 31, ComboBox1, BitBtn3, ComboBox2, BitBtn4);
    // The check box takes Edit1's left edge and size, so it lines up under the fields rather than
    // the labels.
    CheckBox1.SetBounds(Edit1.Left(), top, Edit1.Width(), Edit1.Height());
    // OK and Storno side by side; OK alone is centred in the information mode.
    BitBtn1.SetBounds(kOkLeft, 168, 99, 28);
    BitBtn2.SetBounds(kOkLeft + 105, 168, 99, 28);
    BitBtn2.Cancel = true;

    for (ui::TEdit* edit : {&Edit1, &Edit4})
        edit->SetMaxLength(255);
    for (ui::TComboBox* list : {&ComboBox1, &ComboBox2})
        list->SetSorted(true);
    SetTabOrder({&Edit1, &ComboBox1, &ComboBox2, &Edit4, &CheckBox1, &BitBtn1, &BitBtn2});

    // Read-only edits keep their colour by the helper's own rule; the lists follow their style.
    ui::EnableFocusColors({&Edit1, &Edit4});
    enterChain_.Set({&Edit1, &ComboBox1, &ComboBox2, &Edit4, &CheckBox1}, &BitBtn1, true);

    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    BitBtn1.OnClick = [this](ui::TObject* s) { BitBtn1Click(s); };
    BitBtn2.OnClick = [this](ui::TObject* s) { BitBtn2Click(s); };
    BitBtn3.OnClick = [this](ui::TObject* s) { BitBtn3Click(s); };
    BitBtn4.OnClick = [this](ui::TObject* s) { BitBtn4Click(s); };
    ComboBox1.OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };
    ComboBox2.OnChange = [this](ui::TObject* s) { ComboBox2Change(s); };
    ComboBox1.OnKeyUp = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { ComboBox1KeyUp(s, k, sh); };
    ComboBox2.OnKeyUp = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { ComboBox2KeyUp(s, k, sh); };
    ComboBox1.OnEnter = [this](ui::TObject* s) { ComboBox1Enter(s); };
    ComboBox1.OnExit = [this](ui::TObject* s) { ComboBox1Exit(s); };
    ComboBox2.OnEnter = [this](ui::TObject* s) { ComboBox2Enter(s); };
    ComboBox2.OnExit = [this](ui::TObject* s) { ComboBox2Exit(s); };
    CheckBox1.OnKeyUp = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { CheckBox1KeyUp(s, k, sh); };
}

// The caption is the only record of the mode. Any other SetCaption, or a change to either caption
// text, changes what this answers and therefore whether OK writes.
bool TForm3::InfoMode() const {
    return Caption() == kInfoCaption;
}

// The caption is set last. InfoMode turns true only once the fields are read-only, the lists are
// plain text, the check box and add buttons are disabled, and Storno is hidden.
void TForm3::EnterInfoMode() {
    for (ui::TEdit* edit : {&Edit1, &Edit4}) {
        edit->SetReadOnly(true);
        edit->SetColor(ui::clBtnFace);
    }
    for (ui::TComboBox* list : {&ComboBox1, &ComboBox2}) {
        list->SetStyle(ui::TComboBoxStyle::csSimple);
        list->SetColor(ui::clBtnFace);
    }
    CheckBox1.SetEnabled(false);
    BitBtn3.SetEnabled(false);
    BitBtn4.SetEnabled(false);
    BitBtn1.SetLeft(kOkInfoLeft);
    BitBtn2.Hide();
    SetCaption(kInfoCaption);
}

void TForm3::LeaveInfoMode() {
    for (ui::TEdit* edit : {&Edit1, &Edit4})
        edit->SetReadOnly(false);
    for (ui::TComboBox* list : {&ComboBox1, &ComboBox2})
        list->SetStyle(ui::TComboBoxStyle::csDropDownList);
    // EnterInfoMode greyed all four fields, so they are painted white on black again here; the
    // read-only flag alone would not restore their look.
    for (ui::TControl* field : std::initializer_list<ui::TControl*>{&Edit1, &ComboBox1, &ComboBox2, &Edit4}) {
        field->SetColor(ui::clWhite);
        field->SetFontColor(ui::clBlack);
    }
    CheckBox1.SetEnabled(true);
    BitBtn3.SetEnabled(true);
    BitBtn4.SetEnabled(true);
    SetCaption(kEditCaption);
    BitBtn1.SetLeft(kOkLeft);
    BitBtn2.Show();
}

void TForm3::FormShow(ui::TObject*) {
    try {
        // The lists are filled before the record is read, so ShowStoredValue can find the stored
        // class and category among their entries.
        readers::FillFromCodeList(ComboBox1, Form1->Table5);
        readers::FillFromCodeList(ComboBox2, Form1->Table4);
        data::TTable& table = Form1->Table1;
        // An empty table has no current reader. Throwing here sends that case through the same
        // handler as a failed read.
        if (table.IsEmpty()) throw data::EDatabaseError("Vybraný čtenář v databázi není.");
        Edit1.SetText(table.FieldByName("Jmeno").AsString());
        readers::ShowStoredValue(ComboBox1, table.FieldByName("Trida").AsString());
        readers::ShowStoredValue(ComboBox2, table.FieldByName("Kategorie").AsString());
        Edit4.SetText(table.FieldByName("Poznamka").AsString());
        // These texts are the values the change handlers put back in the information mode.
        SavedComboText1 = ComboBox1.Text();
        SavedComboText2 = ComboBox2.Text();
        // The flag is stored as text: only "True" checks the box, and any other value shows it
        // unchecked.
        CheckBox1.SetChecked(table.FieldByName("Aktivni").AsString() == "True");
    } catch (const std::exception& error) {
        // Without its reader the dialog has nothing to show; the librarian is told why it closes.
        ui::Application.HandleException(error);
        Close();
        return;
    }
    BitBtn1.SetFocus();
    // Starting at 0 lets KeepValidSelection fall back to the first entry until the librarian picks
    // one.
    LastItemIndex1 = 0;
    LastItemIndex2 = 0;
}

void TForm3::FormClose(ui::TObject*, ui::TCloseAction&) {
    // This runs however the dialog closes, so an edit that OK left unposted never stays in Table1
    // for a later command.
    readers::CancelPending(Form1->Table1);
    LeaveInfoMode();
}

void TForm3::BitBtn1Click(ui::TObject*) {
    // The information mode shows; it never writes.
    if (InfoMode()) {
        // The information mode closes without writing, but the readers list is still rebuilt. A
        // failure there is thrown, since nothing has been shown yet.
        SetModalResult(ui::mrOk);
        readers::RebuildReadersList();
        return;
    }
    bool saved = false;
    // An empty name only marks the field and warns; no modal result is set, so the dialog stays
    // open with what was typed.
    if (Edit1.Text().empty()) {
        ui::MarkMissing(Edit1);
        ui::MessageBox(this, "Musíte zadat jméno čtenáře!", "Zadejte jméno čtenáře",
                       ui::MB_OK | ui::MB_ICONWARNING);
    } else if (SaveReader(CheckBox1.Checked())) {
        saved = true;
        // The fields are cleared only after a successful post, so a refused save keeps the texts
        // for another try.
        Edit1.Clear();
        Edit4.Clear();
        SetModalResult(ui::mrOk);
    }
    // After a refusal or failed save the reason has already been shown, so a list that cannot be
    // read now is not reported again. After a save, such a failure is thrown.
    readers::RebuildReadersList(!saved);
}

bool TForm3::SaveReader(bool active) {
    data::TTable& table = Form1->Table1;
    try {
        // Edit on an empty table would start a new reader instead.
        if (table.IsEmpty()) throw data::EDatabaseError("Upravovaný čtenář již v databázi není.");
        // The open loans are counted before the record is touched, so a refusal leaves nothing
        // pending for a later command to save.
        if (!active && HasOpenLoans(table.FieldByName("Cislo").AsString())) {
            ui::MessageBox(this, "Tento čtenář má půjčené knihy - nelze ho vyřadit!", "Nelze vyřadit čtenáře",
                           ui::MB_OK | ui::MB_ICONWARNING);
            return false;
        }
        table.Edit();
        table.FieldByName("Jmeno").SetAsString(Edit1.Text());
        table.FieldByName("Trida").SetAsString(ComboBox1.Text());
        table.FieldByName("Kategorie").SetAsString(ComboBox2.Text());
        table.FieldByName("Poznamka").SetAsString(Edit4.Text());
        // Aktivni and Stav are kept in step: "True" with "Aktivní", or "False" with "Neaktivní".
        table.FieldByName("Aktivni").SetAsString(active ? "True" : "False");
        table.FieldByName("Stav").SetAsString(active ? "Aktivní" : "Neaktivní");
        table.Post();
        return true;
    } catch (const std::exception& error) {
        // The typed texts stay in the dialog for another try.
        readers::CancelPending(table);
        ui::Application.HandleException(error);
        return false;
    }
}

// This narrows Table3 to this reader's unreturned loans just long enough to read RecordCount. On
// both the normal and the exception path the filter is then set to VracenoB='False', so Table3 is
// left showing all unreturned loans whatever filter it had before. The reader's number goes
// through QuoteValue before it is joined into the filter text.
bool TForm3::HasOpenLoans(const std::string& reader) {
    data::TTable& loans = Form1->Table3;
    int count = 0;
    try {
        loans.SetFilter("CisloCtenare=" + data::QuoteValue(reader) + " AND VracenoB='False'");
        loans.SetFiltered(true);
        count = loans.RecordCount();
    } catch (...) {
        loans.SetFilter("VracenoB='False'");
        loans.SetFiltered(true);
        throw;
    }
    loans.SetFilter("VracenoB='False'");
    loans.SetFiltered(true);
    return count > 0;
}

void TForm3::BitBtn2Click(ui::TObject*) {
    Close();
}

void TForm3::BitBtn3Click(ui::TObject*) {
    readers::AddCodeListValue(Form1->Table5, ComboBox1, "Zadejte prosím název nové třídy:");
    // Keeping the saved text in step with the new entry means a later change in the information
    // mode is undone to this value, not to the one shown at FormShow. If AddCodeListValue throws,
    // this line does not run.
    SavedComboText1 = ComboBox1.Text();
}

void TForm3::BitBtn4Click(ui::TObject*) {
    readers::AddCodeListValue(Form1->Table4, ComboBox2, "Zadejte prosím název nové kategorie čtenáře:");
    SavedComboText2 = ComboBox2.Text();
}

void TForm3::ComboBox1Change(ui::TObject*) {
    // In the information mode any change is undone by putting back the saved text; in edit mode
    // the new text becomes the saved one.
    if (InfoMode())
        ComboBox1.SetText(SavedComboText1);
    else
        SavedComboText1 = ComboBox1.Text();
}

void TForm3::ComboBox2Change(ui::TObject*) {
    if (InfoMode())
        ComboBox2.SetText(SavedComboText2);
    else
        SavedComboText2 = ComboBox2.Text();
}

void TForm3::ComboBox1KeyUp(ui::TObject*, ui::Word&, ui::TShiftState) {
    readers::KeepValidSelection(ComboBox1, LastItemIndex1);
}

void TForm3::ComboBox2KeyUp(ui::TObject*, ui::Word&, ui::TShiftState) {
    readers::KeepValidSelection(ComboBox2, LastItemIndex2);
}

void TForm3::ComboBox1Enter(ui::TObject*) {
    PaintList(ComboBox1, true);
}

void TForm3::ComboBox1Exit(ui::TObject*) {
    PaintList(ComboBox1, false);
}

void TForm3::ComboBox2Enter(ui::TObject*) {
    PaintList(ComboBox2, true);
}

void TForm3::ComboBox2Exit(ui::TObject*) {
    PaintList(ComboBox2, false);
}

void TForm3::CheckBox1KeyUp(ui::TObject*, ui::Word& Key, ui::TShiftState) {
    // Page Up and Page Down toggle the box when it has the focus.
    if (Key == ui::VK_PRIOR || Key == ui::VK_NEXT) CheckBox1.SetChecked(!CheckBox1.Checked());
}
