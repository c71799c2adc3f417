/*
 * Sorts module names into IP cores and XPM macros by comparing their first characters with two
 * fixed prefix lists, both through the same helper.
 */
#include "Hierarchy/IpXpmRecognizer.h"

#include "Hierarchy/HdlName.h"

namespace {

// A name equal to a prefix counts as well: "xpm_" alone matches, "xpm" is too short, and
// "clk_wiz_0" matches by its first eight characters.
bool HasPrefix(QStringView name, const QStringList& prefixes) {
    for (const QString& p : prefixes)
        if (name.size() >= p.size() && HdlName::Equal(name.left(p.size()), p)) return true;
    return false;
}

}  // namespace

const QStringList& IpXpmRecognizer::IpPrefixes() {
    static const QStringList prefixes{QStringLiteral("clk_wiz_"), QStringLiteral("ila_"), QStringLiteral("vio_"),
                                      QStringLiteral("mig_7series_"), QStringLiteral("blk_mem_gen_")};
    return prefixes;
}

const QStringList& IpXpmRecognizer::XpmPrefixes() {
    static const QStringList prefixes{QStringLiteral("xpm_")};
    return prefixes;
}

bool IpXpmRecognizer::IsIp(QStringView name) { return !name.isEmpty() && HasPrefix(name, IpPrefixes()); }

bool IpXpmRecognizer::IsXpm(QStringView name) { return !name.isEmpty() && HasPrefix(name, XpmPrefixes()); }
