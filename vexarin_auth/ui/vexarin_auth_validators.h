#pragma once

#include <QString>

#include <optional>

class VexarinAuthLocalizations;

// The account forms' validators. Each takes the texts of the current language and the field's text
// (none counts as empty) and gives the error to show, or none when the value is valid.

// Not empty once the surrounding white space is removed.
std::optional<QString> validateRequired(const VexarinAuthLocalizations &texts, const std::optional<QString> &value);
// Trimmed: not empty, and one at sign with something before it and a dot-separated domain after it,
// without white space.
std::optional<QString> validateEmail(const VexarinAuthLocalizations &texts, const std::optional<QString> &value);
// As typed (white space counts): not empty and at least minLength UTF-16 code units long.
std::optional<QString> validateNewPassword(const VexarinAuthLocalizations &texts, const std::optional<QString> &value,
                                           int minLength);
