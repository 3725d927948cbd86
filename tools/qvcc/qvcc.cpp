// qvcc: builds a program written for a DOS compiler against the library in
// one command.
//
//   qvcc prog.c [more.c ...] -o prog     32-bit, as the DOS extenders were
//   qvcc -m64 prog.c -o prog             64-bit
//   qvcc --web prog.c [--preload FILE ...] [--font NAME ...] -o prog.html
//                                        a web page (qvcc_web.cpp)
//
// The DOS compilers' headers (include/quorvan/dos) come first on the include
// path, then the library's; the program links libquorvan-dos and
// libquorvan. Other options (-O2, -g, -D, -I, -l, -c, ...) go to the
// compiler as they are. Before compiling, each source is preprocessed and
// refused with one line when its own code holds inline assembly or
// #pragma aux, which cannot run on the emulated PC.
//
// Compilers: QVCC_CC and QVCC_CXX, else the build's own (32-bit: the i386
// cross compiler).
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inline_assembly_scan.h"
#include "qvcc_web.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Layout {
    std::string include;               // holds quorvan.h and quorvan/dos/
    std::vector<std::string> libraries;  // folders of libquorvan and libquorvan-dos
};

bool present(const fs::path& p) {
    std::error_code error;
    return fs::exists(p, error);
}

fs::path selfDirectory() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path(".") : self.parent_path();
}

// Installed (bin/qvcc beside include/ and the library folders) or in a build
// tree (the libraries of this build, or of the build of the other size).
Layout findLayout(int bits) {
    const fs::path prefix = selfDirectory().parent_path();
    if (present(prefix / "include/quorvan/dos/dos.h")) {
        std::string libdir = bits == QVCC_NATIVE_BITS ? QVCC_INSTALL_LIBDIR : bits == 32 ? "lib/i386-linux-gnu" : "lib";
        return {(prefix / "include").string(), {(prefix / libdir).string()}};
    }
    const std::string build = bits == QVCC_NATIVE_BITS ? QVCC_BUILD_DIR : QVCC_OTHER_BUILD_DIR;
    return {QVCC_SOURCE_INCLUDE, {build + "/src", build + "/dos"}};
}

bool isCxx(const std::string& name) {
    for (const char* ending : {".cpp", ".cc", ".cxx", ".C", ".c++"}) {
        const size_t n = std::strlen(ending);
        if (name.size() > n && name.compare(name.size() - n, n, ending) == 0) return true;
    }
    return false;
}

bool isSource(const std::string& name) {
    if (isCxx(name)) return true;
    return name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0;
}

}  // namespace

int qvcc::run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "qvcc: cannot run %s: %s\n", argv[0], std::strerror(errno));
        return 127;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {
using qvcc::run;

std::string compilerFor(bool cxx, int bits, bool web) {
    if (web) return qvcc::webCompiler(cxx);
    if (const char* chosen = std::getenv(cxx ? "QVCC_CXX" : "QVCC_CC"); chosen && *chosen) return chosen;
    std::string c = bits == 32 ? QVCC_COMPILER32 : QVCC_COMPILER64;
    if (!cxx) return c;
    // The C++ driver beside the C one: gcc -> g++, cc -> c++, clang -> clang++.
    const size_t slash = c.rfind('/') + 1;
    for (const auto& [from, to] : {std::pair{"gcc", "g++"}, std::pair{"clang", "clang++"}, std::pair{"cc", "c++"}}) {
        const size_t at = c.rfind(from);
        if (at != std::string::npos && at >= slash && at + std::strlen(from) == c.size()) {
            return c.substr(0, at) + to;
        }
    }
    return c;
}

void usage() {
    std::fprintf(stderr,
                 "usage: qvcc [-m32|-m64] source.c [more sources and compiler options] -o program\n"
                 "       qvcc --web source.c [...] [--preload FILE ...] [--font NAME ...] -o program.html\n"
                 "  builds a DOS program against the library: 32-bit by default, -m64 for 64-bit,\n"
                 "  --web a web page (program.html, .js, .wasm and the page's script and style)\n");
}

}  // namespace

