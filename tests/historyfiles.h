// Small helpers of the tests that read and write history files directly.
#pragma once

// Small helpers of the tests that read and write history files directly.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// The folder's lock file, which the first write in a folder makes and which
// stays.
inline const char* const LockName = ".tarvelo.lock";

// Everything in a folder, hidden names and dangling links included, so that a
// temporary file left behind shows up; all but the folder's lock file.
inline QStringList Entries(const QString& dir) {
    QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeOne(LockName);
    return entries;
}

// Points XDG_STATE_HOME at a folder of the calling user's below `base`, a
// sticky folder that every user may make their own in, so that the journals
// and locks that cannot be kept beside a history go there rather than into
// the home of whoever runs the tests. Returns the game's state folder in it.
inline QString UseStateHome(const QString& base) {
    const QString home = base + "/" + QString::number(::geteuid());
    ::mkdir(Native(home).c_str(), 0700);
    ::setenv("XDG_STATE_HOME", Native(home).c_str(), 1);
    return home + "/tarvelo";
}
