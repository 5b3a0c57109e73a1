#include "platform/image/ImageLoad.h"

namespace velunta {

ImageLoad::~ImageLoad() { close(); }

void ImageLoad::close() {
    m_state->closed = true;
    // Release the callbacks now, so whatever they captured goes with the owner.
    m_state->onComplete = nullptr;
    m_state->onFailed = nullptr;
}

} // namespace velunta
