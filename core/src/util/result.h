// Result<T, E>: a value or an error, the way every fallible operation in the
// back end reports failure. Nothing is thrown across a module boundary.
//
// std::expected would do, but the fuzz targets are built with clang 14, whose
// concepts level hides libstdc++'s <expected>; this small type works on both
// compilers and keeps the same spelling (value(), error(), has_value()).
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace lumacel {

template <class E>
struct Failure {
  E error;
};

// fail(e) converts to any Result<T, E'> whose E' is constructible from e.
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return Failure<std::decay_t<E>>{std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class F>
  Result(Failure<F>&& failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}
  template <class F>
  Result(const Failure<F>& failure) : state_(std::in_place_index<1>, failure.error) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    assert(has_value());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(has_value());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(has_value());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & {
    assert(!has_value());
    return std::get<1>(state_);
  }
  const E& error() const& {
    assert(!has_value());
    return std::get<1>(state_);
  }
  E&& error() && {
    assert(!has_value());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, E> state_;
};

// Result of an operation that yields nothing but success or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F>
  Result(Failure<F>&& failure) : error_(std::move(failure.error)), failed_(true) {}
  template <class F>
  Result(const Failure<F>& failure) : error_(failure.error), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  void value() const { assert(!failed_); }

  E& error() & {
    assert(failed_);
    return error_;
  }
  const E& error() const& {
    assert(failed_);
    return error_;
  }
  E&& error() && {
    assert(failed_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace lumacel

// Returns the error of a failed Result from the enclosing function.
#define LUMACEL_TRY(expr)                               \
  do {                                                  \
    auto&& lumacel_try_result_ = (expr);                \
    if (!lumacel_try_result_)                           \
      return ::lumacel::fail(std::move(lumacel_try_result_).error()); \
  } while (0)
