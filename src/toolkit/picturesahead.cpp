/*
 * Decodes a list of picture files in order on a worker thread and hands out each result by name
 * through LoadPicture, which reads the file directly when nothing usable was prepared. The
 * constructor sets the shared CurrentAhead pointer before starting the worker, and the destructor
 * joins the worker before clearing it. Results pass from the worker to Take under Lock, with Done
 * signalling each finished read.
 */
#include "toolkit/picturesahead.h"

#include "toolkit/picturefile.h"
#include "toolkit/sysutils.h"

#include <algorithm>

namespace {

TPicturesAhead* CurrentAhead = nullptr;

} // namespace

QImage LoadPicture(const QString& fileName) {
    if (CurrentAhead)
        if (std::optional<QImage> picture = CurrentAhead->Take(fileName))
            return std::move(*picture);
    return ReadPictureFile(fileName);
}

// FileName is set before the worker starts and can be read without the lock; the other fields are
// written under Lock.
struct TPicturesAhead::TRead {
    QString FileName;
    bool Finished = false;
    bool Taken = false;
    QImage Picture;
    std::optional<TFileIdentity> Identity;
};

TPicturesAhead::TPicturesAhead(std::vector<QString> fileNames) {
    if (CurrentAhead)
        throw Exception("Pictures are already being read ahead");
    for (QString& fileName : fileNames) {
        Reads.push_back(std::make_unique<TRead>());
        Reads.back()->FileName = std::move(fileName);
    }
    CurrentAhead = this;
    Worker = std::jthread([this] {
        for (const std::unique_ptr<TRead>& read : Reads) {
            QImage picture;
            std::optional<TFileIdentity> identity;
            try {
                picture = ReadPictureFile(read->FileName, &identity);
            } catch (...) {
                // Not lost: LoadPicture loads the file again and raises the
                // error then, where the game asks for the picture.
                picture = QImage();
                identity.reset();
            }
            // Held only to publish, so Take and Untaken are not blocked while a file is decoded.
            const std::lock_guard<std::mutex> hold(Lock);
            read->Picture = std::move(picture);
            read->Identity = identity;
            read->Finished = true;
            Done.notify_all();
        }
    });
}

TPicturesAhead::~TPicturesAhead() {
    // Replacing the thread joins it, so this waits until the rest of the list has been read.
    Worker = std::jthread();
    CurrentAhead = nullptr;
}

std::vector<QString> TPicturesAhead::Untaken() const {
    const std::lock_guard<std::mutex> hold(Lock);
    std::vector<QString> names;
    for (const std::unique_ptr<TRead>& read : Reads)
        if (!read->Taken)
            names.push_back(read->FileName);
    return names;
}

void TPicturesAhead::Wait() const {
    std::unique_lock<std::mutex> hold(Lock);
    Done.wait(hold, [this] {
        return std::all_of(Reads.begin(), Reads.end(),
                           [](const std::unique_ptr<TRead>& read) { return read->Finished; });
    });
}

std::optional<QImage> TPicturesAhead::Take(const QString& fileName) {
    std::unique_lock<std::mutex> hold(Lock);
    // Taken entries are skipped: a name listed twice can be taken twice.
    const auto found = std::find_if(Reads.begin(), Reads.end(), [&](const auto& read) {
        return !read->Taken && read->FileName == fileName;
    });
    if (found == Reads.end())
        return std::nullopt;
    TRead& read = **found;
    Done.wait(hold, [&] { return read.Finished; });
    read.Taken = true;
    QImage picture = std::move(read.Picture);
    read.Picture = QImage();
    // A compiled-in picture has no identity to compare, so it too is read directly.
    if (picture.isNull() || !read.Identity)
        return std::nullopt;
    if (CurrentIdentity(fileName) != read.Identity)
        return std::nullopt;
    return picture;
}
