#pragma once
// A preview that cannot start: names the folder or the port and the reason.

#include <stdexcept>

class PreviewServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
