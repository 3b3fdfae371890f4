#include "system/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace dorvex {

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not one; `code` is
// its code point.
size_t Utf8Sequence(std::string_view text, uint32_t& code) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
      text.remove_prefix(1);
      continue;
    }
    uint32_t code = 0;
    const size_t length = Utf8Sequence(text, code);
    if (length == 0 || (code >= 0x80 && code <= 0x9F)) {
      out += '?';
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

std::string PadString(const std::string& text, size_t width, char fill, bool inFront) {
  if (text.size() >= width) return text;
  const std::string run(width - text.size(), fill);
  return inFront ? run + text : text + run;
}

namespace {

// A value as decimal digits: value = 0.d1d2d3... x 10^(exponent + 1).
struct Digits {
  std::string digits;  // without leading zeros; empty for zero
  int exponent = 0;    // power of ten of the first digit
};

Digits ToDigits(double magnitude) {
  Digits d;
  if (magnitude == 0.0) return d;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16e", magnitude);
  for (const char* p = buffer; *p != '\0' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits += *p;
  }
  const char* e = buffer;
  while (*e != '\0' && *e != 'e') ++e;
  d.exponent = *e == 'e' ? std::atoi(e + 1) : 0;
  return d;
}

// Keeps `keep` digits, rounding half away from zero.
void RoundTo(Digits& d, int keep) {
  if (keep < 0 || d.digits.empty()) {
    d.digits.clear();
    return;
  }
  if (static_cast<size_t>(keep) >= d.digits.size()) return;
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      char& c = d.digits[static_cast<size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

char DigitAt(const Digits& d, int power) {
  const int index = d.exponent - power;
  return index >= 0 && static_cast<size_t>(index) < d.digits.size()
             ? d.digits[static_cast<size_t>(index)]
             : '0';
}

}  // namespace

double RoundFixed(double value, int precision, int decimals) {
  if (precision < 1) precision = 1;
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return value;
  Digits d = ToDigits(std::fabs(value));
  // The exponent form keeps `precision` digits; the fixed form whichever limit keeps fewer.
  Digits whole = d;
  RoundTo(whole, precision);
  if (whole.digits.empty() || whole.exponent + 1 <= precision) {
    RoundTo(d, std::min(precision, d.exponent + 1 + decimals));
  } else {
    d = whole;
  }
  if (d.digits.empty()) return 0.0;
  // The kept digits as a whole number, scaled once: a division of exact integers rounds
  // correctly, so a whole value comes out whole.
  double mantissa = 0.0;
  for (const char c : d.digits) mantissa = mantissa * 10.0 + (c - '0');
  const int scale = d.exponent + 1 - static_cast<int>(d.digits.size());
  const double magnitude =
      scale >= 0 ? mantissa * std::pow(10.0, scale) : mantissa / std::pow(10.0, -scale);
  return value < 0 ? -magnitude : magnitude;
}

std::string FormatFixed(double value, int precision, int decimals) {
  if (precision < 1) precision = 1;
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  const Digits exact = ToDigits(std::fabs(value));
  Digits d = exact;
  RoundTo(d, precision);
  std::string text;
  if (!d.digits.empty() && d.exponent + 1 > precision) {
    // Exponent form: d.ddd with the significant digits kept, then E and the power.
    text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    text += "E" + std::to_string(d.exponent);
  } else {
    // One rounding, at whichever of the two limits keeps fewer digits.
    d = exact;
    RoundTo(d, std::min(precision, d.exponent + 1 + decimals));
    const int top = std::max(d.exponent, 0);
    for (int power = top; power >= 0; --power) text += DigitAt(d, power);
    if (decimals > 0) {
      text += '.';
      for (int power = -1; power >= -decimals; --power) text += DigitAt(d, power);
    }
  }
  if (value < 0 && !d.digits.empty()) text.insert(text.begin(), '-');
  return text;
}

}  // namespace dorvex
