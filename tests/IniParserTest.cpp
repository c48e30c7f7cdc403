// SPDX-License-Identifier: MIT
// The INI reader on in-memory text: line ends, blanks, headers, comments,
// keys and values, repeats, byte-order marks, NUL bytes and the list and
// value limits.
#include "catalogue/IniParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/CatalogueCases.h"
#include "tests/TempFolder.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// What the parser hands on, as "[name]" and "key=value" lines.
class Recorder final : public IniHandler {
  public:
    Lines Got;
    void Section(std::string_view name) override { Got.push_back("[" + std::string(name) + "]"); }
    void Key(std::string_view name, std::string_view value) override {
        Got.push_back(std::string(name) + "=" + std::string(value));
    }
};

// What the parser hands on for `text` fed in pieces of the given sizes, in turn.
Lines ParsePieces(std::string_view text, const std::vector<std::size_t>& sizes) {
    Recorder recorder;
    IniParser parser(recorder);
    for (std::size_t i = 0; !text.empty(); i = (i + 1) % sizes.size()) {
        parser.Feed(text.substr(0, sizes[i]));
        text.remove_prefix(std::min(sizes[i], text.size()));
    }
    parser.Finish();
    return recorder.Got;
}

Lines Parse(std::string_view text) { return ParsePieces(text, {text.size() + 1}); }

struct ParseCase {
    const char* What;
    std::string Text;
    Lines Expected;
};

void ExpectParses(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse(c.Text), c.Expected) << c.What;
    }
}

TEST(IniParser, LineEndsBlankLinesAndCtrlZ) {
    ExpectParses({
        {"CR LF, lone CR, LF and a last line without end",
         "[a]\r\nk=1\rl=2\nm=3",
         {"[a]", "k=1", "l=2", "m=3"}},
        {"CR CR LF is a line end and a blank line", "[a]\r\r\nk=1\r\r\n", {"[a]", "k=1"}},
        {"blank lines, also of blanks only", "\n\n[a]\n \t\n\nk=1\n\n", {"[a]", "k=1"}},
        {"Ctrl-Z is an ordinary character",
         "[a]\nk=\x1A\n\x1A"
         "=2\n\x1A\n[b]\x1A\nl=3",
         {"[a]", "k=\x1A", "\x1A=2", "[b]", "l=3"}},
        {"empty text", "", {}},
    });
}

TEST(IniParser, BlanksAreTrimmedFromNamesKeysAndValuesAndKeptInside) {
    ExpectParses({
        {"space, TAB, VT and FF",
         " \t\v\f[ \ta b\v\f]\n\f\vk e y \t=\t v  a l \v\f",
         {"[a b]", "k e y=v  a l"}},
        {"NBSP and other control characters are not blanks",
         "[\xA0"
         "a]\n\x01k=\xA0v\xA0\n",
         {"[\xA0"
          "a]",
          "\x01k=\xA0v\xA0"}},
    });
}

TEST(IniParser, HeadersOpenSections) {
    ExpectParses({
        {"anything after the last ] is ignored",
         "[a] tail\nk=1\n[b]c]d\nl=2",
         {"[a]", "k=1", "[b]c]", "l=2"}},
        {"[ without ] is no header but may be a key line", "[a]\n[b\n[c=1\n", {"[a]", "[c=1"}},
        {"an empty name opens no section",
         "[a]\nk=1\n[]\nl=2\n[   ]\nm=3\n[b]\nn=4",
         {"[a]", "k=1", "[b]", "n=4"}},
        {"lines before the first header belong to no section",
         "k=1\n; c\n[a]\nl=2",
         {"[a]", "l=2"}},
        {"a header needs [ as its first non-blank character", "[a]\nx[b]=1\n", {"[a]", "x[b]=1"}},
        {"= in a header is part of the name", "[a=b]\nk=1", {"[a=b]", "k=1"}},
    });
}

