#include "hiddenencoder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// hiddenenc <source> <output.cpp>: scrambles the hidden string source into the program's resources.
// The output is written under a temporary name and renamed, so a failed run leaves no half file.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hiddenenc <hidden-strings.txt> <output.cpp>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hiddenenc: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto entries = hiddenenc::parseSource(source, &error);
    const auto resources = entries ? hiddenenc::encode(*entries, &error) : std::nullopt;
    if (!resources) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << hiddenenc::generateSource(*resources);
        if (!out.flush()) {
            std::fprintf(stderr, "hiddenenc: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "hiddenenc: cannot rename %s to %s\n", temporary.c_str(), argv[2]);
        return 1;
    }
    return 0;
}
