// Which cells of an aligned column set its width: the ones of a width similar to the rest. A cell far
// wider than the column's median stands apart, so one long expression pads no other row.
#include "format/VerilogFormatter.h"

#include <algorithm>

namespace orvane {

std::size_t median_width(std::vector<std::size_t> widths) {
    if (widths.empty()) return 0;
    const auto mid = widths.begin() + static_cast<std::ptrdiff_t>((widths.size() - 1) / 2);
    std::nth_element(widths.begin(), mid, widths.end());
    return *mid;
}

std::size_t similar_width(const std::vector<std::size_t>& widths, std::size_t reach) {
    const std::size_t limit = median_width(widths) + reach;
    std::size_t widest = 0;
    for (std::size_t w : widths)
        if (w <= limit) widest = std::max(widest, w);
    return widest;
}

std::vector<std::size_t> shared_widths(const std::vector<std::size_t>& own, const std::vector<std::size_t>& medians,
                                       std::size_t reach) {
    // A group whose column no row fills has no say in the shared width.
    std::vector<std::size_t> filled;
    for (std::size_t w : own)
        if (w > 0) filled.push_back(w);
    const std::size_t shared = similar_width(filled, reach);
    std::vector<std::size_t> out(own.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        out[i] = own[i] <= shared && shared <= medians[i] + reach ? shared : own[i];
    return out;
}

}  // namespace orvane
