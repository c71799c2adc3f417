/*
 * Draws a row of tab labels inside a scroll area and turns the mouse events on it into calls on
 * the pane's manager. One event filter watches the area, its viewport, its body and the labels,
 * and routes events by properties stored on each label. The manager owns the tab list; the strip
 * keeps two labels per tab plus a final mark, reusing them while the count holds and rebuilding
 * them when it changes. Tab drags share one process-wide record, filled before the drag runs and
 * cleared by the drop that uses it. Work that depends on fresh layout is put off to the next event
 * loop turn.
 */
#include "Editor/TabStrip.h"

#include "Editor/DocumentWriter.h"

#include "Text/FileUtil.h"
#include "Base/MenuPick.h"
#include "Text/PathUtil.h"
#include "Editor/Sci.h"
#include "Editor/TabManager.h"
#include "Editor/TemplateMenuBuilder.h"
#include "Platform/Prompt.h"
#include "Base/ColorTheme.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Dynamic properties on the labels, through which eventFilter learns what was hit. The plus mark
// gets no index, which reads back as -1.
const char* const kTabIndex = "tarvikTabIndex";
const char* const kRole = "tarvikStripRole";  // "title", "close" or "plus"

const QString kClose = QStringLiteral("×");
const QString kPlus = QStringLiteral("＋");

QFont TabFont() { return QFont(QStringLiteral("Microsoft YaHei"), 9); }
QFont PlusFont() { return QFont(QStringLiteral("Microsoft YaHei"), 11); }

// The one tab drag of the process: the payload names it by number, the record stays here.
struct PendingDrag {
    // 0 means no drag; real numbers start at 1 because the counter is raised before use.
    quint64 id = 0;
    // Turns null if the source pane is destroyed while the drag is under way, which ends the drag
    // for LiveDrag.
    QPointer<TabManager> source;
    int index = -1;
    // Not owned. It serves as the tab's identity and is read only after a lookup has found it in
    // the source's list.
    const TabInfo* record = nullptr;
};
PendingDrag g_drag;
quint64 g_nextDragId = 0;

// The drag the data names, while its source pane lives.
const PendingDrag* LiveDrag(const QMimeData* data) {
    if (!data || !data->hasFormat(TabStrip::DragFormat())) return nullptr;
    bool ok = false;
    const quint64 id = data->data(TabStrip::DragFormat()).toULongLong(&ok);
    // A payload of an earlier drag carries a lower number than g_drag and is refused, as is one
    // whose drop already cleared the record.
    if (!ok || id == 0 || id != g_drag.id || !g_drag.source) return nullptr;
    return &g_drag;
}

// Stricter than LiveDrag: it also fails when the tab has moved to another index or been closed
// since the drag began.
const PendingDrag* FindDrag(const QMimeData* data) {
    const PendingDrag* drag = LiveDrag(data);
    // The record must still be the tab it was when the drag began.
    if (!drag || drag->source->GetTabDataNoSave(drag->index) != drag->record) return nullptr;
    return drag;
}

// Compares addresses without reading the record, so a pointer to a closed tab may be passed in and
// gives -1.
int IndexOfRecord(TabManager* mgr, const TabInfo* record) {
    for (int i = 0; i < mgr->Count(); ++i)
        if (mgr->GetTabDataNoSave(i) == record) return i;
    return -1;
}

}  // namespace

// Builds on LiveDrag rather than FindDrag, so a tab that has shifted within its pane is still
// found at its present index.
TabStrip::DragSource TabStrip::FindDragSource(const QMimeData* data) {
    const PendingDrag* drag = LiveDrag(data);
    if (!drag) return {};
    return {drag->source, IndexOfRecord(drag->source, drag->record)};
}

