/*
 * Turns script text into steps ready to run, one line at a time. Each line is cut into a name and
 * words, the name is looked up in the step table, and the words are shared out among that step's
 * parameters, backtracking where a greedy choice leaves a later one short. The first bad line ends
 * the parse with an error that carries its number. The steps point into the table, so it must
 * outlive them.
 */
#include "app/drive/Script.h"

#include <sstream>

namespace velunta::drive {

namespace {

// Quotes work only at the start of a word: a"b keeps its quote, and "a b"c gives two words, a b
// and c. An empty pair of quotes gives an empty word.
bool splitWords(const std::string& rest, std::vector<std::string>& out, std::string& err) {
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
            ++i;
        if (i >= rest.size())
            break;
        std::string word;
        if (rest[i] == '"') {
            ++i;
            bool closed = false;
            while (i < rest.size()) {
                char ch = rest[i++];
                // Inside quotes a backslash takes the next character as it is, so \" does not
                // close the word; outside them it is an ordinary character.
                if (ch == '\\' && i < rest.size()) {
                    word += rest[i++];
                } else if (ch == '"') {
                    closed = true;
                    break;
                } else {
                    word += ch;
                }
            }
            if (!closed) {
                err = "unclosed quote";
                return false;
            }
        } else {
            while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t')
                word += rest[i++];
        }
        out.push_back(word);
    }
    return true;
}

// Whether one word can be a parameter of this kind.
bool fits(const Param& p, const std::string& word) {
    double v = 0;
    switch (p.kind) {
    case ArgKind::TEXT:
        if (p.words.empty())
            return true;
        for (std::string_view w : p.words)
            if (w == word)
                return true;
        return false;
    case ArgKind::NUMBER:
        return parseNumber(word, v);
    case ArgKind::DURATION:
        return parseNumber(word, v) && v >= 0;
    case ArgKind::TARGET:
        return true;
    case ArgKind::FIELD:
        // a= and a=b=c fit, =b does not.
        return word.find('=') != std::string::npos && word[0] != '=';
    }
    return false;
}

// Gives each parameter from `param` on its words from `at` on, so that every word is taken: the
// first way that works, where each parameter takes as much as it can (a TARGET a point before a
// name, an optional parameter its word before none, a repeated one one more word before stopping).
bool bind(const std::vector<Param>& params, size_t param, const std::vector<std::string>& words, size_t at,
          std::vector<std::vector<std::string>>& out) {
    // Words left over make this way fail and send the callers back to their next choice.
    if (param == params.size())
        return at == words.size();
    const Param& p = params[param];
    auto& taken = out[param];
    const size_t before = taken.size();
    double x = 0, y = 0;
    std::vector<size_t> counts;
    // With a TARGET and then a required TEXT of free words, 10 20 is first tried as a point; TEXT
    // then has nothing, so the TARGET falls back to 10 alone and TEXT gets 20.
    if (p.kind == ArgKind::TARGET && at + 1 < words.size() && parseNumber(words[at], x) && parseNumber(words[at + 1], y))
        counts.push_back(2);
    if (at < words.size() && fits(p, words[at]))
        counts.push_back(1);
    for (size_t n : counts) {
        taken.insert(taken.end(), words.begin() + static_cast<std::ptrdiff_t>(at),
                     words.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (bind(params, p.isRepeated ? param : param + 1, words, at + n, out))
            return true;
        // Undoes this try only; words taken by earlier rounds of a repeated parameter stay.
        taken.resize(before);
    }
    // Leaving it out: an optional parameter that took nothing, a repeated one after any number.
    if ((p.isOptional && before == 0) || p.isRepeated)
        return bind(params, param + 1, words, at, out);
    return false;
}

} // namespace

ParseResult parseScript(const std::string& text, const StepTable& table) {
    ParseResult r;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    auto error = [&](const std::string& what) {
        r.error = "line " + std::to_string(n) + ": " + what;
        return r;
    };
    while (std::getline(in, line)) {
        // Counted before blank and # lines are skipped, so the numbers match the script's own
        // lines.
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        line = line.substr(start);
        size_t sp = line.find_first_of(" \t");
        const std::string name = line.substr(0, sp);
        std::vector<std::string> words;
        std::string err;
        if (sp != std::string::npos && !splitWords(line.substr(sp), words, err))
            return error(err);
        const StepSpec* spec = nullptr;
        for (const StepSpec& s : table)
            if (s.name == name)
                spec = &s;
        if (!spec)
            return error("unknown step '" + name + "'");
        // bind indexes this list without growing it, so it needs one entry per parameter from the
        // start.
        std::vector<std::vector<std::string>> bound(spec->params.size());
        if (!bind(spec->params, 0, words, 0, bound))
            return error("wrong arguments for '" + name + "' (usage: " + usageOf(*spec) + ")");
        r.steps.push_back({ n, spec, StepArgs(std::move(bound)) });
    }
    return r;
}

} // namespace velunta::drive
