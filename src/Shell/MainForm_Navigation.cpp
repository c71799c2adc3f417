// Signal tracking, jumps between files and the design-document exports of the window.
#include "Shell/MainForm.h"

#include "Text/AsciiIdentifiers.h"
#include "Editor/BeginEndMatcher.h"
#include "Editor/CaretWordIndex.h"
#include "Text/DocType.h"
#include "Text/FileUtil.h"
#include "Text/HdlKeywordCase.h"
#include "Text/SavedText.h"
#include "Editor/TabManager.h"
#include "Editor/WordOccurrences.h"
#include "Editor/SciResources.h"
#include "Editor/XdcHighlighter.h"
#include "Platform/FreedMemory.h"
#include "Platform/Prompt.h"
#include "Tools/VerilogParser.h"
#include "Tools/DesignDoc.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyResult.h"
#include "Hierarchy/SignalChain.h"
#include "Hierarchy/TextScans.h"
#include "Text/PathUtil.h"
#include "Hierarchy/HdlName.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/JumpResolver.h"
#include "Hierarchy/WholeWords.h"
#include "Base/ColorTheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>

namespace {

using SB = QsciScintillaBase;

const QColor kRed(255, 90, 90);
// Occurrences marked and counted per tracking.
constexpr int kMaxTrackedHits = 5000;

QString StatusColour(const QColor& c) { return QStringLiteral("QLabel { color: %1; }").arg(c.name()); }

// A style sheet set again re-styles the label and the bar around it: only a new colour is set.
void SetColour(QLabel* label, const QColor& c) {
    const QString sheet = StatusColour(c);
    if (label->styleSheet() != sheet) label->setStyleSheet(sheet);
}

// A saved file above this size is read and tracked across files off the window's thread.
constexpr qint64 kTrackInBackgroundBytes = 4 << 20;

// Reads a large saved file and builds its identifiers off the window's thread while the caret
// rests in it, so that a word typed there later is told absent from the file at once and the first
// word tracked there finds the content read. They serve a file the design relates to no other
// one. Once per saved state of the file (its path, size and time).
void PrepareSavedIdentifiers(const QString& path, DesignSourcesPanel* panel) {
    // The last prepared state is the one remembered, so moving between two large files starts the
    // work again at each change of file. The static has no lock: the function is meant for the
    // window's thread, where TrackSignal calls it.
    static QString prepared;
    const QFileInfo info(path);
    // The bound is strict: a file of exactly 4194304 bytes is left out here and is tracked
    // synchronously by TrackSignalCrossFile, which compares with the same constant. A missing file
    // has size 0 and also ends here.
    if (path.isEmpty() || info.size() <= kTrackInBackgroundBytes || !info.isFile()) return;
    // With more than one related file TrackAcrossFiles reads the content itself before it asks for
    // the identifiers, so nothing is gained by building them alone beforehand.
    if (panel && panel->GetRelatedFiles(path).size() > 1) return;
    const QString state = path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
                          QString::number(info.lastModified().toMSecsSinceEpoch());
    // The exchange stores the new state before the task starts, so caret moves that arrive while
    // the file is still being read do not start a second task for it.
    if (std::exchange(prepared, state) == state) return;
    // The size in bytes stands in for the length in characters: UTF-8 text never decodes to more
    // UTF-16 units than it has bytes. Content above the budget is not read here, and just the
    // identifiers are built.
    const bool keep = info.size() <= SavedText::kBudgetChars;
    (void)QtConcurrent::run([path, keep] {
        // The identifiers come from the content then, without reading the file again.
        if (keep) (void)SavedText::Read(path);
        (void)SavedText::Identifiers(path);
    });
}

}  // namespace

// Collapses the selection of both editors onto the caret, which stays where it is, and then drops
// the selections the tab managers saved. Without the second loop a later switch of tabs could
// bring back a selection that the jump had cleared.
void MainForm::ClearJumpSourceSelection() {
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        const long caret = ed->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        ed->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
    }
    for (TabManager* mgr : {m_leftTabs, m_rightTabs})
        if (mgr) mgr->ClearSavedSelection();
}