TEST(IniParser, CommentsStartWithASemicolonOnly) {
    ExpectParses({
        {"; lines, also indented, are comments", "[a]\n;k=1\n \t; l=2\nm=3", {"[a]", "m=3"}},
        {"# is ordinary and there are no end-of-line comments",
         "[a]\n#k=1\nl=2 ; c # d\n",
         {"[a]", "#k=1", "l=2 ; c # d"}},
        {"a commented header opens nothing", "[a]\nk=1\n;[b]\nl=2", {"[a]", "k=1", "l=2"}},
    });
}

TEST(IniParser, KeyLinesSplitAtTheFirstEqualsSign) {
    ExpectParses({
        {"the value keeps further =",
         "[a]\nk=a=b\nl==\nm = = x =",
         {"[a]", "k=a=b", "l==", "m== x ="}},
        {"one pair of matching quotes is removed, after trimming",
         "[a]\nq1=\"v\"\nq2='v'\nq3= \" v \" \nq4=''v''\nq5=\"\"\n",
         {"[a]", "q1=v", "q2=v", "q3= v ", "q4='v'", "q5="}},
        {"quotes that do not match, or a lone quote, stay",
         "[a]\nq1=\"v'\nq2=\"\nq3='\nq4=\"v\nq5=v\"",
         {"[a]", "q1=\"v'", "q2=\"", "q3='", "q4=\"v", "q5=v\""}},
        {"quotes on a key are kept", "[a]\n\"k\"=1\n'l'=2", {"[a]", "\"k\"=1", "'l'=2"}},
        {"an empty value is a key", "[a]\nk=\nl=  ", {"[a]", "k=", "l="}},
    });
}

TEST(IniParser, LinesWithoutEqualsOrWithoutKeyAreIgnored) {
    // Neither line may hide a later key or end the section's keys.
    ExpectParses({
        {"no =", "[a]\nstray words\nNom=x\n", {"[a]", "Nom=x"}},
        {"empty key", "[a]\n=x\n \t = y\nNom=z", {"[a]", "Nom=z"}},
    });
}

TEST(IniParser, RepeatsAreHandedOnEachInItsPlace) {
    // Which repeat counts is the reader's caller's choice, so none may be lost.
    ExpectParses({
        {"keys of one name, in any case, even empty",
         "[a]\nNom=First\nNOM=Second\nnom=Third\n[b]\nNom=\nNom=Late\n",
         {"[a]", "Nom=First", "NOM=Second", "nom=Third", "[b]", "Nom=", "Nom=Late"}},
        {"each occurrence of a section name with its own keys",
         "[12ab]\nNom=A\n[General]\nk=1\n[12AB]\nNom=B\n[12ab]\nx=1\n",
         {"[12ab]", "Nom=A", "[General]", "k=1", "[12AB]", "Nom=B", "[12ab]", "x=1"}},
    });
}

TEST(IniParser, ByteOrderMarks) {
    const auto utf16 = Utf16Bytes;
    ExpectParses({
        {"UTF-8 mark is skipped", "\xEF\xBB\xBF[a]\nk=v", {"[a]", "k=v"}},
        {"a UTF-8 mark later on is text", "[a]\n\xEF\xBB\xBFk=v", {"[a]", "\xEF\xBB\xBFk=v"}},
        {"UTF-16 little endian",
         utf16(u"[a]\r\nk=\u00E9\u20AC", false),
         {"[a]", "k=\xC3\xA9\xE2\x82\xAC"}},
        {"UTF-16 big endian",
         utf16(u"[a]\r\nk=\u00E9\u20AC", true),
         {"[a]", "k=\xC3\xA9\xE2\x82\xAC"}},
        {"surrogate pair", utf16(u"[a]\nk=\U0001F600", false), {"[a]", "k=\xF0\x9F\x98\x80"}},
        {"lone surrogates become U+FFFD",
         utf16(u"[a]\nk=\xD800x\nl=\xDC00\nm=\xD800", false),
         {"[a]", "k=\xEF\xBF\xBDx", "l=\xEF\xBF\xBD", "m=\xEF\xBF\xBD"}},
        {"odd last byte becomes U+FFFD",
         utf16(u"[a]\nk=v", false) + "\x41",
         {"[a]", "k=v\xEF\xBF\xBD"}},
        {"without a mark, bytes pass through",
         "[a]\nk=\xE9\x80\nl=\xC3\xA9\n",
         {"[a]", "k=\xE9\x80", "l=\xC3\xA9"}},
    });
}

