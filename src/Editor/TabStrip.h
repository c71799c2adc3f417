#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QMenu;
class QMimeData;
class QScrollArea;
class QWheelEvent;
class QWidget;
class TabManager;
struct TabInfo;

// The row of labels above a pane's editor: per tab a title and a close mark, a "＋" at the end.
// It draws the tabs of its manager and turns clicks, drags, drops, wheel turns and right clicks
// into the manager's operations and callbacks.
class TabStrip : public QObject {
    Q_OBJECT
public:
    TabStrip(TabManager* manager, QScrollArea* area, QLabel* placeholder);
    ~TabStrip() override;

    void UpdateTabLabels();
    void LightRefreshActiveTabLabel();
    void RefreshColors();
    void ScrollTabIntoView(int index);
    // True when the wheel event scrolled the strip.
    bool OnWheelMouse(QWheelEvent* event);

    // Hover background of an inactive tab: TabInactiveBg lightened on a dark theme, darkened on
    // a light one.
    static QColor HoverBg();
    static int Clamp255(int value);
    struct WheelStep {
        bool scroll = false;
        int target = 0;
    };
    static WheelStep WheelScrollTarget(int current, int delta, int minimum, int maximum, int page);
    // " " + title (with " ●" when modified, cut to 27 characters + "..." past 30) + " ".
    static QString LabelText(const QString& title, bool modified);
    // The drag-and-drop format of tab drags, unique to this process.
    static const QString& DragFormat();
    // The pane a live tab drag of this process came from, and the dragged record's index there
    // now (-1 when it is gone); no source when the data holds no such drag.
    struct DragSource {
        TabManager* source = nullptr;
        int index = -1;
    };
    static DragSource FindDragSource(const QMimeData* data);

    // The menus of a right click, built anew each time; the caller owns them.
    QMenu* BuildTabMenu(int index, QWidget* parent = nullptr);
    QMenu* BuildStripMenu(QWidget* parent = nullptr);

    // Labels as drawn: title and close mark of tab i, then the "＋" mark.
    QLabel* TitleLabel(int index) const;
    QLabel* CloseLabel(int index) const;
    QLabel* PlusLabel() const;
    bool Dragging() const { return m_dragging; }

    // Runs the drag of a tab label; the default runs a move drag. Tests record the data instead.
    std::function<void(QMimeData* data)> StartDrag;

    // Drops: whether a drag may land here, and the landing itself.
    bool AcceptsDrag(const QMimeData* data) const;
    void DropTab(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TitleEvent(QLabel* label, int index, QEvent* event);
    bool MarkEvent(QLabel* label, int index, QEvent* event);
    bool AreaEvent(QEvent* event);
    void BeginDrag(int index);
    void SaveTabAs(int index);
    void Suppress();
    void Resume();
    QLabel* NewLabel(const QString& text, bool plus);
    void StyleTab(int index);
    void SetColors(QLabel* label, const QColor& fg, const QColor& bg);
    bool IsModified(int index) const;
    QWidget* DialogParent() const;
    // The scroll area while it is whole: null once it is gone or while it is being destroyed,
    // when its parts are no longer what they were and must not be touched.
    QScrollArea* Area() const;

    TabManager* m_manager;
    // Held as plain objects: comparing with a half-destroyed area must not cast it.
    QPointer<QObject> m_area;
    QPointer<QObject> m_viewport;
    QPointer<QLabel> m_placeholder;
    QWidget* m_body = nullptr;
    QHBoxLayout* m_layout = nullptr;
    std::vector<QLabel*> m_labels;  // 2 x count + 1 when drawn
    bool m_dragging = false;
    QPoint m_dragOrigin;
    int m_pressIndex = -1;
    bool m_scrollPending = false;
};
