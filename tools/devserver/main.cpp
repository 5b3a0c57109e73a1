// velunta-devserver --pack DIR [--data DIR] [--moderate] [--port N] [--tls] [--cert-dir DIR]
//                   [--fault PATH=MODE]... [--reply PATH=FILE]... [--manifest VARIANT]
//                   [--slow-rate BYTES_PER_SECOND] [--log FILE]
// Serves the stand-in content pack, and with --data the school-data endpoints over the data
// folder, on 127.0.0.1 until interrupted.

#include "DevServer.h"
#include "SchoolApi.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: velunta-devserver --pack DIR [--data DIR] [--moderate] [--port N] [--tls] "
    "[--cert-dir DIR] [--fault PATH=MODE]... [--reply PATH=FILE]... [--manifest VARIANT] "
    "[--slow-rate BYTES] [--log FILE]";

// Returns the exit status, so callers can write return usage(...). A bad command line ends with 2,
// a failure to start with 1.
int usage(const std::string& why = "")
{
    if (!why.empty())
        std::cerr << "velunta-devserver: " << why << "\n";
    std::cerr << USAGE << "\n  fault modes:";
    for (auto& n : velunta::Fault::modeNames())
        std::cerr << " " << n;
    std::cerr << " (huge and huge-chunked take :BYTES, trickle :MS_PER_BYTE)\n";
    return 2;
}

bool parseNumber(const std::string& text, long min, long max, long& value)
{
    try {
        size_t used = 0;
        value = std::stol(text, &used);
        // stol stops at the first character it cannot use: "80x" gives 80 with used at 2 of 3, and
        // is refused. Text without a number, or one too large for a long, throws instead.
        return used == text.size() && value >= min && value <= max;
    } catch (const std::exception&) {
        return false;
    }
}

// A fault's path as given ("server_api/lho/get_lho.php" or "/server_api/..."; "manifest").
std::string requestPath(const std::string& given) {
    if (given == "manifest")
        return velunta::DevServer::MANIFEST_PATH;
    // The empty check must come before front(), which needs at least one character. An empty path
    // becomes "/".
    return given.empty() || given.front() != '/' ? "/" + given : given;
}

}

int main(int argc, char** argv)
{
    std::string pack, dataDir, logFile, certDir = VELUNTA_DEVSERVER_CERT_DIR;
    long port = VELUNTA_DEVSERVER_PORT, slowRate = 20000;
    bool tls = false;
    velunta::SchoolApi::Options school;
    std::vector<std::pair<std::string, velunta::Fault>> faults;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // plain usage text.
        bool hasValue = i + 1 < argc;
        if (arg == "--pack" && hasValue) {
            pack = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!parseNumber(argv[++i], 1, 65535, port))
                return usage("bad port");
        } else if (arg == "--data" && hasValue) {
            dataDir = argv[++i];
        } else if (arg == "--moderate") {
            school.moderate = true;
        } else if (arg == "--reply" && hasValue) {
            std::string spec = argv[++i];
            // Split at the first '=', so the file name may contain more of them: "a.php=x=1.json"
            // answers /a.php from x=1.json. The file is read here, once, so an unreadable one
            // stops the program before it serves.
            size_t eq = spec.find('=');
            auto body = eq == std::string::npos ? std::nullopt : velunta::DevServer::readFile(spec.substr(eq + 1));
            if (!body)
                return usage("bad reply \"" + spec + "\" (PATH=FILE, FILE readable)");
            faults.emplace_back(requestPath(spec.substr(0, eq)),
                                velunta::Fault::bodyReply(*body));
        } else if (arg == "--log" && hasValue) {
            logFile = argv[++i];
        } else if (arg == "--tls") {
            tls = true;
        } else if (arg == "--cert-dir" && hasValue) {
            certDir = argv[++i];
        } else if (arg == "--slow-rate" && hasValue) {
            if (!parseNumber(argv[++i], 10, 1L << 30, slowRate))
                return usage("bad slow rate");
        } else if (arg == "--fault" && hasValue) {
            std::string spec = argv[++i];
            // Split at the last '=', unlike --reply, so here it is the path that may contain one:
            // "/a=b=MODE" sets MODE for /a=b.
            size_t eq = spec.rfind('=');
            auto fault = eq == std::string::npos ? std::nullopt : velunta::Fault::parse(spec.substr(eq + 1));
            if (!fault)
                return usage("bad fault \"" + spec + "\"");
            faults.emplace_back(requestPath(spec.substr(0, eq)), *fault);
        } else if (arg == "--manifest" && hasValue) {
            auto fault = velunta::Fault::manifestVariant(argv[++i]);
            if (!fault) {
                std::string names;
                for (auto& n : velunta::Fault::manifestVariantNames())
                    names += " " + n;
                return usage("unknown manifest variant; one of:" + names);
            }
            faults.emplace_back(velunta::DevServer::MANIFEST_PATH, *fault);
        } else {
            return usage();
        }
    }
    if (pack.empty())
        return usage("--pack is required");

    // Signals are taken by sigwait below, not by whichever server thread they land on.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server starts, because new threads inherit the mask of the thread that
    // creates them. A thread with these signals unblocked could take one, and its default action
    // would end the process without the stop below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Without this, writing to a connection the client has already closed could end the whole
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared before the server so that they are destroyed after it, on early returns too. The
    // api comes after the store because it keeps a reference to it.
    std::unique_ptr<velunta::SchoolStore> store;
    std::unique_ptr<velunta::SchoolApi> api;
    velunta::DevServer server(pack);
    if (!dataDir.empty()) {
        std::string error;
        store = velunta::SchoolStore::open(dataDir, error);
        if (!store) {
            std::cerr << "velunta-devserver: " << error << "\n";
            return 1;
        }
        api = std::make_unique<velunta::SchoolApi>(*store, school);
        server.addRoutes(api->routes());
    }
    if (tls)
        server.setTls(certDir + "/server.pem", certDir + "/server.key");
    // Applied only after the whole command line is read, so --slow-rate counts for each fault
    // wherever it stands among the options.
    for (auto& [path, fault] : faults) {
        fault.bytes_per_second = size_t(slowRate);
        server.setFault(path, fault);
    }
    // The log file is set before the start, so one that cannot be written ends the program before
    // any request is served.
    if (!logFile.empty() && !server.setLogFile(logFile)) {
        std::cerr << "velunta-devserver: cannot write " << logFile << "\n";
        return 1;
    }
    if (!server.start(int(port))) {
        std::cerr << "velunta-devserver: " << server.error() << "\n";
        return 1;
    }
    // endl flushes, so a script reading this through a pipe sees the address at once.
    std::cout << "velunta-devserver: serving " << pack << " on " << server.baseUrl() << "/struktur/" << std::endl;
    if (api)
        std::cout << "velunta-devserver: school data in " << dataDir << " on " << server.baseUrl() << "/"
                  << (school.moderate ? " (new works held for approval)" : "") << std::endl;
    else
        std::cout << "velunta-devserver: no school-data routes (no --data)" << std::endl;
    int signal = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives; sigwait needs both to be
    // blocked, as done above.
    sigwait(&signals, &signal);
    // Stopped explicitly while the api and the store still exist, before the last message is
    // printed.
    server.stop();
    std::cout << "velunta-devserver: stopped" << std::endl;
    return 0;
}
