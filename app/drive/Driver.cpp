/*
 * Runs parsed steps in order against a host and stops at the first step that fails or leaves a
 * frame fault.
 */
#include "app/drive/Driver.h"

#include "app/drive/StageQuery.h"

namespace velunta::drive {

int runSteps(DriveHost& host, const std::vector<Step>& steps, std::ostream& out, std::ostream& err) {
    StepRun run { host, out };
    bool exitReported = false;
    for (const Step& s : steps) {
        const bool passed = s.spec->handler(run, s.args);
        // A step can pass although a frame it ran was at fault; that fault then becomes the
        // failure text.
        if (passed && !host.frameFault().empty())
            run.failure = host.frameFault();
        if (!passed || !host.frameFault().empty()) {
            err << "line " << s.line << ": " << s.spec->name << " failed: " << run.failure << "\n";
            err << "on stage:\n" << dumpTree(host.stage());
            return 1;
        }
        int code = 0;
        if (!exitReported && host.exitRequested(code)) {
            exitReported = true;
            out << "exit requested (" << code << ")\n";
        }
    }
    return 0;
}

} // namespace velunta::drive
