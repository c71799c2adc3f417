/* A stand-in for the Verilog compiler, steered by the environment, for the runner's tests.
   FAKE_IVERILOG_LOG: a file that gets the working folder and then each argument, one a line.
   FAKE_IVERILOG_MODE: "hang" prints one finding and then waits to be killed; "spawn" also starts
   a child that writes its process id to FAKE_IVERILOG_CHILD and waits as well; "crash" aborts;
   "gate" reads the checked file and, for a line "//!gate PATH", creates PATH.started and waits
   until PATH exists.
   Written in C so the test folder's C++ glob leaves it out of the test program. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Waits for the gate named in the file, if any. */
static void wait_for_gate(const char* file) {
    FILE* f = fopen(file, "r");
    if (!f) return;
    char line[4096];
    char gate[4096] = "";
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "//!gate ", 8) == 0) {
            snprintf(gate, sizeof gate, "%s", line + 8);
            gate[strcspn(gate, "\r\n")] = 0;
            break;
        }
    }
    fclose(f);
    if (!*gate) return;
    char started[4200];
    snprintf(started, sizeof started, "%s.started", gate);
    FILE* s = fopen(started, "w");
    if (s) fclose(s);
    while (access(gate, F_OK) != 0) usleep(10000);
}

int main(int argc, char** argv) {
    const char* log = getenv("FAKE_IVERILOG_LOG");
    if (log && *log) {
        FILE* f = fopen(log, "w");
        if (f) {
            char cwd[4096];
            fprintf(f, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 1; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
            fclose(f);
        }
    }
    const char* mode = getenv("FAKE_IVERILOG_MODE");
    if (mode && strcmp(mode, "spawn") == 0) {
        const pid_t child = fork();
        if (child == 0) {
            const char* out = getenv("FAKE_IVERILOG_CHILD");
            FILE* f = out ? fopen(out, "w") : NULL;
            if (f) {
                fprintf(f, "%d\n", (int)getpid());
                fclose(f);
            }
            for (;;) pause();
        }
        for (;;) pause();
    }
    if (mode && strcmp(mode, "hang") == 0) {
        printf("%s:4: error: stuck here\n", argc > 1 ? argv[argc - 1] : "x.v");
        fflush(stdout);
        for (;;) pause();
    }
    if (mode && strcmp(mode, "gate") == 0 && argc > 1) wait_for_gate(argv[argc - 1]);
    if (mode && strcmp(mode, "crash") == 0) {
        fprintf(stderr, "x.v:2: warning: about to fail\n");
        fflush(stderr);
        abort();
    }
    return 0;
}
