/*
 * Gives the process a private folder and redirects the home, XDG and temporary paths into it
 * through environment variables, which code started later inherits.
 */
#include "common/TestEnv.h"

#include <QDir>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString g_home;
}

QString TestEnv::Home() { return g_home; }

void TestEnv::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvik-test-XXXXXX";
    // mkdtemp fills in the X's inside templ itself, so the string names the real folder from here
    // on.
    if (!mkdtemp(templ.data())) std::abort();
    g_home = QString::fromStdString(templ);
    const std::string home = templ;
    const auto sub = [&](const char* name) {
        std::string p = home + "/" + name;
        ::mkdir(p.c_str(), 0700);
        ::chmod(p.c_str(), 0700);
        return p;
    };
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", sub("config").c_str(), 1);
    setenv("XDG_DATA_HOME", sub("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", sub("cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", sub("runtime").c_str(), 1);
    setenv("TMPDIR", sub("tmp").c_str(), 1);
    // A platform the caller has already chosen is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
