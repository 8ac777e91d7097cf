/*
 * Builds the application's look. A QProxyStyle over Fusion adds a focus frame to push buttons,
 * draws scroll bar handles itself, and draws combo boxes that carry kNoDropDownButton as plain
 * edit boxes; a fixed palette goes with it. drawComplexControl and subControlRect must agree on
 * those combo boxes: the arrow gets no area and the edit field fills the inside of the frame.
 * ApplyProgramStyle installs the style and the palette for the whole application.
 */
#include "platform/ui/Style.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace ui {

namespace {

class ProgramStyle final : public QProxyStyle {
public:
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The focus frame is painted after Fusion's button, so it lies on top of the button face.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton && (option->state & State_HasFocus) != 0)
            DrawButtonFocus(*option, *painter);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control == CC_ComboBox && HasNoButton(widget)) {
            // The frame and background of an edit box; the editor inside draws the text.
            QStyleOptionFrame frame;
            // Only the base QStyleOption part (rect, state, palette and the like) is copied into
            // the frame option.
            frame.QStyleOption::operator=(*option);
            frame.lineWidth = pixelMetric(PM_DefaultFrameWidth, option, widget);
            frame.state |= State_Sunken;
            drawPrimitive(PE_PanelLineEdit, &frame, painter, widget);
            return;
        }
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Track and arrows as Fusion draws them; the handle of our own, darker than the track.
        QStyleOptionSlider rest(*bar);
        // Fusion draws the track and the arrows with the slider part taken out, so its own handle
        // never shows under the one drawn here.
        rest.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        if ((bar->subControls & SC_ScrollBarSlider) == 0)
            return;
        const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        if (!handle.isValid())
            return;
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) != 0;
        QColor fill(150, 150, 150);
        // Pressed wins over hovered, and both count only while the slider itself is the active
        // part; a disabled bar overrides either colour.
        if (active && (bar->state & State_Sunken) != 0)
            fill = QColor(95, 95, 95);
        else if (active && (bar->state & State_MouseOver) != 0)
            fill = QColor(125, 125, 125);
        if ((bar->state & State_Enabled) == 0)
            fill = QColor(200, 200, 200);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(fill.darker(125));
        painter->setBrush(fill);
        // The handle is inset 2.5 px on each side so the track shows around it, and its outline is
        // a shade darker than its fill.
        painter->drawRoundedRect(QRectF(handle).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
        painter->restore();
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        if (control == CC_ComboBox && HasNoButton(widget)) {
            // An empty rect leaves the arrow no area to click or draw.
            if (part == SC_ComboBoxArrow)
                return {};
            if (part == SC_ComboBoxEditField) {
                const int frame = pixelMetric(PM_DefaultFrameWidth, option, widget);
                return option->rect.adjusted(frame, frame, -frame, -frame);
            }
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }

private:
    static bool HasNoButton(const QWidget* widget)
    {
        // Widgets without the property, and drawing with no widget, keep Fusion's normal combo
        // box.
        return widget != nullptr && widget->property(kNoDropDownButton).toBool();
    }

    static void DrawButtonFocus(const QStyleOption& option, QPainter& painter)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen frame(option.palette.color(QPalette::Highlight), 2);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        // The 1.5 px inset keeps the 2 px antialiased pen inside the button rect.
        painter.drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        QPen dots(option.palette.color(QPalette::ButtonText), 1, Qt::DotLine);
        // Antialiasing is turned off so the dotted inner rectangle stays sharp on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(dots);
        painter.drawRect(option.rect.adjusted(4, 4, -5, -5));
        painter.restore();
    }
};

QPalette ProgramPalette()
{
    QPalette palette;
    const QColor face(236, 236, 236);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(246, 246, 246));
    palette.setColor(QPalette::Highlight, QColor(0, 96, 192));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The tooltip colours are the focus colours of input fields (pale yellow).
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(245, 245, 245));
    palette.setColor(QPalette::Mid, QColor(184, 184, 184));
    palette.setColor(QPalette::Dark, QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(105, 105, 105));
    palette.setColor(QPalette::Link, QColor(0, 0, 128));
    palette.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
    // All disabled text roles share one grey, and a disabled input's base becomes the window face
    // colour.
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, QColor(140, 140, 140));
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    return palette;
}

} // namespace

void ApplyProgramStyle()
{
    // QApplication takes ownership of the style object.
    QApplication::setStyle(new ProgramStyle());
    QApplication::setPalette(ProgramPalette());
}

} // namespace ui
