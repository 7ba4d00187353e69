// Every path the README and the handbook under docs/ name is in the tree, so
// a file or folder that moves leaves no reader looking for it: the paths that
// start with one of the tree's top folders, and the targets of links.
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace morva {
namespace {

namespace fs = std::filesystem;

// A repository path in running text starts with one of these.
constexpr std::string_view HANDBOOK_TREE_FOLDERS[] = {"client/", "model/", "tests/", "tools/",  "scripts/",
                                                      "docs/",   "bench/", "fuzz/",  "cmake/", ".ci/"};

// The characters a tree path may hold: ASCII letters, digits, '_', '.', '/', '-', and '*' for
// globs. A backtick, space, bracket, '#' or colon ends a path.
bool handbook_path_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '/' || c == '*' || c == '-';
}

// The repository paths a text names: a top folder not inside a longer path
// (build/normal/tests/... and ../assets are no paths of the tree), up to the
// first character no path holds, less a sentence's closing full stop or comma.
std::vector<std::string> handbook_tree_paths(std::string_view text)
{
    std::vector<std::string> paths;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A match right after a path character lies inside a longer path, so it is passed over:
        // the "tests/" in "build/normal/tests/x" follows a '/'.
        if (at > 0 && handbook_path_character(text[at - 1]))
            continue;
        for (std::string_view folder : HANDBOOK_TREE_FOLDERS) {
            if (text.substr(at, folder.size()) != folder)
                continue;
            std::size_t end = at;
            while (end < text.size() && handbook_path_character(text[end]))
                ++end;
            std::string path(text.substr(at, end - at));
            // Every top folder ends in '/', so this trim stops there and path is never left empty.
            // "tools/window.cpp." gives "tools/window.cpp", and "docs/run.md," gives
            // "docs/run.md".
            while (path.back() == '.' || path.back() == ',')
                path.pop_back();
            paths.push_back(path);
            // The scan resumes after the path. text[end] is no path character, and every folder
            // starts with one, so the loop's ++at passes over nothing that could start a path.
            at = end;
            break;
        }
    }
    return paths;
}

// The targets of a text's links, "[words](target)", that point into the tree:
// not to another site, and less the part after '#'.
std::vector<std::string> handbook_link_targets(std::string_view text)
{
    std::vector<std::string> targets;
    std::size_t at = 0;
    // at moves past the "](" before any continue, so the same link is never found twice.
    while ((at = text.find("](", at)) != std::string_view::npos) {
        at += 2;
        // A space or line break before the ')' means this is no link target, so "](a b)" is passed
        // over.
        const std::size_t end = text.find_first_of(") \n", at);
        if (end == std::string_view::npos || text[end] != ')')
            continue;
        std::string target(text.substr(at, end - at));
        if (target.find("://") != std::string::npos || target.starts_with("mailto:"))
            continue;
        // With no '#', find returns npos and substr keeps the whole target. A same-page "#limits"
        // becomes empty and is dropped.
        target = target.substr(0, target.find('#'));
        if (!target.empty())
            targets.push_back(target);
    }
    return targets;
}

// Whether `path` (its folders separated by '/', a '*' in a name matching any
// characters but '/') names something under `base`.
bool handbook_path_exists(const fs::path& base, std::string_view path)
{
    // The path is walked one name at a time: name runs up to the first '/', and rest is what
    // follows it, which is empty when there is no '/'.
    const std::size_t slash = path.find('/');
    const std::string name(path.substr(0, slash));
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // An empty name comes from a leading or doubled '/', and is skipped by checking rest under the
    // same base. A trailing '/' leaves rest empty one step earlier instead, so "sheet.cpp/" is
    // checked as the file itself.
    if (name.empty())
        return rest.empty() ? fs::exists(base) : handbook_path_exists(base, rest);
    if (name.find('*') == std::string::npos) {
        const fs::path next = base / name;
        // The last name may leave out the extension of a source pair, so
        // "client/render/puny/sheet" is found as sheet.cpp or sheet.h.
        if (rest.empty())
            return fs::exists(next) || fs::exists(fs::path(next.string() + ".cpp"))
                || fs::exists(fs::path(next.string() + ".h"));
        return fs::is_directory(next) && handbook_path_exists(next, rest);
    }
    // With the error_code form, a base that is missing or is not a folder yields no entries
    // instead of throwing, so the glob simply matches nothing.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
        // A filename holds no '/', so the pattern matches within one name; fnmatch returns 0 for a
        // match.
        if (::fnmatch(name.c_str(), entry.path().filename().c_str(), 0) != 0)
            continue;
        if (rest.empty() || (entry.is_directory() && handbook_path_exists(entry.path(), rest)))
            return true;
    }
    return false;
}

