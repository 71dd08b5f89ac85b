#pragma once

#include <exception>

// Carries the cancelling of a long progress task through the operation that
// runs it: thrown by the task's Begin, Step and End once it is cancelled.
class ProgressCancelException : public std::exception {
public:
    ProgressCancelException() = default;
    ProgressCancelException(const ProgressCancelException&) = default;
    ProgressCancelException& operator=(const ProgressCancelException&) = default;

    const char* what() const noexcept override { return "progress task cancelled"; }
};