// Marks the word under the caret in its own editor and, for the left editor, reports its count,
// declaration and files. The checks run from cheap to costly: mouse and key state, unchanged
// caret, word bounds, block words, keywords, the word already tracked, and only then the search.
// Each early exit either leaves the present marks alone or clears them together with the
// remembered word, so that marks and word do not drift apart.
void MainForm::TrackSignal(EditorControl* editor) {
    if (!editor) return;
    // This exit comes before the caret position is recorded, so the same position can still be
    // tracked by a later call made with Alt released. The same holds for the drag test below.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) return;
    if (m_mouse.Dragged) return;
    // Only a selection a double or triple click made; the keyboard's and a drag's stay.
    if (m_mouse.MultiClick == editor) ClearMultiClickLineSelection(editor);
    const int caret = editor->CurrentPosition();
    if (caret == m_lastCaretPos) return;
    m_lastCaretPos = caret;
    const bool left = editor == m_leftEditor;
    if (left && m_leftTabs && editor->Lexer() == SciRes::LexerCFamily)
        PrepareSavedIdentifiers(m_leftTabs->ActiveFile(), m_designSources);
    // The position was recorded above on purpose of order: the caret a jump leaves behind already
    // counts as seen, and another call at that position after the jump tracks nothing.
    if (m_jumpInProgress) return;
    // A reference, not a copy: for the left editor it is m_trackedSignal itself, which
    // ClearSignalHighlights also empties. The order of clearing and assigning further down depends
    // on this.
    QString& tracked = editor == m_rightEditor ? m_rightTrackedSignal : m_trackedSignal;
    const auto clear = [&] {
        ClearSignalHighlights(editor);
        ClearTreeSignalMarks();
        tracked.clear();
        RestoreFormatStatus();
    };
    // The last argument limits both searches to word characters. If the caret touches none, start
    // and end come out equal and the test below clears the marks.
    const int start = static_cast<int>(editor->SendScintilla(SB::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L));
    const int end = static_cast<int>(editor->SendScintilla(SB::SCI_WORDENDPOSITION, static_cast<unsigned long>(caret), 1L));
    // The caret must lie strictly inside the word. For a word in bytes 10 to 14 the positions 11,
    // 12 and 13 track it, while 10 and 14 clear the marks, as a caret merely touching an edge does
    // not count.
    if (start >= end || caret <= start || caret >= end) {
        clear();
        return;
    }
    const QString word = editor->GetTextRange(start, end - start);
    // Block words are handled before the keyword test below, which would clear the marks and
    // return without pairing them.
    if (BeginEndMatcher::IsBlockWord(word)) {
        ClearSignalHighlights(editor);
        // The marks were just cleared: a remembered answer would not draw them again.
        BeginEndMatcher::InvalidateCache();
        const BeginEndMatcher::PairResult r = BeginEndMatcher::HighlightPair(editor, start, end, word);
        // The remembered word has to go, since its marks were cleared above. Otherwise a return to
        // that word would meet the test for an unchanged word and leave it unmarked. For the right
        // editor this line is what forgets it.
        tracked.clear();
        if (!left) return;
        if (r.Matched)
            SetMainStatus(word + (r.IsOpen ? QStringLiteral(" → ") : QStringLiteral(" ← ")) + r.PartnerWord +
                              QStringLiteral(" (行") + QString::number(r.PartnerLine + 1) + QStringLiteral(")"),
                          QColor(150, 150, 150));
        else
            SetMainStatus(QStringLiteral("❌ 行") + QString::number(r.Line + 1) + QLatin1Char(' ') + word +
                              QStringLiteral(": No ") + BeginEndMatcher::GetPairCloseName(word),
                          kRed);
        return;
    }

    // The lexer picks the keyword set. A document with any other lexer has none, so each word of
    // two or more characters in it is tracked.
    const int lexer = editor->Lexer();
    const bool container = lexer == SciRes::LexerContainer;
    const QSet<QString>* words = nullptr;
    if (lexer == SciRes::LexerCFamily) words = &DocType::VerilogKeywordSet();
    else if (lexer == SciRes::LexerPython) words = &DocType::PythonKeywordSet();
    else if (container) words = &XdcHighlighter::XdcKeywordSet();
    // Tracking across files runs for the C-family lexer alone, so nothing later in this call would
    // replace the tree's marks from an earlier Verilog word. They are removed here, and a
    // background result still on its way is invalidated with them.
    if (lexer == SciRes::LexerPython || container) ClearTreeSignalMarks();
    const bool keyword = words && words->contains(word);
    // Keywords of a container-lexed document pass this test. They are counted and reported in the
    // status further down, but the loop that draws the marks skips them.
    if (word.size() < 2 || (keyword && !container)) {
        clear();
        return;
    }
    // Moving within the word, or to another occurrence of it, keeps the marks as they are and
    // costs no new search.
    if (word == tracked) return;
    // Clear first, assign second. For the left editor the clear empties the string that tracked
    // refers to, so the reverse order would lose the new word and make the next caret move inside
    // it search again.
    ClearSignalHighlights(editor);
    tracked = word;
    m_trackedPositions.clear();
    m_trackedIndex = -1;

    // The editor's bytes where they lie: nothing is decoded or copied for the search.
    const Sci::BytesInPlace in = editor->TextInPlace();
    DocBytes doc{in.before, in.after, in.gap, in.size};
    QByteArray copy;
    // A part that holds bytes but has no pointer cannot be searched in place, so the text is
    // copied instead. The copy is declared outside this block so that it lives as long as doc is
    // used.
    if ((in.gap > 0 && !in.before) || (in.gap < in.size && !in.after)) {
        copy = editor->TextBytes();
        doc = DocBytes::Of(copy);
    }
    // Names in Verilog and the other C-family documents are one name only when spelled the same.
    const bool exact = lexer == SciRes::LexerCFamily;
    // The search gets the word's start and the caret's offset into the word rather than the caret
    // alone. Hits is the list drawn as marks, and All goes to the declaration lookup, which must
    // see the occurrences it is built on.
    const WordOccurrences::Result found =
        CaretWordIndex::For(editor)->Find(doc, word, exact, kMaxTrackedHits, caret - start, start);
    const int n = static_cast<int>(found.Hits.size());
    const int m = found.NotAfterDot;
    // The summary is worked out while doc still describes the unchanged buffer, and just for the
    // left editor, whose status labels are the ones that show it.
    const QString summary = left && n > 0 ? ParseSignalInfo(doc, found.All, word, exact) : QString();
    editor->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(SciRes::IndicSignal));
    // For a keyword of a container document the positions stay empty although n may be above zero.
    // Code that uses m_trackedPositions must not assume it has as many entries as the status
    // shows.
    if (!keyword) {
        m_trackedPositions.reserve(n);
        for (const auto& [from, to] : found.Hits) {
            editor->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), static_cast<long>(to - from));
            m_trackedPositions.append(static_cast<int>(from));
        }
    }
    // The right editor gets marks and nothing else: the status labels and the design tree belong
    // to the word tracked on the left.
    if (!left) return;
    // Red flags a name that occurs once and whose single occurrence is counted in NotAfterDot.
    // With n = 1 and m = 0 the ordinary green and purple are used instead.
    const bool single = n == 1 && m == 1;
    if (n > 0) SetMainStatus(word + QStringLiteral(": ") + QString::number(n), single ? kRed : QColor(0, 180, 0));
    if (lexer == SciRes::LexerCFamily) TrackSignalCrossFile(word, n);
    if (QLabel* info = StatusLabel(StatusSlot::Signal)) {
        if (n > 0) {
            info->setText(summary);
            SetColour(info, single ? kRed : QColor(160, 100, 255));
        } else {
            info->clear();
        }
    }
}

// Removes the word marks and the block-pair marks from the whole document. The clear works on the
// current indicator, so that one is chosen first. For the left editor the tracked word and its two
// status labels go as well; a caller that wants to keep a word has to set it after this call. The
// marks in the design tree are not touched: ClearTreeSignalMarks does that.
void MainForm::ClearSignalHighlights(EditorControl* editor) {
    if (!editor) return;
    const long length = editor->SendScintilla(SB::SCI_GETLENGTH);
    editor->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(SciRes::IndicSignal));
    editor->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0UL, length);
    BeginEndMatcher::ClearPairHighlights(editor);
    if (editor != m_leftEditor) return;
    m_trackedSignal.clear();
    ClearStatusLabel(StatusSlot::Signal);
    ClearStatusLabel(StatusSlot::CrossFile);
}

// Builds the three declaration patterns for one word and keeps them until the word or the case
// rule changes. The empty-pattern test covers the first call, when the remembered word and flag
// could match the arguments though nothing has been built.
void MainForm::EnsureSigRegex(const QString& word, bool caseSensitive) {
    if (word == m_sigRegexWord && caseSensitive == m_sigRegexExact && !m_sigPortRe.pattern().isEmpty()) return;
    // Keywords and the word compare as the language's names do: exactly in Verilog.
    const auto options = HdlKeywordCase::Options(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) |
                         QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    // The word goes into the patterns as literal text: an escaped identifier or one holding a
    // dollar sign would otherwise be read as regular expression syntax.
    const QString w = QRegularExpression::escape(word);
    // The closing word boundary keeps a longer name out: looking for clk does not stop at clk_en,
    // because the underscore is a word character. The parameter pattern asks for an equals sign
    // after the name instead, as in WIDTH = 8.
    m_sigPortRe = QRegularExpression(DocType::PortDeclPattern() + w + QStringLiteral("\\b"), options);
    m_sigNetRe = QRegularExpression(DocType::NetDeclPattern() + w + QStringLiteral("\\b"), options);
    m_sigParamRe = QRegularExpression(DocType::ParamDeclPattern() + w + QStringLiteral("\\s*="), options);
    m_sigRegexWord = word;
    m_sigRegexExact = caseSensitive;
}

