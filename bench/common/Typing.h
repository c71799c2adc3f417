#pragma once

// What the typing benchmarks share: the process's CPU time, a settling wait and one typed key.
#include <QApplication>
#include <QWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>

namespace BenchTyping {

// CPU time of the whole process, all threads, in milliseconds.
inline double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Lets posted steps, timers and background work finish. The loop sleeps while nothing is due:
// the CPU time measured is the program's, not a wait's.
inline void Settle(int ms = 400) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// Settles until the program is idle, as a user's next key finds it: a round of Settle that costs
// almost no CPU time, work started late by a timer included.
inline void SettleUntilIdle(int roundMs = 300, double idleMs = 5) {
    for (int round = 0; round < 100; ++round) {
        const double before = CpuMs();
        Settle(roundMs);
        if (CpuMs() - before < idleMs) return;
    }
}

// One key pressed and released on `target`, as the keyboard sends it; a line feed is Return.
inline void TypeChar(QWidget* target, QChar c) {
    const bool enter = c == u'\n';
    const int key = enter ? int(Qt::Key_Return) : c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
    const QString text = enter ? QStringLiteral("\r") : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

}  // namespace BenchTyping
