// Seeded sources laid out as the formatter lays them out: module items in column 0, bodies indented
// by nesting in steps of four, declarations in the alignment columns, one blank line between items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class HouseStyleGen {
public:
    explicit HouseStyleGen(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}

    // One source: a module of one header shape, with a package before it or a class after it at times.
    std::string Source();

private:
    int pick(int n);
    bool chance(int percent) { return pick(100) < percent; }

    void line(int depth, std::string_view text);
    void blank() { out_ += '\n'; }
    void maybe_comment(int depth);

    void header(int shape, bool& name_list);
    void declarations(bool with_integer);
    void always_block();
    void initial_block();
    void subprogram(int depth, bool port_lines);
    void class_block(int depth);
    void instance(int index);

    // A statement at `depth`. A closed statement is followed by an else of an outer if, so it never
    // ends in an if without its own else.
    void statement(int depth, int budget, bool closed);
    void simple(int depth);
    void block(int depth, int budget, std::string_view head);
    void branch(int depth, std::string_view head, int budget, bool closed);
    void if_chain(int depth, int budget, bool closed);
    void case_statement(int depth, int budget, std::string_view head);

    // Case items under lone labels of every shape, macro conditions and labelled statements.
    void head_shape(int depth, int budget, bool closed);
    void lone_label_case(int depth, int budget);
    void macro_if(int depth, int budget, bool closed);
    void labelled(int depth, int budget, bool closed);

    std::uint32_t state_;
    std::string out_;
    bool in_initial_ = false;
};

// A seeded module written as people write it, beside the same module in house style: ports and
// connections several to a line with a comment behind the last (and the ");" at times), ports beside the
// header's "(", declarations whose comments hold ";" and "," and follow the ";" without a blank, and
// continued parameters indented with TABs.
class WrittenLayoutGen {
public:
    explicit WrittenLayoutGen(std::uint32_t seed) : state_(seed * 2246822519u + 7u) { Build(); }

    const std::string& Written() const { return written_; }
    const std::string& HouseStyle() const { return house_; }

private:
    int pick(int n);
    void both(const std::string& written, const std::string& house);
    void Build();
    void ports(const std::string& open);
    void signals();
    void parameters();
    void instance();

    std::uint32_t state_;
    std::string written_, house_;
};