// Turns the first fitting declaration into a short text. The caller supplies the way to find a
// pattern's first match, so both ParseSignalInfo overloads share these rules. Ports are tried
// before nets and parameters come last. An input with range [7:0] gives "input 8bit", one without
// a range "input 1bit", one whose bounds are not plain numbers its range text, and a word that
// fits no pattern "NoDeclare".
QString MainForm::SummariseDeclaration(const std::function<QRegularExpressionMatch(const QRegularExpression&)>& first) {
    QString kind, range;
    for (const QRegularExpression* re : {&m_sigPortRe, &m_sigNetRe}) {
        const QRegularExpressionMatch match = first(*re);
        if (!match.hasMatch()) continue;
        kind = match.captured(1).toLower();
        // A group that took no part in the match has start -1, which here means a declaration
        // without a range.
        if (match.capturedStart(2) >= 0) range = match.captured(2).trimmed();
        break;
    }
    if (kind.isEmpty()) {
        if (!first(m_sigParamRe).hasMatch()) return QStringLiteral("NoDeclare");
        kind = QStringLiteral("param");
    }
    if (range.isEmpty()) return kind + QStringLiteral(" 1bit");
    const int width = ParseBitWidth(range);
    if (width == 0) return kind + QLatin1Char(' ') + range;
    return kind + QLatin1Char(' ') + QString::number(width) + QStringLiteral("bit");
}

QString MainForm::ParseSignalInfo(const QString& text, const QString& word, bool caseSensitive) {
    EnsureSigRegex(word, caseSensitive);
    return SummariseDeclaration([&](const QRegularExpression& re) { return re.match(text); });
}

// Gives the summary for the editor's raw bytes without decoding the document. Only stretches
// around the word's occurrences are turned into text and matched, so the cost follows the number
// of occurrences rather than the size of the file.
QString MainForm::ParseSignalInfo(const DocBytes& doc, const std::vector<std::pair<qsizetype, qsizetype>>& all,
                                  const QString& word, bool caseSensitive) {
    EnsureSigRegex(word, caseSensitive);
    // Every match ends in an occurrence of the word and lies in one window; the windows are in
    // text order, so the first window that matches holds the first match of the whole text.
    const std::vector<std::pair<qsizetype, qsizetype>> windows = DeclarationWindows(doc, all);
    // Each window is decoded when a pattern first needs it and kept for the next pattern. If the
    // port pattern matches in the first window, the others are never decoded.
    std::vector<std::optional<QString>> texts(windows.size());
    return SummariseDeclaration([&](const QRegularExpression& re) {
        for (size_t i = 0; i < windows.size(); ++i) {
            if (!texts[i]) texts[i] = QString::fromUtf8(doc.Slice(windows[i].first, windows[i].second));
            QRegularExpressionMatch match = re.match(*texts[i]);
            if (match.hasMatch()) return match;
        }
        // An empty match reports hasMatch() as false, so SummariseDeclaration moves on to the next
        // pattern.
        return QRegularExpressionMatch();
    });
}

// Counts the bits between two numeric bounds in either order: [7:0] gives 7 - 0 + 1 = 8 and [0:3]
// gives 4. Zero means the width is unknown, and the caller then shows the range as written.
int MainForm::ParseBitWidth(const QString& range) {
    const QRegularExpressionMatch match = DocType::BitRangePattern().match(range);
    if (!match.hasMatch()) return 0;
    // A bound beyond 32 bits gives 0, so the summary shows the range text.
    bool okA = false, okB = false;
    const qint64 a = match.captured(1).toInt(&okA);
    const qint64 b = match.captured(2).toInt(&okB);
    if (!okA || !okB) return 0;
    // The arithmetic is done in 64 bits because the distance between two valid 32-bit bounds can
    // exceed 32 bits. [2147483647:0] gives 2147483648, which is above the int maximum and so
    // becomes 0.
    const qint64 width = (a > b ? a - b : b - a) + 1;
    return width > std::numeric_limits<int>::max() ? 0 : static_cast<int>(width);
}

namespace {

// All that one tracking run needs, gathered on the window's thread and handed over by value. The
// shared pointer keeps the hierarchy alive even if the panel replaces it while a background run is
// still reading.
struct CrossFileRequest {
    QString word;
    QString path;
    int count = 0;
    qint64 size = 0;  // of the saved file when asked
    std::shared_ptr<const HierarchyResult> hierarchy;
    QStringList related;
};

// What the window should do with a run. Keep leaves the tree as it is, which suits an unreadable
// file or an exception; Clear empties the tree's tracking; Show hands over the results; Stopped
// marks a run that a newer request overtook, whose result is dropped.
struct CrossFileOutcome {
    enum { Keep, Clear, Show, Stopped } what = Keep;
    QList<SignalTracker::TrackResult> results;
};

// Only the results of files the signal reaches through connections.
QList<SignalTracker::TrackResult> ReachedThroughPorts(const QList<SignalTracker::TrackResult>& results,
                                                      const HierarchyResult* hierarchy, const SignalChainResult& chain) {
    // Without a hierarchy there are no connections to judge by, so the results pass unfiltered.
    // Otherwise each path is normalised before the lookup, since the chain's files are compared in
    // that form.
    if (!hierarchy || hierarchy->Modules.empty()) return results;
    QList<SignalTracker::TrackResult> kept;
    for (const SignalTracker::TrackResult& r : results)
        if (chain.Files.contains(PathUtil::NormPath(r.File))) kept.append(r);
    return kept;
}

// The design panel's tracking of a word from the saved files; touches no widget. `stopped` is
// asked between the steps; once it answers true the outcome is Stopped.
CrossFileOutcome TrackAcrossFiles(const CrossFileRequest& in, const std::function<bool()>& stopped = {}) {
    CrossFileOutcome out;
    // The text queries look at the same flag inside their loops.
    std::optional<TextScans::StopWhen> scans;
    if (stopped) scans.emplace(stopped);
    // Resets the outcome as well as reporting the stop, so a caller can simply return out. Some
    // calls below ignore the answer because they return either way and want just the change to
    // Stopped.
    const auto stop = [&] {
        if (!stopped || !stopped()) return false;
        out = {};
        out.what = CrossFileOutcome::Stopped;
        return true;
    };
    try {
        const SignalChainResult chain =
            SignalChainResolver::Resolve(in.hierarchy ? &in.hierarchy->Modules : nullptr, in.path, in.word);
        if (stop()) return out;
        // A word just typed is often nowhere in the saved file: nothing there declares or connects
        // it. A large file's identifiers tell so; for a file the design relates to no other one
        // they come from its bytes, since its content is seldom needed then, else from its content.
        std::shared_ptr<const SavedText::Content> saved;
        if (chain.Files.size() < 2 && in.size > kTrackInBackgroundBytes) {
            // The content is read before the identifiers are asked for, so that they can be taken
            // from it. A failed read returns here while the outcome is still Keep.
            if (in.related.size() > 1 && !(saved = SavedText::Read(in.path))) return out;
            const std::shared_ptr<const AsciiIdentifiers> words = SavedText::Identifiers(in.path);
            if (stop()) return out;
            if (words && words->Lacks(in.word)) {
                out.what = CrossFileOutcome::Clear;
                return out;
            }
        }
        if (!saved) saved = SavedText::Read(in.path);
        if (!saved || stop()) return out;
        // From here on the file is known to be readable, so an early return means that there is
        // nothing to show and the old tree marks must go. Before this line an early return leaves
        // them alone.
        out.what = CrossFileOutcome::Clear;
        // The places of the word, which the queries below read, tell it absent.
        if (chain.Files.size() < 2 && TextScans::Of(saved->Text)->Places(in.word)->empty()) {
            stop();
            return out;
        }
        if (stop()) return out;
        const FileSetReading* reading = in.hierarchy ? &in.hierarchy->Reading : nullptr;
        // From here the queries work on the text as the file set compiles it, not on the saved
        // text itself. The absence test above could use the saved text because it needs no more
        // than the word's places.
        const QString content = FileSetReading::Compiled(reading, in.path, saved->Text);
        QString dir = SignalTracker::FindSignalDirection(content, in.word);
        if (stop()) return out;
        // The second query runs just when the first finds no direction. The stop checks around
        // both let an overtaken run end between two scans of a large text.
        if (dir.isEmpty()) dir = SignalTracker::FindPortDirectionAnsi(content, in.word);
        if (stop()) return out;
        // A «.*» connection shows only in the port maps, which know the child's ports.
        if (dir.isEmpty() && chain.Files.size() < 2 && !SignalTracker::IsSignalInAnyInstPort(content, in.word)) {
            stop();
            return out;
        }
        QList<SignalTracker::TrackResult> results =
            SignalTracker::TrackCrossFile(in.word, in.related, &chain, in.path, reading, stopped);
        if (stop()) return out;
        const bool hasActive = std::any_of(results.cbegin(), results.cend(), [&](const SignalTracker::TrackResult& r) {
            return r.File.compare(in.path, Qt::CaseInsensitive) == 0;
        });
        // The active file gets a row of its own when tracking returned none for it. Its count is
        // the one the editor found, so it covers unsaved edits too, while the direction and module
        // name come from the saved text.
        if (!hasActive) {
            SignalTracker::TrackResult own;
            own.File = in.path;
            own.ModuleName = SignalTracker::FindModuleName(content);
            own.LocalName = in.word;
            own.Direction = dir;
            own.Count = in.count;
            own.FirstLine = 0;
            // A file counts as driver when the signal is an output there and the text also passes
            // IsOutputSource. The direction is compared first, which spares that scan for other
            // signals.
            own.IsDriver = dir.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0 &&
                           SignalTracker::IsOutputSource(content, in.word);
            results.append(own);
        }
        if (stop()) return out;
        out.what = CrossFileOutcome::Show;
        // The row added for the active file passes through the same filter as the others. With a
        // non-empty hierarchy it is dropped if the chain does not contain the file, so Show can
        // carry an empty list, which UpdateCrossFileStatus handles by clearing.
        out.results = ReachedThroughPorts(results, in.hierarchy.get(), chain);
    } catch (const std::exception&) {
        // The in-editor marks stay.
        out = {};
    }
    return out;
}

}  // namespace

