// Packages and interfaces, which the module tree does not show, and the files of a set a part of
// the design needs of them.
#include "Hierarchy/DesignUnits.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    const char* name;
    const char* text;
    QStringList defined;
};

class DesignUnitsScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(DesignUnitsScan, FindsTheUnitsDefinedAtTheTopLevel) {
    EXPECT_EQ(DesignUnits::Scan(QString::fromUtf8(GetParam().text)).Defined, GetParam().defined);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DesignUnitsScan,
    ::testing::Values(
        ScanCase{"package", "package cfg_pkg;\n  parameter W = 8;\nendpackage : cfg_pkg\n", {"cfg_pkg"}},
        ScanCase{"automatic_package", "package automatic util_pkg; endpackage", {"util_pkg"}},
        ScanCase{"interface_with_modports",
                 "interface bus_if #(parameter W = 8) (input clk);\n  logic [W-1:0] d;\n"
                 "  modport slave(input d);\nendinterface\n",
                 {"bus_if"}},
        ScanCase{"two_in_one_file", "package a_pkg; endpackage\ninterface b_if; endinterface\n", {"a_pkg", "b_if"}},
        // A generic interface port and a virtual interface are uses, not definitions.
        ScanCase{"generic_interface_port", "module m(interface bus, input clk);\nendmodule\n", {}},
        ScanCase{"virtual_interface_in_class", "class drv;\n  virtual interface bus_if vif;\nendclass\n", {}},
        ScanCase{"interface_class", "interface class shape;\n  pure virtual function int n();\nendclass\n", {}},
        ScanCase{"forward_class_then_package", "typedef class c;\npackage p; endpackage\n", {"p"}},
        ScanCase{"extern_module_then_interface", "extern module m(input a);\ninterface i; endinterface\n", {"i"}},
        ScanCase{"in_comment_or_string", "// package old_pkg;\n/* interface x_if; */\n"
                                         "module m; initial $display(\"package s;\"); endmodule\n",
                 {}},
        ScanCase{"module_only", "module top(input a);\nendmodule\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A set of files over their texts.
struct Files {
    QHash<QString, QString> texts;
    DesignUnits::TextOf Reader() const {
        return [this](const QString& path) -> std::optional<QString> {
            const auto it = texts.constFind(path);
            if (it == texts.cend()) return std::nullopt;
            return *it;
        };
    }
};

TEST(DesignUnitsForPart, PackagesAndInterfacesTheSubtreeUsesComeFirstInSetOrder) {
    Files f;
    f.texts = {
        {"defs_pkg.sv", "package defs_pkg; typedef logic [7:0] byte_t; endpackage\n"},
        {"cfg_pkg.sv", "package cfg_pkg; import defs_pkg::*; endpackage\n"},  // needs defs_pkg
        {"bus_if.sv", "interface bus_if; logic v; endinterface\n"},
        {"unused_pkg.sv", "package unused_pkg; endpackage\n"},
        {"other.sv", "module other; endmodule\n"},
        {"core.sv", "module core(bus_if.slave b); import cfg_pkg::*; endmodule\n"},
        {"top.sv", "module top; bus_if b(); core u(.b(b)); endmodule\n"},
    };
    const QStringList set{"defs_pkg.sv", "cfg_pkg.sv", "bus_if.sv", "unused_pkg.sv", "other.sv", "core.sv", "top.sv"};
    EXPECT_EQ(DesignUnits::ForPart(set, {"top.sv", "core.sv"}, f.Reader()),
              QStringList({"defs_pkg.sv", "cfg_pkg.sv", "bus_if.sv", "top.sv", "core.sv"}));
    // A part that uses none keeps its files alone, in its order.
    EXPECT_EQ(DesignUnits::ForPart(set, {"other.sv"}, f.Reader()), QStringList({"other.sv"}));
}

TEST(DesignUnitsForPart, NamesCompareExactlyAndTheFirstDefinitionWins) {
    Files f;
    f.texts = {
        {"a/p.sv", "package p; endpackage\n"},
        {"b/p.sv", "package p; endpackage\n"},
        {"P.sv", "package P; endpackage\n"},
        {"m.sv", "module m; import p::*; endmodule\n"},
    };
    EXPECT_EQ(DesignUnits::ForPart({"P.sv", "a/p.sv", "b/p.sv", "m.sv"}, {"m.sv"}, f.Reader()),
              QStringList({"a/p.sv", "m.sv"}));
}

TEST(DesignUnitsForPart, UnreadableFilesAndCyclesEnd) {
    Files f;
    f.texts = {
        {"x_pkg.sv", "package x_pkg; import y_pkg::*; endpackage\n"},
        {"y_pkg.sv", "package y_pkg; import x_pkg::*; endpackage\n"},
        {"m.sv", "module m; import x_pkg::*; endmodule\n"},
    };
    EXPECT_EQ(DesignUnits::ForPart({"gone.sv", "y_pkg.sv", "x_pkg.sv", "m.sv"}, {"m.sv"}, f.Reader()),
              QStringList({"y_pkg.sv", "x_pkg.sv", "m.sv"}));
    // A part file that defines a package itself goes ahead of the rest of the part.
    f.texts.insert("top.sv", "module top; m u(); endmodule\npackage t_pkg; endpackage\n");
    EXPECT_EQ(DesignUnits::ForPart({"m.sv"}, {"m.sv", "top.sv"}, f.Reader()),
              QStringList({"top.sv", "m.sv"}));
}

}  // namespace
