#pragma once

#include <QString>

// Where the program reads and writes its files. Tests re-point the roots at a temporary folder.
class AppPaths {
public:
    // The user's configuration folder (normally ~/.config).
    static QString ConfigRoot();
    // config/Korrin: config.json.
    static QString KorrinDir();
    // config/tarvik: theme files, ui.json, drop log.
    static QString TarvikDir();
    // The program's own folder: what ships with it (templates, pin data, the engine).
    static QString ProgramDir();
    // A folder "beside the program" that the program writes to: always the user's own, the same
    // relative place under the user's data folder (data/tarvik), never the program folder, which
    // every user of one installation shares.
    static QString WritableProgramDir(const QString& relative);
    // Moves a folder an earlier version wrote beside the program into WritableProgramDir, once:
    // only while the user's folder does not exist yet. True when it was moved (or copied, where
    // the program folder cannot lose it).
    static bool MoveLegacyBesideProgram(const QString& relative);
    // The user's runtime folder (XDG_RUNTIME_DIR), owner-only.
    static QString RuntimeDir();

    // Test hooks: empty text restores the default.
    static void SetConfigRoot(const QString& dir);
    static void SetDataRoot(const QString& dir);
    static void SetRuntimeDir(const QString& dir);
    static void SetProgramDir(const QString& dir);
};
