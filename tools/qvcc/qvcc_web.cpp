/*
 * Turns DOS sources into a web page by choosing the emscripten compiler, finding a browser build
 * of the library, and linking and writing the page. The layout search comes first, because its
 * result supplies the include folders for the compile command and later the libraries, templates
 * and fonts for linking. The page and its shared files are written only after the compiler has
 * succeeded. Failures found here print one line on stderr and come back as a return value.
 */
#include "qvcc_web.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace qvcc {

namespace {

// The error_code overload does not throw: a path that cannot be examined counts as absent.
bool present(const fs::path& p) {
    std::error_code error;
    return fs::exists(p, error);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty string matches everywhere and the loop
// would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Goes character by character, so the ampersand of an inserted entity is not escaped a second
// time. Apostrophes pass unchanged.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

// Changes this process's own environment, which run() hands to the child, so it has to be called
// before the command runs. A NODE_PATH that is already set is kept.
std::string webCompiler(bool cxx) {
    // Debian's emscripten finds its JavaScript tools (acorn) in Debian's
    // node modules only with NODE_PATH set.
    if (!std::getenv("NODE_PATH") && present("/usr/share/nodejs/acorn")) setenv("NODE_PATH", "/usr/share/nodejs", 0);
    if (const char* chosen = std::getenv(cxx ? "QVCC_EMXX" : "QVCC_EMCC"); chosen && *chosen) return chosen;
    return cxx ? "em++" : "emcc";
}

// A non-empty QVCC_WEB_PREFIX is final: if it holds no library, the build tree is not tried
// instead. `layout` is assigned only on success.
bool findWebLayout(const std::string& sourceInclude, WebLayout& layout) {
    const char* chosen = std::getenv("QVCC_WEB_PREFIX");
    // Needs a path without a trailing slash: the parent of /q/include is /q, but that of
    // /q/include/ is /q/include.
    const fs::path source = fs::path(sourceInclude).parent_path();
    if (chosen && *chosen) {
        // An install: lib/ (or lib64/) holds the libraries and the package.
        const fs::path prefix = chosen;
        for (const char* libdir : {"lib", "lib64"}) {
            const fs::path package = prefix / libdir / "cmake/quorvan";
            if (!present(package / "qvcc-web-link.rsp")) continue;
            // The values follow the member order of WebLayout; the last three are all strings, so
            // swapping them would still compile.
            layout = {(prefix / "include").string(),
                      {(prefix / libdir).string()},
                      (package / "qvcc-web-link.rsp").string(),
                      (package / "web").string(),
                      (prefix / "share/quorvan/fonts").string()};
            return true;
        }
        std::fprintf(stderr, "qvcc: %s holds no browser build of the library (cmake --install of build/wasm)\n", chosen);
        return false;
    }
    const fs::path build = source / "build/wasm";
    // The response file alone is not enough: a tree whose library is not built yet is refused here
    // instead of failing at the link.
    if (!present(build / "qvcc-web-link.rsp") || !present(build / "src/libquorvan.a")) {
        std::fprintf(stderr,
                     "qvcc: no browser build of the library in %s (emcmake cmake --preset wasm && cmake --build "
                     "--preset wasm), and QVCC_WEB_PREFIX names no install of one\n",
                     build.c_str());
        return false;
    }
    layout = {sourceInclude,
              {(build / "src").string(), (build / "dos").string()},
              (build / "qvcc-web-link.rsp").string(),
              (source / "web").string(),
              (build / "fonts").string()};
    return true;
}

// Returns 2 for a wrong page name, 1 for a missing or uncopied file, else the compiler's status.
// `command` is a copy that grows here.
int linkPage(const WebLayout& layout, std::vector<std::string> command, const std::vector<std::string>& options,
             const std::vector<std::string>& preloads, const std::vector<std::string>& fonts) {
    fs::path page = "a.html";
    std::vector<std::string> rest;
    for (size_t i = 0; i < options.size(); ++i) {
        // The page name is taken out of the options because the compiler must get the script's
        // name instead. Both "-o game.html" and "-ogame.html" work, and the last one wins.
        if (options[i] == "-o" && i + 1 < options.size()) page = options[++i];
        else if (options[i].rfind("-o", 0) == 0 && options[i].size() > 2) page = options[i].substr(2);
        else rest.push_back(options[i]);
    }
    if (page.extension() != ".html") {
        std::fprintf(stderr, "qvcc: --web makes a page: name it NAME.html (-o %s)\n", page.c_str());
        return 2;
    }
    // For out/game.html the program is "game", the folder "out" and the script out/game.js.
    const std::string program = page.stem().string();
    const fs::path folder = page.has_parent_path() ? page.parent_path() : fs::path(".");
    fs::path script = folder / (program + ".js");

    command.push_back("@" + layout.linkOptions);
    command.insert(command.end(), rest.begin(), rest.end());
    for (const std::string& file : preloads) {
        if (!present(file)) {
            std::fprintf(stderr, "qvcc: --preload %s: no such file\n", file.c_str());
            return 1;
        }
        command.insert(command.end(), {"--embed-file", file});
    }
    for (std::string name : fonts) {
        // Accepts a font with or without its ending: "sans.qvf" and "sans" both become "sans".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qvf") == 0) name.resize(name.size() - 4);
        const fs::path file = fs::path(layout.fonts) / (name + ".qvf");
        if (!present(file)) {
            std::fprintf(stderr, "qvcc: --font %s: no %s\n", name.c_str(), file.c_str());
            return 1;
        }
        // The part behind the @ is the path inside the program's file system, so "sans" appears
        // there as /sans.qvf, wherever it lay on disk.
        command.insert(command.end(), {"--embed-file", file.string() + "@/" + name + ".qvf"});
    }
    for (const std::string& folder : layout.libraries) command.push_back("-L" + folder);
    // With a .js output emscripten writes the script and the .wasm but no HTML; the page comes
    // from the template below.
    command.insert(command.end(), {"-lquorvan-dos", "-lquorvan", "-o", script.string()});
    if (int status = run(command); status != 0) return status;

    std::string html = readText(fs::path(layout.templates) / "page.html.in");
    replaceAll(html, "@PAGE_TITLE@", htmlEscaped(program));
    replaceAll(html, "@PAGE_PROGRAM@", htmlEscaped(program));
    replaceAll(html, "@PAGE_ARGS@", "");
    replaceAll(html, "@PAGE_HOLD@", "0");
    std::ofstream(page, std::ios::binary) << html;
    // These names do not depend on the program, so pages in one folder share one copy, refreshed
    // by each link.
    for (const char* shared : {"quorvan-page.js", "quorvan-page.css"}) {
        std::error_code error;
        fs::copy_file(fs::path(layout.templates) / shared, folder / shared, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "qvcc: cannot write %s: %s\n", (folder / shared).c_str(), error.message().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace qvcc
