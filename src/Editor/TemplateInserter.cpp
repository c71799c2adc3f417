#include "Editor/TemplateInserter.h"

#include "Editor/Sci.h"
#include "Editor/TemplateManager.h"

#include <QStringList>

namespace Templates {

namespace {


// Start of the run of trigger characters ending at the caret, within the caret's line.
int RunStart(Sci* ed, int caret) {
    const int lineStart = ed->PositionFromLine(ed->LineFromPosition(caret));
    const QString text = ed->GetTextRange(lineStart, caret - lineStart);
    int i = static_cast<int>(text.size());
    while (i > 0 && TemplateManager::IsTriggerChar(text[i - 1])) --i;
    return lineStart + static_cast<int>(text.left(i).toUtf8().size());
}

int Utf8Length(const QString& s) { return static_cast<int>(s.toUtf8().size()); }

}  // namespace

void TemplateInserter::DeleteTriggerPrefix(Sci* editor) {
    if (!editor) return;
    const int caret = editor->CurrentPosition();
    const int start = RunStart(editor, caret);
    if (start < caret) editor->DF(QsciScintillaBase::SCI_DELETERANGE, start, caret - start);
}

void TemplateInserter::Insert(Sci* editor, const TemplateDefinition* t) {
    if (!editor || !t) return;
    using SB = QsciScintillaBase;
    const int caret = editor->CurrentPosition();
    const int line = editor->LineFromPosition(caret);
    const int lineStart = editor->PositionFromLine(line);
    const QString lineText = editor->GetTextRange(lineStart, editor->GetLineEndPosition(line) - lineStart);
    qsizetype n = 0;
    while (n < lineText.size() && (lineText[n] == u' ' || lineText[n] == u'\t')) ++n;
    const QString indent = lineText.left(n);

    QString body = t->Body;
    if (!indent.isEmpty()) {
        QStringList lines = body.split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty()) lines[i] = indent + lines[i];
        body = lines.join(QLatin1Char('\n'));
    }

    // Only a typed beginning of this trigger goes: a menu insertion keeps the word before the caret.
    const QString before = editor->GetTextRange(lineStart, caret - lineStart);
    const std::optional<QString> prefix = TemplateManager::ExtractPrefix(before, static_cast<int>(before.size()));
    if (prefix && t->Trigger.startsWith(*prefix, Qt::CaseInsensitive)) DeleteTriggerPrefix(editor);

    const int p = editor->CurrentPosition();
    const int chars = t->CaretOffset < 0 ? static_cast<int>(body.size())
                                         : std::min<int>(t->CaretOffset, static_cast<int>(body.size()));
    // The caret offset counts the template's own characters; the text goes in with the document's line ends.
    const QString beforeCaret = editor->WithLineEnd(body.left(chars));
    body = editor->WithLineEnd(body);
    editor->BeginUndoAction();
    try {
        editor->InsertText(p, body);
        editor->DF(SB::SCI_GOTOPOS, p + Utf8Length(beforeCaret));
    } catch (...) {
        editor->EndUndoAction();
        throw;
    }
    editor->EndUndoAction();
}

}  // namespace Templates
