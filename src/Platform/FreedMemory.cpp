/*
 * Asks glibc to release free heap memory, at once or after a quiet second; with other C libraries
 * the request does nothing.
 */
#include "Platform/FreedMemory.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace FreedMemory {

void ReturnNow() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void ReturnWhenIdle() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    static QTimer* timer = nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, [] { ReturnNow(); });
        // The application owns the timer; clearing the pointer lets a later application create its
        // own.
        QObject::connect(app, &QObject::destroyed, [] { timer = nullptr; });
    }
    timer->start();
}

}  // namespace FreedMemory
