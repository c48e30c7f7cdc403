// SPDX-License-Identifier: MIT
// Generated catalogue files for the loader's benchmarks, and the floor the
// loader is held to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// A catalogue as operators keep one: a comment heading, a General section,
// then one product section per product with its Nom and, now and then, a
// comment line. `otherKeys` keys of `valueLength` characters each pad every
// product section, for the large file.
inline std::string CatalogueText(int sections, int otherKeys, std::size_t valueLength) {
    const auto hex4 = [](std::uint32_t value) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
        return std::string(text);
    };
    std::string text =
        "; Product catalogue\n; One section per product ID, with the name shown for it.\n\n"
        "[General]\nVersion=3\nEditor=Operator\n\n";
    const std::string filler(valueLength, 'v');
    for (int i = 0; i < sections; ++i) {
        const std::string pid = hex4(0x1000 + static_cast<std::uint32_t>(i) * 7);
        if (i % 10 == 0) text += "; batch " + std::to_string(i / 10) + "\n";
        text += "[" + pid + "]\n";
        text += "Nom=Product " + pid + " Rev. " + std::to_string(i % 5) + " measuring unit\n";
        for (int k = 0; k < otherKeys; ++k) {
            text += "Key" + std::to_string(k) + "=" + filler + "\n";
        }
        text += "\n";
    }
    return text;
}

// 8-bit text as UTF-16 little endian with its byte-order mark, a byte a unit.
inline std::string Utf16Little(const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char c : text) bytes += {c, '\0'};
    return bytes;
}

// What every reader of a file must do at least: read it in the loader's chunks
// and find each line's end. Gives the number of lines.
inline std::size_t ReadAndScanLines(const std::filesystem::path& file) {
    constexpr std::size_t ChunkSize = std::size_t{1} << 16;
    const auto chunk = std::make_unique_for_overwrite<char[]>(ChunkSize);
    std::ifstream in(file, std::ios::binary);
    std::size_t lines = 0;
    while (in.read(chunk.get(), static_cast<std::streamsize>(ChunkSize)) || in.gcount() > 0) {
        const char* p = chunk.get();
        const char* const end = p + in.gcount();
        for (; p < end; ++lines) {
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
        }
    }
    return lines;
}
