#include "app/TerminalQuoting.h"

#include <cstddef>
#include <optional>

namespace pelmora {
namespace {

// What a UTF-8 lead byte starts: the sequence's length, the value bits the lead carries and
// the smallest value that needs that length (anything less is an overlong form).
struct Sequence {
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
};

std::optional<Sequence> sequenceStartedBy(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return Sequence{2, lead & 0x1Fu, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF) return Sequence{3, lead & 0x0Fu, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4) return Sequence{4, lead & 0x07u, 0x10000};
    return std::nullopt;
}

bool isControl(char32_t value) { return value < 0x20 || (value >= 0x7F && value <= 0x9F); }

// How many bytes at the start of `text` make one printable UTF-8 character; 0 when they are
// a control character or not UTF-8 (an overlong form, a surrogate, a stray or missing
// continuation byte, a value past U+10FFFF).
std::size_t printableCharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return isControl(lead) ? 0 : 1;
    auto sequence = sequenceStartedBy(lead);
    if (!sequence || text.size() < sequence->length) return 0;
    for (std::size_t at = 1; at < sequence->length; ++at) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0u) != 0x80u) return 0;
        sequence->value = (sequence->value << 6) | (next & 0x3Fu);
    }
    const char32_t value = sequence->value;
    const bool valid = value >= sequence->smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    return valid && !isControl(value) ? sequence->length : 0;
}

bool allPrintable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = printableCharacterLength(text.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// A printable run in single quotes; a quote inside is closed over, escaped and reopened.
void appendQuoted(std::string& out, std::string_view run) {
    out += '\'';
    for (const char c : run) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
}

// One byte inside $'…': the common controls by their letter, everything else in three octal
// digits, so a digit after it never joins the escape.
void appendEscaped(std::string& out, unsigned char byte) {
    constexpr std::string_view lettered = "abtnvfr";   // \a (7) to \r (13)
    out += '\\';
    if (byte >= 7 && byte <= 13) {
        out += lettered[byte - 7];
        return;
    }
    out += char('0' + (byte >> 6));
    out += char('0' + ((byte >> 3) & 7));
    out += char('0' + (byte & 7));
}

}  // namespace

std::string quotedForTerminal(std::string_view text) {
    if (allPrintable(text)) return std::string(text);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size()) {
            const std::size_t length = printableCharacterLength(text.substr(end));
            if (length == 0) break;
            end += length;
        }
        if (end > at) appendQuoted(out, text.substr(at, end - at));
        at = end;
        if (at == text.size()) break;
        out += "$'";
        // Bytes that start no printable character, each escaped on its own.
        while (at < text.size() && printableCharacterLength(text.substr(at)) == 0) {
            appendEscaped(out, static_cast<unsigned char>(text[at]));
            ++at;
        }
        out += '\'';
    }
    return out;
}

}  // namespace pelmora
