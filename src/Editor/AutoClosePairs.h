#pragma once

#include <QObject>

#include <vector>

class Sci;

// The closing brackets the automatic closing put in, each with its opening one, for as long as a
// caret stays between the two. The same bracket typed at one of them steps over it instead of
// adding a second one; a bracket that was in the text before is typed over as usual.
class AutoClosePairs : public QObject {
public:
    struct Pair {
        int Open = 0;   // position of the opening bracket
        int Close = 0;  // position of the closing bracket put in after it
        char16_t Char = 0;
    };

    // The pairs of `editor`; made on first use, they follow its edits and carets from then on.
    static AutoClosePairs& Of(Sci* editor);

    // The closing bracket `ch` was put in at `close`, right after its opening one.
    void Add(int close, char16_t ch);
    // True when no selection holds text and every caret stands at a closing bracket `ch` put in
    // by the closing.
    bool CanStepOver(char16_t ch) const;
    // Every caret moves past the bracket it stands at; the text stays as it is.
    void StepOver();
    const std::vector<Pair>& Pairs() const { return m_pairs; }

private:
    explicit AutoClosePairs(Sci* editor);
    void Inserted(int position, int length);
    void Deleted(int position, int length);
    // Pairs with no caret between their brackets are forgotten.
    void KeepAroundCarets();
    std::vector<int> Carets() const;

    Sci* m_ed;
    std::vector<Pair> m_pairs;
};