// Tracks the word through the saved files related to the active one. Files up to the size bound
// are handled before this call returns; larger ones go to a worker, and their result comes back
// through the event loop. Text that has no file on disk is not tracked across files.
void MainForm::TrackSignalCrossFile(const QString& word, int count) {
    if (!m_leftTabs || !m_designSources) return;
    const QString path = m_leftTabs->ActiveFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return;
    const CrossFileRequest request{word, path, count, info.size(), CurrentResultFor(path),
                                  m_designSources->GetRelatedFiles(path)};
    // Raising the counter makes every earlier request out of date, also when this one is handled
    // synchronously. A running worker sees the change at its next check, and a result already
    // queued is dropped on arrival.
    const std::uint64_t generation = ++*m_crossFileGeneration;
    // The lambda holds a plain this, so it may run only on the window's thread with the window
    // alive. The synchronous path meets that by itself; the background path tests self before
    // calling it.
    const auto apply = [this, request](const CrossFileOutcome& out) {
        if (out.what == CrossFileOutcome::Clear) m_designSources->ClearSignalTracking();
        if (out.what != CrossFileOutcome::Show) return;
        m_designSources->SetSignalTracking(request.word, out.results, request.path);
        UpdateCrossFileStatus(request.word, request.count, out.results);
    };
    // No stop predicate is passed here: nothing can overtake a run that blocks the window's
    // thread.
    if (info.size() <= kTrackInBackgroundBytes) {
        apply(TrackAcrossFiles(request));
        return;
    }
    // One task at a time. A newer request takes the waiting one's place and stops the running one
    // at its next check; a result for a word or file tracking has moved on from is dropped.
    QPointer<MainForm> self(this);
    // The counter is shared rather than read through the window, because the worker checks it from
    // its own thread and may outlive the window.
    const std::shared_ptr<std::atomic<std::uint64_t>> latest = m_crossFileGeneration;
    m_crossFileNext = [self, latest, request, generation, apply] {
            // A request overtaken while it waited ends here without starting a worker. The running
            // flag has not been set yet, so the next request is not held up.
            if (!self || latest->load() != generation) return;
        self->m_crossFileRunning = true;
        (void)QtConcurrent::run([self, latest, request, generation, apply] {
            const CrossFileOutcome out = TrackAcrossFiles(request, [&] { return latest->load() != generation; });
            // The result is delivered through the application object, which does not go away with
            // the window. Called from the worker, the lambda is queued and runs on the
            // application's thread, where self can be tested and widgets touched.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, latest, request, generation, apply, out] {
                // Reading a large file leaves much memory behind.
                FreedMemory::ReturnWhenIdle();
                if (!self) return;
                self->m_crossFileRunning = false;
                // The counter alone is not enough. ClearSignalHighlights empties the tracked word
                // without raising it, and another tab may have become active meanwhile, so the
                // file and the word are compared as well.
                if (out.what != CrossFileOutcome::Stopped && latest->load() == generation && self->m_designSources &&
                    self->m_leftTabs && self->m_leftTabs->ActiveFile() == request.path &&
                    self->m_trackedSignal == request.word)
                    apply(out);
                // Runs after a dropped or stopped result too. Otherwise a request that waited for
                // this worker would stay waiting until the next tracking.
                self->StartNextCrossFile();
            });
        });
    };
    StartNextCrossFile();
}

// Starts the waiting request unless a worker is busy. With A running, a request B and then a
// request C leave just C waiting, and C starts when A has ended.
void MainForm::StartNextCrossFile() {
    if (m_crossFileRunning || !m_crossFileNext) return;
    // The member is emptied before the function is called, so one request cannot be started twice.
    std::exchange(m_crossFileNext, {})();
}

// Shows how many results there are and the sum of their counts: two results with 3 and 4 places
// give "| 2个文件 7处". More than one result is shown in purple, a single one in grey. An empty list
// clears both the label and the tree, which SetSignalTracking was given just before.
void MainForm::UpdateCrossFileStatus(const QString&, int, const QList<SignalTracker::TrackResult>& results) {
    QLabel* label = StatusLabel(StatusSlot::CrossFile);
    if (results.isEmpty()) {
        if (m_designSources) m_designSources->ClearSignalTracking();
        ClearStatusLabel(StatusSlot::CrossFile);
        return;
    }
    if (!label) return;
    int total = 0;
    for (const SignalTracker::TrackResult& r : results) total += r.Count;
    label->setText(QStringLiteral("| %1个文件 %2处").arg(results.size()).arg(total));
    label->setStyleSheet(StatusColour(results.size() > 1 ? QColor(200, 80, 255) : QColor(150, 150, 150)));
}

