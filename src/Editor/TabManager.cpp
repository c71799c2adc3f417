#include "Editor/TabManager.h"

#include "Editor/DocumentWriter.h"

#include "Editor/FileLoad.h"
#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Editor/Sci.h"
#include "Editor/TabStrip.h"
#include "Platform/Prompt.h"

#include <QPointer>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace {

TabManager* g_lastActive = nullptr;

// A source document with a longer line gets the measured scroll width, others a fixed one.
constexpr int kFixedWidthLine = 300;

// The few editor calls the manager needs.
void EdSetText(Sci* e, const QString& text) { e->SetText(text); }
void EdSetReadOnly(Sci* e, bool ro) { e->SetReadOnly(ro); }
void EdEmptyUndo(Sci* e) { e->EmptyUndoBuffer(); }
int EdFirstVisibleLine(Sci* e) { return e->FirstVisibleLine(); }
void EdSetFirstVisibleLine(Sci* e, int line) { e->SetFirstVisibleLine(line); }
int EdCaret(Sci* e) { return e->CurrentPosition(); }
void EdSetAnchorCaret(Sci* e, int anchor, int caret) { e->SetSelection(anchor, caret); }
void EdSetLexer(Sci* e, int lexer) { e->SetLexer(lexer); }
void EdScrollWidthTracking(Sci* e, bool on) { e->SetScrollWidthTracking(on); }
void EdScrollWidth(Sci* e, int px) { e->SetScrollWidth(px); }
int EdXOffset(Sci* e) { return static_cast<int>(e->DF(QsciScintillaBase::SCI_GETXOFFSET)); }
void EdSetXOffset(Sci* e, int x) { e->DF(QsciScintillaBase::SCI_SETXOFFSET, static_cast<uintptr_t>(x)); }

}  // namespace

// ---- record texts

void DocText::Read(const std::function<void(Sci& viewer)>& read) const {
    const std::shared_ptr<void> document = m_document.lock();
    if (document && m_reader) m_reader->ReadDocument(document.get(), read);
}

QString DocText::ToString() const {
    if (m_editor) return m_editor->Text();
    if (!ReadFromDocument()) return m_text;
    QString text;
    Read([&](Sci& e) { text = e.Text(); });
    return text;
}

QByteArray DocText::toUtf8() const {
    if (m_editor) return m_editor->TextBytes();
    if (!ReadFromDocument()) return m_text.toUtf8();
    QByteArray bytes;
    Read([&](Sci& e) { bytes = e.TextBytes(); });
    return bytes;
}

QString DocText::Head(int chars) const {
    if (m_editor) return m_editor->TextHead(chars);
    if (!ReadFromDocument()) return m_text.left(chars);
    QString head;
    Read([&](Sci& e) { head = e.TextHead(chars); });
    return head;
}

bool DocText::isEmpty() const {
    if (m_editor) return m_editor->TextLength() == 0;
    if (ReadFromDocument()) return Bytes() == 0;
    return m_text.isEmpty();
}

qsizetype DocText::Bytes() const {
    if (m_known.bytes < 0) Read([&](Sci& e) { m_known.bytes = e.TextLength(); });
    return std::max<qsizetype>(0, m_known.bytes);
}

void DocText::Bind(Sci* editor, bool unchanged) {
    if (m_editor == editor) return;
    if (!unchanged || !ReadFromDocument()) m_known = {};
    m_text = QString();
    m_document.reset();
    m_reader = nullptr;
    m_editor = editor;
    if (editor) m_known.changes = editor->ChangeCount();
}

void DocText::Detach(const std::shared_ptr<void>& document) {
    Sci* editor = std::exchange(m_editor, nullptr);
    if (!editor) return;
    if (!document) {
        m_text = editor->Text();
        m_inDocument = false;
        m_known = {};
        return;
    }
    const bool shown = editor->Document() == document.get();
    if (!shown || editor->ChangeCount() != m_known.changes) m_known = {};
    if (shown) m_known.bytes = editor->TextLength();
    m_document = document;
    m_reader = editor;
    m_inDocument = true;
}

void DocText::TakeCopy() {
    if (!ReadFromDocument()) return;
    m_text = ToString();
    m_document.reset();
    m_reader = nullptr;
}

std::optional<bool> DocText::KnownMatch(const TextDigest& saved) const {
    if (m_known.digest) return *m_known.digest == saved;
    if (m_known.differsFrom != 0 && m_known.differsFrom == saved.Generation()) return false;
    if (m_known.bytes >= 0 && m_known.bytes != saved.Size()) return false;
    return std::nullopt;
}

