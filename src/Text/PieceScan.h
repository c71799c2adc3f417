#pragma once

#include "Text/AsciiIdentifiers.h"
#include "Text/FileUtil.h"
#include "Text/TextDigest.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

// What a whole text tells, found from its pieces in order while each is in the cache: its form
// as UTF-8, its digest, its line end, whether a line is longer than a limit, and its identifiers.
// Each piece but the last ends at a cut point, where no character and no identifier goes on.
class PieceScan {
public:
    // `bytes`: the text's expected size, which sizes the identifiers' filter.
    PieceScan(qsizetype bytes, int longLineLimit);

    // The end of the longest head of `bytes` that ends at a cut point: just after its last ASCII
    // byte that is no identifier character; 0 when it has none.
    static qsizetype CutPoint(QByteArrayView bytes);

    // The identifiers of a text held in two parts split anywhere, as an editor holds it around its gap.
    static std::shared_ptr<const AsciiIdentifiers> Identifiers(QByteArrayView before, QByteArrayView after);

    void Add(QByteArrayView piece);
    // The form of the text so far: Ascii, Exact, Loose or Invalid, as ClassifyUtf8 of the whole.
    FileUtil::Utf8Form Form() const { return m_form; }

    struct Result {
        FileUtil::Utf8Form Form = FileUtil::Utf8Form::Ascii;
        TextDigest Digest;
        QString LineEnd;  // as FileUtil::LineEndOfUtf8
        bool LongLine = false;  // as TabManager::HasLongLineUtf8
        std::shared_ptr<const AsciiIdentifiers> Words;
    };
    Result Finish();

private:
    void AddLines(QByteArrayView piece);

    int m_limit;
    FileUtil::Utf8Form m_form = FileUtil::Utf8Form::Ascii;
    TextDigest::Builder m_digest;
    std::shared_ptr<AsciiIdentifiers> m_words;
    // The first line break: none seen yet, a CR whose next byte is still to come, or found.
    enum class Eol { None, Cr, Found } m_eol = Eol::None;
    QString m_lineEnd;
    bool m_longLine = false;
    // The line under way at the end of the pieces so far: its bytes and UTF-16 units.
    qsizetype m_lineBytes = 0;
    qsizetype m_lineUnits = 0;
};
