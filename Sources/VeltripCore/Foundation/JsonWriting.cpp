/*
 * Appends JSON text to strings the caller owns. appendQuoted does the escaping for the other two
 * functions, so the key replaceEmptyList searches for is spelled as appendQuoted would write it.
 */
#include "VeltripCore/Foundation/JsonWriting.h"

namespace veltrip::JsonWriting {

void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Plain runs go in whole; only the characters the writer escapes are looked at one by one.
    std::size_t plain = 0;
    // `plain` marks where the run not yet copied begins. Bytes from 0x80 up count as plain, so
    // UTF-8 sequences pass through unbroken.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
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
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    out.append(text.substr(plain));
    out += '"';
}

void appendMember(std::string& out, bool& first, std::string_view key, std::string_view text) {
    if (!first)
        out += ',';
    first = false;
    appendQuoted(out, key);
    out += ':';
    appendQuoted(out, text);
}

void replaceEmptyList(std::string& document, std::string_view key, std::string_view list) {
    std::string empty;
    appendQuoted(empty, key);
    empty += ":[]";
    // Matches compact text only, without a space after the colon, and takes the first match; with
    // none the document stays unchanged.
    const auto at = document.find(empty);
    if (at == std::string::npos)
        return;
    // The last two characters of the match are the "[]", so the key stays.
    document.replace(at + empty.size() - 2, 2, list);
}

} // namespace veltrip::JsonWriting
