// velunta-drive: runs the app headless on the manual clock and executes a step script.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/AppRoot.h"
#include "app/Runtime.h"
#include "app/drive/Driver.h"
#include "app/drive/RuntimeDriveHost.h"
#include "app/drive/Script.h"

using namespace velunta;

namespace {

// Turns the command line into RuntimeOptions and a few paths for the drive host, and parses the
// whole script before any part of the app exists. It then creates the runtime, wraps it in the
// host, starts the app root and hands the parsed steps to runSteps, whose result becomes the exit
// status. Bad usage, a bad seed, an unreadable or wrong script and a missing temporary folder end
// with 2, a runtime that cannot be created with 1.
constexpr const char* USAGE =
    "usage: velunta-drive [--storage DIR] [--install DIR] [--server URL] [--server-log FILE] [--server-control DIR]\n"
    "                     [--files DIR] [--draw-every N] SCRIPT\n"
    "       velunta-drive --help\n";

constexpr const char* SEED_VARIABLE = "VELUNTA_DRIVE_SEED";

// Returns 2 so that a rejecting branch of main can end with "return usage()"; the text goes to
// standard error, while help() writes to standard output and gives 0.
int usage() {
    std::cerr << USAGE;
    return 2;
}

int help() {
    std::cout << USAGE << "\nRuns the app headless on the manual clock and the steps of SCRIPT, one a line. The\n"
              << "environment variable " << SEED_VARIABLE << "=N seeds the run's random source (a fixed seed\n"
              << "by default, so that every run draws alike).\n\n"
              << drive::stepsHelp(drive::steps());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    RuntimeOptions opt;
    opt.headless = true;
    std::string scriptPath;
    std::string serverLogPath;
    std::string filesDir;
    std::string serverControl;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the word after the option by moving the loop's own i: with --storage at i = 1, out
        // gets argv[2] and the loop goes on at argv[3]. An option that ends the line gives false
        // and leaves out as it was.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        if (a == "--help") {
            return help();
        } else if (a == "--storage") {
            if (!value(opt.storageDir))
                return usage();
        } else if (a == "--install") {
            if (!value(opt.installDir))
                return usage();
        } else if (a == "--server-log") {
            if (!value(serverLogPath))
                return usage();
        } else if (a == "--files") {
            if (!value(filesDir))
                return usage();
        } else if (a == "--server-control") {
            if (!value(serverControl))
                return usage();
        } else if (a == "--draw-every") {
            std::string n;
            // atoi gives 0 for a word that does not start with a number, so "abc" is refused by
            // the same test as "0" and "-3".
            if (!value(n) || (opt.headlessDrawEvery = std::atoi(n.c_str())) < 1)
                return usage();
        } else if (a == "--server") {
            if (!value(opt.serverHost))
                return usage();
        } else if (!a.empty() && a[0] == '-') {
            // Reached only by a dash word that no branch above took, so an unknown option is
            // refused and not taken for the script's name.
            return usage();
        } else if (scriptPath.empty()) {
            scriptPath = a;
        } else {
            return usage();
        }
    }
    if (scriptPath.empty())
        return usage();
    // Files the script picks: from --files, else beside the script.
    if (filesDir.empty())
        filesDir = std::filesystem::absolute(scriptPath).parent_path().string();
    filesDir = std::filesystem::absolute(filesDir).string();
    if (const char* seed = std::getenv(SEED_VARIABLE)) {
        char* end = nullptr;
        opt.randomSeed = std::strtoull(seed, &end, 10);
        // strtoull leaves end at the first character it could not use, which catches "12x". An
        // empty value leaves end at the terminator, so it needs its own test.
        if (!*seed || *end) {
            std::cerr << "velunta-drive: " << SEED_VARIABLE << " is not a number: " << seed << "\n";
            return 2;
        }
    }

    std::ifstream in(scriptPath);
    if (!in) {
        std::cerr << "velunta-drive: cannot read " << scriptPath << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = drive::parseScript(text.str());
    if (!parsed.error.empty()) {
        std::cerr << "velunta-drive: " << scriptPath << ": " << parsed.error << "\n";
        return 2;
    }

    // A fresh temporary storage folder unless one is given.
    std::filesystem::path tempStorage;
    if (opt.storageDir.empty()) {
        // A writable array, because mkdtemp replaces the XXXXXX in place.
        char tmpl[] = "/tmp/velunta-drive-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::cerr << "velunta-drive: cannot make a temporary storage folder\n";
            return 2;
        }
        tempStorage = tmpl;
        opt.storageDir = tmpl;
    }

    int status = 0;
    {
        // The inner block ends the host first and then the runtime it refers to, both before the
        // storage folder is removed below.
        std::string error;
        auto rt = Runtime::create(opt, error);
        if (!rt) {
            std::cerr << "velunta-drive: " << error << "\n";
            return 1;
        }
        drive::RuntimeDriveHost host(*rt, serverLogPath, serverControl, filesDir);
        startAppRoot(*rt);
        status = drive::runSteps(host, parsed.steps, std::cout, std::cerr);
    }
    if (!tempStorage.empty()) {
        // With an error code remove_all does not throw on a file system error, and the steps'
        // status is still what main returns.
        std::error_code ec;
        std::filesystem::remove_all(tempStorage, ec);
    }
    return status;
}
