// Loading pictures by name: read ahead on a thread of their own, or read when asked.
#pragma once

#include <QImage>
#include <QString>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Loads a picture file by name, as ReadPictureFile does (with its layouts and
// errors), taking it from the read-ahead where there is one.
QImage LoadPicture(const QString& fileName);

// Reads picture files on a thread of its own, in the order given, while its
// maker goes on with other work. While it exists, LoadPicture takes a file's
// picture from it, once, if the file is still the one that was read; a file
// that was not read ahead, failed to load, or changed since is loaded by
// LoadPicture itself, with its own errors. At most one exists at a time; it
// is made after the application object.
class TPicturesAhead {
public:
    explicit TPicturesAhead(std::vector<QString> fileNames);
    ~TPicturesAhead();
    TPicturesAhead(const TPicturesAhead&) = delete;
    TPicturesAhead& operator=(const TPicturesAhead&) = delete;

    // Reads `fileName` too, after the files before it, once `wanted` says
    // so; nothing when it says no or its promise is broken. Whoever keeps
    // the promise keeps it, or breaks it, before this object goes.
    void ReadIf(QString fileName, std::future<bool> wanted);
    // The files read ahead that no LoadPicture has taken yet.
    std::vector<QString> Untaken() const;
    // Returns once every file has been read.
    void Wait() const;

private:
    friend QImage LoadPicture(const QString& fileName);
    struct TRead;
    // The picture read ahead for the file, waiting for it if need be; none
    // when there is no usable one.
    std::optional<QImage> Take(const QString& fileName);

    void ReadAll(std::stop_token stop);

    std::vector<std::unique_ptr<TRead>> Reads;
    mutable std::mutex Lock;
    mutable std::condition_variable More; // a read was added, or the reading is to end
    mutable std::condition_variable Done;
    std::jthread Worker;
};
