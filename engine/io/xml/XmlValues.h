// Text forms of values in our XML files, shared by the writer and the reader.
//
// Writing: floats with seven significant digits, or nine where seven would not read back to the same float;
// doubles likewise with fifteen, or seventeen. Fixed notation for decimal exponents from -5 to precision - 1,
// exponent notation otherwise ("1E-05", "1.234568E+07", at least two exponent digits). Special values are
// "INF", "-INF" and "NaN"; negative zero is "-0". Booleans are "true" and "false".
//
// Reading accepts surrounding XML whitespace, a leading '+' or '-', decimal and exponent forms, "INF", "-INF",
// "NaN", booleans "true", "false", "1", "0". Anything else, and numbers beyond the type's range, are refused
// (a float too small to hold reads as zero).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::Xml {

std::string FormatFloat(float v);
std::string FormatDouble(double v);
std::string FormatBool(bool v);

bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);
bool ParseInt32(std::string_view text, int32_t& out);
bool ParseUInt32(std::string_view text, uint32_t& out);
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseBool(std::string_view text, bool& out);

// The text without leading and trailing XML whitespace (space, tab, line feed, carriage return).
std::string_view TrimXmlSpace(std::string_view text);

}  // namespace engine::Xml
