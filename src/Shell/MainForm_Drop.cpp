// Drag and drop onto the window: tabs between panes, files through the drop routing.
#include "Shell/MainForm.h"

#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/AppPaths.h"
#include "Platform/Prompt.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTime>
#include <QUrl>

// Sorts whatever is dragged onto the window: a tab drag gets the first try, a file drag the
// second, and an event neither claims is ignored. A handler's true means "claimed", not
// "accepted", since a file drag refused by the panel is claimed with the event ignored. A dropped
// tab changes pane by the half of the window it lands in. Dropped files go to the design sources
// panel when they land on it, then through DropRouter::Route, whose lists HandleDropPaths hands
// on. FileDragFromChild feeds events that reached a child widget into the same three handlers.
void MainForm::OnDragEnter(QDragEnterEvent* event) {
    if (TabDragEnter(event) || FileDragEnter(event)) return;
    event->ignore();
}

void MainForm::OnDragOver(QDragMoveEvent* event) {
    if (TabDragOver(event) || FileDragOver(event)) return;
    event->ignore();
}

void MainForm::OnDragDrop(QDropEvent* event) {
    if (TabDrop(event) || FileDrop(event)) return;
    event->ignore();
}

namespace {

void AcceptMove(QDropEvent* event) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// A MIME format used as a flag: FileDrop tests its presence, not its contents.
const char* const kHandledByTree = "tarvik_drop_handled";

// The local files of a drag; empty when it carries none.
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
    return paths;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tabs dragged across the window

bool MainForm::TabDragEnter(QDragEnterEvent* event) {
    if (!TabStrip::FindDragSource(event->mimeData()).source) return false;
    AcceptMove(event);
    return true;
}

// Dragging back to the left half does not close the pane again. In a window 1200 wide, x = 601
// opens it and x = 600 does not.
bool MainForm::TabDragOver(QDragMoveEvent* event) {
    if (!TabStrip::FindDragSource(event->mimeData()).source) return false;
    AcceptMove(event);
    // The pane opens under a tab dragged over the right half.
    if (event->position().x() > width() / 2.0 && !m_rightPaneOpen) ToggleRightPanel();
    return true;
}

bool MainForm::TabDrop(QDropEvent* event) {
    const TabStrip::DragSource drag = TabStrip::FindDragSource(event->mimeData());
    if (!drag.source) return false;
    // Claimed before the record is looked up, so a tab that has gone does not fall through to the
    // file handling.
    AcceptMove(event);
    // The tab the drag names now; one that has gone moves nothing.
    const TabInfo* record = drag.source->GetTabDataNoSave(drag.index);
    if (!record) return true;
    // The drop point, in the window's client coordinates.
    if (event->position().x() > width() / 2.0) {
        if (drag.source == m_rightTabs) return true;
        drag.source->SaveCurrent();
        // EnterSplitMode may run code that changes the tabs, so it gets a copy of the record, the
        // manager is watched for deletion, and the index is looked up afresh before the removal.
        QPointer<TabManager> source(drag.source);
        if (!EnterSplitMode(TabInfo(*record))) return true;
        // Out of its pane only once the right pane holds it.
        if (source) {
            const TabStrip::DragSource now = TabStrip::FindDragSource(event->mimeData());
            if (now.source == source && now.index >= 0) source->RemoveTabSilent(now.index);
        }
    } else if (drag.source == m_rightTabs) {
        drag.source->SaveCurrent();
        MoveTabToLeft(*drag.source->GetTabDataNoSave(drag.index));
    }
    return true;
}

// The cast needs a drag enter, drag move or drop event; whatever is neither of the first two is
// replayed as a drop.
bool MainForm::FileDragFromChild(QObject* watched, QEvent* event) {
    auto* child = qobject_cast<QWidget*>(watched);
    if (!child || child == this || child->window() != this) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    if (LocalFiles(drag->mimeData()).isEmpty()) return false;
    // The handlers measure in window coordinates: a child at (200, 100) with the pointer at (10,
    // 20) inside it gives (210, 120).
    const QPointF at = child->mapTo(this, drag->position());
    const auto actions = drag->possibleActions();
    const auto* data = drag->mimeData();
    auto forward = [&](auto& mine, auto handler) {
        // The copy starts ignored, so silence from the handler counts as refusal. Its action and
        // accepted state are then copied back, because Qt reads the answer from the original
        // event.
        mine.ignore();
        (this->*handler)(&mine);
        drag->setDropAction(mine.dropAction());
        drag->setAccepted(mine.isAccepted());
    };
    if (event->type() == QEvent::DragEnter) {
        QDragEnterEvent mine(at.toPoint(), actions, data, drag->buttons(), drag->modifiers());
        forward(mine, &MainForm::OnDragEnter);
    } else if (event->type() == QEvent::DragMove) {
        QDragMoveEvent mine(at.toPoint(), actions, data, drag->buttons(), drag->modifiers());
        forward(mine, &MainForm::OnDragOver);
    } else {
        QDropEvent mine(at, actions, data, drag->buttons(), drag->modifiers());
        forward(mine, &MainForm::OnDragDrop);
    }
    return true;
}

MainForm::DropTargets& MainForm::Drops() {
    // AddFilesToHierarchy doubles as the "already filled" mark: once it is set, none of the four
    // defaults is installed.
    if (!m_drops.AddFilesToHierarchy) {
        // Without a panel, AcceptsDrop says yes and HandleDrop says no, so files can still drop on
        // the window and take the ordinary route.
        m_drops.AcceptsDrop = [this](const QStringList& paths, const QPoint& at) {
            return !m_designSources || m_designSources->AcceptsDrop(paths, at);
        };
        m_drops.HandleDrop = [this](const QStringList& paths, const QPoint& at) {
            return m_designSources && m_designSources->HandleDrop(paths, at);
        };
        m_drops.AddFilesToHierarchy = [this](const QStringList& paths) { AddFilesToHierarchy(paths); };
        m_drops.OnFilelistDropped = [this](const QStringList& paths) { OnFilelistDropped(paths); };
    }
    return m_drops;
}

// The edges are half-open: a panel 300 wide contains x from 0 to 299. The panel point is written
// even when it lies outside, but not when the panel is absent or hidden.
bool MainForm::OverDesignSources(const QPoint& windowPoint, QPoint* panelPoint) const {
    if (!m_designSources || !m_designSources->isVisible()) return false;
    const QPoint p = m_designSources->mapFrom(this, windowPoint);
    if (panelPoint) *panelPoint = p;
    return p.x() >= 0 && p.x() < m_designSources->width() && p.y() >= 0 && p.y() < m_designSources->height();
}

bool MainForm::AcceptFileDrag(QDragMoveEvent* event) {
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) return false;
    QPoint at;
    if (OverDesignSources(event->position().toPoint(), &at) && !Drops().AcceptsDrop(paths, at)) {
        // Refused yet claimed: returning false would only send the caller on to ignore it as an
        // unknown drag.
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

bool MainForm::FileDragEnter(QDragEnterEvent* event) {
    if (!AcceptFileDrag(event)) return false;
    if (event->isAccepted()) DropDebug(QStringLiteral("DragEnter 文件拖放 OK，Effect=Copy"));
    return true;
}

bool MainForm::FileDragOver(QDragMoveEvent* event) { return AcceptFileDrag(event); }

bool MainForm::FileDrop(QDropEvent* event) {
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) return false;
    QPoint at;
    const bool overPanel = OverDesignSources(event->position().toPoint(), &at);
    // The flag is tested first, so a drop already marked as handled is not given to the panel a
    // second time.
    const bool handled = event->mimeData()->hasFormat(QLatin1String(kHandledByTree)) ||
                         (overPanel && Drops().HandleDrop(paths, at));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const DropRouter::RouteResult route = DropRouter::Route(paths, handled, overPanel);
    if (route.Skipped || !route.Result) {
        DropDebug(QStringLiteral("DragDrop skip(树已处理) paths=") + JoinPaths(paths));
        return true;
    }
    DropDebug(QStringLiteral("DragDrop 处理 paths=") + JoinPaths(paths));
    HandleDropPaths(*route.Result);
    return true;
}

void MainForm::HandleDropPaths(const DropRouter::DropResult& r) {
    DropDebug(QStringLiteral("HandleDropPaths: HdlFiles=%1 Filelists=%2 FilesToOpen=%3 Truncated=%4")
                  .arg(r.HdlFiles.size())
                  .arg(r.Filelists.size())
                  .arg(r.FilesToOpen.size())
                  .arg(r.Truncated ? QStringLiteral("True") : QStringLiteral("False")));
    // The lists are still processed after this message; truncation only informs the user.
    if (r.Truncated) {
        Prompt::Current().Message(this, QStringLiteral("提示"),
                                  QStringLiteral("文件数量超过 %1 个，已截取前 %1 个文件。\n建议选择更具体的子文件夹。")
                                      .arg(DropRouter::kMaxProjectFiles),
                                  Prompt::Icon::Information);
    }
    if (!r.HdlFiles.isEmpty()) Drops().AddFilesToHierarchy(r.HdlFiles);
    if (!r.Filelists.isEmpty()) Drops().OnFilelistDropped(r.Filelists);
    for (const QString& path : r.FilesToOpen) OpenOrSwitchFile(path);
}

QString MainForm::DropLogPath() { return AppPaths::TarvikDir() + QStringLiteral("/drop_debug.log"); }

// Opens, appends and closes on each call. A log that cannot be opened is skipped, so logging does
// not disturb the drop.
void MainForm::DropDebug(const QString& message) {
    QDir().mkpath(AppPaths::TarvikDir());
    QFile log(DropLogPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString line =
        QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("] ") + message;
    log.write((line + QStringLiteral("\r\n")).toUtf8());
}

QString MainForm::JoinPaths(const std::optional<QStringList>& paths) {
    return paths ? paths->join(u'|') : QStringLiteral("(null)");
}