// With no area the strip keeps only its manager and StartDrag; the drawing and scrolling methods
// then return early because Area() is null.
TabStrip::TabStrip(TabManager* manager, QScrollArea* area, QLabel* placeholder)
    : QObject(manager), m_manager(manager), m_area(area), m_placeholder(placeholder) {
    // The default blocks in exec until the drag ends, so a drop on a strip of this process is
    // handled before the call returns. The QDrag takes over the data.
    StartDrag = [this](QMimeData* data) {
        // Qt deletes the drag once it ends.
        QScrollArea* a = Area();
        auto* drag = new QDrag(a ? static_cast<QObject*>(a) : static_cast<QObject*>(this));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    };
    if (!area) return;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a label (a close mark, a drag) would give the scroll area the keyboard, where
    // no key reaches a document: the keyboard stays where it was.
    area->setFocusPolicy(Qt::NoFocus);
    m_body = new QWidget;
    m_layout = new QHBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays last and takes the spare width, which packs the labels to the left. Labels
    // go in at positions 0 to 2 x count, before it.
    m_layout->addStretch(1);
    area->setWidget(m_body);
    area->setAcceptDrops(true);
    area->viewport()->setAcceptDrops(true);
    m_viewport = area->viewport();
    for (QObject* o : {static_cast<QObject*>(area), static_cast<QObject*>(area->viewport()),
                       static_cast<QObject*>(m_body)})
        o->installEventFilter(this);
    // Ends in UpdateTabLabels, so the first labels are built here, once body, layout and filters
    // are in place.
    RefreshColors();
}

TabStrip::~TabStrip() = default;

QScrollArea* TabStrip::Area() const {
    // A virtual call on an object in its destructor answers for the class being destroyed, so
    // the cast fails from the moment the scroll area's own destructor has run.
    return qobject_cast<QScrollArea*>(m_area.data());
}

// ---------------------------------------------------------------------------------------------
// Pure rules

int TabStrip::Clamp255(int value) { return std::clamp(value, 0, 255); }

// A mean below 100 counts as dark. (45, 45, 48) has mean 46 and gives (65, 65, 68); (250, 250, 10)
// has mean 170 and gives (228, 228, 0), the last channel clamped from -12.
QColor TabStrip::HoverBg() {
    const QColor c = Theme::ColorTheme::Current().TabInactiveBg;
    const int mean = (c.red() + c.green() + c.blue()) / 3;
    const int delta = mean < 100 ? 20 : -22;
    return QColor(Clamp255(c.red() + delta), Clamp255(c.green() + delta), Clamp255(c.blue() + delta));
}

// Moves half a page per event, at least 30. With range 0 to 999 and page 400 the step is 200 and
// the furthest start is 600: from 500 a negative delta aims at 700 and stops at 600, a positive
// one gives 300.
TabStrip::WheelStep TabStrip::WheelScrollTarget(int current, int delta, int minimum, int maximum, int page) {
    // The content fits the page: the default result says not to scroll, and OnWheelMouse leaves
    // the event to others.
    if (page >= maximum) return {};
    const int reach = std::max(minimum, maximum - page + 1);
    const int step = std::max(30, page / 2);
    const int target = delta > 0 ? current - step : current + step;
    return {true, std::clamp(target, minimum, reach)};
}

QString TabStrip::LabelText(const QString& title, bool modified) {
    // The mark is added before the length is judged. A modified title of 29 characters counts 31,
    // is cut to 27 plus dots and loses the mark; the text colour from StyleTab still shows the
    // change.
    QString d = modified ? title + QStringLiteral(" ●") : title;
    if (d.size() > 30) d = d.left(27) + QStringLiteral("...");
    return QStringLiteral(" ") + d + QStringLiteral(" ");
}

