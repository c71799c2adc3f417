#pragma once

#include <QStringView>

#include <vector>

// Which branch of `ifdef / `ifndef / `elsif / `else / `endif is read, conditional by conditional.
// Fed the directives in text order with whether the macro each names is defined.
class IfdefEvaluator {
public:
    enum class Kind { None, Ifdef, Ifndef, Elsif, Else, Endif };
    // The kind of a directive word without its backtick; None for any other word.
    static Kind KindOf(QStringView word);

    // Reads one conditional directive; `defined` is not read for `else and `endif. An `elsif,
    // `else or `endif with no conditional open changes nothing and returns false.
    bool Step(Kind kind, bool defined = false);
    // The current branch is read (true outside every conditional).
    bool Active() const { return m_stack.empty() || m_stack.back().Active; }
    // The branch around the innermost conditional is read.
    bool OuterActive() const { return m_stack.empty() || m_stack.back().Outer; }
    bool Open() const { return !m_stack.empty(); }
    std::size_t Depth() const { return m_stack.size(); }

private:
    struct Frame {
        bool Active;  // the current branch is read
        bool Taken;   // some branch has been chosen
        bool Outer;   // the enclosing branch is read
    };
    std::vector<Frame> m_stack;
};
