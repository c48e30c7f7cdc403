// SPDX-License-Identifier: MIT
// The application title, from the executable's path.
#include "app/core/ApplicationTitle.h"

std::string ApplicationTitle(const std::string& executablePath) {
#ifdef _WIN32
    const std::size_t folderEnd = executablePath.find_last_of("\\/:");
#else
    const std::size_t folderEnd = executablePath.find_last_of('/');
#endif
    std::string title =
        folderEnd == std::string::npos ? executablePath : executablePath.substr(folderEnd + 1);
    title = title.substr(0, title.find('.'));
    // Only ASCII letters change case: the bytes above 0x7F mean different
    // characters in different code pages.
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}