const QString& TabStrip::DragFormat() {
    // Made once, on the first call, and shared by the strips of the process, so they recognise
    // each other's drags while a drag from another process lacks the format.
    static const QString format =
        QStringLiteral("application/x-tarvik-tab-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return format;
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool TabStrip::IsModified(int index) const {
    // The active record is stored only now and then; the manager judges it by the editor.
    return m_manager->IsModified(index);
}

// Writes to the label only where something differs, so refreshing an unchanged strip sets no
// palettes. An invalid bg means no fill: the label lets the body's colour show through.
void TabStrip::SetColors(QLabel* label, const QColor& fg, const QColor& bg) {
    QPalette p = label->palette();
    bool changed = false;
    if (p.color(QPalette::WindowText) != fg) {
        p.setColor(QPalette::WindowText, fg);
        changed = true;
    }
    if (bg.isValid() && p.color(QPalette::Window) != bg) {
        p.setColor(QPalette::Window, bg);
        changed = true;
    }
    if (changed) label->setPalette(p);
    const bool fill = bg.isValid();
    if (label->autoFillBackground() != fill) label->setAutoFillBackground(fill);
}

// Needs the labels of tab i to exist already: tab 2 has its title at 4 and its close mark at 5.
// Both callers loops in UpdateTabLabels run only when the vector has its full length.
void TabStrip::StyleTab(int i) {
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    QLabel* title = m_labels[2 * i];
    QLabel* close = m_labels[2 * i + 1];
    const bool active = i == m_manager->ActiveIndex();
    const bool modified = IsModified(i);
    const TabInfo* t = m_manager->GetTabDataNoSave(i);
    const QString text = LabelText(t ? t->Title : QString(), modified);
    if (title->text() != text) title->setText(text);
    const QColor bg = active ? c.TabActiveBg : c.TabInactiveBg;
    // Modified wins over active, so an active tab with changes shows the dirty colour on the
    // active background.
    const QColor fg = modified ? c.TabDirtyFg : active ? c.TabActiveFg : c.TabTextFg;
    SetColors(title, fg, bg);
    SetColors(close, c.TabDimFg, bg);
    // Without an index a close mark would read as -1, which MarkEvent takes for the plus mark, and
    // a click would add a tab instead of closing one.
    title->setProperty(kTabIndex, i);
    close->setProperty(kTabIndex, i);
}

QLabel* TabStrip::NewLabel(const QString& text, bool plus) {
    auto* label = new QLabel(text, m_body);
    label->setFont(plus ? PlusFont() : TabFont());
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(0);
    label->installEventFilter(this);
    return label;
}

// Restyles the existing labels when their number fits the tab count and rebuilds the row
// otherwise. Title, colour and active-tab changes therefore keep the same label objects, along
// with the scroll position.
void TabStrip::UpdateTabLabels() {
    QScrollArea* area = Area();
    if (!area || !m_body) return;
    area->setVisible(true);
    if (m_placeholder) m_placeholder->hide();
    const int count = m_manager->Count();
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    // Two tabs need five labels. Before the first build the vector is empty, which differs even
    // from the one label of a pane without tabs, so the plus mark still gets built.
    if (static_cast<int>(m_labels.size()) == 2 * count + 1) {
        for (int i = 0; i < count; ++i) StyleTab(i);
        SetColors(m_labels.back(), c.TabDimFg, QColor());
        return;
    }
    // Read before the old labels go, since taking them out shrinks the content and can pull the
    // scroll position back.
    const int offset = area->horizontalScrollBar()->value();
    Suppress();
    // Later, not now: the event being handled may belong to one of these labels.
    for (QLabel* l : m_labels) {
        l->hide();
        m_layout->removeWidget(l);
        // A label waiting for deletion must not reach the strip any more: its index may by then
        // name another tab.
        l->removeEventFilter(this);
        l->setParent(nullptr);
        l->deleteLater();
    }
    m_labels.clear();
    for (int i = 0; i < count; ++i) {
        QLabel* title = NewLabel(QString(), false);
        title->setProperty(kRole, QStringLiteral("title"));
        title->setContentsMargins(6, 3, 1, 2);
        QLabel* close = NewLabel(kClose, false);
        close->setProperty(kRole, QStringLiteral("close"));
        close->setContentsMargins(3, 3, 6, 2);
        m_layout->insertWidget(2 * i, title);
        m_layout->insertWidget(2 * i + 1, close);
        m_labels.push_back(title);
        m_labels.push_back(close);
    }
    QLabel* plus = NewLabel(kPlus, true);
    plus->setProperty(kRole, QStringLiteral("plus"));
    plus->setContentsMargins(2, 1, 4, 2);
    m_layout->insertWidget(2 * count, plus);
    m_labels.push_back(plus);
    for (int i = 0; i < count; ++i) StyleTab(i);
    SetColors(plus, c.TabDimFg, QColor());
    Resume();
    if (offset > 0) {
        QPointer<TabStrip> self(this);
        // The scroll range fits the new labels only after the layout has run, so the old offset is
        // put back on the next turn. It is clamped because fewer tabs may leave a shorter range.
        QTimer::singleShot(0, this, [self, offset] {
            if (!self || !self->Area()) return;
            QScrollBar* bar = self->Area()->horizontalScrollBar();
            if (bar->maximum() <= bar->minimum()) return;
            self->Suppress();
            bar->setValue(std::clamp(offset, bar->minimum(), bar->maximum()));
            self->Resume();
        });
    }
}

// Updates just the title label of the active tab, leaving the other labels alone. If the labels do
// not match the manager's count, or no tab is active, it falls back to the full update.
void TabStrip::LightRefreshActiveTabLabel() {
    if (!Area()) return;
    const int i = m_manager->ActiveIndex();
    if (i < 0 || 2 * i + 1 >= static_cast<int>(m_labels.size()) ||
        static_cast<int>(m_labels.size()) != 2 * m_manager->Count() + 1) {
        UpdateTabLabels();
        return;
    }
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    const bool modified = IsModified(i);
    const TabInfo* t = m_manager->GetTabDataNoSave(i);
    const QString text = LabelText(t ? t->Title : QString(), modified);
    QLabel* title = m_labels[2 * i];
    if (title->text() != text) title->setText(text);
    SetColors(title, modified ? c.TabDirtyFg : c.TabActiveFg, c.TabActiveBg);
}

void TabStrip::RefreshColors() {
    if (QScrollArea* area = Area()) {
        QPalette p = area->palette();
        p.setColor(QPalette::Window, Theme::ColorTheme::Current().PanelBg);
        // All three widgets need the fill, as any of them can show where no label covers the
        // strip. The body does not exist when the strip was made without an area.
        for (QWidget* w : {static_cast<QWidget*>(area), area->viewport(), m_body}) {
            if (!w) continue;
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
    }
    UpdateTabLabels();
}

// Not counted: Resume switches painting on again whatever came before, so a nested pair would end
// the outer one early. Each Suppress needs its Resume on the same path.
void TabStrip::Suppress() {
    if (QScrollArea* area = Area()) area->setUpdatesEnabled(false);
}

void TabStrip::Resume() {
    QScrollArea* area = Area();
    if (!area) return;
    area->setUpdatesEnabled(true);
    area->update();
}

QLabel* TabStrip::TitleLabel(int index) const {
    const int n = static_cast<int>(m_labels.size());
    // The bound keeps the plus mark from passing as a title: with two tabs there are five labels,
    // and index 2 fails because 5 is not below 5.
    return index >= 0 && 2 * index + 1 < n ? m_labels[2 * index] : nullptr;
}

QLabel* TabStrip::CloseLabel(int index) const {
    const int n = static_cast<int>(m_labels.size());
    return index >= 0 && 2 * index + 1 < n ? m_labels[2 * index + 1] : nullptr;
}

QLabel* TabStrip::PlusLabel() const { return m_labels.empty() ? nullptr : m_labels.back(); }

// ---------------------------------------------------------------------------------------------
// Scrolling

void TabStrip::ScrollTabIntoView(int index) {
    QScrollArea* area = Area();
    if (!area || index < 0 || index >= m_manager->Count()) return;
    // One scroll waits at a time; requests that come in meanwhile are dropped.
    if (!TitleLabel(index) || area->viewport()->width() <= 0 || m_scrollPending) return;
    // New labels get their place from the layout after this event: judge and scroll then.
    m_scrollPending = true;
    QPointer<TabStrip> self(this);
    QTimer::singleShot(0, this, [self, index] {
        if (!self) return;
        self->m_scrollPending = false;
        // Looked up again by index, because the labels may have been rebuilt since the request.
        QLabel* label = self->TitleLabel(index);
        QScrollArea* area = self->Area();
        if (!area || !label) return;
        const int left = label->mapTo(area->viewport(), QPoint(0, 0)).x();
        // Already in full view, so the strip stays still. In a viewport 300 wide, a label at 250
        // with width 80 ends at 330 and does need scrolling.
        if (left >= 0 && left + label->width() <= area->viewport()->width()) return;
        self->Suppress();
        area->ensureWidgetVisible(label, 0, 0);
        self->Resume();
    });
}

bool TabStrip::OnWheelMouse(QWheelEvent* event) {
    QScrollArea* area = Area();
    if (!area || !area->isVisible()) return false;
    const QPoint d = event->angleDelta();
    // A vertical turn wins; the horizontal part counts only when there is no vertical one, as with
    // a sideways swipe.
    const int delta = d.y() != 0 ? d.y() : d.x();
    if (delta == 0) return false;
    if (!area->rect().contains(area->mapFromGlobal(event->globalPosition().toPoint()))) return false;
    QScrollBar* h = area->horizontalScrollBar();
    // The scroll range as a window reports it: the last pixel, and the page.
    const int maximum = h->maximum() + h->pageStep() - 1;
    // With a Qt range of 0 to 600 and a page step of 400, maximum is 999 and page 400, so the
    // furthest target is 600 again. When everything fits, 0 and 400 give 399 and 400, and no
    // scroll follows.
    const int page = std::min(maximum - h->minimum() + 1, h->pageStep());
    const WheelStep s = WheelScrollTarget(h->value(), delta, h->minimum(), maximum, page);
    if (!s.scroll) return false;
    Suppress();
    h->setValue(s.target);
    Resume();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool TabStrip::eventFilter(QObject* watched, QEvent* event) {
    const bool part = watched == m_area.data() || watched == m_viewport.data() || watched == m_body;
    if (part && !Area()) {
        // The scroll area is being destroyed with its viewport and body: let go of them now.
        watched->removeEventFilter(this);
        return false;
    }
    // Comes before the label routing, so a wheel turn over a title or mark scrolls the strip too.
    // A false result passes the event on.
    if (event->type() == QEvent::Wheel) return OnWheelMouse(static_cast<QWheelEvent*>(event));
    auto* label = qobject_cast<QLabel*>(watched);
    const QVariant role = watched->property(kRole);
    if (label && role.isValid()) {
        const QString r = role.toString();
        const int index = watched->property(kTabIndex).isValid() ? watched->property(kTabIndex).toInt() : -1;
        if (r == QLatin1String("title")) return TitleEvent(label, index, event);
        // Close marks and the plus mark share this handler, which tells them apart by the index.
        return MarkEvent(label, index, event);
    }
    if (part) return AreaEvent(event);
    return false;
}

// A left press records place and index, a move past the drag distance starts a drag, and a release
// switches tabs if no drag took place. The state lives in the strip, not in the label, so each
// step checks it against the label's own index.
bool TabStrip::TitleEvent(QLabel* label, int index, QEvent* event) {
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        m_dragOrigin = e->globalPosition().toPoint();
        m_dragging = false;
        m_pressIndex = index;
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!(e->buttons() & Qt::LeftButton) || m_dragging || m_pressIndex != index) return false;
        const QPoint d = e->globalPosition().toPoint() - m_dragOrigin;
        const int distance = QApplication::startDragDistance();
        // Reaching the distance on one axis is enough: with a distance of 10, a move of (10, 3)
        // starts a drag and (9, 9) does not.
        if (std::abs(d.x()) < distance && std::abs(d.y()) < distance) return false;
        // The fixed tab stays where it is: moved away, the next tab would take its place.
        if (m_manager->IsFixed(index)) return false;
        BeginDrag(index);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // Kept before the reset on the next line, since the click test below needs it.
        const bool pressedHere = m_pressIndex == index;
        m_pressIndex = -1;
        // This release ends a drag, so it must not also switch to the tab.
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        // Letting go outside the label cancels the click, but the event still counts as handled.
        if (!pressedHere || !label->rect().contains(e->position().toPoint())) return true;
        TabManager::SetLastActive(m_manager);
        m_manager->SwitchTo(index, true, false);
        if (m_manager->Editor()) m_manager->Editor()->setFocus();
        return true;
    }
    case QEvent::Enter:
        // The text colour is read back and passed in unchanged, so a modified tab keeps its dirty
        // colour under the mouse. The active tab has no hover look.
        if (index != m_manager->ActiveIndex()) SetColors(label, label->palette().color(QPalette::WindowText), HoverBg());
        return false;
    case QEvent::Leave:
        if (index != m_manager->ActiveIndex())
            SetColors(label, label->palette().color(QPalette::WindowText), c.TabInactiveBg);
        return false;
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = BuildTabMenu(index, label);
        // popup returns at once, so no code here is left to delete the menu; it frees itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }
    default: return false;
    }
}

bool TabStrip::MarkEvent(QLabel* label, int index, QEvent* event) {
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Taken so that the press does not travel on to the widgets behind. The action waits for
        // the release, which can still be cancelled by leaving the mark.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !label->rect().contains(e->position().toPoint())) return false;
        if (index >= 0)
            m_manager->CloseTab(index);
        else
            m_manager->AddUntitledTab();
        return true;
    }
    case QEvent::MouseButtonDblClick: return true;  // not the strip's double-click
    // Only the text colour changes. The plus mark has no fill and hands in an invalid colour, so
    // it stays see-through; a close mark keeps its tab's background.
    case QEvent::Enter: SetColors(label, c.TabTextFg, label->autoFillBackground() ? label->palette().color(QPalette::Window) : QColor()); return false;
    case QEvent::Leave: SetColors(label, c.TabDimFg, label->autoFillBackground() ? label->palette().color(QPalette::Window) : QColor()); return false;
    default: return false;
    }
}

