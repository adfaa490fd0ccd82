// The suite's stored form of the passwords in movrafax.ini (SMTP, dial-up, network drives): a
// reversible scrambling, kept because the settings files hold it. It is obfuscation, not
// encryption: anyone with the program can read the password back, so the files that hold such
// values are kept readable by their owner only.
#pragma once

#include <string>
#include <string_view>

namespace kxcore32 {

// At most 63 bytes of `plain` become 132 characters, each '0' to '?'; an empty text stays empty.
std::string ObfuscatePassword(std::string_view plain);
// The plain text back; an empty text for an empty or damaged stored form.
std::string RevealPassword(std::string_view stored);

}  // namespace kxcore32
