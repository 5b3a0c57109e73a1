// velunta-devserver --pack DIR [--port N] [--tls] [--cert-dir DIR] [--fault PATH=MODE]...
//                   [--manifest VARIANT] [--slow-rate BYTES_PER_SECOND] [--log FILE]
// Serves the stand-in content pack on 127.0.0.1 until interrupted.

#include "DevServer.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE = "usage: velunta-devserver --pack DIR [--port N] [--tls] [--cert-dir DIR] "
                              "[--fault PATH=MODE]... [--manifest VARIANT] [--slow-rate BYTES] [--log FILE]";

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
        return used == text.size() && value >= min && value <= max;
    } catch (const std::exception&) {
        return false;
    }
}

}

int main(int argc, char** argv)
{
    std::string pack, logFile, certDir = VELUNTA_DEVSERVER_CERT_DIR;
    long port = VELUNTA_DEVSERVER_PORT, slowRate = 20000;
    bool tls = false;
    std::vector<std::pair<std::string, velunta::Fault>> faults;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--pack" && hasValue) {
            pack = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!parseNumber(argv[++i], 1, 65535, port))
                return usage("bad port");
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
            size_t eq = spec.rfind('=');
            auto fault = eq == std::string::npos ? std::nullopt : velunta::Fault::parse(spec.substr(eq + 1));
            if (!fault)
                return usage("bad fault \"" + spec + "\"");
            std::string path = spec.substr(0, eq);
            if (path == "manifest")
                path = velunta::DevServer::MANIFEST_PATH;
            faults.emplace_back(path, *fault);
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    velunta::DevServer server(pack);
    if (tls)
        server.setTls(certDir + "/server.pem", certDir + "/server.key");
    for (auto& [path, fault] : faults) {
        fault.bytes_per_second = size_t(slowRate);
        server.setFault(path, fault);
    }
    if (!logFile.empty() && !server.setLogFile(logFile)) {
        std::cerr << "velunta-devserver: cannot write " << logFile << "\n";
        return 1;
    }
    if (!server.start(int(port))) {
        std::cerr << "velunta-devserver: " << server.error() << "\n";
        return 1;
    }
    std::cout << "velunta-devserver: serving " << pack << " on " << server.baseUrl() << "/struktur/" << std::endl;
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
    std::cout << "velunta-devserver: stopped" << std::endl;
    return 0;
}
