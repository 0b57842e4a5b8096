/*
 * Reads the texts of the mail settings, namely security, port and alert threshold, into values the
 * sender uses, and writes security back as its stored text. Each parse first trims blanks and
 * lowers ASCII letters with trimmedLower. Each then accepts only exact words or plain decimal
 * digits. Security has to be parsed before the port, because an empty port's default depends on
 * it.
 */
#include "mail/MailOptions.h"

namespace navoket {
namespace {

constexpr int defaultPort = 25;
constexpr int defaultImplicitTlsPort = 465;
constexpr int defaultAlertAfter = 3;
constexpr std::size_t maxAlertAfterDigits = 9;

Text trimmedLower(const Text& text) {
    // Only spaces and tabs count as blanks. A text made only of them reads as empty and so takes
    // the empty-text default.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == Text::npos) {
        return Text();
    }
    Text trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    for (char& c : trimmed) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return trimmed;
}

// The value of a text of decimal digits alone, at most maxDigits of them.
std::optional<long> digitsValue(const Text& text, std::size_t maxDigits) {
    // The digit limit keeps value within range: 9 digits are at most 999999999, which fits an int.
    // 5 digits are at most 99999.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    long value = 0;
    for (const char c : text) {
        // Any sign, inner blank or decimal point rejects the whole text, so "+25" or "2 5" reads
        // as nothing.
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<MailSecurity> parseMailSecurity(const Text& text) {
    const Text value = trimmedLower(text);
    // Empty reads as automatic, so an unset security needs no default of its own. " SSL " reads as
    // implicitTls.
    if (value.empty() || value == "auto") {
        return MailSecurity::automatic;
    }
    if (value == "starttls") {
        return MailSecurity::startTls;
    }
    if (value == "ssl") {
        return MailSecurity::implicitTls;
    }
    if (value == "none") {
        return MailSecurity::none;
    }
    return std::nullopt;
}

Text mailSecurityText(MailSecurity security) {
    switch (security) {
        case MailSecurity::startTls:
            return "starttls";
        case MailSecurity::implicitTls:
            return "ssl";
        case MailSecurity::none:
            return "none";
        case MailSecurity::automatic:
            break;
    }
    // automatic falls through to "auto", so parseMailSecurity reads back every text written here.
    return "auto";
}

std::optional<int> parseMailPort(const Text& text, MailSecurity security) {
    const Text value = trimmedLower(text);
    if (value.empty()) {
        return security == MailSecurity::implicitTls ? defaultImplicitTlsPort : defaultPort;
    }
    const std::optional<long> port = digitsValue(value, 5);
    // "0" and "65536" pass the digit check but fail the range check and give nothing.
    if (!port || *port < 1 || *port > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(*port);
}

int parseAlertAfter(const Text& text) {
    const Text value = trimmedLower(text);
    const std::optional<long> count = digitsValue(value, maxAlertAfterDigits);
    // "", "-1" and ten-digit texts all give 3. "0" reads as 0, which switches alerts off.
    return count ? static_cast<int>(*count) : defaultAlertAfter;
}

}  // namespace navoket
