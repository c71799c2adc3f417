#pragma once

#include <QProxyStyle>

class QWidget;

// The one drawing of every menu drop-down of the window, in the current theme's colours (read at
// paint time). Template entries (a TemplateMenuTag in the action's data) are drawn in three columns.
class TemplateMenuRenderer : public QProxyStyle {
public:
    // The shared instance, made on first use.
    static TemplateMenuRenderer* Instance();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    // Menu-bar captions sit close together: 1 pixel beside the text, 2 above and below.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;

private:
    TemplateMenuRenderer();
};
