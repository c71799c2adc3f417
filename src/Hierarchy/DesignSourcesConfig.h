#pragma once

#include "Hierarchy/FileSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The per-project design-sources record the main window holds.
struct DesignSourcesConfig {
    QStringList Files;        // directly added files
    QList<FileSet> FileSets;
    QString TopModule;
    bool PanelVisible = false;
    int PanelWidth = 320;         // tree width to restore
    int DefaultPanelWidth = 320;  // set by the width dialog
};
