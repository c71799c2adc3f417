#pragma once

#include <QString>

#include <stdexcept>

// A calculator evaluation that cannot be completed; what() is the UTF-8 message shown to the user as it is.
class EvalError : public std::runtime_error {
public:
    explicit EvalError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// The exact integer evaluator refuses an expression whose value is no integer (a negative exponent):
// the caller takes the real side instead.
class NotIntegerError : public EvalError {
public:
    using EvalError::EvalError;
};
