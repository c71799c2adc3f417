// What the window's tool commands share: report colours, file reading, worker runs, screen copies.
#pragma once

#include "Text/DocType.h"
#include "Text/FileUtil.h"
#include "Shell/MainForm.h"
#include "Shell/TempSourceFile.h"

#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>

namespace ToolSupport {

inline const QColor kSuccess(0, 128, 0);
inline const QColor kWarning(180, 150, 40);
inline const QColor kFailure(255, 90, 90);

inline QString Message(const std::exception& e) { return QString::fromUtf8(e.what()); }

inline bool HasVerilogExtension(const QString& path) {
    for (const char* ext : {".v", ".sv", ".svh"})
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
    return false;
}

inline QString ReadUtf8(const QString& path) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(FileUtil::ReadAllBytes(path));
}

// Runs `job` on a worker and hands its result, or none and the message of what it threw, to
// `deliver` on the user-interface thread while the window is still there.
template <typename Job, typename Deliver>
void RunOnWorker(MainForm& window, Job job, Deliver deliver) {
    QPointer<MainForm> self(&window);
    (void)QtConcurrent::run([self, job = std::move(job), deliver = std::move(deliver)]() mutable {
        std::optional<decltype(job())> result;
        QString failure;
        try {
            auto run = std::move(job);  // goes, with what it holds (a temporary file), when it ends
            result = run();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result), failure, deliver] {
                if (MainForm* w = self.data()) deliver(*w, result, failure);
            },
            Qt::QueuedConnection);
    });
}

inline const QString kNoFile = QStringLiteral("⚠️ 文件不存在");
inline const QString kEmptySource = QStringLiteral("⚠️ Source file is empty");

// VHDL has neither a lint nor a formatter here: F5 and F8 leave such a file as it is.
inline bool IsVhdlPath(const QString& path) { return DocType::DetectByExtension(path) == u"VHDL"; }

// The text on screen as a file of its own, for a tool that reads files: an untitled document's
// under a new name, a modified document's under its own name; null for a document as saved.
inline std::shared_ptr<TempSourceFile> ScreenCopy(const std::optional<QString>& file, bool modified, const char* prefix,
                                                  const char* suffix, const QString& text) {
    if (!file) return std::make_shared<TempSourceFile>(QLatin1StringView(prefix), QLatin1StringView(suffix), text);
    if (modified) return std::make_shared<TempSourceFile>(QFileInfo(*file).fileName(), text);
    return nullptr;
}

}  // namespace ToolSupport