bool DocText::Matches(const TextDigest& saved) const {
    if (const auto known = KnownMatch(saved)) return *known;
    if (Bytes() != saved.Size()) return false;
    return Digest() == saved;
}

TextDigest DocText::Digest() const {
    if (!m_known.digest) {
        TextDigest digest;
        Read([&](Sci& e) { digest = TextDigest::Of(&e); });
        m_known.digest = digest;
    }
    return *m_known.digest;
}

void DocText::NoteCompared(const TextDigest& saved, bool equal) {
    if (equal)
        m_known.digest = saved;
    else
        m_known.differsFrom = saved.Generation();
}


TabManager* TabManager::LastActive() { return g_lastActive; }
void TabManager::SetLastActive(TabManager* manager) { g_lastActive = manager; }

TabManager::TabManager(Sci* editor, QScrollArea* strip, QLabel* placeholder, QObject* parent)
    : QObject(parent), m_editor(editor) {
    if (strip) m_view = new TabStrip(this, strip, placeholder);
    // With no tab the editor is read-only; the first change to it opens an untitled tab, so
    // what is typed belongs to a document. The component lets the change through once the
    // editor is writable again.
    if (m_editor) {
        connect(m_editor, &Sci::SCN_MODIFYATTEMPTRO, this, [this] {
            if (Count() == 0) OpenTabForTyping();
        });
        // The tabs' documents go back while the editor can still take them.
        connect(m_editor, &Sci::Destroying, this, [this] {
            DetachShown();
            for (auto& t : m_tabs) {
                t->Text.TakeCopy();
                t->Document.reset();
            }
        });
    }
}

TabManager::~TabManager() {
    if (g_lastActive == this) g_lastActive = nullptr;
}

void TabManager::ApplyDeferredFirstVisibleLine(bool allowScroll) {
    if (m_activeIndex >= 0) {
        const int line = PendingFirstVisibleLine >= 0 ? PendingFirstVisibleLine : GetScrollPosNoSave(m_activeIndex);
        if (line > 0 && allowScroll) {
            EdSetFirstVisibleLine(m_editor, line);
            PendingFirstVisibleLine = -1;
        }
    }
    KeepFirstVisibleLine = false;
}

// ---- switching ----

void TabManager::SwitchTo(int index, bool saveCurrent, bool force) {
    if (index < 0 || index >= Count()) return;
    if (index == m_activeIndex && !force) return;
    NotifyTabChanging();
    if (saveCurrent) SaveCurrent();
    m_activeIndex = index;
    MarkActive(index);
    RestoreCurrent();
    UpdateTabLabels();
    ScrollTabIntoView(index);
    if (TabChanged) TabChanged();
    if (ActiveTabChanged) ActiveTabChanged();
}

void TabManager::SwitchNext() {
    if (Count() < 2) return;
    SwitchTo((m_activeIndex + 1) % Count(), true, false);
}

void TabManager::SwitchPrev() {
    if (Count() < 2) return;
    SwitchTo((Count() + m_activeIndex - 1) % Count(), true, false);
}

void TabManager::MarkActive(int index) {
    if (FixedTabSkipsLastActive && IsFixed(index)) return;
    g_lastActive = this;
}

void TabManager::DetachShown() {
    TabInfo* t = std::exchange(m_shown, nullptr);
    if (!t) return;
    // The dirty check's last answer about the editor's text goes along with the text.
    const bool known = m_editor && t->Text.BoundEditor() == m_editor && t->Document &&
                       m_editor->Document() == t->Document.get() && m_match.valid && m_match.record == t &&
                       m_match.changes == m_editor->ChangeCount() && m_match.saved == t->SavedText.Generation();
    t->Text.Detach(t->Document);
    if (known) t->Text.NoteCompared(t->SavedText, m_match.equal);
}

void TabManager::BindShown(TabInfo& t, bool unchanged) {
    if (m_shown != &t) DetachShown();
    if (!m_editor || m_shown == &t) return;
    // Only a record whose document the editor shows reads its text from the editor.
    if (t.Document && t.Document.get() != m_editor->Document()) return;
    t.Text.Bind(m_editor, unchanged);
    m_shown = &t;
    if (const auto equal = t.Text.KnownMatch(t.SavedText))
        m_match = {true, &t, m_editor->ChangeCount(), t.SavedText.Generation(), *equal};
}

