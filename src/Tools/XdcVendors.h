#pragma once

#include "Tools/XdcGenerator.h"
#include "Tools/XdcVendor.h"

#include <QList>
#include <QString>

#include <span>

// One row a vendor, in the order of XdcVendor: what the menus, the settings, the generators and
// the tests iterate. A sixth vendor is one more enumerator and one more row.
struct XdcVendorInfo {
    XdcVendor Id;
    const char* Name;          // in the settings file and the menus
    bool NumbersPins;          // a bare number ("52") is a package pin
    bool TemplateKeepsOrder;   // the template from a module keeps the ports' order
    // The constraint text of the rows: sorted unless `keepOrder` (for vendors that honour it).
    QString (*Generate)(const QList<XdcGenerator::PortRow>& rows, bool keepOrder, XdcGenerator::NameForm names);
};

std::span<const XdcVendorInfo> XdcVendors();
// Null for a number without a row.
const XdcVendorInfo* FindXdcVendor(XdcVendor vendor);
