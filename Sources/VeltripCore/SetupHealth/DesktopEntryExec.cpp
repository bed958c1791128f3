/*
 * Turns an argument list into the value of an Exec key and back. Writing adds two layers, quoting
 * for each argument and then key-file escapes over the whole line; reading takes them off in the
 * opposite order, so a list written by quoted() comes back from split() unchanged.
 */
#include "VeltripCore/SetupHealth/DesktopEntryExec.h"

namespace veltrip::DesktopEntryExec {

namespace {

std::string quotedArgument(std::string_view argument) {
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + '"';
}

std::string escapedAsString(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescapedString(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (text[at] != '\\' || at + 1 == text.size()) {
            out += text[at];
            continue;
        }
        switch (text[++at]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            // Covers the doubled backslash; an unknown escape loses its backslash and keeps its
            // character.
            out += text[at];
        }
    }
    return out;
}

} // namespace

std::string quoted(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += quotedArgument(argument);
    }
    // The second layer also doubles the backslashes the quoting added: /a$b is quoted as "/a\$b"
    // and written as "/a\\$b".
    return escapedAsString(line);
}

std::vector<std::string> split(std::string_view value) {
    const std::string line = unescapedString(value);
    std::vector<std::string> arguments;
    std::string current;
    bool inWord = false;
    bool fieldCodeOnly = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord && !fieldCodeOnly)
                arguments.push_back(current);
            current.clear();
            inWord = false;
            fieldCodeOnly = false;
            continue;
        }
        // Each word starts out as a mere field code, and anything else in it clears the flag. So a
        // bare %f yields no argument, while "" yields an empty one.
        if (!inWord)
            fieldCodeOnly = true;
        inWord = true;
        if (c == '"') {
            fieldCodeOnly = false;
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] == '\\' && at + 1 < line.size())
                    ++at;
                current += line[at];
                // Only a doubled % shrinks inside quotes; "%f" there stays two characters.
                if (line[at] == '%' && at + 1 < line.size() && line[at + 1] == '%')
                    ++at;
            }
            continue;
        }
        // A field code within a word vanishes, so --x=%f gives --x=. A % that ends the line is
        // kept.
        if (c == '%' && at + 1 < line.size()) {
            if (line[++at] == '%') {
                current += '%';
                fieldCodeOnly = false;
            }
            continue;
        }
        current += c;
        fieldCodeOnly = false;
    }
    if (inWord && !fieldCodeOnly)
        arguments.push_back(current);
    return arguments;
}

} // namespace veltrip::DesktopEntryExec
