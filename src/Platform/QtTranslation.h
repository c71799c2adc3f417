#pragma once

class QTranslator;

// Qt's own texts (standard buttons, file dialogs) in Simplified Chinese, like the rest of the window.
class QtTranslation {
public:
    // Loads qtbase_zh_CN from Qt's translations folder and installs it on the application, which
    // owns it; null (nothing installed) when the file is missing.
    static QTranslator* InstallChinese();
};
