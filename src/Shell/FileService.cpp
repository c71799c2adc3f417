#include "Shell/FileService.h"

#include "Base/FileKinds.h"
#include "Base/UIHelpers.h"
#include "Editor/FileLoad.h"
#include "Text/FileUtil.h"
#include "Base/MenuPick.h"
#include "Editor/Sci.h"
#include "Editor/TabManager.h"
#include "Hierarchy/HierarchyParser.h"
#include "Platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

FileService::FileService(ManagerFn left, ManagerFn right, StatusFn setStatus, std::function<void()> settingsChanged,
                         OpenFn open, MenuFn recentMenu, QStringList& recentFiles)
    : m_left(std::move(left)),
      m_right(std::move(right)),
      m_setStatus(std::move(setStatus)),
      m_settingsChanged(std::move(settingsChanged)),
      m_open(std::move(open)),
      m_recentMenu(std::move(recentMenu)),
      m_recent(recentFiles) {}

bool FileService::IsVerilogFile(const QString& path) { return FileKinds::Is(FileKind::Verilog, path); }

QString FileService::GetModuleName(const QString& text) {
    // An escaped name makes no file name.
    const QString name = HierarchyParser::FirstModuleName(text);
    return name.startsWith(u'\\') ? QString() : name;
}

QString FileService::AutoModuleFileName(const QString& proposal, const QString& text, const QString& currentPath) {
    if (!currentPath.isEmpty()) return proposal;
    const QString name = GetModuleName(text);
    return name.isEmpty() ? proposal : name + QStringLiteral(".v");
}