bool TabStrip::AreaEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        m_manager->AddUntitledTab();
        return true;
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = BuildStripMenu(Area());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }
    case QEvent::Resize:
        // A narrower strip may have pushed the active tab out of view. Returning false lets the
        // area do its own resizing as well.
        ScrollTabIntoView(m_manager->ActiveIndex());
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Enter and move events are drop events too.
        auto* e = static_cast<QDropEvent*>(event);
        if (!AcceptsDrag(e->mimeData())) return false;
        e->setDropAction(Qt::MoveAction);
        e->accept();
        // Told on entry only, not on the moves that follow.
        if (event->type() == QEvent::DragEnter && m_manager->DragEntered) m_manager->DragEntered();
        if (event->type() == QEvent::Drop) DropTab(e->mimeData());
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Dragging tabs between strips

void TabStrip::BeginDrag(int index) {
    m_dragging = true;
    m_manager->NotifyTabChanging();
    // Must come before the record is handed out: the active tab's record can lag behind the
    // editor, and the receiving pane works from the record.
    m_manager->SaveCurrent();
    if (m_manager->DragStarted) m_manager->DragStarted();
    // The record has to be complete before StartDrag, because the drop handlers run inside that
    // call. The new number also makes any earlier payload invalid.
    g_drag.id = ++g_nextDragId;
    g_drag.source = m_manager;
    g_drag.index = index;
    g_drag.record = m_manager->GetTabDataNoSave(index);
    auto* data = new QMimeData;
    data->setData(DragFormat(), QByteArray::number(g_drag.id));
    if (StartDrag) StartDrag(data);
}

