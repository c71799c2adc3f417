#pragma once

#include "Hierarchy/HierarchyParser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct FileSetReading;
struct SignalChainResult;

// Questions about one signal name in one Verilog text. Positions are character indexes, lines
// 1-based. A direction is "input", "output", "inout", "both", or empty for none. Every query
// answers in the negative for an empty text or name. A name is found only as spelled (Verilog
// tells `m_valid` from `M_VALID`); keywords are read in any case.
class SignalTracker {
public:
    // The declaration searches' patterns, %1 standing for the name: a port (also one opening with
    // the "," of a leading-comma list or the header's "("), a net, a parameter.
    static constexpr const char* kPortDecl = R"(^[ \t]*+(?:[,(][ \t]*+)?(input|output|inout)\s+.*?\b%1\b)";
    static constexpr const char* kNetDecl = R"(^[ \t]*(wire|reg|logic)\b.*?\b%1\b)";
    static constexpr const char* kParamDecl = R"(^[ \t]*(parameter|localparam)\b\s+\w*\s*%1\b)";

    // The per-file result of cross-file tracking.
    struct TrackResult {
        QString File;
        QString ModuleName;
        QString LocalName;
        QString Direction;
        QString FallbackDirection;
        QStringList MatchedInstances;
        int Count = 0;
        int FirstLine = -1;
        bool Aliased = false;
        bool IsDriver = false;
        bool NoDirection = false;
        bool TopInput = false;
        bool InputOfCurrentFile = false;
        bool AliasedDriver = false;
        bool DrivenWithoutDirection = false;
        bool PortRoleAliased = false;
        bool MixedPortRoles = false;
    };

    // Module name -> text of the file that defines it.
    using ModuleTexts = QHash<QString, QString>;

    struct PortRole {
        QString Direction;
        bool NameDiffers = false;
        bool Mixed = false;
    };

    // Whole-word occurrences outside comments and strings; a VHDL text is counted ignoring case.
    static int CountSignalInFile(const QString& text, const QString& sig, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // From the first port declaration of sig outside comments and strings.
    static QString FindSignalDirection(const QString& text, const QString& sig);
    static int FindSignalLine(const QString& text, const QString& sig);
    // Port, else net or variable, else parameter declaration; -1 without one.
    static int FindDeclLine(const QString& text, const QString& sig);
    // The text assigns to sig (not a declaration's initial value).
    static bool IsOutputSource(const QString& text, const QString& sig);
    static bool IsDeclaredInput(const QString& text, const QString& sig);
    static bool IsSignalInAnyInstPort(const QString& text, const QString& sig);
    // Not an input, and connected to an instance of a module outside `moduleNames`.
    static bool IsSignalInExternalInst(const QString& text, const QString& sig, const QStringList& moduleNames);
    static bool ContainsWholeWord(const QString& text, const QString& word);
    // The first module head outside comments and strings, keyword spelled exactly.
    static QString FindModuleName(const QString& text);
    static QString MergeDirection(const QString& a, const QString& b);
    static QString InverseDirection(const QString& d);
    // Direction of sig in a port list written inside the module header's parentheses.
    static QString FindPortDirectionAnsi(const QString& text, const QString& sig);
    // The role of sig from the ports of instantiated modules it is connected to by name;
    // `moduleTexts` may be null.
    static PortRole DerivePortRoleDirection(const QString& text, const QString& sig, const ModuleTexts* moduleTexts);

    // An instantiation whose type is a macro opening its line instantiates the module the macro
    // stands for as the tree reads it (HierarchyParser::TextMacros); a macro standing for none
    // keeps its own name. The text-only queries read the text alone.

    // The queries read the places where the name stands and the statements around them, each
    // place where it stands once; they give up once a TextScans::StopWhen of their thread says so.

    // One result per listed file that holds the signal (chain files always), in list order; the
    // files are read from disk, a VHDL file's occurrences counted ignoring case. `chain` may be null.
    // A file of `reading`'s set is read as the compiler reads it there (FileSetReading::Compiled);
    // without a reading, or for a file of no set, as a text alone.
    static QList<TrackResult> TrackCrossFile(const QString& signal, const QStringList& files,
                                             const SignalChainResult* chain, const QString& activeFile,
                                             const FileSetReading* reading = nullptr,
                                             const std::function<bool()>& stopped = {});

    // While one lives, the queries of its thread read the whole text for every name, instead of
    // the places where the name stands (for tests: both give the same answers).
    struct WholeTextReading {
        WholeTextReading();
        ~WholeTextReading();
    };

private:
    static PortRole DerivePortRole(const QString& text, const QString& sig, const ModuleTexts* moduleTexts,
                                   HierarchyParser::TextMacros& macros);
};
