#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// Adding a command's options to its part of the command line. The parser (CLI11) lives in
// headers only and costs every file that includes it many seconds of compiling, so the
// command files add their options through these two classes and only options.cpp (with the
// command-line core) includes the parser.
namespace dorvex::cli {

// One option, shown and checked as the command says.
class OptionRef {
 public:
  explicit OptionRef(CLI::Option* option) : option_(option) {}
  // The value's name in the help, e.g. "FILE".
  OptionRef& TypeName(const std::string& name);
  OptionRef& Required();
  // The only values taken.
  OptionRef& Choices(const std::vector<std::string>& choices);
  // The numbers taken, both ends included.
  OptionRef& Range(int low, int high);
  // This option may not be given together with `other`.
  OptionRef& Excludes(const OptionRef& other);

 private:
  CLI::Option* option_;
};

class OptionAdder {
 public:
  explicit OptionAdder(CLI::App& app) : app_(app) {}
  OptionRef Option(const std::string& name, std::string& value, const std::string& description);
  OptionRef Option(const std::string& name, int& value, const std::string& description);
  OptionRef Option(const std::string& name, long long& value, const std::string& description);
  void Flag(const std::string& name, bool& value, const std::string& description);

 private:
  CLI::App& app_;
};

}  // namespace dorvex::cli
