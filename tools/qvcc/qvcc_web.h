// qvcc --web: the program as a web page, linked with emscripten against the
// browser build of the library (an installed prefix of its own, or this
// tree's build/wasm).
#pragma once

#include <string>
#include <vector>

namespace qvcc {

struct WebLayout {
    std::string include;                 // holds quorvan.h and quorvan/dos/
    std::vector<std::string> libraries;  // folders of libquorvan.a and libquorvan-dos.a
    std::string linkOptions;             // the response file of the library's and the page's options
    std::string templates;               // page.html.in, quorvan-page.js, quorvan-page.css
    std::string fonts;                   // the fonts (NAME.qvf)
};

// Runs a command; its exit status (127 when it cannot start).
int run(const std::vector<std::string>& command);

// emcc or em++, or QVCC_EMCC / QVCC_EMXX.
std::string webCompiler(bool cxx);

// QVCC_WEB_PREFIX (an install of the browser build), else the build tree
// beside this source tree's include folder; false, with a message, when
// neither holds the library.
bool findWebLayout(const std::string& sourceInclude, WebLayout& layout);

// Links `command` (compiler and include options) with `options` (sources,
// -o NAME.html, ...) into NAME.js and NAME.wasm, packs the files to preload
// and the fonts into the program's file system, and writes the page and its
// script and style beside them.
int linkPage(const WebLayout& layout, std::vector<std::string> command, const std::vector<std::string>& options,
             const std::vector<std::string>& preloads, const std::vector<std::string>& fonts);

}  // namespace qvcc
