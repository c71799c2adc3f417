#include "lint/LintEngine.h"

#include "lint/LintExtract.h"
#include "lint/LintJson.h"
#include "lint/Preprocessor.h"
#include "lint/Protected.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace orvane::lint {

void build_model(std::string cleaned, LintModel& model) {
    cleaned = expand_macros(std::move(cleaned), model);
    model.budget.reset(cleaned.size());
    // The extractors read the text without the contents of string literals; the conditions of
    // generate constructs keep theirs, at the same positions.
    model.buffers.push_back(blank_strings(cleaned));
    const std::string_view text = model.buffers.back();
    model.index = index_text(text);
    model.buffers.push_back(std::move(cleaned));
    const std::string_view literal = model.buffers.back();
    model.module_name = find_module_name(text);
    extract_decls(text, model);
    extract_structs(text, model);
    extract_params(text, model);
    extract_assigns(text, model);
    scan_branch_groups(text, literal, model);
    drop_procedural_assigns(model);
    extract_always_blocks(text, model);
    extract_instances(text, model);
    collect_used_identifiers(model);
    gather_first_uses(model);
    place_records(model);
    extract_port_variables(text, model);
}

namespace {

// The single "cpp-exception" finding, written without any allocation but its own.
char* failure_result(const char* message) noexcept {
    static const char kHex[] = "0123456789abcdef";
    static const char kHead[] = "[{\"severity\":\"error\",\"line\":0,\"check\":\"cpp-exception\",\"message\":\"";
    static const char kTail[] = "\"}]";
    if (!message) message = "unknown exception";
    std::size_t len = sizeof kHead - 1 + sizeof kTail - 1;
    for (const char* p = message; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        len += (c == '\\' || c == '"' || c == '\t' || c == '\n' || c == '\r') ? 2 : c < 0x20 ? 6 : 1;
    }
    char* out = static_cast<char*>(std::malloc(len + 1));
    if (!out) return nullptr;
    char* w = out;
    std::memcpy(w, kHead, sizeof kHead - 1);
    w += sizeof kHead - 1;
    for (const char* p = message; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
            case '\\': *w++ = '\\'; *w++ = '\\'; break;
            case '"': *w++ = '\\'; *w++ = '"'; break;
            case '\t': *w++ = '\\'; *w++ = 't'; break;
            case '\n': *w++ = '\\'; *w++ = 'n'; break;
            case '\r': *w++ = '\\'; *w++ = 'r'; break;
            default:
                if (c < 0x20) {
                    std::memcpy(w, "\\u00", 4);
                    w += 4;
                    *w++ = kHex[c >> 4];
                    *w++ = kHex[c & 15];
                } else {
                    *w++ = static_cast<char>(c);
                }
        }
    }
    std::memcpy(w, kTail, sizeof kTail);  // with the NUL
    return out;
}

}  // namespace

char* lint_run(const char* src, int src_len, const std::vector<LintCheck>& checks) noexcept {
    try {
        std::string text;
        if (src) text.assign(src, src_len > 0 ? static_cast<std::size_t>(src_len) : std::strlen(src));
        // Nothing of a protected envelope is read; the file is said to hold one, once.
        const std::vector<ProtectedEnvelope> envelopes = protected_envelopes(text);
        blank_protected(text, envelopes);
        std::vector<LintDiagnostic> findings;
        if (!envelopes.empty())
            findings.push_back({"warning", envelopes.front().first_line, "protected",
                                "file holds a protected (encrypted) block; its contents are not checked"});
        const PreprocessResult pre = preprocess_conditionals(text);
        std::vector<LintDiagnostic> open;
        for (const CondFrame& f : pre.open)
            open.push_back(LintDiagnostic{"warning", f.line, "unclosed-cond",
                                          "conditional directive `" + f.directive + " unclosed (missing `endif)"});
        if (!text.empty()) {
            LintModel model;
            build_model(clean_text(blank_inactive_lines(text, pre.inactive)), model);
            if (!model.module_name.empty() || !model.decls.empty())
                for (const LintCheck& check : checks) check(model, findings);
        }
        findings.insert(findings.end(), open.begin(), open.end());
        const std::string json = findings_json(findings);
        char* out = static_cast<char*>(std::malloc(json.size() + 1));
        if (out) std::memcpy(out, json.c_str(), json.size() + 1);
        return out;
    } catch (const std::bad_alloc&) {
        return failure_result("out of memory");
    } catch (const std::exception& e) {
        return failure_result(e.what());
    } catch (...) {
        return failure_result(nullptr);
    }
}

}  // namespace orvane::lint
