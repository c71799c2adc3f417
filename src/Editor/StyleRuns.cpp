#include "Editor/StyleRuns.h"

#include "Editor/FileUtil.h"
#include "Editor/Sci.h"

#include <algorithm>

void StyleRuns::Apply(QsciScintillaBase* editor, const QByteArray& styles, int base) {
    if (!editor || styles.isEmpty()) return;
    const int n = static_cast<int>(styles.size());
    const auto* s = reinterpret_cast<const unsigned char*>(styles.constData());
    // No change notification per run: the component still redraws what changed.
    const long events = editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                          static_cast<unsigned long>(events & ~long(QsciScintillaBase::SC_MOD_CHANGESTYLE)));
    // Mask 0xFF: a narrower mask would cut the styles above 63.
    editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, static_cast<long>(0xFF));
    int runStart = 0;
    for (int i = 1; i <= n; ++i) {
        if (i == n || s[i] != s[runStart]) {
            editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(i - runStart),
                                  static_cast<long>(base + s[runStart]));
            runStart = i;
        }
    }
    editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(events));
}

void StyleRuns::Restyle(QsciScintillaBase* editor, QByteArray (*styler)(const QString& text), int base) {
    if (!editor) return;
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length <= 0) return;
    const auto* doc = reinterpret_cast<const char*>(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!doc) return;
    const QByteArray styles = styler(QString::fromUtf8(doc, length));
    if (styles.size() == length) Apply(editor, styles, base);
}

QByteArray StyleRuns::CharsToBytes(const std::vector<unsigned char>& charStyles, const QString& text) {
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(charStyles.size()));
    const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        bool pair = false;
        length += FileUtil::Utf8Width(u, n, i, &pair);
        if (pair) ++i;
    }
    QByteArray bytes(length, Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < n; ++i) {
        bool pair = false;
        const char style = static_cast<char>(charStyles[size_t(i)]);
        for (int w = FileUtil::Utf8Width(u, n, i, &pair); w > 0; --w) *out++ = style;
        if (pair) ++i;
    }
    return bytes;
}
