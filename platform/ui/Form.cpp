/*
 * Wraps a top-level Qt widget as a form with a caption, client size, border styles, and close and
 * modal handling. The client size leaves out the menu bar's height: SetClientSize, SetBorderStyle
 * and SetMenuBar all keep the window at the client height plus menuHeight_. Closing goes through
 * Close, which asks CloseQuery and OnClose, while a modal form only records a result. ExecModal
 * runs BeginModal, then a local event loop that SetModalResult or Hide quits, then FinishModal.
 * FinishModal may refuse and restart the loop; when it finishes, it gives back the window and
 * focus that were active before.
 */
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/BusyLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorUtil.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QAction>
#include <QMenuBar>
#include <QScreen>

namespace ui {

namespace {
// Every style but bsSizeable pins the window to its client size.
bool FixedBorder(TFormBorderStyle style)
{
    return style != TFormBorderStyle::bsSizeable;
}
} // namespace

TForm::TForm(const std::string& name, QWidget* parent)
    : QWidget(detail::Parent(parent), Qt::Window), TControl(static_cast<QWidget&>(*this))
{
    Name = name;
    setObjectName(Q(name));
    SetColor(clBtnFace);
    setFocusPolicy(Qt::NoFocus);
    InstallEngineWaitCursor();
}

TForm::~TForm()
{
    if (Application.MainForm == this)
        Application.MainForm = nullptr;
}

std::string TForm::Caption() const
{
    return S(windowTitle());
}

void TForm::SetCaption(const std::string& caption)
{
    setWindowTitle(Q(caption));
}

int TForm::ClientWidth() const
{
    return width();
}

int TForm::ClientHeight() const
{
    return height() - menuHeight_;
}

void TForm::SetClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    // The menu bar's height is added, so a client of 400x300 under a 24-pixel bar makes a 400x324
    // window.
    if (FixedBorder(borderStyle_))
        setFixedSize(width, height + menuHeight_);
    else
        resize(width, height + menuHeight_);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    const bool wasVisible = isVisible();
    borderStyle_ = style;
    Qt::WindowFlags flags = Qt::Window;
    switch (style) {
    case TFormBorderStyle::bsNone: flags |= Qt::FramelessWindowHint; break;
    case TFormBorderStyle::bsDialog:
    case TFormBorderStyle::bsToolWindow:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case TFormBorderStyle::bsSingle:
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
        break;
    case TFormBorderStyle::bsSizeable: break;
    }
    // Qt hides a shown window when its flags change, so a window that was visible is shown again
    // at the end.
    setWindowFlags(flags);
    // Only a form that was given a client size is resized; a sizeable style lifts the fixed limits
    // that an earlier fixed style set.
    if (clientWidth_ > 0 || clientHeight_ > 0) {
        if (FixedBorder(style)) {
            setFixedSize(clientWidth_, clientHeight_ + menuHeight_);
        } else {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    if (wasVisible)
        QWidget::show();
}

void CentreOnScreen(QWidget& window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    // Uses the frame size, so the title bar is counted: a 400x300 frame on a 1920x1040 area at the
    // origin lands at (760, 370).
    window.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void TForm::Centre()
{
    CentreOnScreen(*this);
}

void TForm::Show()
{
    // An already shown form is only brought to the front; OnShow and centring run only when a
    // hidden form is shown.
    if (isVisible()) {
        if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
            QApplication::setActiveWindow(this);
        } else {
            raise();
            activateWindow();
        }
        return;
    }
    if (OnShow)
        OnShow(this);
    if (Position != TPosition::poDesigned)
        Centre();
    QWidget::show();
    // Without a window manager (tests) activation is ours to do.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        QApplication::setActiveWindow(this);
    } else {
        raise();
        activateWindow();
    }
}

void TForm::Hide()
{
    if (!isVisible())
        return;
    if (OnHide)
        OnHide(this);
    QWidget::hide();
    // Hiding a modal form ends its event loop; ExecModal then counts it as cancelled unless a
    // result was set.
    if (modalLoop_ != nullptr)
        modalLoop_->quit();
}

void TForm::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    // A modal form only records mrCancel, keeping any result already set, and FinishModal then
    // runs the close checks.
    if (modal_) {
        if (modalResult_ == mrNone)
            SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    // Closing the main form ends the application whatever action OnClose chose, except caNone.
    if (Application.MainForm == this) {
        Hide();
        Application.Terminate();
        return;
    }
    if (action == TCloseAction::caMinimize)
        showMinimized();
    else
        Hide();
}

TModalResult TForm::ShowModal()
{
    return Dialogs().RunModal(*this);
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    // mrNone never quits the loop, so setting it back keeps a modal form open.
    if (modalLoop_ != nullptr && result != mrNone)
        modalLoop_->quit();
}

void TForm::BeginModal()
{
    modalResult_ = mrNone;
    modal_ = true;
    // Keeps the window and focus that were active before, to be given back in FinishModal; there
    // are none when the form itself is active.
    ownerWindow_ = QApplication::activeWindow() != this ? QApplication::activeWindow() : nullptr;
    ownerFocus_ = ownerWindow_ != nullptr ? QApplication::focusWidget() : nullptr;
    // Qt applies a changed modality only on show, so the form is hidden first and Show takes its
    // full path with OnShow and centring.
    if (isVisible())
        QWidget::hide();
    setWindowModality(Qt::ApplicationModal);
    try {
        Show();
    } catch (...) {
        modal_ = false;
        setWindowModality(Qt::NonModal);
        throw;
    }
}

TModalResult TForm::ExecModal()
{
    BeginModal();
    for (;;) {
        // The loop is entered only while a result is still wanted; after FinishModal refuses a
        // close, modalResult_ is mrNone again and the loop runs again.
        if (modalResult_ == mrNone && isVisible() && !Application.Terminated()) {
            QEventLoop loop;
            modalLoop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            modalLoop_ = nullptr;
        }
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel; // hidden by code or the program ends
        if (FinishModal())
            break;
    }
    return modalResult_;
}

bool TForm::FinishModal()
{
    // A form already hidden, or an application that is ending, closes whatever CloseQuery or
    // OnClose say.
    const bool mustClose = !isVisible() || Application.Terminated();
    // A close handler that fails is shown, and the window stays open as a refused close keeps
    // it: the librarian can try again, and the modal run never ends half closed.
    bool closes = false;
    TCloseAction action = TCloseAction::caHide;
    const bool handled = Application.RunHandler([&] {
        closes = CloseQuery() || mustClose;
        if (closes && OnClose)
            OnClose(this, action);
    });
    // A refusal, a failed handler or caNone puts modalResult_ back to mrNone, and ExecModal waits
    // again.
    if ((!handled || !closes || action == TCloseAction::caNone) && !mustClose) {
        modalResult_ = mrNone;
        return false;
    }
    modal_ = false;
    if (isVisible()) {
        if (OnHide)
            OnHide(this);
        QWidget::hide();
    }
    setWindowModality(Qt::NonModal);
    // The focus returns to the control that had it, if that control is still shown in the owner
    // window.
    if (ownerWindow_ != nullptr && ownerWindow_->isVisible()) {
        QApplication::setActiveWindow(ownerWindow_);
        if (ownerFocus_ != nullptr && ownerFocus_->window() == ownerWindow_ && ownerFocus_->isVisible())
            ownerFocus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    ownerWindow_ = nullptr;
    ownerFocus_ = nullptr;
    return true;
}

TControl* TForm::ActiveControl() const
{
    QWidget* focus = focusWidget();
    return focus != nullptr ? FromWidget(focus) : nullptr;
}

void TForm::SetActiveControl(TControl* control)
{
    if (control != nullptr)
        control->SetFocus();
}

void TForm::SelectNext(TControl* current, bool forward, bool checkTabStop)
{
    QWidget* start = current != nullptr ? &current->Widget() : static_cast<QWidget*>(this);
    QWidget* w = start;
    // The guard bounds the walk in case the focus chain never comes back to the start.
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == nullptr || w == start)
            return;
        // Skips widgets of other windows, widgets without a control, the current control and the
        // form itself.
        if (w->window() != this)
            continue;
        TControl* control = FromWidget(w);
        if (control == nullptr || control == current || control == this)
            continue;
        if (!w->isEnabled() || !w->isVisible() || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (checkTabStop && (w->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls)
{
    QWidget* previous = nullptr;
    for (TControl* c : controls) {
        // Each control is placed after the one listed before it in the tab order.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, &c->Widget());
        previous = &c->Widget();
    }
}

TButton* TForm::DefaultButton() const
{
    // Returns the first visible, enabled default button found; with several, findChildren's order
    // decides.
    for (QWidget* w : findChildren<QWidget*>()) {
        auto* button = dynamic_cast<TButton*>(FromWidget(w));
        if (button != nullptr && button->Default && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

TButton* TForm::CancelButton() const
{
    for (QWidget* w : findChildren<QWidget*>()) {
        auto* button = dynamic_cast<TButton*>(FromWidget(w));
        if (button != nullptr && button->Cancel && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

void TForm::SetMenuBar(QMenuBar* bar)
{
    const int oldHeight = menuHeight_;
    menuBar_ = bar;
    bar->setParent(this);
    // The bar's height as it will be with items (it may have none yet).
    QAction probe(QStringLiteral("X"));
    bar->addAction(&probe);
    menuHeight_ = bar->sizeHint().height();
    bar->removeAction(&probe);
    // Child widgets move down by the change in height, so a 24-pixel bar replacing none shifts
    // each of them by 24.
    const int shift = menuHeight_ - oldHeight;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w != nullptr && w != bar && !w->isWindow())
            w->move(w->x(), w->y() + shift);
    }
    bar->setGeometry(0, 0, width(), menuHeight_);
    bar->show();
    // Applying the client size again grows the window by the bar's new height.
    if (clientWidth_ > 0 || clientHeight_ > 0)
        SetClientSize(clientWidth_, clientHeight_);
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the bar across the full width after each resize.
    if (menuBar_ != nullptr)
        menuBar_->setGeometry(0, 0, width(), menuHeight_);
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The close box: the window decides through Close() (OnCloseQuery, OnClose).
    event->ignore();
    // The close box never closes the window at the Qt level; Close decides, run through
    // Application.RunHandler like the other handlers.
    Application.RunHandler([this] { Close(); });
}

void TForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // OnActivate and OnDeactivate run only on activation changes, not on other change events.
        if (isActiveWindow() && OnActivate)
            Application.RunHandler([this] { OnActivate(this); });
        else if (!isActiveWindow() && OnDeactivate)
            Application.RunHandler([this] { OnDeactivate(this); });
    }
}

void TForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (OnPaint)
        Application.RunHandler([this] { OnPaint(this); });
}

void TForm::ApplyColors()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(Color()));
    SetEnabledTextColor(palette, QPalette::WindowText, ToQColor(FontColor()));
    setPalette(palette);
}

} // namespace ui
