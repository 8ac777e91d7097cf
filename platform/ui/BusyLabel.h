#pragma once
// The busy label: a long command hides the tab set so that the "Čekejte prosím..." label lying
// beneath it shows, and repaints at once; at the end the tab set is shown again. BusyScope does
// both and shows the tab set again also when the command fails.
//
// A table file held by another program makes the data layer wait a few seconds; meanwhile the
// mouse pointer is the wait cursor (InstallEngineWaitCursor, done once by the first window made).
// The cursor goes back, and the command's waiting time starts again, when the event loop runs
// again: after the command, or when it shows its message.

namespace ui {

class TControl;
class TLabel;

void ShowBusy(TControl& tabSet, TLabel& busyLabel);
void HideBusy(TControl& tabSet);
void InstallEngineWaitCursor();

class BusyScope {
public:
    BusyScope(TControl& tabSet, TLabel& busyLabel);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TControl& tabSet_;
};

} // namespace ui
