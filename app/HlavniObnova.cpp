// The refresh of the page brought to the front and the recomputation of days lent.

#include "app/Hlavni.h"

#include "maintenance/ImportovatData.h"
#include "maintenance/ZalohovatData.h"
#include "app/ZmenitDatum.h"
#include "app/lending/DaysLent.h"
#include "platform/data/Session.h"
#include "platform/sys/ShortDate.h"

#include <vector>

namespace {

// The progress bars that follow the recomputation: the date dialog's, the backup's, the restore's.
std::vector<ui::TProgressBar*> DaysBars()
{
    std::vector<ui::TProgressBar*> bars;
    if (Form12 != nullptr)
        bars.push_back(&Form12->CGauge1);
    if (Form8 != nullptr)
        bars.push_back(&Form8->ProgressBar1);
    if (Form6 != nullptr)
        bars.push_back(&Form6->CGauge1);
    return bars;
}

} // namespace

void TForm1::ListAllReadersByName()
{
    Query2.Close();
    Query2.SQL.Clear();
    Query2.SQL.Add("SELECT * FROM Čtenáři");
    Query2.SQL.Add("ORDER BY Jmeno");
    Query2.Open();
    Query2.First();
}

void TForm1::Timer2Timer(ui::TObject*)
{
    try {
        if (TabbedNotebook1.PageIndex() == 0) {
            RefreshDeskPage();
        } else if (TabbedNotebook1.PageIndex() == 1) {
            RefreshBooksPage();
        } else if (TabbedNotebook1.PageIndex() == 2) {
            RefreshReadersPage();
        } else if (TabbedNotebook1.PageIndex() == 4 || TabbedNotebook1.PageIndex() == 5) {
            // Nothing to refill; the focus goes to the page's grid, as the other pages put it on
            // their first control.
            TabbedNotebook1.Show();
            (TabbedNotebook1.PageIndex() == 4 ? DBGrid5 : DBGrid8).SetFocus();
        }

        // ---- Loans overview. ----
        if (TabbedNotebook1.PageIndex() == 3)
            RefreshOverviewPage();
    } catch (const std::exception&) {
        // The refresh reports nothing; the page stays as far as it got.
    }
    Panel1.Show();
    TabbedNotebook1.Show();
    Timer2.SetEnabled(false);
}

void TForm1::DaysProgressStart(int count)
{
    for (ui::TProgressBar* bar : DaysBars()) {
        bar->SetMax(count);
        bar->SetPosition(0);
    }
}

void TForm1::Timer3Timer(ui::TObject*)
{
    try {
        DaysDate = sys::StrToDate(Edit2.Text());
        // The grids over the loans follow once, when the open loans are shown again.
        const data::ControlsStill loansStill(Table3);
        Table3.SetFiltered(false);
        TabbedNotebook1.Show();

        app::DaysRecomputed done;
        {
            // One transaction for all loans: a failure leaves every loan as it was.
            data::TTransaction transaction;
            done = app::RecomputeDays(Table3, sys::DateOf(DaysDate));
            transaction.Commit();
        }
        // The bars stand where stepping once per loan would have left them.
        DaysProgressStart(done.loans);
        for (ui::TProgressBar* bar : DaysBars())
            bar->StepBy(done.counted);

        Table3.Close();
        Table3.Open();
        Table3.SetFiltered(false);
        Table3.SetFilter("VracenoB='False'");
        Table3.SetFiltered(true);
    } catch (...) {
        RestoreDesk();
        throw;
    }
}
