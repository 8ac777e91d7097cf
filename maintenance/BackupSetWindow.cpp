/*
 * Lays out the window shared by backup and restore and wires its common handlers; the derived
 * windows then call the protected helpers to place their bar, step the progress after each file
 * and check for a running export before they touch any table. The constructor sets the caption, a
 * fixed border and the control positions, with the button row at the height each derived window
 * passes in. The stored title is reused by the progress caption and by the refusal message.
 */
#include "maintenance/BackupSetWindow.h"

#include "app/Hlavni.h"
#include "maintenance/ExportDatabaze.h"
#include "maintenance/Hledat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/FocusColors.h"
#include "platform/ui/ProgressCaption.h"

#include <QCoreApplication>

TBackupSetWindow::TBackupSetWindow(const std::string& name, std::string title, const std::string& folderLabel,
                                   const std::string& progressLabel, int clientHeight, int buttonsTop)
    : ui::TForm(name), Label1(this, folderLabel), Label2(this, progressLabel), title_(std::move(title))
{
    SetCaption(title_);
    SetBorderStyle(ui::TFormBorderStyle::bsSingle);
    SetClientSize(443, clientHeight);
    Position = ui::TPosition::poDesktopCenter;

    Label1.Name = "Label1";
    Label1.SetBounds(8, 8, 200, 16);
    Edit1.Name = "Edit1";
    Edit1.SetBounds(8, 26, 328, 24);
    BitBtn1.Name = "BitBtn1";
    BitBtn1.SetBounds(344, 24, 91, 28);
    Label2.Name = "Label2";
    Label2.SetBounds(8, 58, 200, 16);
    BitBtn4.Name = "BitBtn4";
    BitBtn4.SetBounds(8, buttonsTop, 91, 28);
    BitBtn2.Name = "BitBtn2";
    BitBtn2.SetBounds(246, buttonsTop, 91, 28);
    BitBtn3.Name = "BitBtn3";
    BitBtn3.SetBounds(344, buttonsTop, 91, 28);
    // Tab runs from the folder box through Hledat to the button row, with help first, so Tab and
    // Enter reach the box before the buttons.
    SetTabOrder({&Edit1, &BitBtn1, &BitBtn4, &BitBtn2, &BitBtn3});

    OnKeyPress = [this](ui::TObject* s, char& k) { FormKeyPress(s, k); };
    BitBtn1.OnClick = [this](ui::TObject* s) { BitBtn1Click(s); };
    BitBtn3.OnClick = [this](ui::TObject* s) { BitBtn3Click(s); };
    BitBtn4.OnClick = [this](ui::TObject* s) { BitBtn4Click(s); };
    Edit1.OnEnter = [this](ui::TObject* s) { Edit1Enter(s); };
    Edit1.OnExit = [this](ui::TObject* s) { Edit1Exit(s); };
}

void TBackupSetWindow::PlaceBar(ui::TProgressBar& bar, const std::string& name)
{
    bar.Name = name;
    bar.SetMax(100);
    bar.SetBounds(8, 76, 427, 18);
}

void TBackupSetWindow::BitBtn1Click(ui::TObject*)
{
    // While Form18 does not exist yet, the button does nothing.
    if (Form18 != nullptr)
        Form18->ShowModal();
}

void TBackupSetWindow::BitBtn4Click(ui::TObject*)
{
    ui::Application.HelpJump("DATABAZE");
}

void TBackupSetWindow::BitBtn3Click(ui::TObject*)
{
    Close();
}

void TBackupSetWindow::Edit1Enter(ui::TObject*)
{
    ui::PaintFocused(Edit1);
}

void TBackupSetWindow::Edit1Exit(ui::TObject*)
{
    ui::PaintUnfocused(Edit1);
}

void TBackupSetWindow::FormKeyPress(ui::TObject*, char& Key)
{
    if (Key != '\r')
        return;
    // Zeroing the key keeps the Enter from reaching the focused control; the focus then moves
    // forward among the tab stops.
    Key = 0;
    SelectNext(ActiveControl(), true, true);
}

std::filesystem::path TBackupSetWindow::ProgramFolder()
{
    // The path is taken from the main window's Edit13 as it stands, so an empty box gives an empty
    // path rather than the current folder.
    return Form1 != nullptr ? std::filesystem::path(Form1->Edit13.Text()) : std::filesystem::current_path();
}

void TBackupSetWindow::StepProgress(ui::TProgressBar& bar)
{
    bar.StepBy(1);
    ui::ShowProgressCaption(*this, title_, bar);
    // Only user input is held back: painting and other events, such as the export window's timer
    // ticks, still run here. This keeps clicks on the buttons from re-entering the handlers in the
    // middle of a copy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TBackupSetWindow::RefusedWhileExporting(const std::string& what)
{
    // Without the export window, or with no export running, the command may go on.
    if (frmExport == nullptr || !frmExport->Exporting())
        return false;
    // The command text is joined into the sentence, so "zálohovat data" reads "Během exportu
    // databáze nelze zálohovat data. Nic nebylo změněno.".
    ui::MessageBox(this,
                   "Během exportu databáze nelze " + what +
                       ". Nic nebylo změněno.\nPočkejte prosím, až export skončí, a zkuste to znovu.",
                   title_, ui::MB_OK | ui::MB_ICONERROR);
    return true;
}
