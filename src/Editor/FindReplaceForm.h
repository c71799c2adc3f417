#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Sci;

// "查找和替换": a tool window searching one editor with the component's own search. Finds go on
// from the last match (the anchor), not from the caret; showing the window resets the anchor.
class FindReplaceForm : public QDialog {
public:
    FindReplaceForm(Sci* editor, std::function<void(const QString&)> status, QWidget* parent);

    // Visible and focused on the find box (given the text when it is not empty); anchor at the caret.
    void Show(const QString& initialText);
    void DoFind(bool backward);
    void ReplaceOne();
    void ReplaceAll();

    // Where the caret is: each find and replace acts on the editor this names when it runs
    // (the search goes on from that editor's caret once it is another one than before).
    void SetEditorSource(std::function<Sci*()> source) { m_source = std::move(source); }

    Sci* Editor() const { return m_editor; }
    int Anchor() const { return m_anchor; }
    QLineEdit* FindBox() const { return m_find; }
    QLineEdit* ReplaceBox() const { return m_replace; }
    QCheckBox* MatchCase() const { return m_matchCase; }
    QCheckBox* WholeWord() const { return m_wholeWord; }
    QPushButton* ReplaceButton() const { return m_replaceOne; }
    QPushButton* ReplaceAllButton() const { return m_replaceAll; }
    QPushButton* FindNextButton() const { return m_next; }
    QPushButton* FindPrevButton() const { return m_prev; }

private:
    void FollowCaret();
    int SearchFlags() const;
    bool SameAsSearch(const QString& text) const;
    // The first match in [start, end) (end < start searches backwards); -1 for none.
    int Search(int start, int end);

    Sci* m_editor;
    std::function<void(const QString&)> m_status;
    std::function<Sci*()> m_source;
    int m_anchor = 0;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
};