TEST(IniParser, NulEndsTheNameKeyOrValueItStandsIn) {
    ExpectParses({
        {"in a section name", "[12\0ab]\nk=1\n"s, {"[12]", "k=1"}},
        {"in a value, then reading goes on", "[a]\nk=ab\0cd=e\nl=2\n"s, {"[a]", "k=ab", "l=2"}},
        {"in a key", "[a]\nk\0x=v\n"s, {"[a]", "k=v"}},
        {"before anything else", "[\0a]\nk=1\n[b]\n\0=1\nl= \0x\n"s, {"[b]", "l="}},
        {"a quote cut off by a NUL does not match", "[a]\nk=\"v\0\"\n"s, {"[a]", "k=\"v"}},
    });
}

// The line scanner works on blocks of 64 bytes (8 without SSE2) from the start
// of each piece. A line end at every offset of the first two blocks, as LF, CR
// or CR LF, with and without a NUL right before it, must end its line there,
// cut the value at the NUL, and leave the next line whole.
TEST(IniParser, LineEndsAtEveryOffsetOfTwoBlocks) {
    const std::string next = "n=" + std::string(150, 'w');  // fills both blocks
    for (const char* end : {"\n", "\r", "\r\n"}) {
        for (const bool nul : {false, true}) {
            for (std::size_t at = 0; at < 128; ++at) {
                // A line of `at` bytes, so that its end stands at offset `at`.
                std::string line;
                Lines expected = {"[s]"};
                if (at >= 3) {
                    const std::string value(at - (nul ? 3 : 2), 'v');
                    line = "k=" + value + (nul ? "\0"s : ""s);
                    expected.push_back("k=" + value);
                } else if (at != 0) {
                    line = nul ? std::string(at, '\0') : std::string(at, 'k');
                }
                expected.push_back(next);
                // The section opens in a piece of its own, so the line starts a piece.
                const std::string piece = line + end + next + "\n";
                Recorder recorder;
                IniParser parser(recorder);
                parser.Feed("[s]\n");
                parser.Feed(piece);
                parser.Finish();
                ASSERT_EQ(recorder.Got, expected) << "line end "
                                                  << (end[1]           ? "CR LF"
                                                      : end[0] == '\r' ? "CR"
                                                                       : "LF")
                                                  << (nul ? " after a NUL" : "") << " at " << at;
            }
        }
    }
}

// Names whose list takes `used` characters with the terminator after each name:
// one long name, padded to the size, then "Nom", "Tail".
std::vector<std::string> NamesUsing(std::size_t used) {
    const std::size_t tail = std::string("Nom").size() + 1 + std::string("Tail").size() + 1;
    return {std::string(used - tail - 1, 'x'), "Nom", "Tail"};
}

TEST(IniParser, ListsHoldWholeNamesUpToTheLimit) {
    // 16,383 characters of names and terminators fill a list with its last
    // terminator; one more leaves out the name at the boundary and all after it.
    struct LimitCase {
        std::size_t Used;
        std::size_t Seen;
    };
    for (const LimitCase& c : {LimitCase{16383, 3}, LimitCase{16384, 2}}) {
        const auto names = NamesUsing(c.Used);
        std::string sectionsText, keysText = "[a]\n";
        Lines sections, keys = {"[a]"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            sectionsText += "[" + names[i] + "]\nk=1\n";
            keysText += names[i] + "=1\n";
            if (i >= c.Seen) continue;
            sections.insert(sections.end(), {"[" + names[i] + "]", "k=1"});
            keys.push_back(names[i] + "=1");
        }
        EXPECT_EQ(Parse(sectionsText), sections) << c.Used;
        EXPECT_EQ(Parse(keysText), keys) << c.Used;
    }
}