std::string handbook_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct HandbookTextCase {
    const char* text;
    std::vector<std::string> paths;
    std::vector<std::string> links;
};

TEST(HandbookPaths, TheScanFindsTreePathsAndLinksAndNothingElse)
{
    // In the fourth case, the path scan also finds "docs/testing.md" inside the link, because '#'
    // is no path character. "testing.md" and the URL start with no top folder, so the scan skips
    // them.
    const HandbookTextCase cases[] = {
        {"`client/core/log.h` and tools/window.cpp.", {"client/core/log.h", "tools/window.cpp"}, {}},
        {"under `build/normal/tests/x` or ../assets or /dev/fb0", {}, {}},
        {"glob `client/render/puny/*`, folder tests/client/game/, end docs/run.md,",
         {"client/render/puny/*", "tests/client/game/", "docs/run.md"},
         {}},
        {"[Testing](testing.md), [walk](docs/testing.md#the-whole-game-walk), [web](https://example.org/a), "
         "[top](#limits)",
         {"docs/testing.md"},
         {"testing.md", "docs/testing.md"}},
        {".ci/run calls scripts/test", {".ci/run", "scripts/test"}, {}},
    };
    for (const HandbookTextCase& c : cases) {
        EXPECT_EQ(handbook_tree_paths(c.text), c.paths) << c.text;
        EXPECT_EQ(handbook_link_targets(c.text), c.links) << c.text;
    }
}

TEST(HandbookPaths, APathIsInTheTreeAsAFileAFolderAGlobOrASourcePair)
{
    const fs::path dir = test::make_temp_dir("morva-handbook");
    fs::create_directories(dir / "client/render/puny");
    std::ofstream(dir / "client/render/puny/sheet.cpp") << "";
    std::ofstream(dir / "client/render/puny/sheet.h") << "";
    // "puny_*" matches nothing, because render/ holds only puny. "layers.cpp" was never made.
    const std::pair<const char*, bool> cases[] = {
        {"client/render/puny/sheet.cpp", true},
        {"client/render/puny/", true},
        {"client/render/puny/*", true},
        {"client/*/puny/sheet.h", true},
        {"client/render/puny/sheet", true},
        {"client/render/puny_*", false},
        {"client/render/puny/layers.cpp", false},
        {"client/render/puny/sheet.cpp/", true},
        {"client/town/", false},
    };
    for (const auto& [path, exists] : cases)
        EXPECT_EQ(handbook_path_exists(dir, path), exists) << path;
    // The caller owns the temporary folder, and a failed removal is ignored here rather than
    // thrown.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(HandbookPaths, EveryPathTheReadmeAndTheHandbookNameIsInTheTree)
{
    // data_path gives tests/data/<name>, so "../.." is the source root; weakly_canonical resolves
    // the dots.
    const fs::path root = fs::weakly_canonical(test::data_path("../.."));
    ASSERT_TRUE(fs::exists(root / "README.md")) << root;
    std::vector<fs::path> documents{root / "README.md"};
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            documents.push_back(entry.path());
    // Sorting makes the list of missing paths come out in the same order whatever order the folder
    // is read in.
    std::sort(documents.begin(), documents.end());
    ASSERT_GT(documents.size(), 5u);

    std::vector<std::string> missing;
    std::size_t checked = 0;
    for (const fs::path& document : documents) {
        const std::string text = handbook_read(document);
        const std::string name = fs::relative(document, root).string();
        for (const std::string& path : handbook_tree_paths(text)) {
            ++checked;
            if (!handbook_path_exists(root, path))
                missing.push_back(name + ": " + path);
        }
        for (const std::string& target : handbook_link_targets(text)) {
            ++checked;
            // A link is taken relative to its document's folder, so "testing.md" in docs/run.md is
            // checked as docs/testing.md.
            const fs::path folder = fs::relative(document.parent_path(), root);
            const std::string path = (folder / target).lexically_normal().string();
            // lexically_normal folds "..", so a target that climbs above the root starts with ".."
            // and counts as missing.
            if (path.starts_with("..") || !handbook_path_exists(root, path))
                missing.push_back(name + ": link to " + target);
        }
    }
    // A scan that found next to nothing would pass the emptiness check below without testing
    // anything, so the count is checked as well.
    EXPECT_GT(checked, 50u) << "the scan found the handbook's paths";
    std::string listed;
    for (const std::string& line : missing)
        listed += "\n  " + line;
    EXPECT_TRUE(missing.empty()) << "named in the handbook but not in the tree:" << listed;
}

} // namespace
} // namespace morva
