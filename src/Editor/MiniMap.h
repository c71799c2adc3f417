#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QTimer;
class Sci;

// One stroke of the overview: line k drawn from x1 to x2 at y.
struct MiniMapStroke {
    int Line = 0;
    double X1 = 0, X2 = 0, Y = 0;
};

// The overview's geometry, without any widget.
class MiniMapPlan {
public:
    // Pixels per line: height / lines, at least 1.
    static double Scale(int lineCount, int height);
    // Strokes of the non-blank lines that fit the height; lineText gives a line with its line end.
    static std::vector<MiniMapStroke> Strokes(int lineCount, int width, int height,
                                              const std::function<QString(int)>& lineText);
    // The box over the shown lines; empty when it has no height.
    static QRect Viewport(int firstVisible, int linesOnScreen, int lineCount, int width, int height);
    // The line a click at y maps to, over the full height; -1 when there is nothing to jump to.
    static int LineAt(double y, int height, int lineCount);
};

// The drawing panel: paint, click and resize go to its minimap.
class MiniMapPanel : public QWidget {
    Q_OBJECT
public:
    explicit MiniMapPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void(QPaintEvent*)> Painted;
    std::function<void(QMouseEvent*)> Pressed;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// An overview of an editor's document beside it: a stroke per non-blank line in the colour of its
// first visible character, a box over the shown lines, a click jumps there.
class MiniMap : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kRepaintDelayMs = 100;

    // The panel starts hidden and without a parent; the caller places it.
    explicit MiniMap(Sci* editor, QObject* parent = nullptr);
    ~MiniMap() override;

    MiniMapPanel* Panel() const { return m_panel.data(); }
    // TabTextFg for a line out of range, holding only blanks, or styled 128 and above.
    QColor GetLineStyleColor(int line) const;
    // Draws the overview for a panel of the given size.
    void Paint(QPainter& painter, int width, int height) const;
    void OnPaint(QPaintEvent* e);
    void OnMouseDown(QMouseEvent* e);
    void Dispose();

private:
    QPointer<Sci> m_editor;
    QPointer<MiniMapPanel> m_panel;
    QTimer* m_timer;
    int m_firstVisible = 0;
    int m_linesOnScreen = 0;
};
