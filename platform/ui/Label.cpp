/*
 * A text label built on QLabel. The caption goes in and out as UTF-8 strings, the colours come
 * from the control's font colour, and a left click ends in OnClick.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Application.h"
#include "platform/ui/ColorUtil.h"
#include "platform/ui/Text.h"

#include <QMouseEvent>

namespace ui {

TLabel::TLabel(QWidget* parent, const std::string& caption)
    : QLabel(detail::Parent(parent)), TControl(static_cast<QWidget&>(*this))
{
    SetCaption(caption);
}

std::string TLabel::Caption() const
{
    return S(text());
}

void TLabel::SetCaption(const std::string& caption)
{
    setText(Q(caption));
    // With AutoSize the label takes the size of its new text; otherwise it keeps its old size.
    if (AutoSize)
        resize(sizeHint());
}

void TLabel::SetAlignment(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taLeftJustify: setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    case TAlignment::taRightJustify: setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    case TAlignment::taCenter: setAlignment(Qt::AlignCenter); break;
    }
}

void TLabel::ApplyColors()
{
    QPalette palette = this->palette();
    SetEnabledTextColor(palette, QPalette::WindowText, ToQColor(FontColor()));
    setPalette(palette);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is released outside the label does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        Application.RunHandler([this] { OnClick(this); });
}

} // namespace ui
