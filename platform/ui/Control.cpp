/*
 * Connects Qt widgets to a control layer that works with Windows-style key codes and
 * OnKeyDown/OnKeyPress/OnKeyUp, OnEnter/OnExit and mouse handlers. Each TControl installs a
 * ControlEventFilter on its widget and on any inner widgets, and HandleEvent turns Qt events into
 * calls to those handlers. Keys pass in a fixed order: the form's key preview, the control's own
 * handler, its registered hooks, and then the form's default or cancel button. Three process-wide
 * tables are shared by all controls: widget to control, the entered control of each top-level
 * window, and the set of live controls. Enter and exit are tracked per window, so one control's
 * exit is reported when the next control enters.
 */
#include "platform/ui/Control.h"

#include "platform/data/DataSet.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorUtil.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Style.h"
#include "platform/ui/Text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace ui {

namespace detail {

// Hands the parent back unchanged, but first makes sure a QApplication exists, because Qt widgets
// cannot be built without one.
QWidget* Parent(QWidget* parent)
{
    if (QApplication::instance() == nullptr) {
        // Kept for the life of the process: widgets may outlive any scope that could own it.
        static int argc = 1;
        static char name[] = "Lendar";
        static char* argv[] = {name, nullptr};
        // The application object is never deleted, so it lasts until the process exits.
        new QApplication(argc, argv);
    }
    // Once per process, also when the program made the application object itself.
    static bool setUp = false;
    if (!setUp) {
        // The flag is set before the setup steps run, so a nested call made during them skips
        // setup instead of repeating it.
        setUp = true;
        ApplyProgramStyle();
        // Errors a dataset hands to the application are shown like any other handler error.
        data::TDataSet::SetApplicationExceptionHandler([](std::exception_ptr error) {
            try {
                // Rethrowing is how the concrete exception type is recovered from an
                // exception_ptr. Exceptions not derived from std::exception are reported as a
                // runtime_error with an empty message.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Application.HandleException(e);
            } catch (...) {
                Application.HandleException(std::runtime_error(""));
            }
        });
    }
    return parent;
}

// Hands every event seen on a control's widget or inner widgets to TControl::HandleEvent. A true
// result swallows the event before the widget gets it.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(TControl& control) : control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return control_.HandleEvent(watched, event); }

private:
    TControl& control_;
};

} // namespace detail

namespace {

// Maps each control's widget and inner widgets to the control. FromWidget reads it to tell whether
// a focus widget belongs to any control.
std::unordered_map<const QWidget*, TControl*>& Registry()
{
    static std::unordered_map<const QWidget*, TControl*> map;
    return map;
}

// The control that last received OnEnter, per top-level window.
std::unordered_map<const QWidget*, TControl*>& EnteredControls()
{
    static std::unordered_map<const QWidget*, TControl*> map;
    return map;
}

// Holds every control from construction to destruction. IsAlive tests membership, so a pointer
// kept across a handler call can be checked before it is used.
std::unordered_set<const TControl*>& LiveControls()
{
    static std::unordered_set<const TControl*> set;
    return set;
}

// Set while a replacement character is being delivered, so the filter lets it through.
bool deliveringReplacement = false;

// Letters and digits map by offset, so Qt::Key_C gives 'A' + 2 = 'C'. A result of 0 means the key
// has no code, and callers then skip key-down and key-up routing.
Word VirtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<Word>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<Word>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<Word>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Punctuation and letters beyond A-Z (Czech letters) have keys too, so a release of any
    // typing key reaches the key-up handlers (number fields put their text right there).
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 0xBB;  // VK_OEM_PLUS
    case Qt::Key_Comma: return 0xBC;  // VK_OEM_COMMA
    case Qt::Key_Minus: return 0xBD;  // VK_OEM_MINUS
    case Qt::Key_Period: return 0xBE; // VK_OEM_PERIOD
    default:
        // Any other printable key shares one code, so its release still reaches the key-up
        // handlers.
        if (!event.text().isEmpty() && event.text().at(0).isPrint())
            return 0xDF; // VK_OEM_8: any other key that types a character
        return 0;
    }
}

