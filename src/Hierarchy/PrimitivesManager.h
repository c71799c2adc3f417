#pragma once

#include "Hierarchy/HdlName.h"

#include <QList>
#include <QSet>
#include <QString>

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

// The cells of one vendor family, as its cell library spells them.
struct PrimitiveFamily {
    QString Vendor;
    QString Family;
    QSet<QString> Names;  // compared exactly
};

class PrimitivesManager {
public:
    // The Xilinx and Anlogic names together, whatever vendor the settings name.
    static const HdlNameSet& All();
    // The families of the shipped table (Gowin, Intel, Lattice, further Xilinx cells), in its order.
    static const QList<PrimitiveFamily>& Families();
    // A cell of any vendor: one of All() in any letter case, or a family's cell as spelled.
    static bool IsPrimitive(QStringView name);
};
