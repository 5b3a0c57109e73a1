// VELUNTA: the application's entry point.
#include <iostream>

#include "app/AppRoot.h"
#include "app/Runtime.h"

// Creates the runtime with default options, starts the app root and returns the real-time loop's
// result, or 1 after printing the error.
int main() {
    velunta::RuntimeOptions options;
    std::string error;
    auto runtime = velunta::Runtime::create(options, error);
    if (!runtime) {
        std::cerr << "velunta: " << error << "\n";
        return 1;
    }
    velunta::startAppRoot(*runtime);
    return runtime->runRealtime();
}