// Reverse of VirtualKey, used by SimulateKey. It covers fewer keys: modifier and punctuation codes
// give Qt::Key_unknown.
Qt::Key QtKey(Word key)
{
    if (key >= 'A' && key <= 'Z')
        return static_cast<Qt::Key>(Qt::Key_A + (key - 'A'));
    if (key >= '0' && key <= '9')
        return static_cast<Qt::Key>(Qt::Key_0 + (key - '0'));
    if (key >= VK_F1 && key <= VK_F12)
        return static_cast<Qt::Key>(Qt::Key_F1 + (key - VK_F1));
    switch (key) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
    }
}

// Only Shift, Alt and Control are carried over; other modifiers are dropped.
TShiftState Shift(Qt::KeyboardModifiers modifiers)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

// The character a key event types, when the window code can see it (ASCII, not Tab).
bool TypedChar(const QKeyEvent& event, char& out)
{
    // Only single characters below 128 qualify. Czech letters and multi-character text never reach
    // OnKeyPress and go to the widget untouched.
    const QString text = event.text();
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).unicode();
    if (c >= 128 || c == u'\t')
        return false;
    out = static_cast<char>(c);
    return true;
}

// Activating another window or opening a popup does not count as leaving, so a control stays
// entered while its window is inactive or a menu is open.
bool FocusReasonCounts(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// The filter is owned by the control through filter_, and the widget is registered and marked live
// before any event can reach HandleEvent.
TControl::TControl(QWidget& widget) : widget_(&widget), filter_(std::make_unique<detail::ControlEventFilter>(*this))
{
    Registry()[widget_] = this;
    LiveControls().insert(this);
    widget_->installEventFilter(filter_.get());
    // Controls are visible unless hidden, also when made after their window was shown.
    if (!widget_->isWindow() && widget_->parentWidget() != nullptr && widget_->parentWidget()->isVisible())
        widget_->show();
}

bool TControl::IsAlive(const TControl* control)
{
    return LiveControls().count(control) != 0;
}

// Every registry entry pointing here (widget and inner widgets) is dropped, and so is any
// entered-control record. FocusEntered then never calls FocusLeft on a destroyed control. OnExit
// is not run.
TControl::~TControl()
{
    LiveControls().erase(this);
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second == this ? registry.erase(it) : std::next(it);
    auto& entered = EnteredControls();
    for (auto it = entered.begin(); it != entered.end();)
        it = it->second == this ? entered.erase(it) : std::next(it);
}

// Returns null for a widget that belongs to no control.
TControl* TControl::FromWidget(const QWidget* widget)
{
    auto& registry = Registry();
    auto it = registry.find(widget);
    return it == registry.end() ? nullptr : it->second;
}

// Adding the same widget twice does nothing. The destroyed connection uses filter_ as its context
// object, so Qt breaks the connection when the control goes away, and the lambda never runs with a
// dangling this.
void TControl::AddInnerWidget(QWidget& inner)
{
    if (std::find(inner_.begin(), inner_.end(), &inner) != inner_.end())
        return;
    inner_.push_back(&inner);
    Registry()[&inner] = this;
    inner.installEventFilter(filter_.get());
    QObject::connect(&inner, &QObject::destroyed, filter_.get(), [this, gone = &inner] {
        std::erase(inner_, gone);
        Registry().erase(gone);
    });
}

// For a child, isVisibleTo(parent) reports the control's own shown state even while its window is
// hidden.
bool TControl::Visible() const
{
    if (widget_->isWindow())
        return widget_->isVisible();
    return widget_->isVisibleTo(widget_->parentWidget());
}

void TControl::SetVisible(bool visible)
{
    widget_->setVisible(visible);
}

bool TControl::Enabled() const
{
    return widget_->isEnabled();
}

void TControl::SetEnabled(bool enabled)
{
    widget_->setEnabled(enabled);
}

// Counts only the main widget and widgets added through AddInnerWidget. Deeper descendants that
// were not added do not make the control focused.
bool TControl::Focused() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return false;
    if (focus == widget_)
        return true;
    return std::find(inner_.begin(), inner_.end(), focus) != inner_.end();
}

