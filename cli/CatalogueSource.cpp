// SPDX-License-Identifier: MIT
// The catalogue given on the command line is opened here, so that a failure
// can be told with its reason; the loader's reader parses it, from a file, a
// pipe or standard input alike.
#include "cli/CatalogueSource.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "catalogue/CatalogueLoader.h"
#include "cli/StandardStreams.h"
#include "text/DisplayText.h"

namespace {

// The C library's reason for the last failure of a stream.
std::string LastReason() {
    const int error = errno != 0 ? errno : EIO;
    return std::generic_category().message(error);
}

// Opens a named catalogue for reading; throws with the reason when it cannot.
std::ifstream OpenCatalogue(const std::filesystem::path& file, const std::string& shown) {
    const auto fail = [&](const std::string& reason) {
        return std::runtime_error("cannot read the catalogue " + shown + ": " + reason);
    };
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error) throw fail(error.message());
    if (std::filesystem::is_directory(status)) {
        throw fail(std::make_error_code(std::errc::is_a_directory).message());
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fail(LastReason());
    return in;
}

}  // namespace

TCatalogueSource ReadCatalogue(const std::optional<std::string>& argument,
                               const std::filesystem::path& programFolder,
                               TProductCatalogue& catalogue) {
    if (!argument) {
        const std::filesystem::path file = programFolder / CatalogueFileName;
        TCatalogueSource source{DisplayText(PathText(file))};
        source.Found = LoadProductCatalogueFile(file, catalogue);
        return source;
    }
    if (*argument == "-") {
        const auto fail = [](const std::string& reason) {
            return std::runtime_error("cannot read the catalogue from standard input: " + reason);
        };
        std::istream* in = nullptr;
        try {
            in = &StandardInput();
        } catch (const std::system_error& error) {
            throw fail(error.code().message());
        }
        const std::size_t before = catalogue.size();
        errno = 0;
        // std::cin reads through the C library's stdin, whose error flag alone
        // tells a failed read from the end of the input.
        if (!LoadProductCatalogueStream(*in, catalogue) || std::ferror(stdin)) {
            catalogue.Truncate(before);
            throw fail(LastReason());
        }
        return {"standard input"};
    }
    const std::string shown = DisplayText(*argument);
    std::ifstream in = OpenCatalogue(PathFromArgument(*argument), shown);
    errno = 0;
    if (!LoadProductCatalogueStream(in, catalogue)) {
        throw std::runtime_error("cannot read the catalogue " + shown + ": " + LastReason());
    }
    return {shown};
}
