// The delete command the books and readers pages share: a record any loan names stays.

#include "app/Hlavni.h"

#include "platform/data/Quote.h"
#include "platform/ui/Dialogs.h"

#include <exception>

// The busy label covers the tab set throughout, and every path hides it again. An empty number
// deletes nothing, but the loans and the list are still restored.
void TForm1::DeleteUnlessLent(data::TTable& table, const std::string& number, const char* loanField,
                              const char* refusal, const char* refusalTitle, data::TQuery& list,
                              ui::TEdit& quickFilter, ui::TObject* Sender)
{
    ui::ShowBusy(TabbedNotebook1, Label35);
    std::exception_ptr failure;
    try {
        if (!number.empty()) {
            // The record stays if any loan names it in loanField.
            Table3.SetFilter(std::string(loanField) + "=" + data::QuoteValue(number));
            Table3.SetFiltered(true);
            if (!Table3.IsEmpty()) {
                // The busy label is hidden before the warning, so the tab set is back behind the
                // message.
                ui::HideBusy(TabbedNotebook1);
                ui::MessageBox(nullptr, refusal, refusalTitle, ui::MB_OK | ui::MB_ICONWARNING);
            } else {
                table.SetFilter("Cislo=" + data::QuoteValue(number));
                table.SetFiltered(true);
                if (!table.IsEmpty())
                    table.Delete();
            }
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The loans go back to the open ones whatever happened above.
    try {
        // A failure here is kept only when no earlier failure was.
        ShowOpenLoans();
    } catch (const std::exception&) {
        if (!failure)
            failure = std::current_exception();
    }

    try {
        list.Close();
        // The quick filter's change handler may reopen the list itself; if it leaves the list
        // closed, it is opened here.
        if (quickFilter.OnChange)
            quickFilter.OnChange(Sender);
        if (!list.Active())
            list.Open();
    } catch (...) {
        ui::HideBusy(TabbedNotebook1);
        throw;
    }
    ui::HideBusy(TabbedNotebook1);
    // The first failure is raised only after the loans and the list are back.
    if (failure)
        std::rethrow_exception(failure);
}
