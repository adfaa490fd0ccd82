// The engine's hand-over files in the data folder's Spool: named by the upper-case hexadecimal
// low 32 bits of the milliseconds since 1601, as the suite's readers expect.
#pragma once

#include <string>
#include <string_view>

// Writes the bytes in full under a private name, then links them into place as Spool/<hex>.<ext>
// with the first of 15 numbers from the clock's that no file has yet: no job ever replaces
// another. The path, or empty when the file cannot be written.
std::string WriteSpoolFile(std::string_view bytes, std::string_view extension);