bool TabManager::DocumentHasLongLine(const TabInfo& t) {
    if (const auto known = t.Text.LongLine()) return *known;
    const int limit = kFixedWidthLine;
    bool found = false;
    m_editor->ReadDocument(t.Document.get(), [&](Sci& e) {
        const Sci::BytesInPlace b = e.TextInPlace();
        if ((b.gap > 0 && !b.before) || (b.gap < b.size && !b.after)) {
            found = HasLongLineUtf8(e.TextBytes(), limit);
            return;
        }
        found = HasLongLineUtf8(QByteArrayView(b.before, b.before ? b.gap : 0),
                                QByteArrayView(b.after, b.after ? b.size - b.gap : 0), limit);
    });
    return found;
}

std::shared_ptr<void> TabManager::AdoptDocument(void* doc) {
    if (!doc || !m_editor) return {};
    // Every open tab holds one reference to its document; the last copy of the record gives it back.
    return std::shared_ptr<void>(doc, m_editor->DocumentReleaser());
}

bool TabManager::ShowDocumentOf(TabInfo& t) {
    if (!m_editor) return false;
    const bool kept = t.Document && t.Text.InDocument();
    if (!t.Document) t.Document = AdoptDocument(m_editor->CreateDocument());
    m_editor->ShowDocument(t.Document.get());
    if (kept) {
        // Marks and indicators belong to what was shown the last time, as with a text loaded anew.
        m_editor->DF(QsciScintillaBase::SCI_MARKERDELETEALL, uintptr_t(-1));
        const int length = m_editor->TextLength();
        for (int i = 0; i <= QsciScintillaBase::INDIC_MAX; ++i) {
            m_editor->DF(QsciScintillaBase::SCI_SETINDICATORCURRENT, uintptr_t(i));
            m_editor->DF(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
        }
    }
    return kept;
}

void TabManager::Forget(int index) {
    if (m_shown == m_tabs[index].get()) m_shown = nullptr;
    if (m_match.record == m_tabs[index].get()) m_match.valid = false;
    m_tabs.erase(m_tabs.begin() + index);
}

void TabManager::SaveCurrent() {
    // Without an editor there is nothing shown to keep.
    if (m_aside || !m_editor || m_activeIndex < 0 || m_activeIndex >= Count()) return;
    TabInfo& t = *m_tabs[m_activeIndex];
    // The record reads its text from the editor from now on.
    BindShown(t);
    if (!KeepFirstVisibleLine) t.FirstVisibleLine = EdFirstVisibleLine(m_editor);
    t.XOffset = EdXOffset(m_editor);
    const int caret = EdCaret(m_editor);
    t.SelectionStart = caret;
    t.SelectionEnd = caret;
}

void TabManager::RestoreCurrent() {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return;
    TabInfo& t = *m_tabs[m_activeIndex];
    // The record the editor showed reads its text from its document before the editor takes this one.
    DetachShown();
    // A text its document holds stays there; only one set into the record is read out and loaded.
    const bool kept = m_editor && t.Document && t.Text.InDocument();
    const QString text = kept ? QString() : t.Text.ToString();
    m_aside = false;
    KeepFirstVisibleLine = true;
    m_loading = true;
    if (FreezeRequested) FreezeRequested(true);
    // A source tab resumes drawing whatever happens; an output tab stays frozen until the host
    // has styled it.
    struct Resume {
        TabManager* m;
        bool output;
        ~Resume() {
            if (!output && m->FreezeRequested) m->FreezeRequested(false);
        }
    } resume{this, t.IsOutput};
    std::optional<bool> longLine;
    if (t.IsOutput) {
        EdSetLexer(m_editor, 0);
        EdScrollWidthTracking(m_editor, false);
        EdScrollWidth(m_editor, 600);
    } else {
        longLine = kept ? DocumentHasLongLine(t) : HasLongLine(text, kFixedWidthLine);
        EdScrollWidthTracking(m_editor, *longLine);
        if (!*longLine) EdScrollWidth(m_editor, 3000);
    }
    // The tab's own document comes back with its undo history; a text set into the record since
    // it was last shown replaces what the document held.
    const bool asItWas = ShowDocumentOf(t);
    if (!asItWas) {
        EdSetReadOnly(m_editor, false);
        m_editor->LoadTextBytes(text.toUtf8());
    }
    BindShown(t, asItWas);
    if (longLine) t.Text.NoteLongLine(*longLine);
    EdSetReadOnly(m_editor, t.ReadOnly);
    EdSetFirstVisibleLine(m_editor, t.FirstVisibleLine);
    PendingFirstVisibleLine = t.FirstVisibleLine;
    EdSetAnchorCaret(m_editor, t.SelectionStart, t.SelectionEnd);
    // The view the record had, not the one the editor showed for another document. Tracking measures
    // the lines only as they are drawn: the width the view was scrolled in comes first, so the
    // scroll bar can stand where the view does.
    if (m_editor->ScrollWidthTracking() && t.XOffset > 0)
        EdScrollWidth(m_editor, std::max(m_editor->ScrollWidth(), t.XOffset + m_editor->viewport()->width()));
    EdSetXOffset(m_editor, t.XOffset);
    m_editor->SetLineEnd(t.LineEnd);
    m_loading = false;
}

void TabManager::ShowAside(void* doc, const QString& text) {
    if (!m_editor || !doc || m_activeIndex < 0 || m_activeIndex >= Count()) return;
    SaveCurrent();
    // The record holds its own text again; its document stays as it is.
    DetachShown();
    m_aside = true;
    m_loading = true;
    m_editor->ShowDocument(doc);
    EdSetReadOnly(m_editor, false);
    EdSetText(m_editor, text);
    EdEmptyUndo(m_editor);
    m_editor->SetLineEnd(QStringLiteral("\n"));
    EdSetReadOnly(m_editor, m_tabs[m_activeIndex]->ReadOnly);
    m_loading = false;
    if (ActiveTabChanged) ActiveTabChanged();
}

void TabManager::ShowOwnDocument() {
    if (!std::exchange(m_aside, false)) return;
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return;
    RestoreCurrent();
    if (ActiveTabChanged) ActiveTabChanged();
}

void TabManager::SwitchAndSetText(int index, const QString& text, bool undoable) {
    if (index < 0 || index >= Count()) return;
    TabInfo& t = BeginReplacement(index);
    DetachShown();
    m_aside = false;
    // The text goes into the tab's own document, never into the one shown before.
    const bool kept = ShowDocumentOf(t);
    t.Text = text;
    // A read-only editor refuses new text: open it for the replacement, then take the state of
    // the record it now shows.
    EdSetReadOnly(m_editor, false);
    EdSetText(m_editor, text);
    // The replacement is one step of the history, which only a document that held this tab's
    // text can have.
    EndReplacement(t, undoable && kept);
}

namespace {

// How many bytes the document and `to` share at their start; the document lies in two pieces.
qsizetype SharedStart(const Sci::BytesInPlace& d, QByteArrayView to) {
    const qsizetype n = std::min(d.size, to.size());
    const qsizetype first = std::min(d.gap, n);
    const char* p = to.data();
    const qsizetype a = std::mismatch(d.before, d.before + first, p).first - d.before;
    if (a < first) return a;
    return first + (std::mismatch(d.after, d.after + (n - first), p + first).first - d.after);
}

// How many bytes they share at their end, at most `limit`.
qsizetype SharedEnd(const Sci::BytesInPlace& d, QByteArrayView to, qsizetype limit) {
    using Back = std::reverse_iterator<const char*>;
    const Back toEnd(to.data() + to.size());
    const qsizetype tail = std::min(d.size - d.gap, limit);
    const Back afterEnd(d.after + (d.size - d.gap));
    const qsizetype a = std::distance(afterEnd, std::mismatch(afterEnd, afterEnd + tail, toEnd).first);
    if (a < tail || a == limit) return a;
    const Back beforeEnd(d.before + d.gap);
    const qsizetype rest = std::min(d.gap, limit - a);
    return a + std::distance(beforeEnd, std::mismatch(beforeEnd, beforeEnd + rest, toEnd + a).first);
}

// The document becomes `to` by one replacement of the bytes that differ, one step of the history.
void ReplaceDiffering(Sci* e, const QByteArray& to) {
    const Sci::BytesInPlace d = e->TextInPlace();
    qsizetype start = SharedStart(d, to);
    qsizetype end = SharedEnd(d, to, std::min(d.size, to.size()) - start);
    if (start == d.size && start == to.size()) return;
    // Whole characters: no UTF-8 sequence is cut at either side of the replacement.
    const auto inside = [](char c) { return (uchar(c) & 0xC0) == 0x80; };
    const auto docAt = [&d](qsizetype i) { return i < d.gap ? d.before[i] : d.after[i - d.gap]; };
    while (start > 0 && ((start < to.size() && inside(to[start])) || (start < d.size && inside(docAt(start))))) --start;
    while (end > 0 && inside(to[to.size() - end])) --end;
    const Sci::ChangeBatch batch(e);
    e->BeginUndoAction();
    e->SetTargetStart(int(start));
    e->SetTargetEnd(int(d.size - end));
    e->DF(QsciScintillaBase::SCI_REPLACETARGET, uintptr_t(to.size() - end - start),
          reinterpret_cast<intptr_t>(to.constData() + start));
    e->EndUndoAction();
}

}  // namespace

void TabManager::SwitchAndSetTextUtf8(int index, const QByteArray& utf8, bool undoable) {
    if (index < 0 || index >= Count()) return;
    TabInfo& t = BeginReplacement(index);
    // The text the editor shows for this tab is replaced, so it is not copied out first.
    if (m_shown != &t) DetachShown();
    m_aside = false;
    const bool kept = ShowDocumentOf(t);
    EdSetReadOnly(m_editor, false);
    if (undoable && kept) {
        ReplaceDiffering(m_editor, utf8);
        m_editor->DF(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0);
        EdSetFirstVisibleLine(m_editor, 0);
    } else {
        m_editor->LoadTextBytes(utf8);
    }
    EndReplacement(t, true);
}

TabInfo& TabManager::BeginReplacement(int index) {
    NotifyTabChanging();
    if (index != m_activeIndex) {
        SaveCurrent();
        m_activeIndex = index;
    }
    return *m_tabs[index];
}

void TabManager::EndReplacement(TabInfo& t, bool keepHistory) {
    BindShown(t);
    EdSetReadOnly(m_editor, t.ReadOnly);
    if (!keepHistory) EdEmptyUndo(m_editor);
    m_editor->SetLineEnd(t.LineEnd);
    UpdateTabLabels();
    if (TabChanged) TabChanged();
}

void TabManager::ClearSavedSelection() {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return;
    m_tabs[m_activeIndex]->SelectionStart = 0;
    m_tabs[m_activeIndex]->SelectionEnd = 0;
}

// ---- adding ----

int TabManager::AddTab(const QString& title, const QString& text, const QString& path, bool isOutput,
                       const std::shared_ptr<void>& document) {
    NotifyTabChanging();
    // What is known of a file's text that AddTabFromFile read.
    const LoadedDocument* loaded = std::exchange(m_loaded, nullptr);
    const QString norm = PathUtil::NormPath(path);
    // A document handed over holds this text already, with its history; the tab takes its own
    // reference, given back through this pane's editor.
    const auto take = [&](TabInfo& t) {
        if (!document || !m_editor) return;
        m_editor->AddRefDocument(document.get());
        t.Document = AdoptDocument(document.get());
        t.Text.MarkInDocument();
        if (loaded) t.Text.NoteLongLine(loaded->LongLine);
    };
    if (!DisableTabReuse && Count() == 1) {
        TabInfo& only = *m_tabs[0];
        if (!only.IsModified() && only.FilePath.isEmpty() && only.Text.isEmpty()) {
            only.Title = title;
            only.Text = text;
            only.FilePath = norm;
            only.LineEnd = loaded ? loaded->LineEnd : FileUtil::LineEndOf(text);
            only.XOffset = 0;
            take(only);
            MarkActive(0);
            m_activeIndex = 0;
            RestoreCurrent();
            only.SavedText = loaded ? loaded->Saved : TextDigest(text);
            only.Dirty = false;
            UpdateTabLabels();
            ScrollTabIntoView(0);
            if (TabChanged) TabChanged();
            if (ActiveTabChanged) ActiveTabChanged();
            EdEmptyUndo(m_editor);
            return 0;
        }
    }
    SaveCurrent();
    auto t = std::make_unique<TabInfo>();
    t->Title = title;
    t->Text = text;
    t->FilePath = norm;
    t->SavedText = loaded ? loaded->Saved : TextDigest(text);
    t->LineEnd = loaded ? loaded->LineEnd : FileUtil::LineEndOf(text);
    t->IsOutput = isOutput;
    t->ReadOnly = isOutput;
    take(*t);
    m_tabs.push_back(std::move(t));
    SwitchTo(Count() - 1, true, false);
    if (!document) EdEmptyUndo(m_editor);
    return Count() - 1;
}

int TabManager::AddTabFromFile(const QString& title, const QString& path) {
    if (!m_editor) return AddTab(title, QString::fromUtf8(FileLoad::ReadDecoded(path)), path, false);
    const LoadedDocument loaded = FileLoad::Read(m_editor, path, kFixedWidthLine);
    m_loaded = &loaded;
    const int index = AddTab(title, QString(), path, false, loaded.Document);
    m_loaded = nullptr;
    // The text is the one just read: telling it from the saved one needs no digest of it.
    const TabInfo* t = index >= 0 && index < Count() ? m_tabs[index].get() : nullptr;
    if (t && t->Document.get() == m_editor->Document())
        m_match = {true, t, m_editor->ChangeCount(), t->SavedText.Generation(), true};
    return index;
}

int TabManager::AddReadOnlyTab(const QString& title, const QString& text, bool isOutput) {
    NotifyTabChanging();
    SaveCurrent();
    auto t = std::make_unique<TabInfo>();
    t->Title = title;
    t->Text = text;
    t->SavedText = QLatin1String("");
    t->LineEnd = FileUtil::LineEndOf(text);
    t->ReadOnly = true;
    t->IsOutput = isOutput;
    m_tabs.push_back(std::move(t));
    SwitchTo(Count() - 1, true, false);
    EdEmptyUndo(m_editor);
    return Count() - 1;
}

void TabManager::OpenTabForTyping() {
    // Called inside the component's change: the editor's text and selection stay as they are.
    NotifyTabChanging();
    ++m_untitledCounter;
    auto t = std::make_unique<TabInfo>();
    t->Title = QStringLiteral("new %1").arg(m_untitledCounter);
    t->Text = QString(QLatin1String(""));
    t->SavedText = QString(QLatin1String(""));
    // What is typed goes into the document the editor shows: it becomes the tab's.
    if (m_editor) {
        m_editor->AddRefDocument(m_editor->Document());
        t->Document = AdoptDocument(m_editor->Document());
    }
    m_tabs.push_back(std::move(t));
    m_activeIndex = Count() - 1;
    MarkActive(m_activeIndex);
    EdSetReadOnly(m_editor, false);
    EdScrollWidthTracking(m_editor, false);
    EdScrollWidth(m_editor, 3000);
    UpdateTabLabels();
    ScrollTabIntoView(m_activeIndex);
    if (TabChanged) TabChanged();
    if (ActiveTabChanged) ActiveTabChanged();
}

int TabManager::AddUntitledTab() {
    ++m_untitledCounter;
    const int index = AddTab(QStringLiteral("new %1").arg(m_untitledCounter), QString(), QString(), false);
    // What is typed next goes into the new tab.
    if (m_editor) m_editor->setFocus();
    return index;
}

// ---- closing ----

QWidget* TabManager::DialogParent() const { return m_editor ? m_editor->window() : nullptr; }

bool TabManager::WriteOnClose(TabInfo& tab) {
    QString path = tab.FilePath;
    if (path.isEmpty()) {
        const QString module = ModuleNameOf ? ModuleNameOf(tab.Text) : QString();
        const QString proposal = module.isEmpty() ? QString() : module + QStringLiteral(".v");
        const QString chosen = Prompt::Current().SaveFile(DialogParent(), QStringLiteral("MyTarvik"), proposal,
                                                          QStringLiteral("Verilog (*.v)"), QStringLiteral("v"));
        if (chosen.isEmpty()) return false;
        path = PathUtil::NormPath(chosen);
    }
    const DocumentWriter::Result r = DocumentWriter::Write(tab, path, DocumentWriter::Why::Close, DialogParent());
    if (r.Failed())
        Prompt::Current().Message(DialogParent(), QStringLiteral("MyTarvik"), QStringLiteral("❌ ") + r.error,
                                  Prompt::Icon::Error);
    return static_cast<bool>(r);
}

bool TabManager::CloseTab(int index) {
    if (index < 0 || index >= Count()) return false;
    NotifyTabChanging();
    // Judge and write what the editor holds now, not what was last stored.
    SaveCurrent();
    if (CloseHook && CloseHook(index, TabInfo(*m_tabs[index]))) return true;
    TabInfo& t = *m_tabs[index];
    if (t.IsModified()) {
        const QString question = QStringLiteral("保存对 \"") + t.Title + QStringLiteral("\" 的更改？");
        switch (Prompt::Current().Ask(DialogParent(), QStringLiteral("MyTarvik"), question, Prompt::Buttons::YesNoCancel,
                                      Prompt::Icon::Question)) {
        case Prompt::Answer::Yes:
            if (!WriteOnClose(t)) return false;
            break;
        case Prompt::Answer::No: break;
        default: return false;
        }
    }
    Forget(index);
    AfterTabRemoved(index);
    return true;
}

bool TabManager::RemoveTabSilent(int index) {
    if (index < 0 || index >= Count()) return false;
    NotifyTabChanging();
    // The active tab is shown again from its record below.
    SaveCurrent();
    Forget(index);
    AfterTabRemoved(index);
    return true;
}

void TabManager::AfterTabRemoved(int index) {
    if (Count() > 0) {
        // The neighbour shown in place of the removed tab is no activation of this pane: a tab
        // moved to the other pane leaves that pane the active one.
        TabManager* const last = g_lastActive;
        SwitchTo(std::min(Count() - 1, index), false, true);
        g_lastActive = last;
    } else {
        m_activeIndex = -1;
        m_loading = true;
        DetachShown();
        m_aside = false;
        // An empty document of the editor's own, so that the closed tabs' documents can go.
        if (m_editor) {
            void* empty = m_editor->CreateDocument();
            m_editor->ShowDocument(empty);
            m_editor->ReleaseDocument(empty);
        }
        EdSetReadOnly(m_editor, false);
        EdSetText(m_editor, QString());
        EdEmptyUndo(m_editor);
        // What is typed next starts a new document, at column 1 and with its own line ends.
        EdSetXOffset(m_editor, 0);
        m_editor->SetLineEnd(TabInfo().LineEnd);
        EdSetReadOnly(m_editor, true);
        m_loading = false;
        if (ActiveTabChanged) ActiveTabChanged();
    }
    UpdateTabLabels();
    if (TabChanged) TabChanged();
}

void TabManager::CloseAll() {
    while (Count() > 0) {
        const int before = Count();
        if (!CloseTab(0) || Count() >= before) break;
    }
}

void TabManager::CloseLeft(int index) {
    for (int i = std::min(index, Count()) - 1; i >= 0; --i)
        if (!CloseTab(i)) break;
}

void TabManager::CloseRight(int index) {
    for (int i = Count() - 1; i > index; --i)
        if (!CloseTab(i)) break;
}

void TabManager::CloseOthers(int index) {
    for (int i = Count() - 1; i >= 0; --i) {
        if (i == index) continue;
        if (i >= Count()) continue;
        CloseTab(i);
    }
}

// ---- state of the active tab ----

QString TabManager::ActiveText() {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return QLatin1String("");
    SaveCurrent();
    return m_tabs[m_activeIndex]->Text;
}

QString TabManager::ActiveFile() const {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return QString();
    return m_tabs[m_activeIndex]->FilePath;
}

QString TabManager::ActiveTitle() const {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return QLatin1String("");
    return m_tabs[m_activeIndex]->Title;
}

bool TabManager::EditorMatchesSaved(const TabInfo& t) {
    // One answer per state of the document and of the saved copy.
    const std::uint64_t changes = m_editor->ChangeCount();
    if (m_match.valid && m_match.record == &t && m_match.changes == changes &&
        m_match.saved == t.SavedText.Generation())
        return m_match.equal;
    const bool equal = t.SavedText.Size() == m_editor->TextLength() && t.SavedText == TextDigest::Of(m_editor);
    m_match = {true, &t, changes, t.SavedText.Generation(), equal};
    return equal;
}

bool TabManager::IsModified(int index) {
    if (index < 0 || index >= Count()) return false;
    const TabInfo& t = *m_tabs[index];
    if (index != m_activeIndex || !m_editor) return t.IsModified();
    return t.Dirty && !EditorMatchesSaved(t);
}

bool TabManager::ActiveDirty() {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return false;
    TabInfo& t = *m_tabs[m_activeIndex];
    if (!t.Dirty) return false;
    if (EditorMatchesSaved(t)) {
        t.Dirty = false;
        return false;
    }
    return true;
}

void TabManager::SetActiveDirty(bool dirty) {
    if (m_loading || m_activeIndex < 0 || m_activeIndex >= Count()) return;
    TabInfo& t = *m_tabs[m_activeIndex];
    if (t.ReadOnly || IsFixed(m_activeIndex)) return;
    if (dirty) {
        t.Dirty = true;
    } else {
        t.Dirty = false;
        t.SavedText = TextDigest::Of(m_editor);
    }
    LightRefreshActiveTabLabel();
    if (DirtyChanged) DirtyChanged();
}

void TabManager::MarkClean() {
    if (m_activeIndex < 0 || m_activeIndex >= Count()) return;
    TabInfo& t = *m_tabs[m_activeIndex];
    t.Dirty = false;
    t.SavedText = TextDigest::Of(m_editor);
    UpdateTabLabels();
}

void TabManager::RestoreSavedState(int index, const TextDigest& savedText, bool dirty) {
    if (index < 0 || index >= Count()) return;
    TabInfo& t = *m_tabs[index];
    t.SavedText = savedText;
    t.Dirty = dirty;
    UpdateTabLabels();
    if (TabChanged) TabChanged();
    if (DirtyChanged) DirtyChanged();
}

void TabManager::NotifyTabChanging() {
    if (TabChanging) TabChanging();
}

TabInfo* TabManager::GetTabData(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    if (index == m_activeIndex) SaveCurrent();
    return m_tabs[index].get();
}

TabInfo* TabManager::GetTabDataNoSave(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return m_tabs[index].get();
}

const TabInfo* TabManager::GetTabDataNoSave(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_tabs[index].get();
}

int TabManager::GetScrollPosNoSave(int index) const {
    if (index < 0 || index >= Count()) return -1;
    return m_tabs[index]->FirstVisibleLine;
}

int TabManager::FindTabByPath(const QString& path) const {
    if (path.isEmpty()) return -1;
    const QString want = PathUtil::NormPath(path);
    for (int i = 0; i < Count(); ++i) {
        const QString& p = m_tabs[i]->FilePath;
        if (!p.isEmpty() && PathUtil::NormPath(p) == want) return i;
    }
    // The same file under another name: through a link, or a link in its folder.
    const QString key = PathUtil::FileKey(want);
    for (int i = 0; i < Count(); ++i) {
        const QString& p = m_tabs[i]->FilePath;
        if (!p.isEmpty() && PathUtil::FileKey(p) == key) return i;
    }
    return -1;
}

bool TabManager::HasLongLine(const QString& text, int limit) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = n;
        if (end - start > limit) return true;
        start = end + 1;
    }
    return false;
}