// A drag over its own strip is accepted too; DropTab then leaves the tab where it is.
bool TabStrip::AcceptsDrag(const QMimeData* data) const {
    const PendingDrag* drag = FindDrag(data);
    // Only a pane that can hand its tab on gives one away; any other tab stays in its pane.
    return drag && drag->source->TabDraggedOut;
}

void TabStrip::DropTab(const QMimeData* data) {
    const PendingDrag* drag = FindDrag(data);
    if (!drag || drag->source == m_manager || !drag->source->TabDraggedOut) return;
    TabManager* source = drag->source;
    const TabInfo* record = drag->record;
    // Cleared before the callback, so the same payload cannot land twice. Source and record are
    // taken out first because drag points into g_drag.
    g_drag = PendingDrag{};
    const TabInfo copy = *record;
    // A refusal leaves the tab in its source pane; it is removed only after the receiver has taken
    // the copy.
    if (!source->TabDraggedOut(copy)) return;
    // Searched again, as the callback may have moved or closed tabs in the source. If the record
    // is gone there is nothing left to remove.
    const int index = IndexOfRecord(source, record);
    if (index >= 0) source->RemoveTabSilent(index);
}

// ---------------------------------------------------------------------------------------------
// Menus

QWidget* TabStrip::DialogParent() const {
    QScrollArea* area = Area();
    return area ? area->window() : nullptr;
}

