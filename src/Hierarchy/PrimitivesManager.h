#pragma once

#include "Hierarchy/HdlName.h"

// Vendor primitives: cells the FPGA tools supply, left out of the hierarchy. The sets are built
// once on first use and only read afterwards, from any thread.
class XilinxPrimitives {
public:
    static const HdlNameSet& Names();  // 232 names
};

class AnlogicPrimitives {
public:
    static const HdlNameSet& Names();  // 209 names
};

class PrimitivesManager {
public:
    // The Xilinx and Anlogic names together, whatever vendor the settings name.
    static const HdlNameSet& All();
};
