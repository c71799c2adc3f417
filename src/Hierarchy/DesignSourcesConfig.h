#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// The stored project of one project folder (design_sources.json) and where such files live.
// A list read as null stays absent and is written back as null.
struct DesignSourcesConfig {
    // One filelist-based set.
    struct FileSetConfigEntry {
        std::optional<QString> Name;
        std::optional<QString> SourcePath;
        std::optional<QStringList> Files = QStringList();
        std::optional<QString> ManualTop;
    };

    std::optional<QStringList> Files = QStringList();  // directly added files
    std::optional<QString> TopModule;
    std::optional<QStringList> ExpandedNodes = QStringList();  // kept as read
    bool PanelVisible = false;
    int PanelWidth = 220;
    int DefaultPanelWidth = 320;  // the one width read back
    std::optional<QString> LastRefresh;
    std::optional<QList<FileSetConfigEntry>> FileSets = QList<FileSetConfigEntry>();

    // The folder ".korrin" beside the program (or its stand-in in the data folder).
    static QString KorrinDir();
    // The first 16 upper-case hex digits of the MD5 of the trimmed folder text.
    static QString ProjectKey(const QString& projectDir);
    // Empty for an empty folder.
    static QString GetConfigPath(const QString& projectDir);
    // A new configuration when there is no file or it cannot be read or parsed.
    static DesignSourcesConfig Load(const QString& projectDir);
    // Throws FileError when the write fails; nothing for an empty folder.
    static void Save(const DesignSourcesConfig& config, const QString& projectDir);
    static QString GlobalRootFile();
    static void SaveLastProjectRoot(const QString& projectDir);
    // The folder last saved, when it still exists.
    static std::optional<QString> TryLoadLastProjectRoot();
    // The folder of the first file; the current folder for none, a root or an invalid path.
    static QString InferProjectDir(const QStringList& files);

    // Compact JSON in field order, every member present; strings as the settings file writes them.
    static std::string Serialize(const DesignSourcesConfig& config);
    // nullopt when the text is not an object of these members with the right types.
    static std::optional<DesignSourcesConfig> Parse(const QString& text);
    // Local time with seven fraction digits and the UTC offset.
    static QString FormatRefreshTime(const QDateTime& local);
};

using FileSetConfigEntry = DesignSourcesConfig::FileSetConfigEntry;