// Which items appear depends on whether the tab is fixed and which callbacks are set when the menu
// is built. The items run later, so they hold a guarded manager and the record instead of the
// index, which may have shifted meanwhile.
QMenu* TabStrip::BuildTabMenu(int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    TemplateMenuBuilder::AttachItem(menu);
    TabManager* mgr = m_manager;
    QPointer<TabManager> guard(mgr);
    const bool fixed = m_manager->IsFixed(index);
    // The strip outlives the menu, which a rebuild of the labels frees with its label.
    const auto add = [this, menu](const QString& text, std::function<void()> action) {
        MenuPick::Add(menu, text, this, std::move(action));
    };
    // The record at the time of the click, found again when the item runs.
    const TabInfo* record = mgr->GetTabDataNoSave(index);
    // A result of 0 or more also proves that the manager still lives, which is why the items use
    // guard without a further test after checking it.
    const auto current = [guard, record]() -> int { return guard ? IndexOfRecord(guard, record) : -1; };

    if (fixed && mgr->CloseOutputRequested) add(QStringLiteral("🚫 关闭输出面板"), [guard] {
        if (guard && guard->CloseOutputRequested) guard->CloseOutputRequested();
    });
    if (fixed) add(QStringLiteral("📄 另存为"), [this, current] {
        if (current() >= 0) SaveTabAs(current());
    });
    if (!fixed) {
        add(QStringLiteral("❌ 关闭"), [guard, current] {
            if (current() >= 0) guard->CloseTab(current());
        });
        add(QStringLiteral("🚫 关闭其他"), [guard, current] {
            if (current() >= 0) guard->CloseOthers(current());
        });
        add(QStringLiteral("⬅ 关闭左侧"), [guard, current] {
            if (current() >= 0) guard->CloseLeft(current());
        });
        add(QStringLiteral("➡ 关闭右侧"), [guard, current] {
            if (current() >= 0) guard->CloseRight(current());
        });
        add(QStringLiteral("🚫 全部关闭"), [guard] {
            if (guard) guard->CloseAll();
        });
    }
    menu->addSeparator();
    // Like the items below, it stores the editor's state into the record before passing the record
    // on; otherwise the receiver could get older text.
    add(QStringLiteral("💾 保存为模板"), [guard, current] {
        const int i = current();
        if (i < 0) return;
        guard->NotifyTabChanging();
        guard->SaveCurrent();
        if (guard->SaveAsTemplateRequested) guard->SaveAsTemplateRequested(*guard->GetTabDataNoSave(i));
    });
    add(QStringLiteral("📦 保存为用户组件"), [guard, current] {
        const int i = current();
        if (i < 0) return;
        guard->NotifyTabChanging();
        guard->SaveCurrent();
        if (guard->SaveAsComponentRequested) guard->SaveAsComponentRequested(*guard->GetTabDataNoSave(i));
    });
    if (mgr->AllowMoveToOtherPane || mgr->NewWindowRequested) menu->addSeparator();
    // Both hand the tab on and take it out only once the receiver took it.
    if (mgr->AllowMoveToOtherPane) add(QStringLiteral("📤 移到另一窗口"), [guard, current, record] {
        if (current() < 0 || !guard->TabDraggedOut) return;
        guard->NotifyTabChanging();
        guard->SaveCurrent();
        if (!guard->TabDraggedOut(TabInfo(*record))) return;
        // The index is asked for anew, since the hand-over may have changed the tab list.
        const int i = current();
        if (i >= 0) guard->RemoveTabSilent(i);
    });
    if (mgr->NewWindowRequested) add(QStringLiteral("🆕 新窗口打开"), [guard, current] {
        int i = current();
        if (i < 0) return;
        guard->NotifyTabChanging();
        guard->SaveCurrent();
        TabInfo* live = guard->GetTabDataNoSave(i);
        // Gets the live record, not a copy as the move item does, so what the receiver writes into
        // it stays with the tab if the tab remains here.
        const bool took = guard->NewWindowRequested(*live);
        i = current();
        if (i < 0) return;
        if (took)
            guard->RemoveTabSilent(i);
        else
            guard->UpdateTabLabels();  // what the hand-over recorded (path, saved state) shows
    });
    if (mgr->MoveBackRequested && !fixed) {
        menu->addSeparator();
        // Only passes a copy to the callback; unlike the two items above, it does not remove the
        // tab itself.
        add(QStringLiteral("⬅ 退回左窗"), [guard, current] {
            const int i = current();
            if (i < 0) return;
            guard->NotifyTabChanging();
            guard->SaveCurrent();
            if (guard->MoveBackRequested) guard->MoveBackRequested(TabInfo(*guard->GetTabDataNoSave(i)));
        });
    }
    if (fixed && mgr->ReplaceSourceRequested) {
        menu->addSeparator();
        add(QStringLiteral("🔄 替换源文件"), [guard] {
            if (!guard) return;
            guard->NotifyTabChanging();
            if (guard->ReplaceSourceRequested) guard->ReplaceSourceRequested();
        });
    }
    return menu;
}

