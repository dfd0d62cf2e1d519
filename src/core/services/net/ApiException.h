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

// Text of any failure as pages show it: the ApiException message; "Uventet svar fra serveren." for
// an answer that could not be read (a JSON value of another kind than the reader wants, a character
// set that does not decode), so no reader's English text reaches a user; else what() without a
// leading "Exception: ", or genericFailureText() when that leaves nothing.
QString errorText(const std::exception &error);
// The same for any failure, also one that is no std::exception (genericFailureText()).
QString errorText(const std::exception_ptr &error);
// "Noe gikk galt. Prøv igjen."
QString genericFailureText();

} // namespace vek
