#pragma once
#include <string>

namespace velunta {

// Why a module could not be opened, with a text for the log and the student's message.
struct ModuleError {
    enum class Kind {
        BadKey,          // the key is not plain [A-Za-z0-9_]
        Missing,         // modules/<key>.so is not there
        LoadFailed,      // the dynamic loader refused the file (its own message)
        NoEntry,         // no velunta_module_entry in it
        VersionMismatch, // built against another module ABI
        StartFailed,     // the entry threw (its message)
    };
    Kind kind { Kind::LoadFailed };
    std::string text;
};

} // namespace velunta
