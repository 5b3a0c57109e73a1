#pragma once

namespace velunta {

class Runtime;

// Puts the application's root object on the stage of a run.
void startAppRoot(Runtime& runtime);

} // namespace velunta