// Requires real on-screen visibility, while SetFocus only needs visibility within the window, so
// SetFocus also works before the window is shown.
bool TControl::CanFocus() const
{
    return widget_->isEnabled() && widget_->isVisible() && widget_->focusPolicy() != Qt::NoFocus;
}

void TControl::SetFocus()
{
    QWidget* window = widget_->window();
    if (!widget_->isEnabled() || !widget_->isVisibleTo(window) || widget_->focusPolicy() == Qt::NoFocus)
        return;
    widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::TabStop() const
{
    return (widget_->focusPolicy() & Qt::TabFocus) != 0;
}

// Turning it on gives StrongFocus even to a NoFocus widget. Turning it off keeps NoFocus as it is
// and otherwise leaves ClickFocus, so the control still takes a mouse click.
void TControl::SetTabStop(bool on)
{
    if (on)
        widget_->setFocusPolicy(Qt::StrongFocus);
    else if (widget_->focusPolicy() != Qt::NoFocus)
        widget_->setFocusPolicy(Qt::ClickFocus);
}

namespace {
// For a control placed directly on a TForm, Top counts from the form's client top. With ClientTop
// 20 and widget y 50, Top is 30, and SetTop(30) moves the widget back to y 50. Other parents add
// no offset.
int ClientOffset(const QWidget& widget)
{
    if (auto* form = dynamic_cast<const TForm*>(widget.parentWidget()))
        return form->ClientTop();
    return 0;
}
} // namespace

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y() - ClientOffset(*widget_); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
void TControl::SetLeft(int left) { widget_->move(left, widget_->y()); }
void TControl::SetTop(int top) { widget_->move(widget_->x(), top + ClientOffset(*widget_)); }
void TControl::SetWidth(int width) { widget_->resize(width, widget_->height()); }
void TControl::SetHeight(int height) { widget_->resize(widget_->width(), height); }

// Adds the same client offset as SetTop, so bounds read through Left/Top round-trip.
void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top + ClientOffset(*widget_), width, height);
}

std::string TControl::Hint() const
{
    return S(widget_->toolTip());
}

void TControl::SetHint(const std::string& hint)
{
    widget_->setToolTip(Q(hint));
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    ApplyColors();
}

void TControl::SetFontColor(TColor color)
{
    fontColor_ = color;
    ApplyColors();
}

// Auto-fill must be on, or Qt would not paint the Window color behind the widget.
void TControl::ApplyColors()
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, ToQColor(color_));
    SetEnabledTextColor(palette, QPalette::WindowText, ToQColor(fontColor_));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

void TControl::SetFontBold(bool bold)
{
    QFont font = widget_->font();
    font.setBold(bold);
    widget_->setFont(font);
}

void TControl::SetFontUnderline(bool underline)
{
    QFont font = widget_->font();
    font.setUnderline(underline);
    widget_->setFont(font);
}

void TControl::SetFontSize(int pixels)
{
    QFont font = widget_->font();
    font.setPixelSize(pixels);
    widget_->setFont(font);
}

void TControl::SetFontName(const std::string& family)
{
    QFont font = widget_->font();
    font.setFamily(Q(family));
    widget_->setFont(font);
}

void TControl::Repaint()
{
    widget_->repaint();
}

void TControl::Update()
{
    widget_->update();
}

TForm* TControl::ParentForm() const
{
    return dynamic_cast<TForm*>(widget_->window());
}

