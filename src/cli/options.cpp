/*
 * Forwards the OptionRef and OptionAdder calls to CLI11, so this file includes the parser. Each
 * OptionRef setter applies one setting to the wrapped CLI::Option and returns *this, so calls
 * chain. OptionAdder registers options on the command's CLI::App, bound to the caller's variables,
 * which must stay alive until parsing is done.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>

namespace dorvex::cli {

OptionRef& OptionRef::TypeName(const std::string& name) {
  option_->type_name(name);
  return *this;
}

OptionRef& OptionRef::Required() {
  option_->required();
  return *this;
}

OptionRef& OptionRef::Choices(const std::vector<std::string>& choices) {
  // Each check is added to those already on the option, so Choices and Range together require a
  // value to pass both.
  option_->check(CLI::IsMember(choices));
  return *this;
}

OptionRef& OptionRef::Range(int low, int high) {
  option_->check(CLI::Range(low, high));
  return *this;
}

OptionRef& OptionRef::Excludes(const OptionRef& other) {
  option_->excludes(other.option_);
  return *this;
}

OptionRef OptionAdder::Option(const std::string& name, std::string& value,
                              const std::string& description) {
  // The returned OptionRef holds the pointer the App owns, so it is usable only while app_ exists.
  return OptionRef(app_.add_option(name, value, description));
}

OptionRef OptionAdder::Option(const std::string& name, int& value, const std::string& description) {
  return OptionRef(app_.add_option(name, value, description));
}

OptionRef OptionAdder::Option(const std::string& name, long long& value,
                              const std::string& description) {
  return OptionRef(app_.add_option(name, value, description));
}

void OptionAdder::Flag(const std::string& name, bool& value, const std::string& description) {
  app_.add_flag(name, value, description);
}

}  // namespace dorvex::cli