int main(int argc, char** argv) {
    int bits = 32;
    bool compileOnly = false, anyCxx = false, web = false;
    std::vector<std::string> sources, options, preloads, fonts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--web") web = true;
        else if ((a == "--preload" || a == "--font") && i + 1 < argc) (a == "--font" ? fonts : preloads).push_back(argv[++i]);
        else if (a == "-m32") bits = 32;
        else if (a == "-m64") bits = 64;
        else if (a == "--help" || a == "-h") return usage(), 0;
        else {
            if (a == "-c" || a == "-S" || a == "-E") compileOnly = true;
            if (a[0] != '-' && isSource(a)) {
                sources.push_back(a);
                anyCxx = anyCxx || isCxx(a);
            }
            options.push_back(a);
        }
    }
    if (sources.empty()) {
        usage();
        return 2;
    }
    qvcc::WebLayout webLayout;
    if (web && !qvcc::findWebLayout(QVCC_SOURCE_INCLUDE, webLayout)) return 1;
    const Layout layout = web ? Layout{webLayout.include, webLayout.libraries} : findLayout(bits);
    const std::vector<std::string> includes = {"-isystem", layout.include + "/quorvan/dos", "-isystem", layout.include};
    // WebAssembly is 32-bit, as the DOS extenders were.
    const std::vector<std::string> machine = web ? std::vector<std::string>{} : std::vector<std::string>{bits == 32 ? "-m32" : "-m64"};

    // Preprocess each source (with the options that shape it) and refuse what
    // cannot be honoured.
    std::vector<std::string> shaping;
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& o = options[i];
        if (o.rfind("-D", 0) == 0 || o.rfind("-U", 0) == 0 || o.rfind("-I", 0) == 0 || o.rfind("-i", 0) == 0 ||
            o.rfind("-std", 0) == 0 || o.rfind("-f", 0) == 0) {
            shaping.push_back(o);
            const bool takesNext = o == "-D" || o == "-U" || o == "-I" || o == "-include" || o == "-imacros" ||
                                   o == "-isystem" || o == "-iquote" || o == "-idirafter";
            if (takesNext && i + 1 < options.size()) shaping.push_back(options[++i]);
        }
    }
    char scratch[] = "/tmp/qvcc-XXXXXX";
    const int fd = mkstemp(scratch);
    if (fd < 0) return std::perror("qvcc: temporary file"), 1;
    close(fd);
    for (const std::string& source : sources) {
        std::vector<std::string> command = {compilerFor(isCxx(source), bits, web)};
        command.insert(command.end(), machine.begin(), machine.end());
        command.push_back("-E");
        command.insert(command.end(), includes.begin(), includes.end());
        command.insert(command.end(), shaping.begin(), shaping.end());
        command.insert(command.end(), {source, "-o", scratch});
        if (int status = run(command); status != 0) {
            std::remove(scratch);
            return status;
        }
        std::ifstream in(scratch, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const qvcc::Refusal refused = qvcc::findRefused(text.str());
        if (!refused.what.empty()) {
            std::remove(scratch);
            std::fprintf(stderr,
                         "%s:%ld: error: %s: inline assembly cannot run on the emulated PC: use int86/int386, "
                         "inp/outp or the library calls instead\n",
                         refused.file.c_str(), refused.line, refused.what.c_str());
            return 1;
        }
    }
    std::remove(scratch);

    std::vector<std::string> command = {compilerFor(anyCxx, bits, web)};
    command.insert(command.end(), machine.begin(), machine.end());
    command.insert(command.end(), includes.begin(), includes.end());
    if (web && !compileOnly) return qvcc::linkPage(webLayout, command, options, preloads, fonts);
    command.insert(command.end(), options.begin(), options.end());
    if (web) return run(command);
    if (!compileOnly) {
        for (const std::string& folder : layout.libraries) command.insert(command.end(), {"-L" + folder, "-Wl,-rpath," + folder});
        command.insert(command.end(), {"-lquorvan-dos", "-lquorvan", "-lm"});
    }
    return run(command);
}