void MainForm::ClearTreeSignalMarks() {
    // Raising the counter matters as much as the clear: a worker still running would otherwise
    // deliver its result later and draw the marks again.
    ++*m_crossFileGeneration;
    if (m_designSources) m_designSources->ClearSignalTracking();
}

void MainForm::SetMainStatus(const QString& text, const QColor& colour) {
    SetMainLabel(text);
    if (QLabel* label = StatusLabel(StatusSlot::Main)) SetColour(label, colour);
}

// ---------------------------------------------------------------------------------------------
// Jumps

namespace {

const QColor kAmber(255, 200, 80);
const QColor kOrange(255, 160, 0);
const QColor kGrey(150, 150, 150);

}  // namespace

namespace {

// What the jumps read of an editor's document between two changes of its text: the text alone
// and as its file set compiles it, each with what was found in it. Any change drops them, so no
// old text is held.
class JumpTexts : public QObject {
public:
    // Returns the one cache of an editor, made on first use. The new object looks unowned, but its
    // constructor registers it and makes it a child of the editor, which deletes it.
    static JumpTexts& For(EditorControl* editor) {
        if (JumpTexts* t = All().value(editor)) return *t;
        return *new JumpTexts(editor);
    }
    // As a child this can run while the editor is already being destroyed, so m_editor serves as a
    // key here and must not be called.
    ~JumpTexts() override { All().remove(m_editor); }
    // The editor's text with what was found in it, read again if the document or its change count
    // differs. The reference ends with the next change of the text, so callers must not keep it
    // across an edit or a switch of document.
    JumpText& Raw() {
        Check();
        if (!m_raw) m_raw.emplace(m_editor->CachedText());
        return *m_raw;
    }
    // The text as `result`'s file set reads it as `path`.
    JumpText& Compiled(const std::shared_ptr<const HierarchyResult>& result, const QString& path) {
        // Has to come before the validity test: Raw() runs Check(), which drops a compiled text
        // that belongs to an older state of the document.
        JumpText& raw = Raw();
        // Both comparisons of the result are needed. Once the remembered result has expired,
        // lock() gives null and would equal a null argument; the stored address still differs from
        // null and shows that the entry belongs to another result.
        if (m_compiledValid && m_path == path && m_result.lock() == result && m_resultAt == result.get())
            return m_compiled ? *m_compiled : raw;
        m_compiled.reset();
        QString compiled = FileSetReading::Compiled(result ? &result->Reading : nullptr, path, raw.Text());
        // Compares the data pointers, not the characters. A string handed back unchanged still
        // shares its data with the raw text, and then no second JumpText is made: the raw one
        // serves both uses, along with what has been found in it.
        if (compiled.constData() != raw.Text().constData()) m_compiled.emplace(std::move(compiled));
        m_compiledValid = true;
        m_path = path;
        // Held weakly so that this cache does not keep a replaced hierarchy in memory.
        m_result = result;
        m_resultAt = result.get();
        return m_compiled ? *m_compiled : raw;
    }
    // Whether `text` is the editor's text as last read here.
    bool IsRaw(const QString& text) {
        // An equal text stored elsewhere answers false. That costs the use of the cache but gives
        // no wrong result, as JumpToDefinition then builds its own JumpText.
        const QString& raw = Raw().Text();
        return text.constData() == raw.constData() && text.size() == raw.size();
    }

private:
    static QHash<const EditorControl*, JumpTexts*>& All() {
        static QHash<const EditorControl*, JumpTexts*> all;
        return all;
    }
    explicit JumpTexts(EditorControl* editor) : QObject(editor), m_editor(editor) {
        All().insert(editor, this);
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int, int type, const char*, int, int, int, int, int, int, int) {
                    // Scintilla also raises this signal for styling and marker changes. Those
                    // leave the text as it is, so just insertions and deletions drop the cache.
                    if (type & (SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT)) Drop();
                });
        // Also raised when another document is shown: the hidden one's text is not held.
        connect(editor, &Sci::TextChanged, this, [this] { Drop(); });
    }
    void Drop() {
        m_raw.reset();
        m_compiled.reset();
        // The path and the result's address stay behind, and it is this flag that keeps them from
        // being taken for a valid entry.
        m_compiledValid = false;
        m_result.reset();
    }
    // Another document shown in the editor, or a change not yet seen.
    void Check() {
        // Compares the document pointer and the change count at each use, so the answer does not
        // depend on a signal having arrived first.
        const long doc = m_editor->DF(SB::SCI_GETDOCPOINTER);
        const std::uint64_t changes = m_editor->ChangeCount();
        if (doc == m_doc && changes == m_changes) return;
        Drop();
        m_doc = doc;
        m_changes = changes;
    }

    EditorControl* m_editor;
    long m_doc = 0;
    std::uint64_t m_changes = 0;
    std::optional<JumpText> m_raw, m_compiled;
    bool m_compiledValid = false;
    QString m_path;
    std::weak_ptr<const HierarchyResult> m_result;
    // Kept for comparison only. It may point to a result that no longer exists and must not be
    // dereferenced.
    const HierarchyResult* m_resultAt = nullptr;
};

// The line of the word's declaration in the editor's text as the compiler reads it as `path`.
int DeclLineIn(EditorControl* editor, const QString& path, const std::shared_ptr<const HierarchyResult>& result,
               const QString& word) {
    return JumpTexts::For(editor).Compiled(result, path).DeclLine(word);
}

}  // namespace

void MainForm::OpenFileAtModule(const QString& path, int line) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    // The file is opened before the line is refined, because the refinement reads the text from
    // the editor that shows it. NameLine works on the compiled text, and the jump itself follows
    // last.
    OpenFileKeepPosition(path);
    TabManager* right = FilesRightTabs();
    // The right editor is used when its tab manager has the file; in any other case, also without
    // a right manager, the left one is read.
    EditorControl* ed = right && right->FindTabByPath(path) >= 0 ? m_rightEditor : m_leftEditor;
    if (ed) line = JumpResolver::NameLine(JumpTexts::For(ed).Compiled(CurrentResultFor(path), path).Text(), line);
    OpenFileAndJump(path, line);
}

// Finds the identifier at a byte position and writes the two outputs only on success. Positions
// outside the text, comments, strings, words of fewer than two characters, words that begin with a
// digit and Verilog keywords are refused. The lexer plays no part, so the keyword rule applies to
// other documents as well.
bool MainForm::ExtractWordAt(EditorControl* editor, int position, QString& word, int& start) const {
    if (!editor || position < 0 || position >= editor->TextLength()) return false;
    JumpText& text = JumpTexts::For(editor).Raw();
    // Scintilla counts bytes and the text scans count characters, so the position is converted
    // first. Without that, a line with Chinese text before the word would be judged at the wrong
    // place.
    if (text.InCommentOrString(text.CharIndexFromBytePos(position))) return false;
    const int from = static_cast<int>(editor->SendScintilla(SB::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L));
    const int to = static_cast<int>(editor->SendScintilla(SB::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1L));
    if (from >= to) return false;
    const QString found = editor->GetTextRange(from, to - from);
    if (found.trimmed().isEmpty() || found.size() < 2) return false;
    if (found[0] >= u'0' && found[0] <= u'9') return false;
    if (DocType::VerilogKeywordSet().contains(found)) return false;
    word = found;
    // This is the position asked about, not the word's first byte. HorizontalAvailable converts it
    // as such, and JumpSignalFind starts its step from it.
    start = position;
    return true;
}

