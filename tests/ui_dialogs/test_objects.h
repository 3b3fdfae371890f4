#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Each test file registers its test object here.
namespace dorvex::uitest {

using MakeTest = std::function<std::unique_ptr<QObject>()>;

inline std::vector<MakeTest>& TestObjects() {
  static std::vector<MakeTest> objects;
  return objects;
}

template <typename T>
struct RegisterTest {
  RegisterTest() {
    TestObjects().push_back([] { return std::make_unique<T>(); });
  }
};

}  // namespace dorvex::uitest
