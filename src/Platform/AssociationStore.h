#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The per-user registration in the file manager's "Open With" list: a hidden desktop entry, a MIME
// package for the extensions the system does not know, and the types added to mimeapps.list
// (never as default). Each run also removes the traces of the older names.
class AssociationStore {
public:
    // The extensions the file-kind table marks as registered, in its order.
    static const QStringList& Extensions();
    static inline const QString kDesktopId = QStringLiteral("tarvik.desktop");
    static inline const QStringList kOldIds = {QStringLiteral("mytarvik.desktop"), QStringLiteral("tarviktool.desktop")};

    // Runs a program with arguments; false when it could not run or did not end in time.
    using ToolRunner = std::function<bool(const QString& program, const QStringList& args)>;

    // Empty folders mean $XDG_DATA_HOME and $XDG_CONFIG_HOME (or their defaults).
    explicit AssociationStore(QString programPath, QString dataHome = {}, QString configHome = {});

    // Writes the registration. Throws std::runtime_error with the reason when the entry, the
    // package or mimeapps.list cannot be written; removing old traces fails silently.
    void Register();

    // The types an extension is registered under: the system's, else ours.
    QStringList MimeTypesFor(const QString& extension) const;
    QString DesktopEntryText() const;
    QString MimePackageText() const;
    // mimeapps.list text with our id added per type under [Added Associations] and the old ids gone.
    static QString EditMimeApps(const QString& text, const QStringList& types);
    // The Exec value's program part: quoted and escaped by the desktop-entry rules.
    static QString QuoteExec(const QString& path);

    QString DesktopPath() const;
    QString PackagePath() const;
    QString MimeAppsPath() const;
    // Where the entry's icon of one size is written.
    QString IconPath(int size) const;
    void SetToolRunner(ToolRunner runner) { m_runTool = std::move(runner); }

private:
    QStringList AllTypes() const;

    QString m_program;
    QString m_dataHome;
    QString m_configHome;
    ToolRunner m_runTool;
};
