/*
 * Builds the window icon and hands out single PNGs from images compiled into the binary, one image
 * per listed size.
 */
#include "Platform/AppIcon.h"

#include <QFile>

// Stays outside the unnamed namespace, because Q_INIT_RESOURCE cannot be used inside one.
static void InitIconResource() { Q_INIT_RESOURCE(icons); }

namespace {
QString ResourcePath(int size) { return QStringLiteral(":/icons/tarvik_%1.png").arg(size); }
}  // namespace

const QList<int>& AppIcon::Sizes() {
    static const QList<int> sizes = {16, 32, 48, 64, 128, 256};
    return sizes;
}

QIcon AppIcon::Window() {
    InitIconResource();
    QIcon icon;
    for (int size : Sizes()) icon.addFile(ResourcePath(size), QSize(size, size));
    return icon;
}

QByteArray AppIcon::Png(int size) {
    InitIconResource();
    if (!Sizes().contains(size)) return {};
    QFile f(ResourcePath(size));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
