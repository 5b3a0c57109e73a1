#include "app/AppRoot.h"

#include <cmath>
#include <memory>

#include "app/Runtime.h"
#include "shell/startup/ContentDownloader.h"
#include "shell/startup/Main.h"

namespace velunta {

void startAppRoot(Runtime& runtime) { runtime.stage().addChild(std::make_shared<Main>()); }

RuntimeOptions::FirstText appRootFirstText() {
    return { std::string(ContentDownloader::TEXT_CHECKING), static_cast<int>(std::lround(Main::STATUS_SIZE)),
             Main::STATUS_BOLD };
}

} // namespace velunta
