#pragma once

#include <QString>

#include <stdexcept>

// A snapshot map with a value of the wrong kind where the package cannot guess: the whole read fails.
class PlicoraFormatError : public std::runtime_error {
public:
    explicit PlicoraFormatError(const QString &what) : std::runtime_error(what.toStdString()) {}
};
