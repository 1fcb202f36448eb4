#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every exception the program raises itself. text() is the error's
// text form (what logs and "error text" fields show); what() is its UTF-8.
class AppError : public std::exception {
public:
    virtual QString text() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray what_;
};

// A call made in the wrong state. message() is what the user or a plug-in
// sees; text() prefixes it the way state errors are logged.
class StateError : public AppError {
public:
    explicit StateError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return QStringLiteral("Bad state: ") + message_; }

private:
    QString message_;
};

// An argument outside what a call accepts.
class ArgumentError : public AppError {
public:
    explicit ArgumentError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return QStringLiteral("Invalid argument(s): ") + message_; }

private:
    QString message_;
};

// The text form of any caught exception.
QString errorText(const std::exception& error);
QString errorText(const std::exception_ptr& error);
