#include "platform/core/Log.h"

int main() {
    velunta::trace("VELUNTA START");
    return 0;
}
