#include "platform/ui/BusyLabel.h"

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include "platform/data/Session.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace ui {

void ShowBusy(TControl& tabSet, TLabel& busyLabel)
{
    // The label lies beneath the tab set: hiding the tab set uncovers it. Raising it would leave
    // it painted over the tab set once that is shown again.
    tabSet.Hide();
    busyLabel.Show();
    // Painted now: the command that follows keeps the event loop busy.
    busyLabel.Widget().window()->repaint();
    busyLabel.Repaint();
}

void HideBusy(TControl& tabSet)
{
    tabSet.Show();
}

void InstallEngineWaitCursor()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    data::Session::SetBusyWaitHook([] {
        if (QApplication::instance() == nullptr) {
            data::Session::BusyWaitOver();
            return;
        }
        // Shown now, without running the event loop (which would run handlers in the middle of
        // the engine's call).
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, [] {
            QApplication::restoreOverrideCursor();
            data::Session::BusyWaitOver();
        });
    });
}

BusyScope::BusyScope(TControl& tabSet, TLabel& busyLabel) : tabSet_(tabSet)
{
    ShowBusy(tabSet, busyLabel);
}

BusyScope::~BusyScope()
{
    HideBusy(tabSet_);
}

} // namespace ui
