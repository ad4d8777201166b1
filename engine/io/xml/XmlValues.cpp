/*
 * Turns floats, doubles and booleans into XML text, and parses them and integers back. Formatting
 * tries a short digit count first, reads its own text back, and takes the long count if the value
 * changed. The number parsers trim XML whitespace, check the syntax themselves and leave the
 * conversion to std::from_chars. Parsers write their out parameter only on success, so a caller's
 * value survives a refusal. The functions at the end just fix the types and digit counts.
 */
#include "engine/io/xml/XmlValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

namespace engine::Xml {
namespace {

// General format with `precision` significant digits, from the correctly rounded scientific form.
template <class F>
std::string General(F value, int precision) {
  // The longest text, a negative double with 17 digits and a three-digit exponent, takes 24
  // characters, so the conversion cannot run out of room.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));  // [-]d[.ddd]e(+|-)dd[d]
  std::string out;
  if (!s.empty() && s[0] == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  int exp = 0;
  std::string_view es = s.substr(e + 1);
  bool negExp = es[0] == '-';
  // Starts after the sign, which is applied separately, because from_chars does not accept a
  // leading '+'.
  std::from_chars(es.data() + 1, es.data() + es.size(), exp);
  if (negExp) exp = -exp;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // With precision 7, exponents -4 to 6 use fixed notation: 0.0001 stays "0.0001", while 0.00001
  // becomes "1E-05".
  if (exp > -5 && exp < precision) {
    if (exp >= 0) {
      size_t whole = static_cast<size_t>(exp) + 1;
      // 100 arrives here as digits "1" with exponent 2, so whole is 3 and two stripped zeros are
      // put back. 1.5 arrives as "15" with exponent 0 and takes the other branch.
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
      }
    } else {
      out += "0.";
      // 0.05 has the digit "5" and exponent -2, so one zero goes in before it.
      out.append(static_cast<size_t>(-exp - 1), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += exp < 0 ? '-' : '+';
    int a = exp < 0 ? -exp : exp;
    if (a < 10) out += '0';
    out += std::to_string(a);
  }
  return out;
}

template <class F>
std::string Format(F v, int shortDigits, int longDigits) {
  // NaN and the infinities must be dealt with first: to_chars gives them no exponent, and General
  // splits its text there.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  std::string s = General(v, shortDigits);
  F back{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), back);
  // A float 0.1 passes as "0.1". A float 1/3 gives "0.3333333", which reads back as a neighbouring
  // float, so it goes out as "0.333333343".
  if (r.ec == std::errc() && back == v) return s;
  return General(v, longDigits);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks [+-]? (d+ (. d*)? | . d+) ([eE] [+-]? d+)? and estimates the decimal magnitude of its first
// significant digit, to tell overflow from underflow when the value is out of range.
bool DecimalSyntax(std::string_view s, long long& magnitude) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  size_t intEnd = i;
  size_t fracStart = i, fracEnd = i;
  if (i < s.size() && s[i] == '.') {
    fracStart = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    fracEnd = i;
  }
  // One side of the point may be empty but not both: "5." and ".5" pass, "." and an empty text do
  // not.
  if (intEnd == intStart && fracEnd == fracStart) return false;
  long long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i == s.size()) return false;
    while (i < s.size() && IsDigit(s[i])) {
      // Stops accumulating at nine digits so that an absurdly long exponent cannot overflow; the
      // remaining digits are still consumed as syntax.
      if (exp < 100000000) exp = exp * 10 + (s[i] - '0');
      ++i;
    }
    if (neg) exp = -exp;
  }
  if (i != s.size()) return false;
  magnitude = 0;
  size_t first = intStart;
  while (first < intEnd && s[first] == '0') ++first;
  if (first < intEnd) {
    // "1234e5" gives 4 - 1 + 5 = 8.
    magnitude = static_cast<long long>(intEnd - first) - 1 + exp;
  } else {
    size_t z = fracStart;
    while (z < fracEnd && s[z] == '0') ++z;
    // "0.05" has one zero after the point, giving -1 - 1 + 0 = -2.
    magnitude = -static_cast<long long>(z - fracStart) - 1 + exp;
  }
  return true;
}

template <class F>
bool ParseReal(std::string_view text, F& out) {
  std::string_view s = TrimXmlSpace(text);
  if (s == "INF") {
    out = std::numeric_limits<F>::infinity();
    return true;
  }
  if (s == "-INF") {
    out = -std::numeric_limits<F>::infinity();
    return true;
  }
  if (s == "NaN") {
    out = std::numeric_limits<F>::quiet_NaN();
    return true;
  }
  long long magnitude = 0;
  // from_chars alone would also take spellings such as "inf" and would stop quietly at trailing
  // text. Passing this check also means s is not empty, which the s[0] reads below rely on.
  if (!DecimalSyntax(s, magnitude)) return false;
  bool negative = s[0] == '-';
  if (s[0] == '+') s.remove_prefix(1);
  F v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ptr != s.data() + s.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // The sign of the magnitude is enough to decide: as a float, "1e39" has 39 and is refused,
    // while "-1e-50" has -50 and becomes -0.
    if (magnitude > 0) return false;  // too large for the type
    v = negative ? -F(0) : F(0);      // too small: reads as zero
  } else if (r.ec != std::errc()) {
    return false;
  }
  out = v;
  return true;
}

template <class I>
bool ParseInteger(std::string_view text, I& out) {
  std::string_view s = TrimXmlSpace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // With the one sign removed, anything but digits is refused, including "+-5", "1.0" and inner
  // spaces.
  for (char c : s)
    if (!IsDigit(c)) return false;
  // Parse with the sign in place so the most negative value fits.
  std::string buf;
  if (negative) {
    // from_chars takes no minus sign for unsigned types, so negative text is settled here.
    if constexpr (std::is_unsigned_v<I>) {
      for (char c : s)
        if (c != '0') return false;  // "-0" is zero; anything else is out of range
      out = 0;
      return true;
    }
    buf = "-";
  }
  buf.append(s);
  I v{};
  auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  // Overflow ends here: "2147483648" read as an int32_t sets an error code and leaves out
  // unchanged.
  if (r.ec != std::errc() || r.ptr != buf.data() + buf.size()) return false;
  out = v;
  return true;
}

}  // namespace

// The result points into the caller's text and is valid only as long as that is. Text of nothing
// but whitespace comes back empty, which the parsers here refuse.
std::string_view TrimXmlSpace(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Nine digits identify any finite float and seventeen any finite double, so Format needs no second
// read-back after the long form.
std::string FormatFloat(float v) { return Format(v, 7, 9); }
std::string FormatDouble(double v) { return Format(v, 15, 17); }
std::string FormatBool(bool v) { return v ? "true" : "false"; }

bool ParseFloat(std::string_view text, float& out) { return ParseReal(text, out); }
bool ParseDouble(std::string_view text, double& out) { return ParseReal(text, out); }
bool ParseInt32(std::string_view text, int32_t& out) { return ParseInteger(text, out); }
bool ParseUInt32(std::string_view text, uint32_t& out) { return ParseInteger(text, out); }
bool ParseInt64(std::string_view text, int64_t& out) { return ParseInteger(text, out); }

// Case matters: "True" is refused.
bool ParseBool(std::string_view text, bool& out) {
  std::string_view s = TrimXmlSpace(text);
  if (s == "true" || s == "1") {
    out = true;
    return true;
  }
  if (s == "false" || s == "0") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace engine::Xml