QMenu* TabStrip::BuildStripMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    TemplateMenuBuilder::AttachItem(menu);
    QPointer<TabManager> guard(m_manager);
    // The guard covers a manager destroyed while the menu is still open; the item then does
    // nothing.
    MenuPick::Add(menu, QStringLiteral("📄 新建文件"), this, [guard] {
        if (guard) guard->AddUntitledTab();
    });
    menu->addSeparator();
    MenuPick::Add(menu, QStringLiteral("🚫 关闭所有"), this, [guard] {
        if (guard) guard->CloseAll();
    });
    return menu;
}

void TabStrip::SaveTabAs(int index) {
    // Brings the record up to date with the editor, as the file is written from the record.
    m_manager->SaveCurrent();
    const TabInfo* t = m_manager->GetTabDataNoSave(index);
    if (!t) return;
    QString proposal = t->Title;
    // The marker is for display and is kept out of the file name: a title "📋 build" is proposed as
    // "build.log".
    proposal.remove(QStringLiteral("📋 "));
    const QString path = Prompt::Current().SaveFile(DialogParent(), QStringLiteral("另存为"), proposal + QStringLiteral(".log"),
                                                    QStringLiteral("日志文件 (*.log);;文本文件 (*.txt);;所有文件 (*)"),
                                                    QStringLiteral("log"));
    // No path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    // A copy of the record: the tab keeps its title and path.
    TabInfo copy = *t;
    const DocumentWriter::Result written = DocumentWriter::Write(copy, path, DocumentWriter::Why::SaveAs, DialogParent());
    // Only a failure is reported; after a successful save the method ends without a message.
    if (written.Failed())
        Prompt::Current().Message(DialogParent(), QStringLiteral("MyTarvik"), QStringLiteral("❌ ") + written.error,
                                  Prompt::Icon::Error);
}
