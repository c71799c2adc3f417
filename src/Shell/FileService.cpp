#include "Shell/FileService.h"

#include <QAction>
#include <QApplication>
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

bool FileService::IsVerilogFile(const QString& path) {
    if (path.isEmpty()) return false;
    return path.endsWith(QLatin1String(".v"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".sv"), Qt::CaseInsensitive);
}

QString FileService::GetModuleName(const QString& text) {
    if (text.isEmpty()) return {};
    static const QRegularExpression re(QStringLiteral("^module\\s+(\\w+)\\s*[#(;]"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    for (QStringView piece : QStringView(text).split(u'\n')) {
        qsizetype i = 0;
        while (i < piece.size() && piece.at(i).isSpace()) ++i;
        const QStringView line = piece.mid(i);
        if (line.isEmpty() || line.startsWith(u"//")) continue;
        const QRegularExpressionMatch m = re.match(line.toString());
        if (m.hasMatch()) return m.captured(1);
    }
    return {};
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
        QAction* item = menu->addAction(MenuCaption(QFileInfo(path).fileName()));
        // Queued: opening rebuilds this menu, which deletes the item still being triggered.
        QObject::connect(item, &QAction::triggered, menu, [this, path] { OpenRecent(path); }, Qt::QueuedConnection);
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
    pal.setColor(QPalette::ButtonText, c);
    pal.setColor(QPalette::WindowText, c);
    button->setPalette(pal);
}
