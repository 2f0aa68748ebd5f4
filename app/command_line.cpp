// app/command_line.cpp — --help, --version and the usage error.
#include "app/command_line.h"

#include <cstring>

#include "version.h"

int handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    // argc counts the program's own name, so 1 means that no argument was given.
    if (argc <= 1 || !argv) return -1;
    const char* argument = argv[1];
    // The null test must stand before strcmp, which cannot take a null pointer.
    if (argc == 2 && argument && std::strcmp(argument, "--help") == 0) {
        std::fprintf(out, "Usage: namehere [--help | --version]\n"
                          "A real-time 3-D strategy game on a generated world of blocks.\n"
                          "With no option the game starts in a window; it needs an X display.\n"
                          "  --help     show this text and exit\n"
                          "  --version  show the version and exit\n");
        return 0;
    }
    if (argc == 2 && argument && std::strcmp(argument, "--version") == 0) {
        // The version is joined to the text at compile time, so NAMEHERE_VERSION has to be a
        // string literal.
        std::fprintf(out, "namehere " NAMEHERE_VERSION "\n");
        return 0;
    }
    // The first argument that cannot stand there: an option followed by anything is refused at the extra.
    const bool optionFirst = argument && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0);
    // An option gets this far only when argc is above 2, so argv[2] exists: "--help now" names
    // "now", while "now --help" names "now" as the first argument.
    const char* refused = optionFirst ? argv[2] : argument;
    std::fprintf(err, "namehere: unexpected argument '%s'; usage: namehere [--help | --version]\n",
                 refused ? refused : "");
    return 2;
}
