// The rows of tests/program-cases.tsv, the programs' cases as the tests that
// run whole programs take them: the texts with their escapes turned into the
// bytes they stand for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace program_cases {

struct Case {
    std::string program;
    std::string input;
    std::string prompt;  // what the program writes before it reads
    std::string output;  // the rest of its standard output
    std::string error;
    int status = 0;
    bool well_formed = true;
};

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a field: \r \n \t \\ and \xHH, the rest as it is; false where
// a backslash starts none of them.
inline bool unescape(std::string_view field, std::string& bytes) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
        const char next = i + 1 < field.size() ? field[i + 1] : '\0';
        if (next == 'r' || next == 'n' || next == 't' || next == '\\') {
            // The letters after a backslash, and the bytes they stand for.
            constexpr std::string_view escaped = "rnt\\";
            constexpr std::string_view meant = "\r\n\t\\";
            bytes += meant[escaped.find(next)];
            ++i;
        } else if (next == 'x' && i + 3 < field.size() && hex_digit(field[i + 2]) >= 0 &&
                   hex_digit(field[i + 3]) >= 0) {
            bytes += static_cast<char>((hex_digit(field[i + 2]) * 16) + hex_digit(field[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The rows of `text`, the file's contents, in their order; a row that is not
// six fields of that form comes back with well_formed false.
inline std::vector<Case> parse(std::string_view text) {
    std::vector<Case> cases;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string_view> fields;
        for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t')) {
            fields.push_back(line.substr(0, tab));
            line = line.substr(tab + 1);
        }
        fields.push_back(line);
        Case row;
        row.well_formed = fields.size() == 6 && !fields[5].empty() && fields[5].size() <= 3;
        if (row.well_formed) {
            row.program = fields[0];
            row.well_formed = unescape(fields[1], row.input) && unescape(fields[2], row.prompt) &&
                              unescape(fields[3], row.output) && unescape(fields[4], row.error);
            for (const char c : fields[5]) {
                row.well_formed = row.well_formed && c >= '0' && c <= '9';
                row.status = row.status * 10 + (c - '0');
            }
        }
        cases.push_back(row);
    }
    return cases;
}

}  // namespace program_cases
