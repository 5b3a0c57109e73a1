#pragma once
// The stand-in server's request log: one record per request, as the server received it, written
// to the log file as a block of lines and read back by scripts and the headless driver.
//
// A record is the request path on a line of its own, then one line per detail, each starting with
// a tab, then an empty line that closes the record:
//
//     /server_api/lho/upload_cover.php
//     <TAB>method POST
//     <TAB>field filename cover%20kelompok.png
//     <TAB>file file cover%20kelompok.png image/png 20480 89504e470d0a1a0a0000000d49484452
//     <empty line>
//
// Detail lines: "method METHOD"; "field NAME VALUE" for each form field (a form-encoded body in
// the order received, a multipart body's text parts by name); "file NAME FILENAME TYPE SIZE HEAD"
// for each multipart file part (TYPE its content type, SIZE in bytes, HEAD its first 16 bytes in
// lower-case hex); "body SIZE HEAD" for a body that is neither a form nor multipart. Every word is
// percent-encoded: each byte outside "!".."~", and "%" itself, is written as %XX, so a word holds
// no space, tab, line break or NUL and any byte (non-UTF-8 included) comes back exactly; an empty
// value is an empty word. A reader skips lines it does not know and drops a last record that has
// no closing empty line yet (still being written).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velunta {

struct LoggedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    uint64_t size{0};
    std::string head; // the first bytes, raw
};

struct LoggedRequest {
    static constexpr size_t HEAD_BYTES = 16;

    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<LoggedPart> files;
    std::optional<LoggedPart> body; // a body that is neither a form nor multipart (no name)

    // The first text field or file part of that name, or null.
    const std::string* field(std::string_view name) const;
    const LoggedPart* file(std::string_view name) const;
};

// One FIELD=VALUE condition of a script, both sides percent-decoded ("nama=Budi%20S" is "Budi S").
// It holds for a request with a text field NAME of that value, or a file part NAME whose file
// name is that value; "NAME.size=N" and "NAME.head=HEX" test a file part's size and the hex of its
// first bytes (HEX may be a prefix).
struct RequestCondition {
    std::string name;
    std::string value;

    static std::optional<RequestCondition> parse(std::string_view text);
    bool holdsFor(const LoggedRequest& request) const;
};

class RequestLog {
  public:
    // The record as a block of lines, closing empty line included.
    static std::string format(const LoggedRequest& request);
    // Every closed record of a log text, in order.
    static std::vector<LoggedRequest> parse(std::string_view text);
    // Reads and parses a log file; an absent file is an empty log.
    static std::vector<LoggedRequest> read(const std::string& file);

    // A request matches when its method is METHOD (any method when empty), its path is PATH (or
    // begins with PATH without its "*" when PATH ends with "*"), and every condition holds.
    static bool matches(const LoggedRequest& request, std::string_view method, std::string_view path,
                        const std::vector<RequestCondition>& conditions);

    static std::string encodeWord(std::string_view bytes);
    // Empty when the word holds a "%" that is not followed by two hex digits.
    static std::optional<std::string> decodeWord(std::string_view word);
    static std::string hex(std::string_view bytes);
    // The value of a hex digit (either case), or -1.
    static int hexDigit(char c);
};

} // namespace velunta
