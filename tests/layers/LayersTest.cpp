// The layers the build keeps, read from the sources themselves. A folder may
// include its own headers and those of the folders before it in the table;
// a header names no class of a folder after it (a lower library reaches a
// higher one through an interface it declares). Test and benchmark folders
// share fixtures only through tests/support.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lowest first.
const std::vector<std::string> kLayers = {
    "platform",
    "core",
    "controls",
    // The resource package dialog stands on the controls alone; the
    // maintenance window of the analyses opens it.
    "tools/tres",
    "scene",
    "collision",
    "model",
    "app",
    "treatment",
    "gum",
    "analysis",
    "malvora",  // the program itself
    // The tools, in the order they stand on one another:
    "tools/casetool",   // sample cases, on the dental model and the gum
    "res",              // the resource generator: builds from sample cases, packs with tres
    "tools/rar",        // the archiver
    "tools/bundlex",    // the package generator: runs the archiver
    "tools/unbundlex",  // the installer: reads the generator's package file
};

const fs::path kRoot = MALVORA_SOURCE_DIR;

bool IsSource(const fs::path& p) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    return kinds.count(p.extension().string()) > 0;
}

bool IsHeader(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".hpp"; }

// A path relative to the source root, with forward slashes.
std::string Relative(const fs::path& p) { return fs::relative(p, kRoot).lexically_normal().generic_string(); }

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The rank of the layer a path (relative to the root) belongs to.
std::optional<int> LayerOf(const std::string& path) {
    std::optional<int> best;
    std::size_t bestLength = 0;
    for (int i = 0; i < int(kLayers.size()); ++i) {
        const std::string& folder = kLayers[i];
        if (StartsWith(path, folder + "/") && folder.size() > bestLength) {
            best = i;
            bestLength = folder.size();
        }
    }
    return best;
}

// The test folder a path under tests/ or bench/ belongs to: tests/<layer>
// (its subfolders included), tests/support, tests/<other>, bench/<program>,
// or the root of tests/ or bench/ itself.
std::optional<std::string> TestFolderOf(const std::string& path) {
    for (const std::string top : {"tests", "bench"}) {
        if (!StartsWith(path, top + "/")) continue;
        const std::string rest = path.substr(top.size() + 1);
        if (top == "tests")
            if (std::optional<int> layer = LayerOf(rest)) return top + "/" + kLayers[*layer];
        const std::size_t slash = rest.find('/');
        return slash == std::string::npos ? top : top + "/" + rest.substr(0, slash);
    }
    return std::nullopt;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with comments blanked (line breaks kept, so lines still count);
// with blankLiterals also string and character literals, raw ones included.
std::string Blank(const std::string& text, bool blankLiterals) {
    std::string out = text;
    std::size_t i = 0;
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '/' && next == '/') {
            const std::size_t end = text.find('\n', i);
            blank(i, end == std::string::npos ? text.size() : end);
            i = end == std::string::npos ? text.size() : end;
        } else if (c == '/' && next == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
            const std::size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = text.find(close, open);
            const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
            if (blankLiterals) blank(i, stop);
            i = stop;
        } else if (c == '"' || c == '\'') {
            std::size_t k = i + 1;
            while (k < text.size() && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            if (blankLiterals) blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

struct Include {
    int line;
    std::string text;      // as written between the quotes
    std::string resolved;  // relative to the root; empty when no file has that name
};

// Every #include "…" of a file, found as the compiler finds it: beside the
// file first, then from the root, then (for tests and benchmarks) from tests/.
std::vector<Include> IncludesOf(const std::string& file) {
    static const std::regex directive(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const bool testCode = TestFolderOf(file).has_value();
    std::vector<Include> found;
    const std::string text = Blank(ReadText(kRoot / file), false);
    std::size_t start = 0;
    for (int line = 1; start <= text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::smatch m;
        const std::string row = text.substr(start, end - start);
        if (std::regex_search(row, m, directive)) {
            Include inc{line, m[1].str(), {}};
            std::vector<fs::path> places = {(kRoot / file).parent_path() / inc.text, kRoot / inc.text};
            if (testCode) places.push_back(kRoot / "tests" / inc.text);
            for (const fs::path& p : places)
                if (fs::is_regular_file(p)) {
                    inc.resolved = Relative(p);
                    break;
                }
            found.push_back(inc);
        }
        start = end + 1;
    }
    return found;
}

// The code files below a folder, relative to the root, in a stable order.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    if (!fs::is_directory(kRoot / folder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / folder))
        if (e.is_regular_file() && IsSource(e.path())) files.push_back(Relative(e.path()));
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> ProductFiles() {
    std::vector<std::string> files;
    for (const std::string& folder : kLayers) {
        const std::vector<std::string> below = FilesBelow(folder);
        files.insert(files.end(), below.begin(), below.end());
    }
    return files;
}

struct Token {
    std::string text;
    int line;
};

// Identifiers and single punctuation characters of code without comments,
// literals or preprocessor lines.
std::vector<Token> Tokens(const std::string& file) {
    const std::string text = Blank(ReadText(kRoot / file), true);
    std::vector<Token> tokens;
    int line = 1;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (std::isspace(c)) {
            ++i;
        } else if (c == '#' && lineStart) {
            // A preprocessor line, with its continuations.
            while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\')) {
                if (text[i] == '\n') ++line;
                ++i;
            }
        } else if (std::isalpha(c) || c == '_') {
            std::size_t k = i;
            while (k < text.size() && (std::isalnum(static_cast<unsigned char>(text[k])) || text[k] == '_')) ++k;
            tokens.push_back({text.substr(i, k - i), line});
            lineStart = false;
            i = k;
        } else {
            tokens.push_back({std::string(1, text[i]), line});
            lineStart = false;
            ++i;
        }
    }
    return tokens;
}

struct ClassMention {
    std::string name;
    int line;
    bool defined;  // else declared only (class X;)
};

// The classes and structs a file defines or forward-declares. Enum classes,
// friends, template parameters and elaborated type names are neither.
std::vector<ClassMention> ClassesOf(const std::string& file) {
    const std::vector<Token> t = Tokens(file);
    std::vector<ClassMention> found;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i].text != "class" && t[i].text != "struct") continue;
        if (i > 0 && (t[i - 1].text == "enum" || t[i - 1].text == "friend")) continue;
        const Token& name = t[i + 1];
        if (!std::isalpha(static_cast<unsigned char>(name.text[0])) && name.text[0] != '_') continue;
        std::size_t k = i + 2;
        if (t[k].text == "final") ++k;
        if (k < t.size() && t[k].text == ";") {
            found.push_back({name.text, name.line, false});
        } else if (k < t.size() && (t[k].text == "{" || t[k].text == ":")) {
            while (k < t.size() && t[k].text != "{" && t[k].text != ";") ++k;
            if (k < t.size() && t[k].text == "{") found.push_back({name.text, name.line, true});
        }
    }
    return found;
}