bool TabManager::HasLongLineUtf8(QByteArrayView utf8, int limit) {
    const char* p = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype start = 0;
    while (start <= n) {
        const void* nl = start < n ? std::memchr(p + start, '\n', size_t(n - start)) : nullptr;
        const qsizetype end = nl ? static_cast<const char*>(nl) - p : n;
        // A line can be long in UTF-16 units only when it has more bytes than the limit.
        if (end - start > limit && FileUtil::Utf16Length(utf8.sliced(start, end - start)) > limit) return true;
        start = end + 1;
    }
    return false;
}

bool TabManager::HasLongLineUtf8(QByteArrayView before, QByteArrayView after, int limit) {
    if (after.isEmpty()) return HasLongLineUtf8(before, limit);
    if (before.isEmpty()) return HasLongLineUtf8(after, limit);
    // The lines wholly on one side are measured there, the one across both sides across them.
    const void* lastBreak = memrchr(before.data(), '\n', size_t(before.size()));
    const qsizetype tail = lastBreak ? static_cast<const char*>(lastBreak) - before.data() + 1 : 0;
    const void* firstBreak = std::memchr(after.data(), '\n', size_t(after.size()));
    const qsizetype head = firstBreak ? static_cast<const char*>(firstBreak) - after.data() : after.size();
    if (tail > 0 && HasLongLineUtf8(before.first(tail - 1), limit)) return true;
    if (before.size() - tail + head > limit &&
        FileUtil::Utf16Length(before.sliced(tail)) + FileUtil::Utf16Length(after.first(head)) > limit)
        return true;
    return head < after.size() && HasLongLineUtf8(after.sliced(head + 1), limit);
}

// ---- strip ----

void TabManager::UpdateTabLabels() {
    if (m_view) m_view->UpdateTabLabels();
}

void TabManager::LightRefreshActiveTabLabel() {
    if (m_view) m_view->LightRefreshActiveTabLabel();
}

void TabManager::RefreshColors() {
    if (m_view) m_view->RefreshColors();
}

void TabManager::ScrollTabIntoView(int index) {
    if (m_view) m_view->ScrollTabIntoView(index);
}
