#!/usr/bin/env python3
"""Derives the vendor primitive name lists of the design hierarchy from the cell libraries that
Debian's yosys package installs (/usr/share/yosys), and writes them with their table of vendors
and families into src/Hierarchy/primitives/. Only module names are taken.

    apt-get install yosys
    scripts/derive-primitive-lists.py [--yosys-share DIR]

A few cells that the packaged library version does not model are kept by hand below (SUPPLEMENT).
"""

import argparse
import glob
import os
import re
import sys

# vendor, family, list file, cell library files (globs relative to the yosys share folder). Older
# and newer yosys releases lay out the Lattice files differently; both layouts are listed.
FAMILIES = [
    ("Gowin", "GW1N/GW2A", "gowin.txt", ["gowin/cells_sim.v", "gowin/cells_xtra.v"]),
    ("Intel", "Cyclone IV/10 LP/MAX 10", "intel.txt",
     ["intel/*/cells_sim.v", "intel/common/*_bb.v"]),
    ("Intel", "Cyclone V", "intel_alm.txt",
     ["intel_alm/common/*_sim.v", "intel_alm/common/megafunction_bb.v", "intel_alm/*/cells_sim.v"]),
    ("Lattice", "iCE40", "lattice_ice40.txt", ["ice40/cells_sim.v", "ice40/cells_bb.v"]),
    ("Lattice", "ECP5", "lattice_ecp5.txt",
     ["ecp5/cells_sim.v", "ecp5/cells_bb.v", "ecp5/*.vh", "lattice/cells_sim_ecp5.v", "lattice/cells_bb_ecp5.v"]),
    ("Lattice", "MachXO2", "lattice_machxo2.txt",
     ["machxo2/cells_sim.v", "machxo2/cells_bb.v", "lattice/cells_sim_xo2.v", "lattice/cells_bb_xo2.v"]),
    ("Lattice", "Nexus", "lattice_nexus.txt", ["nexus/cells_sim.v", "nexus/cells_xtra.v"]),
    ("Xilinx", "cells", "xilinx_cells.txt", ["xilinx/cells_sim.v", "xilinx/cells_xtra.v"]),
]

# Cells of these families that the packaged cell libraries lack (newer vendor primitives, and the
# older Xilinx and Quartus library cells that designs still instantiate).
SUPPLEMENT = {
    "gowin.txt": """CLKDIV CLKDIV2 DCS DHCEN DLL DLLDLY DQCE BUFG BUFS IDDR IDDRC IDES4 IDES8 IDES10
        IODELAY OSER4 OSER8 OSER10 IVIDEO OVIDEO PLLVR ELVDS_IBUF ELVDS_OBUF ELVDS_TBUF ELVDS_IOBUF
        TLVDS_IBUF TLVDS_TBUF TLVDS_IOBUF pROM pROMX9 MULT9X9 MULT18X18 MULT36X36 MULTALU18X18
        MULTADDALU18X18 PADD9 PADD18""",
    "intel.txt": """dcfifo dcfifo_mixed_widths scfifo altdpram altshift_taps altlvds_rx altlvds_tx
        altclkctrl altmult_add altera_syncram lpm_add_sub lpm_compare lpm_constant lpm_counter
        lpm_divide lpm_mult lpm_mux lpm_ram_dp lpm_ram_dq lpm_rom lpm_shiftreg ALT_INBUF ALT_OUTBUF
        ALT_IOBUF ALT_INBUF_DIFF ALT_OUTBUF_DIFF ALT_IOBUF_DIFF ALT_OUTBUF_TRI ALT_OUTBUF_TRI_DIFF""",
    "lattice_machxo2.txt": """EHXPLLJ EFB PDPW8KC SP8KC CLKDIVC ECLKSYNCA ECLKBRIDGECS IDDRXE ODDRXE IDDRX2E
        ODDRX2E GSR PUR SGSR BB IB OB OBZ ILVDS OLVDS FD1S3AX FD1P3AX FD1P3DX FD1S3DX""",
    "xilinx_cells.txt": """FD FD_1 FDC FDC_1 FDCE_1 FDCP FDE FDE_1 FDP FDP_1 FDPE_1 FDR FDR_1 FDRE_1 FDRS
        FDS FDS_1 FDSE_1 LD LDC LDP BUFGP SRL16 SRLC16 SRLC16E MUXF5 MUXF6""",
}

MODULE = re.compile(r"^\s*(?:\(\*.*?\*\)\s*)?module\s+([A-Za-z][A-Za-z0-9_]*)\b", re.M)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def names_in(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = COMMENT.sub(" ", f.read())
    # Names of the tools' own internal cells ($..., \$..., __...) never stand in a design.
    return {m.group(1) for m in MODULE.finditer(text)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--yosys-share", default="/usr/share/yosys")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "src", "Hierarchy",
                                                       "primitives"))
    args = parser.parse_args()
    if not os.path.isdir(args.yosys_share):
        sys.exit(f"{args.yosys_share}: no such folder (apt-get install yosys)")
    os.makedirs(args.out, exist_ok=True)
    table = ["# vendor\tfamily\tlist"]
    files = []
    for vendor, family, list_file, sources in FAMILIES:
        names = set()
        for pattern in sources:
            for path in sorted(glob.glob(os.path.join(args.yosys_share, pattern))):
                names |= names_in(path)
        names |= set(SUPPLEMENT.get(list_file, "").split())
        if not names:
            sys.exit(f"no cell names found for {vendor} {family}")
        with open(os.path.join(args.out, list_file), "w", encoding="utf-8", newline="\n") as f:
            f.write("".join(n + "\n" for n in sorted(names, key=lambda n: (n.upper(), n))))
        table.append(f"{vendor}\t{family}\t{list_file}")
        files.append(list_file)
        print(f"{vendor:8} {family:24} {len(names):5} names -> {list_file}")
    with open(os.path.join(args.out, "families.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(table) + "\n")
    with open(os.path.join(args.out, "primitives.qrc"), "w", encoding="utf-8", newline="\n") as f:
        f.write('<RCC>\n    <qresource prefix="/primitives">\n')
        for name in ["families.tsv"] + files:
            f.write(f"        <file>{name}</file>\n")
        f.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
