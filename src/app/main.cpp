/*
 * Turns the command line into options and runs the application with them, returning what Run
 * gives, or 2 after printing a parse error to the error stream.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/Memory.h"

int main(int argc, char** argv) {
    Tavrix::Platform::Memory::KeepLargeBlocksOutOfHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    Tavrix::App::ParseResult parsed = Tavrix::App::ParseCommandLine(args);
    if (!parsed.ok()) {
        std::cerr << "tavrix: " << parsed.error << "\n";
        return 2;
    }
    Tavrix::App::Application app(parsed.options);
    return app.Run(std::cout, std::cerr);
}
