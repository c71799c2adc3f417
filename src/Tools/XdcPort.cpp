/*
 * Merges repeated mentions of a port into one entry, with the index mapping each name to its place
 * in the list.
 */
#include "Tools/XdcPort.h"

void XdcPortList::Add(const QString& name, const std::optional<QString>& pin, const std::optional<QString>& standard,
                      int line, bool vendorForm) {
    if (name.isEmpty()) return;
    auto it = index.constFind(name);
    if (it == index.constEnd()) {
        it = index.insert(name, list.size());
        list.append(XdcPort{name, std::nullopt, {}, {}, std::nullopt, line});
    }
    XdcPort& port = list[*it];
    if (pin) {
        if (!port.PackagePin) {
            port.PackagePin = pin;
            port.PinLine = line;
            port.VendorForm = vendorForm;
        } else if (pin->compare(*port.PackagePin, Qt::CaseInsensitive) != 0 &&
                   !port.ConflictPins.contains(*pin, Qt::CaseInsensitive)) {
            // Pins compare without regard to case, and both conflict lists grow together: E3, e3,
            // F4, f4 leaves E3 as the pin and one conflict, F4.
            port.ConflictPins << *pin;
            port.ConflictLines << line;
        }
    }
    if (standard) port.IoStandard = standard;
}
