#pragma once

#include <QString>

namespace Theme {

// The three interface preferences kept in ui.json.
class UiPrefs {
public:
    static inline int TreeFontSize = 11;
    static inline bool TreeShowInstance = true;
    static inline bool ShowRightLineNumbers = true;

    // Reads ui.json the first time it is called; later calls do nothing.
    static void Load();
    static bool Save();
    static QString ConfigPath();

    // Restores the defaults and forgets that Load ran (tests).
    static void ResetForTests();

private:
    static inline bool s_loaded = false;
};

}  // namespace Theme
