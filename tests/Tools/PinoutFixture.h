#pragma once

#include <QByteArray>

// Embedded pin data for tests: the telling rows of the shipped devices, two more bank-34 I/O pins,
// a processor-system pin, no-connect rows, a null entry and an empty pin; and a second device
// without ground or power rows.
inline const QByteArray kPinoutFixture = R"({"devices":[
 {"name":"xcfix","pins":[
  ["G11","DONE_0","0","C",""],["Y16","IO_L1P_T0_13","13","H",""],["B6","MGTPTXP2_216","216","T",""],
  ["D8","GND","NA","N",""],["F12","VCCO_0","0","N",""],["E8","VCCBATT_0","0","C",""],
  ["V5","IO_L6N_T0_VREF_13","13","H","NC"],["M7","IO_0_VRN_34","34","P",""],["M8","IO_L1P_T0_34","34","P",""],
  ["M9","IO_L1N_T0_34","34","P",""],["U2","MGTXTXP3_112","112","G",""],["H2","MGTHTXP0_113","113","E",""],
  ["A5","PS_MIO6_500","500","N",""],["W9","NC","NOPAD/UNCONNECTED","N","NC"],["P10","DONE_0","0","C","NC"],
  ["K1",null,null,null,null],["","IO_L2P_T0_13","13","H",""],["n9","vddaux","NA","N","nc"]]},
 {"name":"xcNoSupply","pins":[["Y16","IO_L1P_T0_13","13","H",""],["A5","PS_MIO6_500","500","N",""]]}
]})";
