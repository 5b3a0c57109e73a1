// velunta-content OUT_DIR [--catalogue FILE] [--jobs N]: generates the stand-in content pack, or
// does nothing when it is already up to date.
// velunta-content --sheet FILE.png DIR: draws every picture under DIR on one contact sheet.
// velunta-content --cover FILE.png W H [BYTES]: a stand-in cover picture for the worksheet's tests.

#include "Catalogue.h"
#include "ContactSheet.h"
#include "CoverPicture.h"
#include "PackGenerator.h"
#include "PictureArt.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr const char* USAGE =
    "usage: velunta-content OUT_DIR [--catalogue FILE] [--jobs N] | velunta-content --sheet FILE.png DIR\n"
    "       velunta-content --cover FILE.png W H [BYTES]";

// --cover FILE W H [BYTES]: a landscape of W x H pixels, padded to BYTES.
int writeCover(int argc, char** argv) {
    // The program name, --cover, FILE, W and H make five arguments; BYTES is the sixth. A wrong
    // count returns 2, a failure while working returns 1.
    if (argc != 5 && argc != 6) {
        std::cerr << USAGE << "\n";
        return 2;
    }
    // std::stoi and std::stoull throw on text that is not a number or is out of range, so a bad W,
    // H or BYTES ends in the handler below with status 1.
    try {
        const std::string png = velunta::CoverPicture::make(std::stoi(argv[3]), std::stoi(argv[4]),
                                                            argc == 6 ? std::stoull(argv[5]) : 0);
        // Opened only after the picture has been made, so a failure in make() leaves an existing
        // file as it was.
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // A failed open also shows here, because write() does nothing on a stream that has already
        // failed.
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "velunta-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv) {
    std::string out, catalogueFile = VELUNTA_CATALOGUE_FILE, sheet;
    // hardware_concurrency() may return 0 when the count is unknown, which becomes 1 job; a
    // machine with 16 threads gets 8.
    int jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // Handled before the option loop, which knows neither --cover nor its several plain arguments.
    if (argc > 1 && std::string(argv[1]) == "--cover") {
        const int status = writeCover(argc, argv);
        velunta::CoverPicture::releaseFonts();
        return status;
    }
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails the i + 1 test here and ends in the usage
        // error below.
        if (arg == "--sheet" && i + 1 < argc) {
            sheet = argv[++i];
        } else if (arg == "--catalogue" && i + 1 < argc) {
            catalogueFile = argv[++i];
        } else if (arg == "--jobs" && i + 1 < argc) {
            try {
                jobs = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                // Text that is not a number becomes 0, so one test rejects it together with zero
                // and negative counts.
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
        // With --sheet the plain argument is the directory to read; otherwise it is the one the
        // pack is written to.
        if (!sheet.empty()) {
            int count = velunta::ContactSheet::write(out, sheet);
            std::cout << "velunta-content: contact sheet of " << count << " pictures: " << sheet << std::endl;
        } else {
            velunta::PackGenerator generator(velunta::Catalogue::load(catalogueFile), out);
            generator.setJobs(jobs);
            std::mutex print;
            generator.setProgress([&](const std::string& line) {
                // Keeps each line whole if several jobs report progress at once.
                std::lock_guard lock(print);
                std::cout << "velunta-content: " << line << std::endl;
            });
            generator.run();
        }
    } catch (const std::exception& e) {
        std::cerr << "velunta-content: " << e.what() << "\n";
        status = 1;
    }
    // Outside the try block, so it runs after a caught failure as well as after success.
    velunta::PictureArt::releaseFonts();
    return status;
}