// Walks the menu tree depth-first with an explicit stack. Only actions with a shortcut are added
// to the widget, so only they work while the menu is closed.
void TControl::SetPopupMenu(TPopupMenu* menu)
{
    popup_ = menu;
    if (menu == nullptr)
        return;
    // The menu's shortcuts work, also with the menu closed, while the control (or a control inside
    // it) has the focus; there they come before the window's main menu (see TMainMenu).
    std::vector<QMenu*> pending{&menu->Menu()};
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* action : m->actions()) {
            if (!action->shortcut().isEmpty()) {
                action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                widget_->addAction(action);
            }
            if (action->menu() != nullptr)
                pending.push_back(action->menu());
        }
    }
}

// One counter serves all four hook kinds, so an id is unique across them and RemoveHook can simply
// search every list.
int TControl::AddKeyPressHook(TKeyPressEvent hook)
{
    const int id = nextHookId_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

int TControl::AddKeyDownHook(TKeyEvent hook)
{
    const int id = nextHookId_++;
    keyDownHooks_.emplace_back(id, std::move(hook));
    return id;
}

int TControl::AddKeyUpHook(TKeyEvent hook)
{
    const int id = nextHookId_++;
    keyUpHooks_.emplace_back(id, std::move(hook));
    return id;
}

int TControl::AddFocusHook(std::function<void(TControl&, bool)> hook)
{
    const int id = nextHookId_++;
    focusHooks_.emplace_back(id, std::move(hook));
    return id;
}

void TControl::RemoveHook(int id)
{
    auto byId = [id](const auto& h) { return h.first == id; };
    std::erase_if(hooks_, byId);
    std::erase_if(keyDownHooks_, byId);
    std::erase_if(keyUpHooks_, byId);
    std::erase_if(focusHooks_, byId);
}

// Returns true when the key is consumed. A handler that fails (RunHandler false) or sets key to 0
// stops the chain. For example, a previewing form that zeroes F5 means the control's OnKeyDown and
// the widget never see it.
bool TControl::RouteKeyDown(Word& key, TShiftState shift)
{
    TForm* form = ParentForm();
    // A form's own keys skip the preview step, so the form's handler does not run twice for one
    // key.
    const bool isForm = static_cast<TControl*>(form) == this;
    if (form != nullptr && form->KeyPreview && !isForm && form->OnKeyDown) {
        if (!Application.RunHandler([&] { form->OnKeyDown(form, key, shift); }))
            return true;
        if (key == 0)
            return true;
    }
    if (OnKeyDown) {
        if (!Application.RunHandler([&] { OnKeyDown(this, key, shift); }))
            return true;
        if (key == 0)
            return true;
    }
    // Copied so a hook can add or remove hooks without invalidating the loop.
    const auto downHooks = keyDownHooks_;
    for (const auto& hook : downHooks) {
        if (!Application.RunHandler([&] { hook.second(this, key, shift); }) || key == 0)
            return true;
    }
    // Return with Shift alone or no modifier first goes to PressOnReturn. A control that neither
    // consumes it nor wants Return passes it to the form's default button.
    if (key == VK_RETURN && (shift & (ssAlt | ssCtrl)) == 0) {
        if (PressOnReturn())
            return true;
        if (!WantsReturn() && form != nullptr) {
            if (TButton* button = form->DefaultButton()) {
                Application.RunHandler([button] { button->Click(); });
                return true;
            }
        }
    }
    if (key == VK_ESCAPE && form != nullptr) {
        if (TButton* button = form->CancelButton()) {
            Application.RunHandler([button] { button->Click(); });
            return true;
        }
    }
    return false;
}

// Same order as RouteKeyDown, with no default- or cancel-button step. A handler may change the
// character instead of zeroing it, and HandleEvent detects that.
bool TControl::RouteKeyPress(char& key)
{
    TForm* form = ParentForm();
    const bool isForm = static_cast<TControl*>(form) == this;
    if (form != nullptr && form->KeyPreview && !isForm && form->OnKeyPress) {
        if (!Application.RunHandler([&] { form->OnKeyPress(form, key); }))
            return true;
        if (key == 0)
            return true;
    }
    if (OnKeyPress) {
        if (!Application.RunHandler([&] { OnKeyPress(this, key); }))
            return true;
        if (key == 0)
            return true;
    }
    // Copy: a hook may change the focus and so the hooks of other controls, never its own list.
    const auto hooks = hooks_;
    for (const auto& hook : hooks) {
        if (!Application.RunHandler([&] { hook.second(this, key); }))
            return true;
        if (key == 0)
            return true;
    }
    return false;
}

// Returns nothing; the caller reads key == 0 to decide whether the release is swallowed.
void TControl::RouteKeyUp(Word& key, TShiftState shift)
{
    TForm* form = ParentForm();
    const bool isForm = static_cast<TControl*>(form) == this;
    if (form != nullptr && form->KeyPreview && !isForm && form->OnKeyUp) {
        if (!Application.RunHandler([&] { form->OnKeyUp(form, key, shift); }) || key == 0)
            return;
    }
    if (OnKeyUp && (!Application.RunHandler([&] { OnKeyUp(this, key, shift); }) || key == 0))
        return;
    const auto upHooks = keyUpHooks_;
    for (const auto& hook : upHooks)
        if (!Application.RunHandler([&] { hook.second(this, key, shift); }) || key == 0)
            return;
}

// The entered_ guard stops repeated FocusIn events, such as those from inner widgets, from
// re-running OnEnter. The previous control of the same window gets FocusLeft before this one's
// hooks and OnEnter run, so its OnExit always comes first.
void TControl::FocusEntered()
{
    if (entered_)
        return;
    const QWidget* window = widget_->window();
    auto& map = EnteredControls();
    TControl* previous = map.count(window) ? map[window] : nullptr;
    map[window] = this;
    if (previous != nullptr && previous != this)
        previous->FocusLeft();
    entered_ = true;
    const auto focusHooks = focusHooks_;
    for (const auto& hook : focusHooks)
        Application.RunHandler([&] { hook.second(*this, true); });
    if (OnEnter)
        Application.RunHandler([this] { OnEnter(this); });
}

void TControl::FocusLeft()
{
    if (!entered_)
        return;
    entered_ = false;
    auto& map = EnteredControls();
    auto it = map.find(widget_->window());
    // Only erased while the record still names this control; another control may already have
    // taken the window's slot.
    if (it != map.end() && it->second == this)
        map.erase(it);
    const auto focusHooks = focusHooks_;
    for (const auto& hook : focusHooks)
        Application.RunHandler([&] { hook.second(*this, false); });
    if (OnExit)
        Application.RunHandler([this] { OnExit(this); });
}

// Returning true swallows the event. Most branches return false so the widget still handles the
// event.
bool TControl::HandleEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The replacement character was already routed, so it goes straight to the widget instead
        // of running the handlers again.
        if (deliveringReplacement)
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // The form's filter also sees keys the focused child left unused. With KeyPreview on, the
        // form's handlers already ran during the child's routing, so they are not run again.
        if (auto* form = dynamic_cast<TForm*>(this); form != nullptr && watched == widget_ && KeyFromControl())
            return form->KeyPreview ? false : BubbledKeyPress(*keyEvent);
        Word key = VirtualKey(*keyEvent);
        const TShiftState shift = Shift(keyEvent->modifiers());
        // A key with no virtual code skips key-down routing but may still produce OnKeyPress.
        if (key != 0 && RouteKeyDown(key, shift))
            return true;
        char c = 0;
        if (!TypedChar(*keyEvent, c))
            return false;
        const char typed = c;
        if (RouteKeyPress(c))
            return true;
        // For example, if OnKeyPress turns ',' into '.', the original event is swallowed and a new
        // event carrying '.' is sent to the same widget.
        if (c != typed) {
            // A handler replaced the character: deliver the replacement instead.
            QKeyEvent replacement(QEvent::KeyPress, Qt::Key_unknown, keyEvent->modifiers(),
                                  QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(c)))));
            deliveringReplacement = true;
            QApplication::sendEvent(watched, &replacement);
            deliveringReplacement = false;
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are ignored, so key-up handlers run once per physical release.
        if (keyEvent->isAutoRepeat())
            return false;
        Word key = VirtualKey(*keyEvent);
        if (key == 0)
            return false;
        if (auto* form = dynamic_cast<TForm*>(this); form != nullptr && watched == widget_ && KeyFromControl()) {
            // A release the control left unused: the window sees it unless it saw it first.
            if (form->KeyPreview || !OnKeyUp)
                return false;
            const TShiftState shift = Shift(keyEvent->modifiers());
            Application.RunHandler([&] { OnKeyUp(this, key, shift); });
            // A handler that sets key to 0 swallows the release.
            return key == 0;
        }
        RouteKeyUp(key, Shift(keyEvent->modifiers()));
        return key == 0;
    }
    case QEvent::FocusIn:
        // Forms take no part in enter/exit tracking.
        if (dynamic_cast<TForm*>(this) == nullptr)
            FocusEntered();
        return false;
    case QEvent::FocusOut: {
        auto* focusEvent = static_cast<QFocusEvent*>(event);
        if (dynamic_cast<TForm*>(this) != nullptr || !FocusReasonCounts(focusEvent->reason()))
            return false;
        // Moving to another control of the same window is handled when that control enters; here
        // only the focus leaving the window's controls altogether.
        QWidget* now = QApplication::focusWidget();
        // Leaving counts only when focus goes to no widget, to another window, or to a widget that
        // belongs to no control.
        if (now == nullptr || now->window() != widget_->window() || FromWidget(now) == nullptr)
            FocusLeft();
        return false;
    }
    case QEvent::Enter:
        // Mouse enter and leave fire only for the main widget, not for inner widgets.
        if (watched == widget_ && OnMouseEnter)
            Application.RunHandler([this] { OnMouseEnter(this); });
        return false;
    case QEvent::Leave:
        if (watched == widget_ && OnMouseLeave)
            Application.RunHandler([this] { OnMouseLeave(this); });
        return false;
    case QEvent::MouseButtonDblClick:
        if (OnDblClick) {
            Application.RunHandler([this] { OnDblClick(this); });
            return true;
        }
        return false;
    case QEvent::ContextMenu:
        // Without a popup menu the event passes on, so the widget's own context menu shows.
        if (popup_ != nullptr) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            popup_->Popup(menuEvent->globalPos().x(), menuEvent->globalPos().y());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// True only when the filtered widget is a window and some other widget in it has the focus.
