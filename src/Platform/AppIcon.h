#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>

// The program's own icon, shipped in the resources at several sizes.
class AppIcon {
public:
    // The icon name the desktop entry refers to (icon theme "hicolor").
    static inline const QString kName = QStringLiteral("tarvik");
    static const QList<int>& Sizes();
    // Every size, for the window.
    static QIcon Window();
    // The PNG bytes of one shipped size; empty for another size.
    static QByteArray Png(int size);
};
