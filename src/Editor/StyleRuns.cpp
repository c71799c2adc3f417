#include "Editor/StyleRuns.h"

#include "Editor/Sci.h"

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

QByteArray StyleRuns::CharsToBytes(const std::vector<unsigned char>& charStyles, const std::vector<int>& map) {
    const size_t n = charStyles.size();
    QByteArray bytes(n < map.size() ? map[n] : 0, '\0');
    char* out = bytes.data();
    for (size_t i = 0; i < n && i + 1 < map.size(); ++i) {
        for (int b = map[i]; b < map[i + 1]; ++b) out[b] = static_cast<char>(charStyles[i]);
    }
    return bytes;
}
