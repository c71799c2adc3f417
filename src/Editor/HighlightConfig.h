#pragma once

#include <QByteArrayView>

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class Sci;

// Prepares the editors for the kinds of text the program shows: lexers and keyword lists, the
// colours of every style in the dark (theme) or light (fixed) scheme, the comment font,
// indicators and the difference markers. Numbers come from SciResources.h.
class HighlightConfig {
public:
    // What the set-up reads from and writes to the main window.
    struct Host {
        std::function<bool()> IsDark;
        std::function<bool()> CommentItalic;
        std::function<QString()> CommentFont;
        std::function<void(bool)> SetDark;
        std::function<void()> MarkJsonMode;
    };

    // editors: the left (source) pane first, then the right (output) pane.
    HighlightConfig(std::vector<Sci*> editors, Host host);

    const std::vector<Sci*>& Editors() const { return m_editors; }

    // Keyword sets of the C-family lexer for Verilog; the lexer is not changed.
    static void SetupVerilogKeywords(Sci* editor);
    // The C-family lexer's style of a word under the Verilog keyword sets: 5, 16, 19, or 11.
    static int VerilogWordStyle(QByteArrayView word);
    // C-family lexer with the C or C++ keyword sets.
    static void SetupCKeywords(Sci* editor, bool cpp);
    // Python lexer, keyword sets and style colours.
    static void SetupPythonKeywords(Sci* editor, bool dark, bool commentItalic);
    void SetupPythonKeywords(Sci* editor);
    // Markers 10-13 and margin 1.
    static void DefineDiffMarkers(Sci* editor);

    void SetupJsonStyling(Sci* editor);
    void ApplyDarkTheme();
    void ApplyLightTheme();
    void ApplyCommentItalic();
    void ConfigureTheme(const QColor& bg, const QColor& fg, const QColor& caret, const QColor& lineNumberBg);
    // One editor being built or shown again.
    void ApplyEditorTheme(Sci* editor);
    void ApplyCommentFont();

    // Redraws the inactive-branch shading of an editor for its text (PreprocShading).
    void RefreshPreproc(Sci* editor, const QString& text);
    // The same for the editor's own text, read only when needed.
    void RefreshPreproc(Sci* editor);
    // Forgets the editor's cached shading analysis; a running analysis becomes stale.
    static void Invalidate(Sci* editor);
    // Redraws around the new view when an analysis is cached.
    static void OnScrolled(Sci* editor);

private:
    struct Scheme {
        bool dark;
        QColor comment, number, keyword, direction, type, caretLine, selectionBg, selectionFg, lineNumberFg;
        int selectionAlpha;
    };
    Scheme CurrentScheme() const;
    static void ColourRoles(Sci* editor, const Scheme& s, const QColor& fg);
    static void DefineIndicators(Sci* editor);
    static void DefinePreprocIndicators(Sci* editor);

    bool Dark() const { return m_host.IsDark ? m_host.IsDark() : true; }
    bool Italic() const { return m_host.CommentItalic && m_host.CommentItalic(); }

    std::vector<Sci*> m_editors;
    Host m_host;
};
