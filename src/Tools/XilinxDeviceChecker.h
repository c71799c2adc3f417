#pragma once

#include "Tools/IPinoutLoader.h"
#include "Tools/XdcPort.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct FpgaCheckIssue {
    QString Severity;  // "ERROR" or "WARNING"
    QString Message;
    std::optional<QString> Port;
    int Line = -1;  // 0-based line of the constraint text
    bool operator==(const FpgaCheckIssue&) const = default;
};

struct FpgaCheckResult {
    QList<FpgaCheckIssue> Issues;   // in the order found
    std::optional<QString> Device;  // none when checked without a device
    int ConstrainedPins = 0;        // constrained ports with a package pin, duplicates included
    int ErrorCount() const;
    int WarningCount() const;
};

// How a constraint file writes its comments, by the file's own syntax.
enum class ConstraintComments {
    Hash,    // "#" outside a string ends the line (.ucf, .pcf and text of no known file)
    Tcl,     // Tcl words: braces, quotes, "[" commands, "#" where a command starts (.xdc .sdc .tcl .qsf)
    Vendor,  // "//", "/* */" and "#" outside a string (.cst .adc .pdc .lpf)
};

// Checks pin constraints for pins assigned twice, bracket and value syntax and, with a device's
// pin data, for pins the device lacks or cannot use as I/O and banks with mixed I/O voltages.
class XilinxDeviceChecker {
public:
    // The process-wide device, "xc7a100tfgg484" until set; none means no device.
    static std::optional<QString> CurrentDevice();
    static void SetCurrentDevice(std::optional<QString> device);

    static FpgaCheckResult Check(const QString& text, const PinMap& pins, const QString& device,
                                 ConstraintComments comments = ConstraintComments::Hash);
    static FpgaCheckResult CheckWithoutDevice(const QString& text,
                                              ConstraintComments comments = ConstraintComments::Hash);
    // The comment syntax of a constraint file, by its extension.
    static ConstraintComments CommentsOf(const QString& path);
    // The device of a comment such as "# part: xc7a35tcsg324" or "# part: xc7a35tcsg324-1", as written.
    static std::optional<QString> DetectDevice(const QString& text);
    // The report, lines ending in CR LF.
    static QString FormatResult(const FpgaCheckResult& result);

    // Bank supply voltage of an I/O standard, keys upper-cased.
    static const QHash<QString, double>& XilinxIoVoltages();

    static void CheckDuplicatePins(const QList<XdcPort>& ports, FpgaCheckResult& result);
    static void CheckSyntax(const QString& text, FpgaCheckResult& result,
                            ConstraintComments comments = ConstraintComments::Hash);
    static void CheckDevice(const QList<XdcPort>& ports, const PinMap& pins, const QString& device,
                            FpgaCheckResult& result);
};
