#include "app/drive/Script.h"

#include <map>
#include <sstream>

namespace velunta::drive {

namespace {

// command -> allowed argument counts
const std::map<std::string, std::vector<int>>& commands() {
    static const std::map<std::string, std::vector<int>> c {
        { "wait", { 1 } },           { "wait-text", { 2 } },      { "wait-picture", { 2 } },
        { "wait-no-text", { 2 } },   { "click", { 1, 2 } },       { "click-text", { 1 } },
        { "move", { 1, 2 } },        { "wheel", { 1 } },          { "type", { 1 } },
        { "key", { 1 } },            { "shot", { 1 } },           { "expect-text", { 1 } },
        { "expect-no-text", { 1 } }, { "expect-picture", { 1 } }, { "expect-no-picture", { 1 } },
        { "expect-playing", { 1 } }, { "expect-not-playing", { 1 } }, { "expect-exit", { 1 } },
        { "expect-request", { 1 } }, { "expect-no-request", { 1 } }, { "dump", { 0 } },
        { "expect-box", { 5 } },     { "expect-no-exit", { 0 } },
    };
    return c;
}

bool splitArgs(const std::string& rest, std::vector<std::string>& out, std::string& err) {
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
            ++i;
        if (i >= rest.size())
            break;
        std::string arg;
        if (rest[i] == '"') {
            ++i;
            bool closed = false;
            while (i < rest.size()) {
                char ch = rest[i++];
                if (ch == '\\' && i < rest.size()) {
                    arg += rest[i++];
                } else if (ch == '"') {
                    closed = true;
                    break;
                } else {
                    arg += ch;
                }
            }
            if (!closed) {
                err = "unclosed quote";
                return false;
            }
        } else {
            while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t')
                arg += rest[i++];
        }
        out.push_back(arg);
    }
    return true;
}

} // namespace

ParseResult parseScript(const std::string& text) {
    ParseResult r;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        line = line.substr(start);
        size_t sp = line.find_first_of(" \t");
        Step s;
        s.line = n;
        s.command = line.substr(0, sp);
        std::string err;
        if (sp != std::string::npos && !splitArgs(line.substr(sp), s.args, err)) {
            r.error = "line " + std::to_string(n) + ": " + err;
            return r;
        }
        auto it = commands().find(s.command);
        if (it == commands().end()) {
            r.error = "line " + std::to_string(n) + ": unknown step '" + s.command + "'";
            return r;
        }
        bool countOk = false;
        for (int c : it->second)
            countOk = countOk || static_cast<int>(s.args.size()) == c;
        if (!countOk) {
            r.error = "line " + std::to_string(n) + ": wrong number of arguments for '" + s.command + "'";
            return r;
        }
        r.steps.push_back(std::move(s));
    }
    return r;
}

} // namespace velunta::drive