bool MainForm::GetWordAtClick(EditorControl* editor, QString& word, int& start) const {
    const QPoint p = m_mouse.LastRightClick;
    // A null point, that is (0, 0), stands for no right click so far.
    if (!editor || p.isNull()) return false;
    return ExtractWordAt(editor, editor->PositionFromPoint(p.x(), p.y()), word, start);
}

void MainForm::OnJumpClick(EditorControl* editor, bool forward, int x, int y) {
    if (!editor) return;
    // The copy shares its data with the cached text, which is how JumpToDefinition recognises it
    // as the editor's own. An empty text also ends at the next test, because all_of is true for an
    // empty range.
    const QString text = JumpTexts::For(editor).Raw().Text();
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) return;
    QString word;
    int start = 0;
    if (!ExtractWordAt(editor, editor->PositionFromPoint(x, y), word, start)) return;
    JumpToDefinition(word, GetActiveFilePath().value_or(QString()), text, editor, forward);
}

// Resolves where a word leads from the given text and jumps there. The resolver works on the
// compiled text and the current hierarchy; with an empty path there is no hierarchy and it gets
// null. The status message is set after the jump has succeeded.
void MainForm::JumpToDefinition(const QString& word, const QString& path, const QString& text, EditorControl* editor,
                                bool forward) {
    if (!editor) return;
    const std::shared_ptr<const HierarchyResult> result = path.isEmpty() ? nullptr : CurrentResultFor(path);
    const int caretLine = editor->LineFromPosition(editor->CurrentPosition()) + 1;
    JumpTexts& texts = JumpTexts::For(editor);
    // Holds the JumpText when the given text is not the editor's own. It is declared here because
    // compiled may refer into it until the end of the method.
    std::optional<JumpText> other;
    JumpText& compiled = texts.IsRaw(text) ? texts.Compiled(result, path)
                                           : other.emplace(FileSetReading::Compiled(
                                                 result ? &result->Reading : nullptr, path, text));
    // A file a tab shows is read as the editor holds it; only one no tab shows, from the disk.
    const JumpResolver::OpenTexts open = [this](const QString& file) -> std::optional<QString> {
        for (TabManager* mgr : {m_leftTabs, m_rightTabs}) {
            const int i = mgr ? mgr->FindTabByPath(file) : -1;
            // Fixed tabs and, below, read-only ones do not count as the file being open. The
            // search then goes on to the other manager, and finally to the disk.
            if (i < 0 || mgr->IsFixed(i)) continue;
            if (const TabInfo* t = mgr->GetTabDataNoSave(i); t && !t->ReadOnly) return t->Text.ToString();
        }
        return std::nullopt;
    };
    const JumpResolver::JumpTarget t = JumpResolver::Resolve(result ? &result->Modules : nullptr, path, compiled,
                                                             word, forward, caretLine,
                                                             result ? &result->Reading : nullptr, &open);
    // Kind 3 carries a message but no place to go to. Of the kinds that do jump, 0 is reported in
    // green, 1 in amber and the others in grey.
    if (t.Kind == 3) {
        SetTimedStatus(t.Message, kRed);
        return;
    }
    // A file that cannot be shown keeps the open's own failure in the status.
    if (!JumpToFile(t.File.value_or(QString()), t.Line, t.Word.value_or(QString()))) return;
    SetTimedStatus(t.Message, t.Kind == 0 ? QColor(0, 180, 0) : t.Kind == 1 ? kAmber : kGrey);
}

// Shows the file in whichever editor has it, opening it if neither does, then places the caret,
// scrolls and boxes the word. Returns false when the path is empty or the file ends up in no tab.
// A line of 0 or one past the end still shows the file and returns true, without moving to a line.
bool MainForm::JumpToFile(const QString& path, int line, const QString& word) {
    if (path.isEmpty() || !m_leftTabs) return false;
    ClearJumpSourceSelection();
    // Caret moves caused by the jump neither track the word nor clear the jump's box.
    m_jumpInProgress = true;
    // The timer fires when control is back in the event loop, so the flag covers the whole jump
    // and is also released after the early returns below.
    QTimer::singleShot(0, this, [this] { m_jumpInProgress = false; });
    const int first = std::max(0, line - 6);
    const QString full = PathUtil::NormPath(path);
    EditorControl* editor = m_leftEditor;
    TabManager* mgr = m_leftTabs;
    if (const int i = m_leftTabs->FindTabByPath(full); i >= 0) {
        m_leftTabs->SwitchTo(i, true, false);
    } else if (const int j = m_rightTabs ? m_rightTabs->FindTabByPath(full) : -1; j > 0) {
        m_rightTabs->SwitchTo(j, true, false);
        EnsureRightPanelOpen();
        editor = m_rightEditor;
        mgr = m_rightTabs;
    } else {
        OpenOrSwitchFile(full);
        // Opening may put the file on either side, so both are searched again. The editor and
        // manager used below must be those that now show it, or the caret would move in the wrong
        // document.
        if (m_leftTabs->FindTabByPath(full) < 0) {
            if (!m_rightTabs || m_rightTabs->FindTabByPath(full) <= 0) return false;
            editor = m_rightEditor;
            mgr = m_rightTabs;
        }
    }
    editor->SendScintilla(SB::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(editor->CurrentPosition()));
    if (line > 0 && line <= editor->LinesCount()) {
        editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(editor->PositionFromLine(line - 1)));
        // Must follow the move of the caret, which scrolls by its own rules and would otherwise
        // undo this view.
        editor->SetFirstVisibleLine(first);
        // A switch to an open tab has posted the restore of its old view: let it keep this one.
        mgr->PendingFirstVisibleLine = first;
        HighlightWordInLine(editor, line, word);
    }
    editor->setFocus();
    return true;
}

// Boxes each whole-word occurrence in one line, counted from 1. The old box is removed from the
// whole document first, so just one jump target is marked at a time. The colour is set again on
// each call and so follows the current theme.
void MainForm::HighlightWordInLine(EditorControl* editor, int line, const QString& word) {
    if (!editor || word.isEmpty() || line < 1 || line > editor->LinesCount()) return;
    const long length = editor->SendScintilla(SB::SCI_GETLENGTH);
    const auto indic = static_cast<unsigned long>(SciRes::IndicJumpTarget);
    editor->SendScintilla(SB::SCI_SETINDICATORCURRENT, indic);
    editor->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0UL, length);
    editor->SendScintilla(SB::SCI_INDICSETSTYLE, indic, static_cast<long>(SB::INDIC_STRAIGHTBOX));
    const QColor c = Theme::ColorTheme::Current().JumpHighlight;
    editor->SendScintilla(SB::SCI_INDICSETFORE, indic, Sci::ToColorref(c));
    editor->SendScintilla(SB::SCI_INDICSETALPHA, indic, 140L);
    const int lineStart = editor->PositionFromLine(line - 1);
    const QString text = editor->GetTextRange(lineStart, editor->GetLineEndPosition(line - 1) - lineStart);
    const long wordBytes = word.toUtf8().size();
    WholeWords::ForEach(text, word, [&](qsizetype pos) {
        // WholeWords gives a character index while the indicator needs bytes, so the length of the
        // text before the match is measured in UTF-8. In a line that starts at byte 100 and reads
        // "// 时 clk", the word is at character 5 but at byte 107, as the Chinese character takes
        // three bytes.
        const long from = lineStart + QStringView(text).left(pos).toUtf8().size();
        editor->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), wordBytes);
        return true;
    });
}

