/*
 * Keeps the constraint vendors in one constant table and answers the lookups from it, so a
 * vendor's name, flags and generator stay together. FindXdcVendor scans the rows by Id and hands
 * out a pointer into that table, which stays valid for the life of the program. XdcVendorName
 * builds on it.
 */
#include "Tools/XdcVendors.h"

#include "Tools/XdcAltera.h"
#include "Tools/XdcAnlogic.h"
#include "Tools/XdcGowin.h"
#include "Tools/XdcPango.h"
#include "Tools/XdcXilinx.h"

#include <array>

namespace {
using Rows = QList<XdcGenerator::PortRow>;
using Names = XdcGenerator::NameForm;

// The lambdas capture nothing, so they convert to the plain function pointer in the row. Three of
// them ignore the order flag because their generators take none.
const std::array<XdcVendorInfo, 5> kVendors = {{
    {XdcVendor::Xilinx, "Xilinx", false, true,
     [](const Rows& rows, bool keepOrder, Names names) { return XdcXilinx::Generate(rows, keepOrder, names); }},
    {XdcVendor::Altera, "Altera", true, true,
     [](const Rows& rows, bool keepOrder, Names names) { return XdcAltera::Generate(rows, keepOrder, names); }},
    {XdcVendor::Anlogic, "Anlogic", true, false,
     [](const Rows& rows, bool, Names names) { return XdcAnlogic::Generate(rows, names); }},
    {XdcVendor::Gowin, "Gowin", true, false,
     [](const Rows& rows, bool, Names names) { return XdcGowin::Generate(rows, names); }},
    {XdcVendor::Pango, "Pango", true, false,
     [](const Rows& rows, bool, Names names) { return XdcPango::Generate(rows, names); }},
}};
}  // namespace

std::span<const XdcVendorInfo> XdcVendors() { return kVendors; }

const XdcVendorInfo* FindXdcVendor(XdcVendor vendor) {
    for (const XdcVendorInfo& v : kVendors)
        if (v.Id == vendor) return &v;
    return nullptr;
}

QString XdcVendorName(XdcVendor vendor) {
    if (const XdcVendorInfo* v = FindXdcVendor(vendor)) return QString::fromLatin1(v->Name);
    return QString::number(static_cast<int>(vendor));
}
