// Protected envelopes: the encrypted text of `pragma protect blocks, which nothing of the engine reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

// One envelope: from the backtick of the `pragma protect begin_protected line (or of a data_block
// line outside an envelope) to the end of the `pragma protect end_protected line, its CR and LF
// excluded; an envelope left open runs to the end of the text. Lines are 0-based.
struct ProtectedEnvelope {
    std::size_t begin = 0, end = 0;
    int first_line = 0, last_line = 0;
};

// The envelopes of the text, in order.
std::vector<ProtectedEnvelope> protected_envelopes(std::string_view text);
// Every byte of the envelopes a space except CR and LF: positions and lines stay.
void blank_protected(std::string& text, const std::vector<ProtectedEnvelope>& envelopes);

}  // namespace orvane::lint
