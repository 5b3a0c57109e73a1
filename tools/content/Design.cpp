/*
 * Looks up picture designs and narration scripts by path, and turns a design's text into words to
 * be read aloud. Separate tables are merged on first use into function-local statics, an index for
 * designs and one joined list for narrations. Lookups return pointers into long-lived data, or
 * null when the path is unknown, so callers don't free them.
 */
#include "Design.h"

#include <map>
#include <string_view>

namespace velunta {

namespace {

// Keys and values refer to the tables' own rows, so those must outlive the index. emplace keeps
// the first row when a path occurs twice.
const std::map<std::string_view, const PictureDesign*>& designIndex() {
    static const auto INDEX = [] {
        std::map<std::string_view, const PictureDesign*> index;
        for (auto table : {designs::menus(), designs::pengertian(), designs::struktur(), designs::kaidah(),
                           designs::quiz(), designs::penutup()})
            for (auto& d : table)
                index.emplace(d.path, &d);
        return index;
    }();
    return INDEX;
}

// Text ending in '.', '?', '!' or ':' keeps its ending, and blank text stays empty so the caller
// can skip it.
std::string sentenceOf(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    if (text.empty())
        return text;
    char last = text.back();
    if (last != '.' && last != '?' && last != '!' && last != ':')
        text += '.';
    return text;
}

} // namespace

// Copies the rows in argument order. Pointers to them last only as long as the returned vector.
std::vector<PictureDesign> designs::joinTables(std::initializer_list<std::span<const PictureDesign>> tables) {
    std::vector<PictureDesign> all;
    for (auto table : tables)
        all.insert(all.end(), table.begin(), table.end());
    return all;
}

const PictureDesign* findDesign(const std::string& path) {
    auto it = designIndex().find(path);
    return it == designIndex().end() ? nullptr : it->second;
}

std::span<const NarrationScript> designs::narrations() {
    static const std::vector<NarrationScript> ALL = [] {
        std::vector<NarrationScript> all;
        for (auto part : {pengertianNarrations(), strukturNarrations(), kaidahNarrations(), quizNarrations(),
                          penutupNarrations()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return ALL;
}

// Scans in table order, so the first script with the path wins.
const NarrationScript* findNarration(const std::string& path) {
    for (auto& script : designs::narrations())
        if (path == script.path)
            return &script;
    return nullptr;
}

std::string spokenWords(const PictureDesign& design) {
    // Each paragraph (and each row of a table) is read as its own sentence.
    std::string words;
    for (const char* part : {design.title, design.body}) {
        std::string text = part, line;
        // Runs one step past the last character so that the final line is closed like the others.
        // A title "Menu" with the body "a|b\nc" gives "Menu. a,b. c."
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '\n') {
                line = sentenceOf(line);
                if (!line.empty())
                    words += (words.empty() ? "" : " ") + line;
                line.clear();
            } else {
                line += text[i] == '|' ? ',' : text[i];
            }
        }
    }
    return words;
}

} // namespace velunta
