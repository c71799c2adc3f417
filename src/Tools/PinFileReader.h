#pragma once

#include "Tools/XdcPort.h"

// Ports and their pins in the pin files of several vendors, line by line: Xilinx's get_ports
// forms, Gowin's IO_LOC / IO_PORT, Quartus's set_location_assignment / set_instance_assignment
// and Pango's define_attribute {p:NAME}. "#" ends a line.
class PinFileReader : public IPortExtractor {
public:
    QList<XdcPort> Extract(const QString& text) const override;
};
