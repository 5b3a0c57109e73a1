/*
 * Makes one new Main per call and adds it to the stage.
 */
#include "app/AppRoot.h"

#include <memory>

#include "app/Runtime.h"
#include "shell/startup/Main.h"

namespace velunta {

void startAppRoot(Runtime& runtime) { runtime.stage().addChild(std::make_shared<Main>()); }

} // namespace velunta
