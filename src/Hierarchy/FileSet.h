#pragma once

#include <QString>
#include <QStringList>

// One group of project files, usually one filelist: HDL files ahead of constraint files, and the
// files the filelist names but the disk lacks.
struct FileSet {
    QString Name;
    QString FilelistPath;
    QStringList Files;
    QStringList MissingFiles;
};
