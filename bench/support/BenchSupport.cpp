/*
 * Reads a benchmark's options, boils its timings down to printed figures and prepares the files it
 * runs on. copyIntoStore() gets its source from packDir(), so the first copy may also generate the
 * pack. A ScratchDir can serve as the destination; whatever was copied there goes when the object
 * does.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Catalogue.h"
#include "PackGenerator.h"

namespace fs = std::filesystem;

namespace velunta::bench {

bool readOptions(int argc, char** argv, const std::vector<IntOption>& numbers, const std::vector<TextOption>& texts,
                 const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool known = false;
        // A name given last, with no value after it, matches nothing and ends in the usage line.
        // Text that atoi() cannot read counts as 0 and is then raised to the minimum: with a
        // minimum of 2, `--cycles abc` gives 2.
        for (const auto& o : numbers)
            if (arg == o.name && i + 1 < argc) {
                *o.value = std::max(o.minimum, std::atoi(argv[++i]));
                known = true;
            }
        for (const auto& o : texts)
            if (!known && arg == o.name && i + 1 < argc) {
                *o.value = argv[++i];
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
    }
    return true;
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

double percentile(std::vector<double> values, double fraction) {
    // Without this, size() - 1 below would wrap around on an empty list; -1 marks "no values".
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // Picks an existing value, without interpolating: for 40 values, 0.5 gives index 20, the upper
    // of the two middle ones. The cap keeps a fraction of 1 on the last value.
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(std::floor(fraction * values.size())));
    return values[i];
}

void printFigure(const char* name, double value, int decimals) { std::printf("%s: %.*f\n", name, decimals, value); }

void printFigure(const char* name, double value, const char* comparison, double target, int decimals) {
    std::printf("%s: %.*f (target %s %g)\n", name, decimals, value, comparison, target);
}

fs::path packDir() {
    // A static local, so the check and any generation finish once per process and later calls just
    // return the path.
    static const fs::path dir = [] {
        const fs::path d = VELUNTA_BENCH_PACK_DIR;
        PackGenerator generator(Catalogue::load(VELUNTA_CATALOGUE_FILE), d);
        if (!generator.isUpToDate()) {
            std::fprintf(stderr, "bench: making the stand-in pack in %s\n", d.c_str());
            generator.setJobs(6);
            generator.run();
        }
        return d;
    }();
    return dir;
}

int copyIntoStore(const fs::path& storage, const std::function<bool(const std::string& path)>& take) {
    const fs::path content = packDir() / "struktur" / "content";
    int copied = 0;
    for (auto& entry : fs::recursive_directory_iterator(content)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = fs::relative(entry.path(), content).generic_string();
        if (!take(path))
            continue;
        const fs::path to = storage / "content" / path;
        fs::create_directories(to.parent_path());
        fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
        ++copied;
    }
    return copied;
}

ScratchDir::ScratchDir(const std::string& name)
    : m_path(fs::temp_directory_path() / ("velunta-bench-" + name + "-" + std::to_string(getpid()))) {
    // A folder left by an earlier process with the same id would otherwise bring its files into
    // this run.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

} // namespace velunta::bench
