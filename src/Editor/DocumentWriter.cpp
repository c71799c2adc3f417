#include "Editor/DocumentWriter.h"

#include "Editor/DocumentBytes.h"
#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Text/PieceScan.h"
#include "Text/SavedText.h"
#include "Editor/Sci.h"
#include "Platform/Prompt.h"

#include <QFileInfo>

namespace {

class DiskLayer : public DocumentWriter::FileLayer {
public:
    void Write(const QString& path, std::initializer_list<QByteArrayView> pieces) override {
        FileUtil::WriteUtf8(path, pieces);
    }
};

DocumentWriter::FileLayer* g_layer = nullptr;
DocumentWriter::Watch g_watch;

DocumentWriter::FileLayer& Layer() {
    static DiskLayer disk;
    return g_layer ? *g_layer : disk;
}

bool ConfirmLossy(const QString& path, QWidget* parent) {
    if (!FileUtil::IsLossyDecode(path)) return true;
    const QString question = QStringLiteral("「") + QFileInfo(path).fileName() +
                             QStringLiteral("」含无法解码的字节，保存会把这些字节换成替代字符。仍要保存吗？");
    return Prompt::Current().Ask(parent, QStringLiteral("MyTarvik"), question, Prompt::Buttons::YesNo,
                                 Prompt::Icon::Warning) == Prompt::Answer::Yes;
}

}  // namespace

void DocumentWriter::SetFileLayer(FileLayer* layer) { g_layer = layer; }

void DocumentWriter::SetWatch(Watch watch) { g_watch = std::move(watch); }

DocumentWriter::Result DocumentWriter::Write(TabInfo& tab, const QString& target, Why why, QWidget* parent) {
    if (g_watch) g_watch(tab, target, why);
    Result result;
    const QString path = PathUtil::NormPath(target);
    if (path.isEmpty()) return result;
    const bool own = !tab.FilePath.isEmpty() && PathUtil::SameFile(tab.FilePath, path);
    if (own && !ConfirmOverwrite(tab, parent)) return result;
    if (!ConfirmLossy(path, parent)) return result;
    TextDigest written;
    // What went to the file, for the saved files' store: nothing reads the file again for it.
    QByteArray out;
    std::shared_ptr<const AsciiIdentifiers> words;
    bool ascii = false;
    try {
        // While the editor shows the record, its bytes go out as they lie when they are exact
        // UTF-8 (what the decoded text would be written as again): no decoded copy is made.
        bool done = false;
        if (Sci* editor = tab.Text.BoundEditor()) {
            const DocumentBytes bytes(editor);
            const qsizetype gap = bytes.Gap();
            const qsizetype size = bytes.Size();
            const QByteArrayView before = gap > 0 ? QByteArrayView(bytes.At(0), gap) : QByteArrayView();
            const QByteArrayView after = gap < size ? QByteArrayView(bytes.At(gap), size - gap) : QByteArrayView();
            if (FileUtil::IsExactUtf8(before) && FileUtil::IsExactUtf8(after)) {
                Layer().Write(path, {before, after});
                if (why != Why::SaveAs) written = TextDigest::Of(editor);
                // A copy of a very large text costs the save more than a later read would; its
                // identifiers are taken where its bytes lie.
                if (size <= SavedText::kCopyBytes) {
                    out.reserve(size);
                    out.append(before).append(after);
                    ascii = Sci::IsAsciiDocument(editor->Document());
                } else {
                    words = PieceScan::Identifiers(before, after);
                }
                done = true;
            }
        }
        if (!done) {
            const QByteArray utf8 = FileUtil::Utf8NoBom(tab.Text);
            Layer().Write(path, {utf8});
            if (why != Why::SaveAs) written = TextDigest(utf8);
            out = utf8;
        }
    } catch (const FileError& e) {
        result.kind = Result::Kind::Failed;
        result.error = e.Message();
        result.reason = e.Reason();
        return result;
    }
    FileUtil::InvalidateEncodingCache(path);
    if (!out.isNull() || words) {
        const SavedText::FileState state = SavedText::StateOf(path);
        if (!out.isNull()) SavedText::Provide(state, out, ascii);
        SavedText::ProvideIdentifiers(state, words);
    }
    result.kind = Result::Kind::Written;
    result.stamp = StampOf(path);
    if (why == Why::SaveAs) return result;
    if (!own) {
        tab.FilePath = path;
        tab.Title = QFileInfo(path).fileName();
    }
    tab.Dirty = false;
    tab.SavedText = written;
    RecordStamp(tab, result.stamp);
    return result;
}

DocumentStamp DocumentWriter::StampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return {info.lastModified().toUTC(), info.size()};
}

void DocumentWriter::RecordStamp(TabInfo& tab, const DocumentStamp& stamp) {
    tab.LastWriteTime = stamp.Time;
    tab.LastWriteSize = stamp.Size;
}

void DocumentWriter::RecordStamp(TabInfo& tab) { RecordStamp(tab, StampOf(tab.FilePath)); }

// A size recorded is compared too (a rewrite within the clock's step).
bool DocumentWriter::Differs(const TabInfo& tab, const DocumentStamp& now) {
    if (!tab.LastWriteTime.isValid() || !now.Time.isValid()) return false;
    return tab.LastWriteTime != now.Time || (tab.LastWriteSize >= 0 && tab.LastWriteSize != now.Size);
}

bool DocumentWriter::ChangedOnDisk(const TabInfo& tab) {
    return !tab.FilePath.isEmpty() && Differs(tab, StampOf(tab.FilePath));
}

bool DocumentWriter::ConfirmOverwrite(TabInfo& tab, QWidget* parent) {
    // A file deleted meanwhile is recreated: that loses nothing.
    if (!ChangedOnDisk(tab)) return true;
    const QString question = QStringLiteral("「") + tab.Title +
                             QStringLiteral("」文件已被其他程序修改。\n保存将覆盖其他程序的修改，是否覆盖？");
    const bool overwrite = Prompt::Current().Ask(parent, QStringLiteral("MyTarvik · 文件已变更"), question,
                                                 Prompt::Buttons::YesNo, Prompt::Icon::Warning,
                                                 Prompt::Answer::No) == Prompt::Answer::Yes;
    // Kept the disk's text: the reload of it is offered again, whatever was answered before.
    if (!overwrite) {
        tab.ReloadAskedTime = QDateTime();
        tab.ReloadAskedSize = -1;
    }
    return overwrite;
}