bool TControl::KeyFromControl() const
{
    // A key reaching a window while one of its controls has the focus was passed up by that control.
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != widget_ && focus->window() == widget_;
}

// Runs only the form's own OnKeyDown and OnKeyPress. Hooks and the default and cancel buttons are
// not involved, and a changed character is not delivered.
bool TControl::BubbledKeyPress(QKeyEvent& event)
{
    Word key = VirtualKey(event);
    const TShiftState shift = Shift(event.modifiers());
    if (key != 0 && OnKeyDown) {
        if (!Application.RunHandler([&] { OnKeyDown(this, key, shift); }) || key == 0)
            return true;
    }
    char c = 0;
    if (!TypedChar(event, c) || !OnKeyPress)
        return false;
    return !Application.RunHandler([&] { OnKeyPress(this, c); }) || c == 0;
}

// Press and release go through sendEvent, so this control's filter routes them like real keys. A
// character of 0 sends no text, so no OnKeyPress runs.
void TControl::SimulateKey(Word key, char character, TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    QString text;
    if (character != 0)
        text = QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(character))));
    QWidget* target = widget_;
    // Sent to the focused inner widget when it belongs to this control, such as an editor inside
    // it; otherwise to the main widget.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && FromWidget(focus) == this)
        target = focus;
    QKeyEvent press(QEvent::KeyPress, QtKey(key), modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKey(key), modifiers, text);
    QApplication::sendEvent(target, &release);
}

} // namespace ui