TEST(IniParser, ValuesAreCutTo2047Characters) {
    struct ValueCase {
        std::string Value;
        std::string Expected;
    };
    const std::string longest(2047, 'v');
    const ValueCase cases[] = {
        {longest, longest},
        {longest + "w", longest},
        {"\"" + longest + "\"", longest},  // quotes go before the cut
        {"  " + longest + "  ", longest},
        {std::string(3000, 'v'), longest},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(Parse("[a]\nk=" + c.Value + "\n"), (Lines{"[a]", "k=" + c.Expected}))
            << c.Value.size();
    }
}

// A file is read in chunks, and a chunk may end anywhere: inside a mark, a
// CR LF, a field, a run of blanks or a UTF-16 unit.
TEST(IniParser, PiecesOfAnySizeGiveWhatTheWholeTextGives) {
    const std::string blanks(20000, ' ');
    const std::string longName(IniListLimit, 'n');
    const std::string inner(IniValueLimit + 1, 'v');
    const ParseCase cases[] = {
        {"CR LF, lone CR and CR CR LF",
         "[a]\r\nk=1\r\rl=2\r\r\nm=3\n\nn=4",
         {"[a]", "k=1", "l=2", "m=3", "n=4"}},
        {"headers with several ] and none",
         " [b]c] d\n k = v = w \n[c=1\n[]\nx=1\n[e]\n",
         {"[b]c]", "k=v = w", "[c=1", "[e]"}},
        {"quotes, NUL and comments",
         "[a]\nq= \"v\" \nr='w\0'\n;s=1\nt\0u=2\n[\0b]\nz=1"s,
         {"[a]", "q=v", "r='w", "t=2"}},
        {"UTF-8 mark", "\xEF\xBB\xBF[a]\nk=v", {"[a]", "k=v"}},
        {"UTF-16 big endian with a surrogate pair and an odd last byte",
         "\xFE\xFF\0[\0a\0]\0\n\0k\0=\xD8\x3D\xDE\x00\0x\x41"s,
         {"[a]", "k=\xF0\x9F\x98\x80x\xEF\xBF\xBD"}},
        {"UTF-16 little endian ending in a lone surrogate",
         "\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\x00\xD8"s,
         {"[a]", "k=\xEF\xBF\xBD"}},
        {"blanks beyond what a name or value keeps",
         "[" + blanks + "x" + blanks + "]\nk=" + blanks + "'" + inner + "'" + blanks + "\n",
         {"[x]", "k=" + inner.substr(1)}},
        {"a section name longer than the list",
         "[a]\nk=1\n[" + longName + "]\n[b]\nl=2\n",
         {"[a]", "k=1"}},
        {"a key longer than the list",
         "[a]\n" + longName + "=1\nk=2\n[b]\nl=3",
         {"[a]", "[b]", "l=3"}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(ParsePieces(c.Text, {c.Text.size() + 1}), c.Expected) << c.What;
        EXPECT_EQ(ParsePieces(c.Text, {1}), c.Expected) << c.What << ", bytes one by one";
        EXPECT_EQ(ParsePieces(c.Text, {2, 3, 4093}), c.Expected) << c.What << ", uneven pieces";
        if (c.Text.size() > 200) continue;
        for (std::size_t split = 1; split < c.Text.size(); ++split) {
            EXPECT_EQ(ParsePieces(c.Text, {split, c.Text.size()}), c.Expected)
                << c.What << ", split at " << split;
        }
    }
}

TEST(ReadIniFile, ReadsFilesAndRefusesWhatIsNoReadableFile) {
    TempFolder temp;
    const auto file = temp.Write("a.ini", "\xEF\xBB\xBF[a]\r\nk=v\r\n");
    struct FileCase {
        std::filesystem::path Path;
        bool Read;
        Lines Got;
    };
    for (const FileCase& c :
         {FileCase{file, true, {"[a]", "k=v"}}, FileCase{temp.Path() / "missing.ini", false, {}},
          FileCase{temp.Path(), false, {}}}) {
        Recorder recorder;
        IniParser parser(recorder);
        EXPECT_EQ(ReadIniFile(c.Path, parser), c.Read) << c.Path;
        EXPECT_EQ(recorder.Got, c.Got) << c.Path;
    }
}

}  // namespace
