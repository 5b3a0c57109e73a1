#pragma once
#include "app/Runtime.h"

namespace velunta {

// Puts the application's root object on the stage of a run.
void startAppRoot(Runtime& runtime);

// The text the root object shows first (the loading screen's status), for the run to prepare.
RuntimeOptions::FirstText appRootFirstText();

} // namespace velunta
