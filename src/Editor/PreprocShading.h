#pragma once

#include "Text/PreprocAnalysis.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class Sci;

// Shades inactive conditional-compilation lines (indicator 13) and colours directive words
// (indicator 14). Documents up to 10000 lines are drawn at once; larger ones are analysed on a
// background task and only the lines around the view are drawn. A text without a backtick holds
// no directive: that is seen from the editor's bytes where they lie, and such a text is neither
// read nor analysed, nor kept line by line. The per-editor state is used only on the
// user-interface thread and is dropped when an editor is destroyed.
class PreprocShading {
public:
    static constexpr int kSyncLineLimit = 10000;
    // A large document is analysed again once typing has paused this long.
    static constexpr int kDebounceMs = 150;
    // Bytes of a large document read at a time for its analysis.
    static constexpr qsizetype kSliceBytes = 1 << 20;

    // Redraws the shading of an editor for its text; nothing for a null editor or an empty text.
    // For a large document whose changes since its last analysis touched no directive, backtick
    // or block-comment mark, the cached analysis is moved along instead of analysed again.
    static void RefreshPreproc(Sci* editor, const QString& text);
    // The same for the editor's current text, read only when a new analysis is needed.
    static void RefreshPreproc(Sci* editor);
    // Small documents: analyse and draw the whole text now.
    static void RefreshPreprocHighlight(Sci* editor, const QString& text);
    // Large documents: analyse in the background, then draw around the view.
    static void AnalyzeAndDrawVisible(Sci* editor, const QString& text);
    // The same for the editor's text, read a slice at a time, each slice analysed in the background
    // before the next is read, so that the text is never copied whole. A change while it is being
    // read makes the analysis start afresh once typing pauses.
    static void AnalyzeAndDrawVisible(Sci* editor);
    // Draws the lines of a cached analysis around the view, unless they are drawn already.
    static void DrawVisible(Sci* editor, const PreprocAnalysis& analysis);
    // Forgets the cached analysis and drawn range; any running analysis becomes stale. When the
    // editor shows another document by now, an up-to-date analysis of the one it showed is put
    // aside for that document: shown again unchanged, only its view is drawn. A change of its
    // text while shown drops it.
    static void Invalidate(Sci* editor);
    // Drops what is put aside for the editor's documents other than these (closed tabs).
    static void KeepDocuments(Sci* editor, const QSet<void*>& documents);
    static void OnScrolled(Sci* editor);

    // Records a change of a document that is analysed in the background.
    static void OnModified(Sci* editor, int position, int type, int length, int linesAdded);

    // Inspection for tests.
    static bool HasCachedAnalysis(Sci* editor);
    static bool HasShelvedAnalysis(void* document);
    static int RequestNumber(Sci* editor);
    static std::pair<int, int> DrawnRange(Sci* editor);

private:
    static void RefreshLarge(Sci* editor, const QString* text);
    // Takes up the analysis put aside for the editor's document, when it still fits the text.
    static bool Unshelve(Sci* editor);
    static void Debounce(Sci* editor);
    // Brings the shading up to date after the changes since the last analysis.
    static void Settle(Sci* editor);
    // The analysis of `text`, or of the editor's text when that is null, on a background task.
    static void Analyze(Sci* editor, const QString* text);
    struct SlicedRead;
    // Reads the editor's bytes from `from` on for the analysis `request` of the text as it was at
    // `changes` and hands them to the read's builder on a background task.
    static void ReadSlice(Sci* editor, int request, std::uint64_t changes, qsizetype from,
                          std::shared_ptr<SlicedRead> read);
    // Takes the finished analysis `request` on the user-interface thread; none when it failed.
    static void Arrive(Sci* editor, int request, std::shared_ptr<const PreprocAnalysis> analysis);
};