std::string LayerName(int rank) { return kLayers[rank]; }

}  // namespace

// Each include that reaches a folder later in the table, or test code.
TEST(Layers, IncludesFollowTheOrder) {
    const std::vector<std::string> files = ProductFiles();
    ASSERT_FALSE(files.empty()) << "no sources below " << kRoot;
    for (const std::string& file : files) {
        const int own = *LayerOf(file);
        for (const Include& inc : IncludesOf(file)) {
            const std::string& target = inc.resolved.empty() ? inc.text : inc.resolved;
            if (TestFolderOf(target)) {
                ADD_FAILURE() << file << ":" << inc.line << ": includes test code " << target;
                continue;
            }
            const std::optional<int> layer = LayerOf(target);
            if (layer && *layer > own)
                ADD_FAILURE() << file << ":" << inc.line << ": includes " << target << " of " << LayerName(*layer)
                              << ", a layer above " << LayerName(own);
        }
    }
}

// Each forward declaration in a header of a class that only a later folder
// defines: the lower folder declares an interface for what it needs instead.
TEST(Layers, HeadersNameNoClassOfAHigherLayer) {
    const std::vector<std::string> files = ProductFiles();
    // The folders defining each class name.
    std::map<std::string, std::set<int>> definedIn;
    std::map<std::string, std::vector<ClassMention>> mentions;
    for (const std::string& file : files) {
        mentions[file] = ClassesOf(file);
        for (const ClassMention& m : mentions[file])
            if (m.defined) definedIn[m.name].insert(*LayerOf(file));
    }
    ASSERT_TRUE(definedIn.count("ToothActor")) << "the class reader found no classes";
    for (const std::string& file : files) {
        if (!IsHeader(file)) continue;
        const int own = *LayerOf(file);
        for (const ClassMention& m : mentions[file]) {
            if (m.defined) continue;
            const auto where = definedIn.find(m.name);
            // A name some folder at or below this one defines is that class.
            if (where == definedIn.end() || *where->second.begin() <= own) continue;
            ADD_FAILURE() << file << ":" << m.line << ": declares class " << m.name << " of "
                          << LayerName(*where->second.begin()) << ", a layer above " << LayerName(own);
        }
    }
}

// Each include of a test or benchmark file that reaches another test folder:
// what several test programs share lives in tests/support.
TEST(Layers, TestsShareFixturesOnlyThroughSupport) {
    std::vector<std::string> files = FilesBelow("tests");
    const std::vector<std::string> bench = FilesBelow("bench");
    files.insert(files.end(), bench.begin(), bench.end());
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::string own = *TestFolderOf(file);
        for (const Include& inc : IncludesOf(file)) {
            if (inc.resolved.empty()) continue;
            const std::optional<std::string> folder = TestFolderOf(inc.resolved);
            if (!folder || *folder == own || *folder == "tests/support") continue;
            ADD_FAILURE() << file << ":" << inc.line << ": includes " << inc.resolved << " of " << *folder
                          << "; shared fixtures belong in tests/support";
        }
    }
}

// The working panel is the window of the program: the libraries above it
// reach it through the case and the small interfaces app/ declares
// (ICaseWindow and those it joins), so that no part depends on the window
// class. Each include of its header and each use of its name outside app/
// and the program itself.
TEST(Layers, OnlyTheProgramNamesTheWorkingPanel) {
    const std::set<std::string> allowed = {"app", "malvora"};
    const std::vector<std::string> files = ProductFiles();
    for (const std::string& file : files) {
        if (allowed.count(LayerName(*LayerOf(file)))) continue;
        for (const Include& inc : IncludesOf(file))
            if (inc.resolved == "app/CDisplayPanel.h")
                ADD_FAILURE() << file << ":" << inc.line << ": includes app/CDisplayPanel.h";
        for (const Token& t : Tokens(file))
            if (t.text == "CDisplayPanel") ADD_FAILURE() << file << ":" << t.line << ": names CDisplayPanel";
    }
}
