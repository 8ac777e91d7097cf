#pragma once
// Navigator buttons over a data source: first, prior, next, last, insert, delete, edit, post and
// cancel. Buttons are enabled as the dataset's state allows. Delete asks "Smazat záznam?" unless
// ConfirmDelete is off. A grid of the same window over the same data source is the navigator's
// editing partner: every command first commits the grid's open cell editor (cancel, and delete of
// a new row, discard it), and a new row left blank is cancelled rather than posted.

#include "platform/ui/Control.h"
#include "platform/ui/DataSource.h"

#include <QWidget>

#include <array>
#include <set>
#include <string>
#include <vector>

class QToolButton;

namespace ui {

class TDBGrid;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel };

class TDBNavigator : public QWidget, public TControl {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr, TDataSource* source = nullptr);

    void SetDataSource(TDataSource* source) { link_.SetSource(source); }
    TDataSource* DataSource() const { return link_.Source(); }
    void SetVisibleButtons(const std::set<TNavigateBtn>& buttons);
    bool ButtonVisible(TNavigateBtn button) const;
    // The buttons' hints in button order (first, prior, next, last, insert, delete, edit, post,
    // cancel, refresh); a navigator shows none until it is given them.
    void SetHints(const std::vector<std::string>& hints);
    std::string Hint(TNavigateBtn button) const;
    bool ButtonEnabled(TNavigateBtn button) const;
    bool ConfirmDelete = true;

    // Presses a button as the user would (nothing when it is hidden or disabled).
    void BtnClick(TNavigateBtn button);
    std::function<void(TObject* Sender, TNavigateBtn Button)> OnClick;

    // The button as shown (for tests that click it with the mouse).
    QToolButton* ButtonWidget(TNavigateBtn button) const { return buttons_[static_cast<std::size_t>(button)]; }

private:
    void UpdateButtons();
    std::vector<TDBGrid*> PairedGrids() const;
    // Puts the focus on the first shown paired grid, unless it is there already.
    void FocusPairedGrid();
    bool Run(TNavigateBtn button, data::TDataSet& ds); // false: the user declined
    std::array<QToolButton*, 9> buttons_{};
    std::set<TNavigateBtn> visible_;
    TSourceLink link_{[this](data::TDataEvent, const data::TField*) { UpdateButtons(); }};
};

} // namespace ui
