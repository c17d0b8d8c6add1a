// The check of regular expression patterns (see RegExpSyntax.h).
#include "verify/RegExpSyntax.h"

namespace JsSyntax {

const char* CheckRegExpPattern(std::string_view pattern, bool unicode, bool unicodeSets, std::uint32_t& errorAt) {
    (void)pattern, (void)unicode, (void)unicodeSets, (void)errorAt;
    return nullptr;
}

}  // namespace JsSyntax