// Steps to the previous or next occurrence of the word in the same document. Spelling must match
// exactly for the C-family lexer, the rule TrackSignal uses for its marks.
void MainForm::JumpHorizontalAt(EditorControl* editor, const QString& word, int position, bool upward) {
    if (!editor) return;
    JumpText& text = JumpTexts::For(editor).Raw();
    const bool exact = editor->Lexer() == SciRes::LexerCFamily;
    const HorizontalResolver::Step step = upward ? HorizontalResolver::Previous(text, word, position, exact)
                                                 : HorizontalResolver::Next(text, word, position, exact);
    // With fewer than two occurrences there is no other place to go, so the count is reported and
    // the caret stays.
    if (step.Count < 2) {
        SetTimedStatus(QStringLiteral("[WARN] %1 本文件仅 %2 处，无需查找").arg(word).arg(step.Count), kOrange);
        return;
    }
    const int line = editor->LineFromPosition(step.Target);
    JumpToFile(GetActiveFilePath().value_or(QString()), line + 1, word);
    // JumpToFile leaves the caret at the start of the line, so it is moved on to the occurrence
    // itself. Otherwise the next step from the caret would not start at this hit. The length test
    // guards against a focused editor that holds a shorter text.
    if (EditorControl* focused = GetFocusedEditor(); focused && step.Target <= focused->TextLength()) {
        focused->SendScintilla(SB::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(step.Target));
        focused->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(step.Target));
    }
    SetTimedStatus(QStringLiteral("[H] %1 %2 %3/%4 @ :%5")
                       .arg(upward ? QStringLiteral("↑") : QStringLiteral("↓"), word)
                       .arg(step.Index)
                       .arg(step.Count)
                       .arg(line + 1),
                   kAmber);
}

// The variant for the caret: it takes the word from the focused editor's caret, whereas the menu
// methods below use the point of the last right click.
void MainForm::JumpSignalFind(bool upward) {
    EditorControl* editor = GetFocusedEditor();
    QString word;
    int start = 0;
    if (!editor || !ExtractWordAt(editor, editor->CurrentPosition(), word, start)) {
        SetTimedStatus(QStringLiteral("[WARN] 光标处无信号词，无法查找"), kOrange);
        return;
    }
    JumpHorizontalAt(editor, word, start, upward);
}

void MainForm::ClearJumpHighlight(EditorControl* editor) {
    if (!editor || m_jumpInProgress) return;
    const long len = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The clear applies to the current indicator, so the jump box has to be selected first;
    // otherwise the signal marks could be erased instead.
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(SciRes::IndicJumpTarget));
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, len);
}

void MainForm::JumpToDefinitionMenu(EditorControl* editor) {
    QString word;
    int start = 0;
    if (!GetWordAtClick(editor, word, start)) return;
    const QString path = GetActiveFilePath().value_or(QString());
    // Lines are counted from 1, so any value below 1 means that no declaration was found. The text
    // searched is the compiled one, the same that DefinitionAvailable asks, so both agree on
    // whether there is a declaration.
    const int line = DeclLineIn(editor, path, path.isEmpty() ? nullptr : CurrentResultFor(path), word);
    if (line < 1) {
        SetTimedStatus(QStringLiteral("⚠️ 未找到 '%1' 的声明").arg(word), kRed);
        return;
    }
    // The message is set after a successful jump only, which leaves a status written by a failed
    // open in place.
    if (JumpToFile(path, line, word)) SetTimedStatus(QStringLiteral("→ 声明 :%1").arg(line), kGrey);
}

void MainForm::JumpForwardMenu(EditorControl* editor) {
    QString word;
    int start = 0;
    if (GetWordAtClick(editor, word, start))
        JumpToDefinition(word, GetActiveFilePath().value_or(QString()), editor->CachedText(), editor, true);
}

void MainForm::JumpBackwardMenu(EditorControl* editor) {
    QString word;
    int start = 0;
    if (GetWordAtClick(editor, word, start))
        JumpToDefinition(word, GetActiveFilePath().value_or(QString()), editor->CachedText(), editor, false);
}

void MainForm::JumpHorizontal(EditorControl* editor) {
    QString word;
    int start = 0;
    // The word comes from the click, while the step is counted from the caret.
    if (GetWordAtClick(editor, word, start)) JumpHorizontalAt(editor, word, editor->CurrentPosition(), false);
}

// Tells whether the word at the last right click leads anywhere in the hierarchy, without jumping.
// It needs a path and a hierarchy with modules, and reads the same cached compiled text that
// JumpToDefinition uses for the editor's own text.
bool MainForm::HasHierarchyJump(EditorControl* editor, bool forward) const {
    QString word;
    int start = 0;
    if (!GetWordAtClick(editor, word, start)) return false;
    const QString path = GetActiveFilePath().value_or(QString());
    if (path.isEmpty()) return false;
    const std::shared_ptr<const HierarchyResult> result = CurrentResultFor(path);
    if (!result || result->Modules.empty()) return false;
    JumpText& text = JumpTexts::For(editor).Compiled(result, path);
    return forward ? JumpResolver::CanJumpForward(&result->Modules, path, word, text)
                   : JumpResolver::CanJumpBackward(&result->Modules, path, word, text);
}

// Forward leads to the parent and backward to the child, so the flag chooses which of the two
// questions is asked.
bool MainForm::HasParentForCurrent(EditorControl* editor) const { return HasHierarchyJump(editor, true); }
bool MainForm::HasChildForCurrent(EditorControl* editor) const { return HasHierarchyJump(editor, false); }

bool MainForm::HorizontalAvailable(EditorControl* editor) const {
    QString word;
    int start = 0;
    if (!GetWordAtClick(editor, word, start)) return false;
    JumpText& text = JumpTexts::For(editor).Raw();
    // Asks for more than one hit and not for a full count, matching the minimum of two that
    // JumpHorizontalAt requires.
    return text.MoreThanOneHit(word, editor->Lexer() == SciRes::LexerCFamily, text.CharIndexFromBytePos(start));
}

bool MainForm::DefinitionAvailable(EditorControl* editor) const {
    QString word;
    int start = 0;
    if (!GetWordAtClick(editor, word, start)) return false;
    const QString path = GetActiveFilePath().value_or(QString());
    return DeclLineIn(editor, path, path.isEmpty() ? nullptr : CurrentResultFor(path), word) > 0;
}

