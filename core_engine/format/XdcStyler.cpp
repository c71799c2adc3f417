// Byte-wise styler for constraint and Tcl text: one left-to-right pass, four fixed word sets.
#include "XdcStyler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {
namespace {

// A set of lower-cased words; filled once, then only read.
struct WordSet {
    // Must not change once WordSets has filled its map: growing or re-sorting this vector would
    // leave the map's views dangling.
    std::vector<std::string> words;
};

// Folds ASCII letters only and ignores the locale, so bytes from 0x80 up come back unchanged.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || IsUpper(c); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(unsigned char c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Appends the lower-cased words, then sorts the whole set, because std::unique drops only
// neighbouring duplicates.
void fill_word_set(WordSet& set, const char* const* words, std::size_t count) {
    set.words.reserve(set.words.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string w(words[i]);
        for (auto& ch : w) ch = static_cast<char>(Lower(static_cast<unsigned char>(ch)));
        set.words.push_back(std::move(w));
    }
    std::sort(set.words.begin(), set.words.end());
    set.words.erase(std::unique(set.words.begin(), set.words.end()), set.words.end());
}

// Capitals here are harmless, as loading folds them. Options need their leading '-', because Scan
// keeps the dash as part of the word.
const char* const kKeywordWords[] = {
    "set_property", "get_ports", "get_pins", "get_nets", "get_cells", "create_clock",
    "create_generated_clock", "set_clock_groups", "set_input_delay", "set_output_delay",
    "set_false_path", "set_multicycle_path", "set_max_delay", "set_min_delay", "-dict", "-period",
    "-name", "-waveform", "-from", "-to", "-of_objects", "-filter", "-hierarchical",
    "set_pin_assignment", "set_location_assignment", "set_instance_assignment",
    "set_inst_assignment", "IO_LOC", "IO_PORT", "IO_TYPE", "LOCATION", "proc", "return", "if",
    "else", "elseif", "while", "for", "foreach", "break", "continue", "switch", "default", "global",
    "upvar", "namespace", "package", "require", "provide", "source", "puts", "gets", "open", "close",
    "read", "write", "string", "list", "append", "lappend", "lindex", "llength", "array", "dict",
    "info", "expr", "incr", "format"};

const char* const kVivadoWords[] = {
    "synth_design", "opt_design", "place_design", "route_design", "write_bitstream",
    "write_debug_probes", "write_cfgmem", "report_timing_summary", "report_timing", "report_clocks",
    "report_clock_networks", "report_clock_interaction", "report_utilization", "report_power",
    "report_drc", "report_methodology", "set_case_analysis", "set_disable_timing",
    "set_clock_latency", "set_clock_uncertainty", "set_data_check", "set_max_fanout",
    "set_max_transition", "set_max_capacitance", "set_resistance", "set_load", "set_drive",
    "create_ip", "generate_target", "upgrade_ip", "get_ips", "get_property", "launch_simulation",
    "close_sim", "open_wave", "add_wave", "run", "restart", "relaunch_sim", "open_run",
    "close_design", "open_checkpoint", "save_checkpoint", "write_checkpoint", "read_checkpoint",
    "open_hw_manager", "connect_hw_server", "open_hw_target", "current_hw_device",
    "program_hw_device", "create_hw_cfgmem", "program_hw_cfgmem", "reset_run", "launch_runs",
    "wait_on_run", "create_project", "open_project", "close_project", "add_files", "remove_files",
    "import_files", "set_top", "update_compile_order", "reset_project"};

// Words also listed in an earlier table never get this table's code: report_timing comes out as 9
// and set_input_delay as 3.
const char* const kQuartusWords[] = {
    "project_new", "project_open", "project_close", "project_revisions", "execute_flow",
    "execute_module", "compile", "set_location_assignment", "set_instance_assignment",
    "set_input_delay", "set_output_delay", "create_timing_netlist", "report_timing",
    "update_timing_netlist", "delete_timing_netlist", "report_area", "report_power",
    "report_fitter", "export_assignments", "read_sdc_file"};

const char* const kAttributeWords[] = {
    "PACKAGE_PIN", "IOSTANDARD", "SLEW", "DRIVE", "PULLUP", "PULLDOWN", "PULLMODE", "DIFF_TERM",
    "IN_TERM", "OUT_TERM", "INTERNAL_VREF", "CONFIG_VOLTAGE", "CFGBVS", "CONFIG_MODE", "BITSTREAM"};

// Tried in this order.
const char* const kIoStandardPrefixes[] = {
    "LVCMOS", "LVDS", "LVTTL", "SSTL", "HSTL", "HSUL", "PCI", "TMDS", "BLVDS", "RSDS",
    "SLVS", "SUB_LVDS", "MINI_LVDS", "DIFF_SSTL", "DIFF_HSTL", "POD", "MOBILE_DDR", "LVDCI", "HSLVDCI"};

// Pass this by reference, as Sets() does: the map of a copy would still view the strings of the
// original.
struct WordSets {
    WordSet keyword, vivado, quartus, attribute;
    // Every word of the four sets with the code of the first set that holds it, so that a word
    // costs one lookup; the views point into the sets, which never change.
    std::unordered_map<std::string_view, unsigned char> codes;
    // Length in bytes of the longest word, from which Scan derives how long a word may be and
    // still be looked up.
    std::size_t longest = 0;
    WordSets() {
        fill_word_set(keyword, kKeywordWords, std::size(kKeywordWords));
        fill_word_set(vivado, kVivadoWords, std::size(kVivadoWords));
        fill_word_set(quartus, kQuartusWords, std::size(kQuartusWords));
        fill_word_set(attribute, kAttributeWords, std::size(kAttributeWords));
        // The order is the priority for words that stand in several sets. Each set must be
        // completely filled before this loop takes views of its strings.
        const std::pair<const WordSet*, unsigned char> order[] = {{&keyword, 3}, {&vivado, 9}, {&quartus, 10}, {&attribute, 4}};
        for (const auto& [set, code] : order)
            for (const auto& w : set->words) {
                codes.emplace(std::string_view(w), code);  // an earlier set keeps its code
                longest = std::max(longest, w.size());
            }
    }
    // Expects w in lower case. 0 can mean "not found" because no set uses it as its code.
    unsigned char Lookup(std::string_view w) const {
        const auto it = codes.find(w);
        return it == codes.end() ? 0 : it->second;
    }
};

// Built on first use; the C++ runtime makes overlapping first calls wait for the one that builds.
const WordSets& Sets() {
    static const WordSets sets;
    return sets;
}

// Folds both sides, so the second word may hold capitals, as the I/O prefixes do. The caller must
// make sure that n bytes are readable at s.
bool EqualsIgnoreCase(const unsigned char* s, const char* lowerWord, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (Lower(s[i]) != Lower(static_cast<unsigned char>(lowerWord[i]))) return false;
    return true;
}

// Where port names are expected. InList starts at a '{' right after get_ports and lasts to the
// next '}', so both names in get_ports {clk rst} count. AfterGetPorts starts at "[get_ports" and
// ends with the first word or a ']'. Neither ends at a newline.
enum class State { Normal, InList, AfterGetPorts };

// Word classes that need no set lookup: I/O standard (5), pin (6) or none (0).
unsigned char ShapeStyle(const unsigned char* w, std::size_t coreLen, bool hasIndex) {
    for (const char* prefix : kIoStandardPrefixes) {
        const std::size_t n = std::strlen(prefix);
        // The strict '>' asks for something after the prefix: LVCMOS33 matches, a bare PCI does
        // not.
        if (coreLen > n && EqualsIgnoreCase(w, prefix, n)) {
            if (!hasIndex) return 5;
            break;
        }
    }
    if (hasIndex) return 0;
    std::size_t i = 0;
    // An optional PIN_ is skipped, then one to three capitals and one to three digits must use up
    // the word. AB12 and PIN_AB12 give 6; ABCD1 fails because D is no digit, and A1234 because a
    // digit is left over. Unlike the prefixes above, this is case-sensitive.
    if (coreLen >= 4 && std::memcmp(w, "PIN_", 4) == 0) i = 4;
    std::size_t letters = 0;
    while (i < coreLen && letters < 3 && IsUpper(w[i])) { ++i; ++letters; }
    std::size_t digits = 0;
    while (i < coreLen && digits < 3 && IsDigit(w[i])) { ++i; ++digits; }
    if (letters >= 1 && digits >= 1 && i == coreLen) return 6;
    return 0;
}

// Writes only non-zero codes and relies on the caller having zeroed styles, so bytes it merely
// steps over stay 0. Every branch moves p forward by at least one byte, which is what ends the
// loop.
void Scan(const WordSets& sets, const unsigned char* src, std::size_t len, unsigned char* styles) {
    // One byte beyond the longest set word: longer words simply find nothing in the sets.
    unsigned char buf[64];
    // The longest set word has 24 bytes, so the cap is 25 and the test wordLen < bufCap admits up
    // to 24. The 64-byte buffer would keep any set word of 64 bytes or more from matching.
    const std::size_t bufCap = std::min<std::size_t>(sizeof(buf), sets.longest + 1);
    State state = State::Normal;
    std::size_t p = 0;
    while (p < len) {
        const unsigned char c = src[p];
        if (c >= 0x80) {
            ++p;
            while (p < len && src[p] >= 0x80 && src[p] <= 0xBF) ++p;
        } else if (c == '#') {
            std::size_t e = p;
            while (e < len && src[e] != '\n') ++e;
            std::memset(styles + p, 1, e - p);
            p = e;
        } else if (c == '"') {
            // A backslash takes the next byte with it, so \" does not close the string. If the
            // text ends in a backslash, e lands one past len, and the line after the loop clamps
            // it. An unclosed string runs to the end of the text, across newlines.
            std::size_t e = p + 1;
            while (e < len && src[e] != '"') e += (src[e] == '\\') ? 2 : 1;
            e = (e < len) ? e + 1 : len;
            std::memset(styles + p, 2, e - p);
            p = e;
        } else if (c == '{') {
            styles[p] = 8;
            if (state == State::Normal) {
                // Looks back over spaces and tabs only, so a newline between get_ports and '{'
                // starts no list. The q >= 9 test keeps the comparison from reading before src.
                std::size_t q = p;
                while (q > 0 && (src[q - 1] == ' ' || src[q - 1] == '\t')) --q;
                // q is one past the last other byte.
                if (q >= 9 && EqualsIgnoreCase(src + q - 9, "get_ports", 9)) state = State::InList;
            }
            ++p;
        } else if (c == '}') {
            styles[p] = 8;
            if (state == State::InList) state = State::Normal;
            ++p;
        } else if (c == '[') {
            std::size_t r = p + 1;
            while (r < len && (src[r] == ' ' || src[r] == '\t')) ++r;
            if (r + 9 <= len && EqualsIgnoreCase(src + r, "get_ports", 9) &&
                (r + 9 == len || !IsWordChar(src[r + 9]))) {
                // Styled here with the keyword code because p jumps past the word, which therefore
                // never reaches the lookup below.
                std::memset(styles + r, 3, 9);
                state = State::AfterGetPorts;
                p = r + 9;
            } else {
                ++p;
            }
        } else if (c == ']') {
            // Without this, an empty [get_ports] would turn the next word into a port name. InList
            // is left alone, since a ']' inside the braces does not end the list.
            if (state == State::AfterGetPorts) state = State::Normal;
            ++p;
        } else if (IsBlank(c) || c == ',' || c == ';') {
            ++p;
        } else if (IsDigit(c)) {
            // Numbers keep code 0. Letters directly after one, like the ns of 10ns, start a word
            // of their own.
            ++p;
            while (p < len && (IsDigit(src[p]) || src[p] == '.')) ++p;
        } else if (IsAlpha(c) || c == '_' || (c == '-' && p + 1 < len && (IsAlpha(src[p + 1]) || src[p + 1] == '_'))) {
            // The first byte is taken unchecked because it may be '-', which is no word byte.
            std::size_t e = p + 1;
            while (e < len && IsWordChar(src[e])) ++e;
            const std::size_t coreEnd = e;
            bool hasIndex = false;
            if (e < len && src[e] == '[') {
                std::size_t d = e + 1;
                while (d < len && IsDigit(src[d])) ++d;
                // Only a plain decimal index joins the word: data[3] is one token of 7 bytes with
                // a core of 4, while data[7:0] and data[*] end at data.
                if (d > e + 1 && d < len && src[d] == ']') {
                    e = d + 1;
                    hasIndex = true;
                }
            }
            const std::size_t wordLen = e - p;
            unsigned char code = 0;
            if (state != State::Normal) {
                // In a port position even a word from the sets is a port name, so the lookup is
                // skipped.
                code = 7;
                if (state == State::AfterGetPorts) state = State::Normal;
            } else {
                if (wordLen < bufCap) {
                    for (std::size_t i = 0; i < wordLen; ++i) buf[i] = Lower(src[p + i]);
                    const std::string_view w(reinterpret_cast<const char*>(buf), wordLen);
                    // The index is part of w and no set word holds a '[', so an indexed word finds
                    // nothing here and ShapeStyle gives it 0 too.
                    code = sets.Lookup(w);
                }
                if (code == 0) code = ShapeStyle(src + p, coreEnd - p, hasIndex);
            }
            if (code) std::memset(styles + p, code, wordLen);
            p = e;
        } else {
            // Any other byte, such as '$' or '/', only separates: in $clk the word starts at c.
            ++p;
        }
    }
}

}  // namespace

void XdcStyle(const unsigned char* src, std::size_t len, unsigned char* styles) noexcept {
    if (!styles || len == 0) return;
    // Comes before the src check so that a null src still yields defined codes, all 0.
    std::memset(styles, 0, len);
    if (!src) return;
    try {
        // Sets() has to be called inside the try: an exception leaving this noexcept function
        // would end the program.
        Scan(Sets(), src, len, styles);
    } catch (...) {
        // Only the one-time build of the word sets can fail (memory); the codes stay 0 and the
        // next call tries again.
        std::memset(styles, 0, len);
    }
}

}  // namespace orvane
