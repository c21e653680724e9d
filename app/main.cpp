#include <sys/stat.h>

#include "app/Application.h"

int main(int argc, char** argv) {
    // Everything the program creates (log, templates, settings, documents)
    // holds learners' data: owner only.
    ::umask(077);
    return app::runProgram(argc, argv);
}
