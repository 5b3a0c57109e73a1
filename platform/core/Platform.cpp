/*
 * Holds the one Platform instance, made on the first get().
 */
#include "platform/core/Platform.h"

namespace velunta {

Platform& Platform::get() {
    static Platform instance;
    return instance;
}

} // namespace velunta
