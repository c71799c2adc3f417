/*
 * Draws a narrow picture of an editor's document and turns clicks on it into jumps. Editor signals
 * ask the panel to repaint; its paint event comes back through the Painted callback to OnPaint and
 * Paint, which take strokes and the view box from MiniMapPlan and colours from the editor's
 * styling. The first visible line and the screen's line count are stored at UpdateUI and only read
 * while painting.
 */
#include "Editor/MiniMap.h"

#include "Editor/Sci.h"
#include "Base/ColorTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
const QColor kViewport(120, 160, 200, 60);
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
}  // namespace

// 100 lines in 300 pixels give 3 pixels a line; 500 lines would give 0.6 and are held at 1.
double MiniMapPlan::Scale(int lineCount, int height) {
    return lineCount < 1 ? 1.0 : std::max(1.0, double(height) / double(lineCount));
}

std::vector<MiniMapStroke> MiniMapPlan::Strokes(int lineCount, int width, int height,
                                                const std::function<QString(int)>& lineText) {
    std::vector<MiniMapStroke> out;
    if (lineCount < 1 || height < 1) return out;
    const double m = Scale(lineCount, height);
    for (int k = 0; k < lineCount; ++k) {
        if (k * m > height) break;
        const QString text = lineText(k);
        if (text.trimmed().isEmpty()) continue;
        qsizetype b = 0;
        while (b < text.size() && IsBlank(text[b])) ++b;
        const qsizetype r = text.size() - b;
        if (r <= 0) continue;
        // A character is 3 pixels wide, a tab counting as one. "\tfoo\n" at width 200 has b = 1
        // and r = 4, line end included: x1 is 3, and x2 is 3 + max(12, 20) = 23.
        const double x1 = 3.0 * double(b);
        const double x2 = std::min(x1 + std::max(3.0 * double(r), 0.1 * width), double(width));
        out.push_back({k, x1, x2, k * m + (m >= 2 ? 0.5 : 0.0)});
    }
    return out;
}

QRect MiniMapPlan::Viewport(int firstVisible, int linesOnScreen, int lineCount, int width, int height) {
    const double m = Scale(lineCount, height);
    const int top = int(firstVisible * m);
    const int bottom = int((firstVisible + linesOnScreen) * m);
    return top < bottom ? QRect(0, top, width, bottom - top) : QRect();
}

int MiniMapPlan::LineAt(double y, int height, int lineCount) {
    if (lineCount <= 0 || height <= 0) return -1;
    const int line = int(y / height * lineCount);
    return std::clamp(line, 0, lineCount - 1);
}

void MiniMapPanel::paintEvent(QPaintEvent* e) {
    if (Painted) Painted(e);
}
void MiniMapPanel::mousePressEvent(QMouseEvent* e) {
    if (Pressed) Pressed(e);
}
void MiniMapPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    update();
}

MiniMap::MiniMap(Sci* editor, QObject* parent)
    : QObject(parent), m_editor(editor), m_panel(new MiniMapPanel), m_timer(new QTimer(this)) {
    m_panel->setFixedWidth(kWidth);
    m_panel->setCursor(Qt::PointingHandCursor);
    m_panel->hide();
    m_panel->Painted = [this](QPaintEvent* e) { OnPaint(e); };
    m_panel->Pressed = [this](QMouseEvent* e) { OnMouseDown(e); };
    m_timer->setSingleShot(true);
    m_timer->setInterval(kRepaintDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        if (m_panel) m_panel->update();
    });
    // Without an editor the panel still exists and paints its bare background.
    if (!editor) return;
    connect(editor, &Sci::TextChanged, this, [this] {
        if (m_panel) m_panel->update();
    });
    connect(editor, &Sci::UpdateUI, this, [this](const UpdateUIEventArgs&) {
        m_firstVisible = m_editor->FirstVisibleLine();
        m_linesOnScreen = m_editor->LinesOnScreen();
        // Restarting the timer folds a burst of updates, as in scrolling, into one repaint
        // kRepaintDelayMs after the last of them.
        m_timer->stop();
        m_timer->start();
    });
}

MiniMap::~MiniMap() { Dispose(); }

// May run before the destructor, which calls it again: the QPointer is null once the panel is
// deleted, whether here or by a parent widget, and the timer is a child of this object and still
// alive.
void MiniMap::Dispose() {
    m_timer->stop();
    if (m_panel) {
        m_panel->Painted = nullptr;
        m_panel->Pressed = nullptr;
        delete m_panel.data();
    }
}

QColor MiniMap::GetLineStyleColor(int line) const {
    const QColor fallback = Theme::ColorTheme::Current().TabTextFg;
    if (!m_editor || line < 0 || line >= m_editor->LinesCount()) return fallback;
    const int start = int(m_editor->DF(Sci::SCI_POSITIONFROMLINE, uintptr_t(line)));
    const int end = int(m_editor->DF(Sci::SCI_GETLINEENDPOSITION, uintptr_t(line)));
    // The end position lies before the line-end characters, so a line of blanks alone runs through
    // to the fallback.
    for (int p = start; p < end; ++p) {
        const int ch = int(m_editor->DF(Sci::SCI_GETCHARAT, uintptr_t(p)));
        if (ch == ' ' || ch == '\t') continue;
        const int style = int(m_editor->DF(Sci::SCI_GETSTYLEAT, uintptr_t(p)));
        if (style >= 128) return fallback;
        return m_editor->Styles(style).ForeColor();
    }
    return fallback;
}

void MiniMap::Paint(QPainter& painter, int width, int height) const {
    const int n = m_editor ? m_editor->LinesCount() : 0;
    if (n < 1 || height < 1) return;
    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    painter.fillRect(QRect(0, 0, width, height), theme.PanelBg);
    const auto strokes =
        MiniMapPlan::Strokes(n, width, height, [this](int k) { return m_editor->Lines()[k].Text(); });
    for (const MiniMapStroke& s : strokes) {
        QColor c = GetLineStyleColor(s.Line);
        if (c.red() == 0 && c.green() == 0 && c.blue() == 0) c = theme.TabTextFg;
        painter.setPen(QPen(c, 1));
        painter.drawLine(QPointF(s.X1, s.Y), QPointF(s.X2, s.Y));
    }
    // Filled after the strokes, which show through its partly transparent colour. Until the first
    // UpdateUI the line count is 0 and there is no box.
    const QRect box = MiniMapPlan::Viewport(m_firstVisible, m_linesOnScreen, n, width, height);
    if (!box.isEmpty()) painter.fillRect(box, kViewport);
}

// Qt lets a widget be painted only during its paint event, so this is to be reached through the
// panel's Painted.
void MiniMap::OnPaint(QPaintEvent*) {
    QPainter painter(m_panel.data());
    // The background shows the panel colour even when there is nothing to draw.
    painter.fillRect(m_panel->rect(), Theme::ColorTheme::Current().PanelBg);
    Paint(painter, m_panel->width(), m_panel->height());
}

void MiniMap::OnMouseDown(QMouseEvent* e) {
    if (!m_editor) return;
    const int line = MiniMapPlan::LineAt(e->position().y(), m_panel->height(), m_editor->LinesCount());
    if (line < 0) return;
    m_editor->DF(Sci::SCI_GOTOPOS, uintptr_t(m_editor->PositionFromLine(line)));
    // The click gave the mouse to the panel; typing should go on in the editor.
    m_editor->setFocus();
}