namespace {

const QString kToolVersion = QStringLiteral("V1.42");
const QString kMarkdownFilter = QStringLiteral("Markdown (*.md);;All (*)");

bool IsVerilogContent(const QString& text) {
    const QString kind = MainForm::DetectByContent(text);
    return kind == u"Verilog" || kind == u"SystemVerilog";
}

QString ErrorText(const std::exception& e) {
    // These two types carry their message as a QString, which is taken as it is. For other
    // exceptions what() is decoded as UTF-8.
    if (const auto* h = dynamic_cast<const VerilogParser::HdlError*>(&e)) return h->Message();
    if (const auto* f = dynamic_cast<const FileError*>(&e)) return f->Message();
    return QString::fromUtf8(e.what());
}

// Shows the busy text and lets it paint, then renders and writes the Markdown with its mark;
// `render` gives none when there is nothing to write.
void WriteExport(MainForm& w, const QString& busy, const QString& out, const QString& done, const QString& none,
                 const std::function<std::optional<QString>()>& render) {
    w.SetMainLabel(busy);
    // Pending events are handled here, so other code may run and change tabs or the tree. The
    // render functions passed in therefore read values their callers took beforehand and not the
    // window's present state.
    QCoreApplication::processEvents();
    // Rendering and writing share one handler, so a parse error and a failed write are both shown
    // in the status and do not leave the export.
    try {
        const std::optional<QString> text = render();
        if (!text) {
            w.SetMainLabel(none);
            return;
        }
        FileUtil::WriteText(out, *text, true);
        w.SetMainLabel(done + out);
    } catch (const std::exception& e) {
        w.SetMainLabel(QStringLiteral("❌ 导出失败：") + ErrorText(e));
    }
}

}  // namespace

void MainForm::ExportDesignDoc() {
    // The source is taken before the dialog opens, so the export describes the text that was
    // active when it was asked for.
    const QString text = GetActiveSource();
    if (text.trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 请先打开或粘贴 Verilog 代码"));
        return;
    }
    const QString suffix = QFileInfo(GetActiveFilePath().value_or(QString())).suffix().toLower();
    // A Verilog suffix is accepted without looking at the text. Any other suffix, or a text that
    // has no file, must be recognised by its content.
    if (suffix != u"v" && suffix != u"sv" && suffix != u"svh" && !IsVerilogContent(text)) {
        SetMainLabel(QStringLiteral("⚠️ 当前内容不含 Verilog 代码"));
        return;
    }
    // Used in the suggested file name when the parser throws an HdlError. The name is a suggestion
    // only, so that error is swallowed here and does not end the export.
    QString module = QStringLiteral("module");
    try {
        module = VerilogParser::FindModuleInternal(VerilogParser::StripCommentsInternal(text));
    } catch (const VerilogParser::HdlError&) {
    }
    const QString out = Prompt::Current().SaveFile(this, QStringLiteral("导出设计文档"),
                                                   module + QStringLiteral("_设计文档.md"), kMarkdownFilter,
                                                   QStringLiteral("md"));
    // An empty name means that the dialog was cancelled; the status is left as it was.
    if (out.isEmpty()) return;
    WriteExport(*this, QStringLiteral("📄 正在解析…"), out, QStringLiteral("📄 设计文档已导出："),
                QStringLiteral("⚠️ 解析失败，未找到 module 定义"), [&]() -> std::optional<QString> {
                    const std::optional<DesignDocModel> model = DocModelBuilder::BuildSingle(text, kToolVersion);
                    if (!model) return std::nullopt;
                    return MarkdownRenderer::Render(model);
                });
}

void MainForm::ExportDesignDoc(HierarchyNode* node) {
    if (!node || !m_designSources) return;
    // A snapshot before the dialog: the dialog runs the event loop, and a rebuild landing then
    // frees the node (a constraint node with the panel's items, a tree node with its result).
    // The copy of the subtree and the owned result are all the export reads.
    const FileSetGroup* group = m_designSources->GroupHoldingNode(node);
    // Falls back from the group that holds the node to the group of its file, and then to the
    // single result. This has to be settled before the dialog, while the node is still valid.
    if (!group) group = m_designSources->FindGroupForFile(node->File);
    const std::shared_ptr<const HierarchyResult> result = group ? group->Result : m_designSources->SingleResult();
    const std::unique_ptr<const HierarchyNode> subtree = CloneTree(*node);
    // Cleared so that nothing below can reach the original node by mistake; the copy is used from
    // here on.
    node = nullptr;
    const QString module = subtree->Module.isEmpty() ? QStringLiteral("design") : subtree->Module;
    const QString out = Prompt::Current().SaveFile(this, QStringLiteral("导出设计文档"),
                                                   module + QStringLiteral("_设计文档.md"), kMarkdownFilter,
                                                   QStringLiteral("md"));
    if (out.isEmpty()) return;
    WriteExport(*this, QStringLiteral("📄 正在解析…"), out, QStringLiteral("📄 设计文档已导出："),
                QStringLiteral("⚠️ 节点无数据，导出失败"), [&]() -> std::optional<QString> {
                    const std::optional<DesignDocModel> model =
                        DocModelBuilder::Build(subtree.get(), result.get(), kToolVersion);
                    if (!model) return std::nullopt;
                    return MarkdownRenderer::Render(model);
                });
}

// Exports the ports of the given file or, without a path, of the active source. An empty optional
// in text has a meaning of its own: the file is open in no usable tab and is parsed from disk at
// the end.
void MainForm::ExportPortList(const std::optional<QString>& path) {
    std::optional<QString> text = GetActiveSource();
    const QString file = path.value_or(QString());
    if (!file.isEmpty()) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix != u"v" && suffix != u"sv") {
            SetMainLabel(QStringLiteral("⚠️ 仅支持 .v/.sv 文件"));
            return;
        }
        // Drops the active source, which may belong to another document. From here text is filled
        // only if a tab holds the named file.
        text.reset();
        for (TabManager* mgr : {m_rightTabs, m_leftTabs}) {
            const int index = mgr ? mgr->FindTabByPath(file) : -1;
            // The first tab on the right is passed over even if its path matches, and the search
            // goes on with the left manager.
            if (index < 0 || (mgr == m_rightTabs && index == 0)) continue;
            if (const TabInfo* tab = mgr->GetTabData(index)) {
                text = tab->Text;
                break;
            }
        }
    } else if (text->trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 请先打开或粘贴 Verilog 代码"));
        return;
    } else if (!IsVerilogContent(*text)) {
        SetMainLabel(QStringLiteral("⚠️ 当前内容不含 Verilog 代码"));
        return;
    }
    const QString out = Prompt::Current().SaveFile(this, QStringLiteral("导出端口列表"),
                                                   PortListService::GetDefaultFileName(file, text.value_or(QString())),
                                                   kMarkdownFilter, QStringLiteral("md"));
    if (out.isEmpty()) return;
    WriteExport(*this, QStringLiteral("📋 正在解析…"), out, QStringLiteral("📋 端口列表已导出："),
                QStringLiteral("⚠️ 文件无端口或解析失败"), [&]() -> std::optional<QString> {
                    const std::optional<DesignPortModel> model =
                        text ? PortListService::ParseFromText(*text, file) : PortListService::Parse(file);
                    if (!model) return std::nullopt;
                    return PortListRenderer::Render(model);
                });
}
