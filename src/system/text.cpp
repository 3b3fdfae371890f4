#include "system/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dorvex {

std::string PadString(const std::string& text, size_t width, char fill, bool inFront) {
  if (text.size() >= width) return text;
  const std::string run(width - text.size(), fill);
  return inFront ? run + text : text + run;
}

namespace {

// The mantissa digits and exponent of value rounded to `precision` significant digits.
void SignificantDigits(double value, int precision, double& rounded, int& exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
  rounded = std::strtod(buffer, nullptr);
  const char* e = buffer;
  while (*e != '\0' && *e != 'e') ++e;
  exponent = *e == 'e' ? std::atoi(e + 1) : 0;
}

std::string ExponentForm(double rounded, int precision, int exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision - 1, rounded / std::pow(10.0, exponent));
  std::string mantissa = buffer;
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "E" + std::to_string(exponent);
}

}  // namespace

std::string FormatFixed(double value, int precision, int decimals) {
  if (precision < 1) precision = 1;
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  double rounded = value;
  int exponent = 0;
  if (value != 0.0) SignificantDigits(value, precision, rounded, exponent);
  if (exponent + 1 > precision) return ExponentForm(rounded, precision, exponent);

  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  std::string text = buffer;
  // "-0.00" reads as a fault; a value that rounds to zero is zero.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace dorvex
