// velunta-content OUT_DIR [--catalogue FILE] [--jobs N]: generates the stand-in content pack, or
// does nothing when it is already up to date.
// velunta-content --sheet FILE.png DIR: draws every picture under DIR on one contact sheet.

#include "Catalogue.h"
#include "ContactSheet.h"
#include "PackGenerator.h"
#include "PictureArt.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr const char* USAGE =
    "usage: velunta-content OUT_DIR [--catalogue FILE] [--jobs N] | velunta-content --sheet FILE.png DIR";

}

int main(int argc, char** argv) {
    std::string out, catalogueFile = VELUNTA_CATALOGUE_FILE, sheet;
    int jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--sheet" && i + 1 < argc) {
            sheet = argv[++i];
        } else if (arg == "--catalogue" && i + 1 < argc) {
            catalogueFile = argv[++i];
        } else if (arg == "--jobs" && i + 1 < argc) {
            try {
                jobs = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                jobs = 0;
            }
            if (jobs < 1) {
                std::cerr << USAGE << "\n";
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
            out = arg;
        } else {
            std::cerr << USAGE << "\n";
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << USAGE << "\n";
        return 2;
    }
    int status = 0;
    try {
        if (!sheet.empty()) {
            int count = velunta::ContactSheet::write(out, sheet);
            std::cout << "velunta-content: contact sheet of " << count << " pictures: " << sheet << std::endl;
        } else {
            velunta::PackGenerator generator(velunta::Catalogue::load(catalogueFile), out);
            generator.setJobs(jobs);
            std::mutex print;
            generator.setProgress([&](const std::string& line) {
                std::lock_guard lock(print);
                std::cout << "velunta-content: " << line << std::endl;
            });
            generator.run();
        }
    } catch (const std::exception& e) {
        std::cerr << "velunta-content: " << e.what() << "\n";
        status = 1;
    }
    velunta::PictureArt::releaseFonts();
    return status;
}
