// Serves a folder as the preview does and takes its rebuild news from standard input, one command a
// line: "rebuilt", "rebuilt TEXT" (with warnings), "failed TEXT" (a "\n" in TEXT starts a new line)
// or "quit". Prints the address
// first. For the browser test of the preview; not installed.
// Usage: preview_demo OUTPUT WORK [PORT]

#include <iostream>
#include <string>

#include "preview_backend.h"
#include "preview_module.h"
#include "preview_server.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: preview_demo OUTPUT WORK [PORT]\n";
        return 2;
    }
    usePreviewBackend(mirelta_preview_backend());  // linked in: the module lies beside the real program only
    PreviewServer server;
    try {
        std::cout << server.start(argv[1], argv[2], argc > 3 ? std::stoi(argv[3]) : 8000) << std::endl;
    } catch (const PreviewServerError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        const auto textFrom = [&line](size_t start) {
            std::string text;
            for (size_t i = start; i < line.size(); ++i) {
                if (line.compare(i, 2, "\\n") == 0) {
                    text += '\n';
                    ++i;
                } else {
                    text += line[i];
                }
            }
            return text;
        };
        if (line == "rebuilt") {
            server.rebuilt();
        } else if (line.starts_with("rebuilt ")) {
            server.rebuilt(textFrom(8));
        } else if (line.starts_with("failed ")) {
            server.failed(textFrom(7));
        } else {
            std::cerr << "unknown command: " << line << "\n";
            continue;
        }
        std::cout << "ok" << std::endl;
    }
    server.stop();
    return 0;
}
