#include "Editor/FileLoad.h"

#include "Text/FileUtil.h"
#include "Text/PieceScan.h"
#include "Text/SavedText.h"
#include "Editor/Sci.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

// The component's document loader, as SCI_CREATELOADER returns it. Its headers are not installed,
// so it is declared here as the component declares it, in no namespace: it is then the very type
// of the object handed out, and a call through it is defined.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

namespace {

// A document being filled; given back unless it was taken.
class Filling {
public:
    Filling(Sci* editor, qsizetype bytes)
        : m_loader(reinterpret_cast<ILoader*>(
              editor->DF(QsciScintillaBase::SCI_CREATELOADER, uintptr_t(Sci::RoomFor(bytes)), 0))) {
        if (!m_loader) throw std::bad_alloc();
    }
    ~Filling() {
        if (m_loader) m_loader->Release();
    }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

    void Add(QByteArrayView bytes) {
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = std::min<qsizetype>(bytes.size() - at, qsizetype(1) << 30);
            const int status = m_loader->AddData(bytes.data() + at, n);
            if (status == QsciScintillaBase::SC_STATUS_BADALLOC) throw std::bad_alloc();
            if (status != QsciScintillaBase::SC_STATUS_OK) throw std::runtime_error("the editor took no text");
            at += n;
        }
    }
    void* Take() { return std::exchange(m_loader, nullptr)->ConvertToDocument(); }

private:
    ILoader* m_loader;
};

void OpenRegular(QFile& f, const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw FileError(path, info.exists() ? QStringLiteral("不是普通文件") : QStringLiteral("文件不存在"));
    if (!f.open(QIODevice::ReadOnly)) throw FileError(path, f.errorString());
}

// Appends up to `want` bytes of the file to `buffer`; fewer only at the end of the file.
void ReadOn(QFile& f, const QString& path, QByteArray& buffer, qsizetype want) {
    const qsizetype at = buffer.size();
    buffer.resize(at + want);
    qsizetype got = 0;
    while (got < want) {
        const qint64 r = f.read(buffer.data() + at + got, want - got);
        if (r < 0) throw FileError(path, f.errorString());
        if (r == 0) break;
        got += r;
    }
    buffer.resize(at + got);
}

LoadedDocument Adopt(Sci* editor, Filling& filling, const PieceScan::Result& r) {
    LoadedDocument d;
    void* doc = filling.Take();
    d.Document = std::shared_ptr<void>(doc, editor->DocumentReleaser());
    Sci::NoteAsciiDocument(doc, r.Form == FileUtil::Utf8Form::Ascii);
    d.Saved = r.Digest;
    d.LineEnd = r.LineEnd;
    d.LongLine = r.LongLine;
    return d;
}

}  // namespace

QByteArray FileLoad::ReadDecoded(const QString& path) {
    // Read once: the saved files' store gets the same bytes, so tracking through the file and its
    // identifiers do not read it again while it stays as read.
    const SavedText::FileState before = SavedText::StateOf(path);
    bool lossy = false;
    bool ascii = false;
    const QByteArray raw = FileUtil::ReadRegularFile(path, &ascii);
    SavedText::Provide(before, raw, ascii);
    QByteArray utf8 = FileUtil::DecodeToUtf8(raw, &lossy, ascii);
    FileUtil::SetLossyDecode(path, lossy);
    FileUtil::SetKnownUtf8(path, false);
    return utf8;
}

LoadedDocument FileLoad::Read(Sci* editor, const QString& path, int longLineLimit, qsizetype pieceBytes) {
    using Form = FileUtil::Utf8Form;
    const SavedText::FileState before = SavedText::StateOf(path);
    QFile f(path);
    OpenRegular(f, path);
    const qsizetype expected = std::max<qsizetype>(0, f.size());
    pieceBytes = std::max<qsizetype>(pieceBytes, 4);
    // The bytes for the saved files' store, copied only for a file it keeps them of.
    const bool keepBytes = expected <= SavedText::kCopyBytes;
    QByteArray kept;
    if (keepBytes) kept.reserve(expected);
    PieceScan scan(expected, longLineLimit);
    std::optional<Filling> filling(std::in_place, editor, expected);
    QByteArray buffer;
    buffer.reserve(2 * pieceBytes);
    bool first = true;
    for (;;) {
        const qsizetype held = buffer.size();
        ReadOn(f, path, buffer, pieceBytes);
        const bool end = buffer.size() == held;
        if (keepBytes) kept.append(QByteArrayView(buffer).sliced(held));
        qsizetype from = 0;
        if (first && buffer.startsWith("\xEF\xBB\xBF")) from = 3;  // the mark is no text
        first = false;
        const QByteArrayView text = QByteArrayView(buffer).sliced(from);
        const qsizetype cut = end ? text.size() : PieceScan::CutPoint(text);
        const QByteArrayView piece = text.first(cut);
        scan.Add(piece);
        if (scan.Form() == Form::Loose || scan.Form() == Form::Invalid) break;
        filling->Add(piece);
        if (end) break;
        buffer.remove(0, from + cut);
    }
    if (scan.Form() == Form::Loose || scan.Form() == Form::Invalid) {
        // Not the editor's own encoding: decoded whole.
        filling.reset();
        f.close();
        const QByteArray utf8 = ReadDecoded(path);
        PieceScan whole(utf8.size(), longLineLimit);
        whole.Add(utf8);
        filling.emplace(editor, utf8.size());
        filling->Add(utf8);
        const PieceScan::Result r = whole.Finish();
        // The decoded text names what the file names: its identifiers need no second build.
        SavedText::ProvideIdentifiers(before, r.Words);
        return Adopt(editor, *filling, r);
    }
    const PieceScan::Result r = scan.Finish();
    const bool marked = kept.startsWith("\xEF\xBB\xBF");
    if (keepBytes) SavedText::Provide(before, kept, r.Form == Form::Ascii && !marked);
    SavedText::ProvideIdentifiers(before, r.Words);
    FileUtil::SetLossyDecode(path, false);
    FileUtil::SetKnownUtf8(path, true);
    return Adopt(editor, *filling, r);
}
