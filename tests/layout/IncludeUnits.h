#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The include graph of a source tree taken at the level of units: a header together with every
// file that implements it, its namesake .cpp and any other .cpp of its folder that defines
// members of a class the header declares. A header implemented in another file makes that file's
// includes the header's own; a circle among units is a circle a reader of the code must hold in
// his head at once, even where no header includes another in a circle.
namespace include_units {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quoted includes of a file, as written ("commands/Pumoliste_U.h").
inline std::vector<std::string> quotedIncludes(const std::string& text)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, include))
            found.push_back(m[1]);
    }
    return found;
}

// The classes and structs a header defines (forward declarations and enums are not).
inline std::set<std::string> declaredClasses(const std::string& text)
{
    static const std::regex declaration(
        R"(^\s*(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?:[:{].*)?$)");
    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, declaration))
            found.insert(m[1]);
    }
    return found;
}

// The classes whose members a source file defines: a line that starts in its first column with
// an optional return type followed by Class::member( (a call in an initialiser has an '=' or a
// '(' before it and is not taken).
inline std::set<std::string> definedMembersOf(const std::string& text)
{
    static const std::regex definition(
        R"(^(?:[A-Za-z_][\w:<>,\s]*[\s&*]+)?(\w+)::(~?\w+|operator\S+)\s*\()");
    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!line.empty() && line[0] != '#' && line[0] != '/' && line[0] != ' '
            && std::regex_search(line, m, definition))
            found.insert(m[1]);
    }
    return found;
}

// A unit is named by its header's path relative to the root ("commands/Pumoliste_U.h"); the
// result maps each unit to the other units its files include.
using Graph = std::map<std::string, std::set<std::string>>;

inline Graph unitGraph(const fs::path& root, const std::vector<std::string>& folders)
{
    std::map<std::string, std::set<std::string>> classesOf; // header -> classes
    std::map<std::string, std::vector<std::string>> filesOf; // header -> its files
    std::vector<std::pair<std::string, std::string>> sources; // folder, .cpp
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(root / folder)) {
            const fs::path& p = entry.path();
            const std::string relative = folder + "/" + p.filename().string();
            if (p.extension() == ".h") {
                classesOf[relative] = declaredClasses(readText(p));
                filesOf[relative].push_back(relative);
            } else if (p.extension() == ".cpp") {
                sources.emplace_back(folder, relative);
            }
        }
    }
    for (const auto& [folder, source] : sources) {
        const std::string stem = fs::path(source).stem().string();
        const std::set<std::string> defined = definedMembersOf(readText(root / source));
        for (const auto& entry : classesOf) {
            // Named, not a structured binding: clang 14 cannot capture one in a lambda.
            const std::string& header = entry.first;
            const auto& classes = entry.second;
            if (fs::path(header).parent_path() != folder)
                continue;
            const bool namesake = fs::path(header).stem() == stem;
            const bool implements
                = std::any_of(defined.begin(), defined.end(),
                              [&](const std::string& c) { return classes.count(c) != 0; });
            if (namesake || implements)
                filesOf[header].push_back(source);
        }
    }
    Graph graph;
    for (const auto& [header, files] : filesOf) {
        std::set<std::string>& uses = graph[header];
        for (const std::string& file : files)
            for (const std::string& included : quotedIncludes(readText(root / file)))
                if (included != header && filesOf.count(included) != 0)
                    uses.insert(included);
    }
    return graph;
}

// Every strongly connected set of two or more units (Tarjan), each sorted, as "a -> b -> c".
inline std::vector<std::string> circles(const Graph& graph)
{
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::string> found;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        onStack.insert(unit);
        for (const std::string& used : graph.at(unit)) {
            if (index.count(used) == 0) {
                visit(used);
                low[unit] = std::min(low[unit], low[used]);
            } else if (onStack.count(used) != 0) {
                low[unit] = std::min(low[unit], index[used]);
            }
        }
        if (low[unit] != index[unit])
            return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.push_back(member);
        } while (member != unit);
        if (component.size() < 2)
            return;
        std::sort(component.begin(), component.end());
        std::string text;
        for (const std::string& m : component)
            text += (text.empty() ? "" : " <-> ") + m;
        found.push_back(text);
    };
    for (const auto& [unit, uses] : graph)
        if (index.count(unit) == 0)
            visit(unit);
    return found;
}

} // namespace include_units