QString FileService::MenuCaption(const QString& fileName) {
    QString caption = fileName;
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

void FileService::AddRecent(const QString& path) {
    m_recent.removeOne(path);
    m_recent.prepend(path);
    while (m_recent.size() > kMaxRecent) m_recent.removeLast();
    RefreshRecentMenu();
    if (m_settingsChanged) m_settingsChanged();
}

void FileService::RefreshRecentMenu() {
    QMenu* menu = m_recentMenu ? m_recentMenu() : nullptr;
    if (!menu) return;
    menu->clear();
    if (m_recent.isEmpty()) {
        menu->menuAction()->setEnabled(false);
        return;
    }
    menu->menuAction()->setEnabled(true);
    for (const QString& path : m_recent) {
        // After the click: opening rebuilds this menu, which deletes the item still being triggered.
        MenuPick::Add(menu, MenuCaption(QFileInfo(path).fileName()), menu, [this, path] { OpenRecent(path); });
    }
}

void FileService::OpenRecent(const QString& path) {
    if (QFileInfo::exists(path)) {
        if (m_open) m_open(path);
    } else if (m_setStatus) {
        m_setStatus(QStringLiteral("⚠️ 文件不存在: ") + path);
    }
}

FileService::SaveColors FileService::ComputeSaveColors(bool activeDirty, int modifiedCount) {
    SaveColors c;
    c.SaveDirty = activeDirty;
    c.SaveAllDirty = modifiedCount - (activeDirty ? 1 : 0) >= 1;
    return c;
}

void FileService::SetButtonTextColor(QWidget* button, const QColor& color) {
    if (!button) return;
    QPalette pal = button->palette();
    const QColor c = color.isValid() ? color : QApplication::palette(button).color(QPalette::ButtonText);
    // Setting the palette repaints the button, whose text is a colour glyph: only for a change.
    const auto* tool = qobject_cast<const ToolButton*>(button);
    const QColor shown = tool ? tool->ShownTextColor(c) : c;
    if (pal.color(QPalette::ButtonText) == shown && pal.color(QPalette::WindowText) == shown) return;
    pal.setColor(QPalette::ButtonText, c);
    pal.setColor(QPalette::WindowText, c);
    button->setPalette(pal);
}

void FileService::NewFile() {
    TabManager* left = m_left ? m_left() : nullptr;
    if (!left) return;
    left->AddTab(QStringLiteral("new ") + QString::number(left->Count() + 1), QString(), QString(), false);
    if (m_setStatus) m_setStatus(QStringLiteral("📄 新建标签"));
}

FileService::SaveColors FileService::CurrentSaveColors() const {
    TabManager* panes[] = {m_left ? m_left() : nullptr, m_right ? m_right() : nullptr};
    bool activeModified[2] = {false, false};
    int modified = 0;
    for (int p = 0; p < 2; ++p) {
        TabManager* mgr = panes[p];
        if (!mgr) continue;
        // The active record may lag behind its editor; its state is read from the editor.
        activeModified[p] = mgr->ActiveDirty();
        for (int i = 0; i < mgr->Count(); ++i) {
            if (i == mgr->ActiveIndex()) modified += activeModified[p] ? 1 : 0;
            else if (const TabInfo* t = mgr->GetTabDataNoSave(i); t && t->IsModified()) ++modified;
        }
    }
    return ComputeSaveColors(activeModified[0] || activeModified[1], modified);
}

void FileService::UpdateSaveButtonColors(QWidget* saveButton, QWidget* saveAllButton) const {
    if (!saveButton || !saveAllButton) return;
    const SaveColors c = CurrentSaveColors();
    SetButtonTextColor(saveButton, c.SaveDirty ? DirtyColor() : QColor());
    SetButtonTextColor(saveAllButton, c.SaveAllDirty ? DirtyColor() : QColor());
}

QDateTime FileService::LastWriteTimeUtc(const QString& path) {
    return QFileInfo(path).lastModified().toUTC();
}

FileService::FileStamp FileService::StampOf(const QString& path) { return DocumentWriter::StampOf(path); }

void FileService::RecordStamp(TabInfo& tab, const FileStamp& stamp) { DocumentWriter::RecordStamp(tab, stamp); }

void FileService::RecordStamp(TabInfo& tab) { DocumentWriter::RecordStamp(tab); }

bool FileService::ChangedOnDisk(const TabInfo& tab) { return DocumentWriter::ChangedOnDisk(tab); }

bool FileService::ConfirmOverwrite(TabInfo& tab, QWidget* parent) { return DocumentWriter::ConfirmOverwrite(tab, parent); }

void FileService::CheckExternalChange(TabManager* mgr) {
    if (!mgr) return;
    const int index = mgr->ActiveIndex();
    TabInfo* tab = mgr->GetTabDataNoSave(index);
    // Only the file is looked at until it has changed: this runs on every activation and click.
    if (!tab || tab->FilePath.isEmpty() || tab->ReadOnly) return;
    const FileStamp now = StampOf(tab->FilePath);
    if (!now.Time.isValid()) {
        // Gone: the text is only in the tab now. It shows unsaved, so that closing it or the
        // window asks; said once, until the file is back (saved or recreated).
        if (!tab->LastWriteTime.isValid() || tab->SavedText.IsNone() || QFileInfo::exists(tab->FilePath)) return;
        mgr->RestoreSavedState(index, TextDigest::None(), true);
        if (m_setStatus) m_setStatus(QStringLiteral("⚠️ 「") + tab->Title + QStringLiteral("」文件已被其他程序删除，内容尚未保存"));
        return;
    }
    if (!DocumentWriter::Differs(*tab, now) || (tab->ReloadAskedTime == now.Time && tab->ReloadAskedSize == now.Size)) return;
    // Noted first: answering No must not ask again about the same change. The tab still holds
    // what it read, so a save of it asks before overwriting the change.
    tab->ReloadAskedTime = now.Time;
    tab->ReloadAskedSize = now.Size;
    const QString title = tab->Title;
    const QString path = tab->FilePath;
    // Over the window that shows the tab, which gets the keyboard back afterwards.
    QWidget* parent = mgr->Editor() ? mgr->Editor()->window() : QApplication::activeWindow();
    // Unsaved edits would be lost by a reload: the question says so, and Enter keeps them.
    const bool modified = mgr->IsModified(index);
    const QString question =
        modified ? QStringLiteral("「") + title +
                       QStringLiteral("」文件已被其他程序修改，且本标签有未保存的修改。\n重新加载将丢弃这些修改，是否重新加载？")
                 : QStringLiteral("「") + title + QStringLiteral("」文件已被其他程序修改，是否重新加载？");
    const auto answer = Prompt::Current().Ask(parent, QStringLiteral("MyTarvik · 文件已变更"), question,
                                              Prompt::Buttons::YesNo, Prompt::Icon::Warning,
                                              modified ? std::optional(Prompt::Answer::No) : std::nullopt);
    if (answer != Prompt::Answer::Yes) return;
    QByteArray utf8;
    // Taken before the read, as at opening: a change while reading is asked about later.
    const FileStamp read = StampOf(path);
    try {
        utf8 = FileLoad::ReadDecoded(path);
    } catch (const FileError& e) {
        // The document stays as it was; only the change was noted.
        if (m_setStatus) m_setStatus(QStringLiteral("❌ ") + e.Message());
        return;
    }
    // The question may have let other events run: find the tab again.
    const int at = mgr->FindTabByPath(path);
    if (at < 0 || at != mgr->ActiveIndex()) return;
    tab = mgr->GetTabDataNoSave(at);
    RecordStamp(*tab, read);
    tab->LineEnd = FileUtil::LineEndOfUtf8(utf8);
    // One step of the tab's history: Ctrl+Z brings back the text from before the reload.
    mgr->SwitchAndSetTextUtf8(at, utf8, true);
    // The editor's change notice marked the tab dirty again; the reloaded text is the saved one.
    mgr->RestoreSavedState(at, TextDigest(utf8), false);
    if (m_setStatus) m_setStatus(QStringLiteral("🔄 已重载: ") + title);
}

QString FileService::ReadTextFile(const QString& path) { return FileUtil::ReadTextFile(path); }

