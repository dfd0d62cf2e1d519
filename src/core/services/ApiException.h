#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vek {

// The one error type of server access: a message text that pages show unchanged.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The body of an answer could not be decoded in the character set it named. Not an ApiException.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Text of any failure as pages show it: the ApiException message, else what() without a leading
// "Exception: ".
QString errorText(const std::exception &error);

} // namespace vek
