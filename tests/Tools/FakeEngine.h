/*
 * Loads a shared library and binds its control functions by name to public function pointers,
 * which tests call to script answers and read call counts. The constructor binds them all and
 * calls reset last.
 */
#pragma once

#include <QLibrary>

#include <gtest/gtest.h>

// The scripted stand-in library and its control functions.
class FakeEngine {
public:
    FakeEngine() : m_lib(FAKE_ORVANE_PATH) {
        // ADD_FAILURE is used because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        if (!m_lib.load()) ADD_FAILURE() << m_lib.errorString().toStdString();
        reset = Fn<void (*)()>("fake_reset");
        scriptFormat = Fn<void (*)(int, int, const char*)>("fake_script_format");
        scriptLint = Fn<void (*)(const char*)>("fake_script_lint");
        scriptXdc = Fn<void (*)(int)>("fake_script_xdc");
        formatCalls = Fn<int (*)()>("fake_format_calls");
        formatCap = Fn<int (*)(int)>("fake_format_cap");
        freeCalls = Fn<int (*)()>("fake_free_calls");
        lintCalls = Fn<int (*)()>("fake_lint_calls");
        xdcLen = Fn<int (*)()>("fake_xdc_len");
        reset();
    }

    void (*reset)() = nullptr;
    void (*scriptFormat)(int, int, const char*) = nullptr;
    void (*scriptLint)(const char*) = nullptr;
    void (*scriptXdc)(int) = nullptr;
    int (*formatCalls)() = nullptr;
    int (*formatCap)(int) = nullptr;
    int (*freeCalls)() = nullptr;
    int (*lintCalls)() = nullptr;
    int (*xdcLen)() = nullptr;

private:
    template <typename F>
    F Fn(const char* name) {
        // The cast is unchecked: F must match the exported function's real signature.
        auto f = reinterpret_cast<F>(m_lib.resolve(name));
        if (!f) ADD_FAILURE() << "fake lacks " << name;
        return f;
    }
    // Destroying a QLibrary does not unload it, so the library's state can outlive one instance.
    QLibrary m_lib;
};
