/*
 * Carries either a value or an error message: result<T> keeps them in one variant, with the value
 * at index 0, and result<void> keeps only a failure flag and its message.
 */
#pragma once
// A value or an error message; nothing throws across subsystems.
#include <string>
#include <utility>
#include <variant>

namespace kalmeo {

struct error {
    std::string message;
};

template <class T>
class result {
public:
    result(T value) : v_(std::move(value)) {}
    result(error e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Call this only on an ok result, and message() only on a failed one: std::get on the other
    // alternative throws.
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const std::string& message() const { return std::get<1>(v_).message; }

private:
    std::variant<T, error> v_;
};

template <>
class result<void> {
public:
    // The default is success, with an empty message.
    result() = default;
    result(error e) : failed_(true), message_(std::move(e.message)) {}
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

}  // namespace kalmeo
