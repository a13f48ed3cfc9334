/*
 * Holds either a value (index 0) or a failure text (index 1) in one variant. Callers test ok() or
 * the bool conversion before calling value() or error(), because std::get throws
 * bad_variant_access on the wrong alternative. failure() returns a copy, so a failure can be
 * passed on as a Result of another type.
 */
#pragma once

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace pawnforge {

// Failures cross every boundary as a plain text.
struct Failure {
  std::string text;
};

inline Failure fail(std::string text) {
  return Failure{std::move(text)};
}

// The operating system's own wording for an errno value.
inline Failure systemFailure(int err) {
  return Failure{std::system_category().message(err)};
}

struct Done {};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).text; }
  Failure failure() const { return std::get<1>(v_); }

 private:
  std::variant<T, Failure> v_;
};

}  // namespace pawnforge
