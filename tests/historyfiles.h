// Small helpers of the tests that read and write history files directly.
#pragma once

// Small helpers of the tests that read and write history files directly.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

inline const char* const HistoryName = "Historiazapasov.txt";

// The path as the C library takes it.
inline std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

inline bool Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden names and dangling links included, so that a
// temporary file left behind shows up.
inline QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
